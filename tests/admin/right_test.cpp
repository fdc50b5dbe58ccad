// Accounts with their function rights and scopes: the editor's round trip,
// its checks, the keeping of the administration right, what a
// non-administrator may hand out, deleting, and what the main window then
// shows the account.
#include "AdminDb.h"
#include "testkit/Guard.h"
#include "testkit/Refusal.h"

#include "admin/frmRight.h"
#include "admin/modRight.h"
#include "shared/controls/bmTreeView.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"
#include "shared/modTree.h"
#include "startup/modLogin.h"
#include "teachers/TeacherList.h"
#include "teachers/TeacherRecord.h"
#include "testkit/SavedRows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <QTreeWidgetItem>
#include <memory>

using modRight::Grant;

namespace {

// Fixture for the account editor. Its helpers work frmRight the way a user would, by list row,
// tick and button, then read the result back from the grant tables or from the navigation trees.
// Other tests skip the window and hand a modRight::Edit straight to modRight::Save.
class Rights : public AdminDb {
protected:
    // A new window per call. Tests reopen one to show that what it displays comes from the
    // database, or keep two at once to act as two workstations.
    std::unique_ptr<frmRight> open() { return std::make_unique<frmRight>(); }

    // Selects by exact name and then calls the click handler itself, so the account is loaded even
    // when its row was already current and the list signals no change. A failed ASSERT leaves only
    // this helper; the calling test runs on.
    void choose(frmRight &w, const QString &name)
    {
        const QList<QListWidgetItem *> found = w.lstUser->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        w.lstUser->setCurrentItem(found.first());
        w.lstUser_Click();
    }
    // A tick as the user gives it: it carries to the nodes below.
    void tick(frmRight &w, Grant g, const QString &key, bool on = true)
    {
        bmTreeView *t = w.tree(g);
        // FindKey gives 0 for a key the tree does not hold. The check stops the helper before a
        // missing node is ticked, and reports the key.
        const int node = t->FindKey(key);
        ASSERT_NE(node, 0) << key.toStdString();
        t->item(node)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    // The codes the window shows ticked in a tree, sorted.
    QStringList ticked(frmRight &w, Grant g)
    {
        // Walks the whole tree from the top nodes with a stack. Nodes without a code, such as a
        // course year over its classes, are skipped but still descended into.
        QStringList out;
        QVector<int> todo = w.tree(g)->ChildNodes(0);
        while (!todo.isEmpty()) {
            const int node = todo.takeLast();
            if (w.tree(g)->Checked(node) && !w.nodeCode(g, node).isEmpty())
                out << w.nodeCode(g, node);
            todo << w.tree(g)->ChildNodes(node);
        }
        // The stack yields nodes in no useful order, so the list is sorted. Expected lists must
        // follow the same case-insensitive order to compare equal.
        out.sort(Qt::CaseInsensitive);
        return out;
    }
    // These five readers report only codes that are granted. A row kept with Ok = 0 is left out,
    // which is why tests that care about such rows count them separately.
    QStringList rights(const QString &user) { return granted("Rights", "MaND", user); }
    QStringList classes(const QString &user) { return granted("RightsLop", "MaL", user); }
    QStringList sections(const QString &user) { return granted("RightsLopHP", "MaLHP", user); }
    QStringList units(const QString &user) { return granted("RightsDonvi", "MaDV", user); }
    QStringList rooms(const QString &user) { return granted("RightsNhomphong", "MaNP", user); }

    // The codes of a navigation tree built for the signed-in account.
    QStringList treeCodes(const std::function<void(bmTreeView *)> &build, int length, int skip)
    {
        // Unlike ticked(), this takes nodes whether checked or not, since a navigation tree shows
        // a code by containing it.
        bmTreeView t;
        build(&t);
        QStringList out;
        QVector<int> todo = t.ChildNodes(0);
        while (!todo.isEmpty()) {
            const int node = todo.takeLast();
            const QString key = t.NodeKey(node);
            // Length 0 takes all keys except "0"; any other length picks out one level of the
            // tree. With length 13 and skip 1, the key "C121KTO010101" qualifies and comes out as
            // "121KTO010101".
            if ((length == 0 && key != QLatin1String("0")) || key.size() == length)
                out << key.mid(skip);
            todo << t.ChildNodes(node);
        }
        out.sort();
        return out;
    }
};

// Follows one account the whole way round: typed in the editor, stored in the tables, shown in a
// fresh window, saved again, and finally signed in to see the trees and rights it was given.
TEST_P(Rights, WhatTheEditorSavesIsWhatTheAccountThenSees)
{
    auto w = open();
    choose(*w, "admin");
    // Starting from an account that does have ticks gives the empty check after cmdThem_Click its
    // meaning: the ticks must have been cleared, not merely never set.
    ASSERT_FALSE(ticked(*w, Grant::Chucnang).isEmpty());
    EXPECT_TRUE(w->txtPass->text().isEmpty()) << "a stored password is never shown";

    // A new account starts with nothing: no ticks, no flags.
    w->cmdThem_Click();
    for (Grant g : modRight::kAllGrants)
        EXPECT_TRUE(ticked(*w, g).isEmpty()) << int(g);
    EXPECT_FALSE(w->chkQuantri->isChecked());
    // Typed with blanks on both sides; the queries below find the account as 'lan', so the save
    // has to strip them.
    w->txtUser->setText(" lan ");
    w->txtPass->setText("mk1");
    w->txtName->setText("Trần Lan");
    w->chkDoichung->setChecked(true);
    tick(*w, Grant::Chucnang, "HT_NHATKY");
    tick(*w, Grant::Chucnang, "QL_KQHT"); // a group: its codes come with it
    tick(*w, Grant::Lop, "C12");          // a course year: only its classes are stored
    tick(*w, Grant::LopHP, "C121KTO010101");
    tick(*w, Grant::Donvi, "BMT"); // a sub-unit grants the units above it
    // Like the unit above, this brings another code with it: ticking NP2 alone is expected to
    // store NP1 and NP2.
    tick(*w, Grant::Nhomphong, "NP2");
    ASSERT_TRUE(w->cmdLuu_Click()) << messages.join(" / ").toStdString();
    EXPECT_EQ(notices(), QStringList{"Lưu xong"});

    // The group's codes, however deep the rights tree holds them.
    QStringList fn{"HT_NHATKY", "QL_KQHT"};
    // Collects descendants in one pass: a code joins fn when its parent is already there, so its
    // own children can join later in the same loop. That relies on RightTree listing a parent
    // ahead of its children.
    for (const modRight::RightNode &n : modRight::RightTree())
        if (fn.contains(n.parent) && n.parent != QLatin1String("HT_NHATKY"))
            fn << n.code;
    // fn began with two codes, so more than four means at least three were found below the group.
    // Without this the comparison could pass on a group that brought nothing.
    ASSERT_GT(fn.size(), 4);
    fn.sort(Qt::CaseInsensitive);
    EXPECT_EQ(rights("lan"), fn);
    EXPECT_EQ(classes("lan"), (QStringList{"C12ABC01", "C12ABC02"}));
    EXPECT_EQ(sections("lan"), QStringList{"121KTO010101"});
    EXPECT_EQ(units("lan"), (QStringList{"BMT", "KTO", "TRU"}));
    EXPECT_EQ(rooms("lan"), (QStringList{"NP1", "NP2"}));
    // Joins the name and both flags into one string: "Trần Lan/0/1" means not an administrator,
    // cross-check flag set.
    EXPECT_EQ(value("SELECT Name || '/' || CAST(Quantri AS TEXT) || '/' || CAST(Doichung AS TEXT) FROM Users WHERE MaUser = 'lan'").toString(), "Trần Lan/0/1");
    EXPECT_TRUE(modHethong::IsPasswordHash(value("SELECT pass FROM Users WHERE MaUser = 'lan'").toString()));
    EXPECT_EQ(logRows(), QStringList{"Thêm user | lan"});

    // Shown again in a new window, with the password box empty.
    w = open();
    choose(*w, "lan");
    EXPECT_EQ(ticked(*w, Grant::Chucnang), fn);
    EXPECT_EQ(ticked(*w, Grant::Lop), (QStringList{"C12ABC01", "C12ABC02"}));
    EXPECT_EQ(ticked(*w, Grant::Donvi), (QStringList{"BMT", "KTO", "TRU"}));
    EXPECT_TRUE(w->txtPass->text().isEmpty());

    // A second save with the password box empty keeps the password; an
    // unticked class keeps its row with Ok = 0.
    tick(*w, Grant::Lop, "C12ABC02", false);
    ASSERT_TRUE(w->cmdLuu_Click());
    EXPECT_EQ(classes("lan"), QStringList{"C12ABC01"});
    // Two rows but one granted class: C12ABC02 was unticked, not removed, so its row has to remain
    // beside that of C12ABC01.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RightsLop WHERE MaUser = 'lan'"), 2);
    EXPECT_EQ(modLogin::FindAccount("lan", "mk1").kind, modLogin::AccountKind::Staff);

    // Signed in as the account: the main window's trees and the rights check show what was saved.
    signInStaff("lan");
    gKeyLSHLuu = "C";
    // Class codes such as C12ABC01 have eight characters, so length 8 leaves out the grouping
    // nodes. C12ABC02 must be absent although its row still exists with Ok = 0.
    EXPECT_EQ(treeCodes([](bmTreeView *t) { modTree::LoadTreeLop(t, nullptr, "R", true, false); }, 8, 0), QStringList{"C12ABC01"});
    EXPECT_EQ(treeCodes([](bmTreeView *t) { modTree::LoadTreeLopHP(t, nullptr); }, 13, 1), QStringList{"121KTO010101"});
    EXPECT_EQ(treeCodes([](bmTreeView *t) { modTree::LoadTreeDonvi(t, nullptr); }, 0, 0), (QStringList{"BMT", "KTO", "TRU"}));
    EXPECT_EQ(treeCodes([](bmTreeView *t) { modTree::LoadTreeNhomphong(t, nullptr); }, 0, 0), (QStringList{"NP1", "NP2"}));
    EXPECT_TRUE(modDeclares::CheckRight("HT_NHATKY"));
    // This code was never ticked by itself; it was granted along with the group QL_KQHT. The two
    // refused below were not part of any tick.
    EXPECT_TRUE(modDeclares::CheckRight("QL_KQHT_NDL2"));
    EXPECT_FALSE(modDeclares::CheckRight("HT_RIGHT"));
    EXPECT_FALSE(modDeclares::CheckRight("QL_DKHP"));
}

// Calls modRight::Save directly, so the rules are shown to hold in the save itself and not just in
// the window's boxes. The cases share one database, and a refused one must leave no row behind for
// a later case to collide with.
TEST_P(Rights, TheSaveChecksNamesAndPasswords)
{
    // An empty refusal means the save must succeed; otherwise the text is the beginning of the
    // expected message. The strings are UTF-8 bytes and are decoded before use.
    struct Case {
        const char *name, *fullName, *password, *refusal;
    };
    // The Cyrillic case is split into two literals because a hex escape takes in every hex digit
    // after it, and the "d" of "dmin" is one. The other escapes are followed by "m", which ends
    // them.
    const Case cases[] = {
        {"", "Lan", "p", "Chưa nhập user hoặc họ tên."},
        {"lan", "  ", "p", "Chưa nhập user hoặc họ tên."},
        {"Lê", "Lê", "p", "Tên user chứa khoảng trống hoặc dấu tiếng Việt."},
        {"đoan", "Đoan", "p", "Tên user chứa khoảng trống hoặc dấu tiếng Việt."},
        {"van a", "Văn A", "p", "Tên user chứa khoảng trống hoặc dấu tiếng Việt."},
        {"ADMIN", "Quản trị", "p", "Tên user đã tồn tại."},
        {"an", "Nguyễn An", "p", "Tên user trùng với mã giáo viên."},
        {"lan", "Lan", "", "Chưa nhập mật khẩu."},
        {"lan", "Lan", "   ", "Chưa nhập mật khẩu."},
        {"O'Neil", "O'Neil; DROP TABLE Users", "p'1", ""},
        {"NV2024", "Nhân viên", "p", ""},
        // Look-alikes and invisible characters would show as another account.
        {"\xd0\xb0" "dmin", "Cyrillic a", "p", "Tên user chỉ được gồm chữ cái không dấu"},
        {"ad\xe2\x80\x8bmin", "zero-width space", "p", "Tên user chỉ được gồm chữ cái không dấu"},
        {"ad\xc2\xa0min", "no-break space", "p", "Tên user chỉ được gồm chữ cái không dấu"},
        {"ad\tmin", "tab", "p", "Tên user chỉ được gồm chữ cái không dấu"},
        {"ad\nmin", "line feed", "p", "Tên user chỉ được gồm chữ cái không dấu"},
        {"ad\x7fmin", "delete", "p", "Tên user chỉ được gồm chữ cái không dấu"},
        {"ad\xc3\xbcmin", "Latin-1 letter", "p", "Tên user chỉ được gồm chữ cái không dấu"},
        // The log keeps 50 characters of a name: a longer one would be logged as another.
        {"nv-0123456789-0123456789-0123456789-0123456789-0123456789", "Dài", "p", "Tên user dài quá 50 ký tự."},
        {"nv.phong_dao-tao@truong.x-0123456789-0123456789-ab", "Vừa 50", "p", ""},
    };
    for (const Case &c : cases) {
        modRight::Edit e;
        e.adding = true;
        e.name = QString::fromUtf8(c.name);
        e.fullName = QString::fromUtf8(c.fullName);
        e.password = QString::fromUtf8(c.password);
        const QString got = modRight::Save(e).text, expected = QString::fromUtf8(c.refusal);
        // The empty case needs its own branch: every string starts with an empty one, so
        // startsWith alone would accept any refusal where none is expected.
        EXPECT_TRUE(expected.isEmpty() ? got.isEmpty() : got.startsWith(expected)) << c.name << ": " << got.toStdString();
    }
    // The account admin plus the three accepted cases: O'Neil, NV2024 and the name of exactly 50
    // characters.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Users"), 4);
    modRight::Edit longName;
    longName.adding = true;
    // Far past the limit. Together with the table's cases of 50 and 57 characters this pins the
    // rule on both sides: 50 is accepted, longer is refused with the same message.
    longName.name = QString(300, QLatin1Char('x'));
    longName.fullName = "Dài";
    longName.password = "p";
    EXPECT_EQ(modRight::Save(longName).text, "Tên user dài quá 50 ký tự.");
    // The lookup ignores case and returns the name as stored. The quote in the name, and the SQL
    // text in the full name, must come back as plain data.
    const modRight::Account a = modRight::LoadAccount("o'neil");
    EXPECT_EQ(a.name, "O'Neil");
    EXPECT_EQ(a.fullName, "O'Neil; DROP TABLE Users");
    EXPECT_EQ(modLogin::FindAccount("O'Neil", "p'1").name, "O'Neil");
    // Only the accepted saves are logged, in the order they were made; the refusals leave no
    // entry.
    EXPECT_EQ(logRows(), (QStringList{"Thêm user | O'Neil", "Thêm user | NV2024",
                                      "Thêm user | nv.phong_dao-tao@truong.x-0123456789-0123456789-ab"}));

    // The cross-check flag warns when it is ticked, not when it is cleared.
    auto w = open();
    messages.clear();
    // Fixes the starting state, so the first click ticks the box and the second clears it. Exactly
    // one message must follow from the two clicks.
    w->chkDoichung->setChecked(false);
    w->chkDoichung->click();
    w->chkDoichung->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith("Nếu bạn chọn chế độ 'Nhập điểm đối chứng'"));
}

// Staff names and teacher numbers are both typed at the same sign-in, so a clash is refused from
// either side. The teacher side has three ways in, CheckRecord, SaveRecord and the list's grid
// save, and they are tried one by one.
TEST_P(Rights, StaffNamesAndTeacherLoginsNeverCoincide)
{
    // A new staff name may not be a teacher's login ("an"), in any case.
    modRight::Edit e;
    e.adding = true;
    e.name = "AN";
    e.fullName = "An";
    e.password = "p";
    EXPECT_EQ(modRight::Save(e).text, "Tên user trùng với mã giáo viên.");

    // Nor may a teacher take a staff name: in the record window, checked and
    // checked again where the row is written, and in the list.
    using namespace teacherrecord;
    RecordData d;
    d.maGV = "BMT001";
    d.unit = "BMT";
    d.hoten = "Nguyễn An";
    d.texts.insert("Maso", "ADMIN");
    // The snapshot matches the stored row, so the record is up to date and the changed number is
    // what the save has to object to.
    d.loaded = SnapshotOf(LoadRecord("BMT001", false));
    const CheckFailure f = CheckRecord(d);
    EXPECT_EQ(f.message, "Mã giáo viên ADMIN trùng với tên một tài khoản người dùng.");
    EXPECT_EQ(f.column, "Maso");
    // SaveRecord is called although CheckRecord has already failed, to prove that the write
    // repeats the check and does not depend on its caller having made it.
    EXPECT_THROW(SaveRecord(d), db::DbError);
    RecordData fresh = d;
    // The same number on a record being added rather than edited: a new teacher may not take a
    // staff name either.
    fresh.maGV = "BMT";
    fresh.bThem = true;
    EXPECT_TRUE(CheckRecord(fresh).failed());
    teacherlist::ListColumn maso;
    maso.key = "Maso";
    // With Maso as the table's only column, values[0] and shown[0] are the teacher number. Both
    // are set below, as the typed value and the text displayed for it.
    const gridsave::Table table = teacherlist::SaveTable({maso}, {});
    QVector<gridsave::Row> rows{testkit::loadedRow(table, {"BMT001"})};
    rows[0].values[0] = rows[0].shown[0] = "admin";
    // A try block rather than EXPECT_THROW, because the text of the error is checked too.
    // ADD_FAILURE is reached only if the save returns normally.
    try {
        gridsave::save(table, rows);
        ADD_FAILURE() << "the list saved a teacher number that is a staff name";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.text().contains("trùng với tên một tài khoản người dùng")) << e.text().toStdString();
    }
    EXPECT_EQ(value("SELECT Maso FROM Giaovien WHERE MaGV = 'BMT001'").toString(), "an");
    // Generated numbers must avoid staff names as well, again whatever the case: "Admin" counts as
    // taken because of admin.
    EXPECT_TRUE(teacherlist::NumberTaken("Admin")) << "made numbers pass over staff names";

    // A login that clashes from older data: the teacher cannot sign in (his
    // log rows would read as the staff account's), and his other edits still save.
    testkit::seeded(conn(), "UPDATE Giaovien SET Maso = 'ADMIN', Matkhau = ? WHERE MaGV = 'BMT001'", {modHethong::HashPassword("gv")});
    QString refusal;
    // FindAccount reports why it refused through the last argument, so the caller can tell a clash
    // from a wrong password. The password given here is the teacher's right one.
    EXPECT_EQ(modLogin::FindAccount("ADMIN", "gv", gConnection, &refusal).kind, modLogin::AccountKind::None);
    EXPECT_TRUE(refusal.contains("trùng với một tài khoản người dùng")) << refusal.toStdString();
    EXPECT_EQ(modLogin::FindAccount("admin", "quantri").kind, modLogin::AccountKind::Staff);
    d.texts.insert("Maso", "ADMIN");
    d.texts.insert("Noisinh", "Huế");
    // Taken again because the UPDATE above changed the stored row after the first snapshot.
    d.loaded = SnapshotOf(LoadRecord("BMT001", false));
    // ADMIN was refused while the row held "an", yet passes now that the row already holds it: the
    // rule stops a change to a clashing number, not a save that leaves it alone.
    ASSERT_FALSE(CheckRecord(d).failed());
    EXPECT_NO_THROW(SaveRecord(d));
}

// Holds teacher numbers to the character rule for staff names, by the record window's check, its
// save and the list's save. The rule applies to a number being changed; one already stored keeps
// working, as the second half shows.
TEST_P(Rights, NewTeacherLoginsFollowTheAccountNameRule)
{
    using namespace teacherrecord;
    const QString cyrillic = QString::fromUtf8("\xD0\xB0" "dmin"); // a Cyrillic "а" first
    const QString zeroWidth = QStringLiteral("admin") + QChar(0x200B);
    // A look-alike letter, an invisible character, a blank and an accented letter: one number for
    // each way a login could be misread or mistyped.
    for (const QString &login : {cyrillic, zeroWidth, QStringLiteral("gv an"), QStringLiteral("giáo")}) {
        SCOPED_TRACE(login.toStdString());
        RecordData d;
        d.maGV = "BMT001";
        d.unit = "BMT";
        d.hoten = "Nguyễn An";
        d.texts.insert("Maso", login);
        d.loaded = SnapshotOf(LoadRecord("BMT001", false));
        const CheckFailure f = CheckRecord(d);
        // Compares up to the colon, so the message must name the refused login while the reason
        // after it may differ from one case to the next.
        EXPECT_TRUE(f.message.startsWith("Mã giáo viên " + login + " không dùng được để đăng nhập: ")) << f.message.toStdString();
        EXPECT_EQ(f.column, "Maso");
        EXPECT_THROW(SaveRecord(d), db::DbError);
        teacherlist::ListColumn maso;
        maso.key = "Maso";
        const gridsave::Table table = teacherlist::SaveTable({maso}, {});
        QVector<gridsave::Row> rows{testkit::loadedRow(table, {"BMT001"})};
        rows[0].values[0] = rows[0].shown[0] = login;
        EXPECT_THROW(gridsave::save(table, rows), db::DbError);
        // Read after all three attempts, so a partial write by any of them would show here and
        // also upset the next round.
        EXPECT_EQ(value("SELECT Maso FROM Giaovien WHERE MaGV = 'BMT001'").toString(), "an");
    }
    // A login stored before the rule still signs in, and the record still saves with it.
    testkit::seeded(conn(), "UPDATE Giaovien SET Maso = ?, Matkhau = ? WHERE MaGV = 'BMT001'", {cyrillic, modHethong::HashPassword("gv")});
    const modLogin::Account a = modLogin::FindAccount(cyrillic, "gv");
    EXPECT_EQ(a.kind, modLogin::AccountKind::Teacher);
    EXPECT_EQ(a.maGV, "BMT001");
    RecordData d;
    d.maGV = "BMT001";
    d.unit = "BMT";
    d.hoten = "Nguyễn An";
    d.texts.insert("Maso", cyrillic);
    d.texts.insert("Noisinh", "Huế");
    d.loaded = SnapshotOf(LoadRecord("BMT001", false));
    // The same Cyrillic number that was refused above now passes, because it equals the stored
    // one. Only Noisinh really changes.
    EXPECT_FALSE(CheckRecord(d).failed()) << CheckRecord(d).message.toStdString();
    EXPECT_NO_THROW(SaveRecord(d));
}

// Someone who may set an account's password can sign in with everything it holds. So lan may
// change the password, name or flag of an account, or delete it, only when its rights and scopes
// all lie within lan's own; handing out single codes is judged by the code.
TEST_P(Rights, ANonAdministratorTakesOverOnlyAccountsItCouldGrantWhole)
{
    // The lists after the administrator flag are rights, classes, sections and units, in that
    // order. Everything poor holds appears in lan's lists too, which makes it the account lan
    // could grant whole.
    account("lan", "l", false, {"HT_RIGHT", "QL_DKHP", "QL_KQHT"}, {"C12ABC01", "C12ABC02"}, {}, {"KTO"});
    account("poor", "p0", false, {"QL_DKHP"}, {"C12ABC01"}, {}, {"KTO"});
    // Each holds one thing lan could not grant: a right, a class, a unit.
    account("rich1", "r1", false, {"QL_DKHP", "HT_BC"});
    account("rich2", "r2", false, {"QL_DKHP"}, {"C13ABC01"});
    account("rich3", "r3", false, {}, {}, {}, {"KXD"});
    signInStaff("lan");
    // A save as the editor makes it: the account's own codes handed out again, one thing changed.
    const auto save = [](const QString &name, const std::function<void(modRight::Edit &)> &change) {
        modRight::Edit e;
        e.selected = name;
        e.loaded = modRight::LoadAccount(e.selected);
        // Must equal the name account() stored, "Người " and the login. Otherwise every save made
        // here would also count as a rename, and the single change under test would not be the one
        // refused.
        e.fullName = QStringLiteral("Người ") + name;
        const modRight::Account a = modRight::LoadAccount(name);
        // Handing back exactly what the account holds leaves the grants unchanged, so a refusal
        // can come only from what change() does.
        for (Grant g : modRight::kAllGrants)
            e.ticked[size_t(g)] = a.granted[size_t(g)];
        change(e);
        return modRight::Save(e).text;
    };
    const auto password = [](modRight::Edit &e) { e.password = "chiem"; };
    const auto rename = [](modRight::Edit &e) { e.fullName = "Quản trị"; };
    const auto flag = [](modRight::Edit &e) { e.doichung = true; };
    const QString richer = "của tài khoản có các quyền và phạm vi mà bạn cũng cấp được.";
    for (const char *rich : {"rich1", "rich2", "rich3"}) {
        SCOPED_TRACE(rich);
        EXPECT_EQ(save(rich, password), "Chỉ được đặt mật khẩu cho tài khoản có các quyền và phạm vi mà bạn cũng cấp được.");
        EXPECT_EQ(save(rich, rename), "Chỉ được đổi họ tên " + richer);
        EXPECT_EQ(save(rich, flag), "Chỉ được đổi lựa chọn 'Nhập điểm đối chứng' " + richer);
        // Deleting it to make it again under the same name is a takeover too.
        EXPECT_EQ(modRight::Delete(rich, modRight::LoadAccount(rich)).text, "Chỉ được xóa tài khoản có các quyền và phạm vi mà bạn cũng cấp được.");
        // Adding under the taken name must fail as well, and the sign-in below confirms that the
        // password typed for it was not set on the existing account.
        modRight::Edit again;
        again.adding = true;
        again.name = rich;
        again.fullName = "Mới";
        again.password = "chiem";
        EXPECT_EQ(modRight::Save(again).text, "Tên user đã tồn tại.");
        EXPECT_EQ(modLogin::FindAccount(rich, "chiem").kind, modLogin::AccountKind::None);
        EXPECT_EQ(value("SELECT Name || '/' || CAST(Doichung AS TEXT) FROM Users WHERE MaUser = ?", {QString::fromLatin1(rich)}).toString(),
                  QStringLiteral("Người ") + rich + "/0");
    }
    EXPECT_EQ(modLogin::FindAccount("rich1", "r1").kind, modLogin::AccountKind::Staff);
    EXPECT_EQ(rights("rich1"), (QStringList{"HT_BC", "QL_DKHP"}));
    // After four refused saves or deletes on each of three accounts, the log must still be empty.
    EXPECT_TRUE(logRows().isEmpty());
    // Without any of the three lan still hands out to a richer account what it may.
    EXPECT_EQ(save("rich1", [](modRight::Edit &e) { e.ticked[size_t(Grant::Chucnang)].insert("QL_KQHT", "QL_KQHT"); }), QString());
    EXPECT_EQ(rights("rich1"), (QStringList{"HT_BC", "QL_DKHP", "QL_KQHT"}));

    // Over an account lan could grant whole, all of it.
    EXPECT_EQ(save("poor", [](modRight::Edit &e) {
                  e.password = "chiem";
                  e.fullName = "Nghèo";
                  e.doichung = true;
              }),
              QString());
    EXPECT_EQ(modLogin::FindAccount("poor", "chiem").kind, modLogin::AccountKind::Staff);
    EXPECT_EQ(value("SELECT Name || '/' || CAST(Doichung AS TEXT) FROM Users WHERE MaUser = 'poor'").toString(), "Nghèo/1");
    EXPECT_EQ(modRight::Delete("poor", modRight::LoadAccount("poor")).text, QString());
}

TEST_P(Rights, KeysMoveTheShownAccountAndSaveAndDeleteActOnIt)
{
    account("lan", "l", false, {"QL_DKHP"});
    account("minh", "m", false, {"QL_DKHP"});
    account("vy", "v", false, {"QL_DKHP"});
    auto w = open();
    w->show();
    // The window must really be on screen before the list is given the focus and sent keys.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    choose(*w, "lan");
    w->lstUser->setFocus();
    QTest::keyClick(w->lstUser, Qt::Key_Down);
    ASSERT_EQ(w->lstUser->currentItem()->text(), "minh");
    EXPECT_EQ(w->txtUser->text(), "minh") << "the account follows the keys";
    EXPECT_EQ(w->txtName->text(), "Người minh");

    w->txtName->setText("Minh đã sửa");
    ASSERT_TRUE(w->cmdLuu_Click()) << messages.join(" / ").toStdString();
    EXPECT_EQ(value("SELECT Name FROM Users WHERE MaUser = 'minh'").toString(), "Minh đã sửa");
    EXPECT_EQ(value("SELECT Name FROM Users WHERE MaUser = 'lan'").toString(), "Người lan");

    // From minh one step down reaches vy, so this also shows that the save left the selection
    // where it was instead of returning it to the top.
    QTest::keyClick(w->lstUser, Qt::Key_Down);
    EXPECT_EQ(w->txtUser->text(), "vy");
    w->cmdXoa_Click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Users WHERE MaUser = 'vy'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Users WHERE MaUser IN ('lan', 'minh')"), 2);

    // Should the list and the boxes ever part, neither button acts.
    choose(*w, "lan");
    {
        // With the list's signals blocked, moving the row does not load minh: the list now points
        // at minh while the boxes still show lan. The block ends with the scope, before the
        // buttons are pressed.
        const QSignalBlocker quiet(w->lstUser);
        w->lstUser->setCurrentRow(int(w->lstUser->row(w->lstUser->findItems("minh", Qt::MatchExactly).first())));
    }
    messages.clear();
    w->txtName->setText("Ghi đè");
    EXPECT_FALSE(w->cmdLuu_Click());
    w->cmdXoa_Click();
    // One refusal from each button. The message names the account in the boxes, lan, and neither
    // account may be changed or deleted.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("Tài khoản đang hiển thị (lan)")) << messages[0].toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Users WHERE MaUser IN ('lan', 'minh')"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Users WHERE Name = 'Ghi đè'"), 0);
}

TEST_P(Rights, TheAdministrationRightAlwaysHasAHolder)
{
    // "admin" always keeps the right, whatever the boxes say.
    modRight::Edit e;
    e.selected = "admin";
    e.loaded = modRight::LoadAccount(e.selected);
    e.fullName = "Quản trị";
    // A save result tests true when it carries a refusal, so ASSERT_FALSE means the save went
    // through. The edit ticks no rights and sets no flag, yet HT_RIGHT and Quantri must both
    // survive.
    ASSERT_FALSE(modRight::Save(e));
    EXPECT_EQ(rights("admin"), QStringList{"HT_RIGHT"});
    EXPECT_EQ(value("SELECT Quantri FROM Users WHERE MaUser = 'admin'").toInt(), 1);
    EXPECT_EQ(modRight::Delete("Admin", modRight::LoadAccount("Admin")).text, "Không thể xóa user Admin.");

    // Without "admin", the last holder cannot lose the right, by a save or a delete.
    account("boss", "b", true, {"HT_RIGHT", "QL_DKHP"});
    account("chi", "c", false, {"HT_RIGHT"});
    testkit::seeded(conn(), "DELETE FROM Rights WHERE MaUser = 'admin'");
    testkit::seeded(conn(), "DELETE FROM Users WHERE MaUser = 'admin'");
    signInStaff("boss");
    const QString lastHolder = "Chức năng 'Phân quyền sử dụng' không được phân quyền cho bất kỳ user nào.";
    const QString lastHolderDelete =
        "Sau khi xóa user hiện tại chức năng 'Phân quyền sử dụng' không được phân quyền cho bất kỳ user nào.";
    // Clears what the edit for admin left behind, ticks included, so saving chi takes HT_RIGHT
    // away from it.
    e = {};
    e.selected = "chi";
    e.loaded = modRight::LoadAccount(e.selected);
    e.fullName = "Chi";
    ASSERT_FALSE(modRight::Save(e)); // boss still holds it
    EXPECT_TRUE(rights("chi").isEmpty());
    e.selected = "boss";
    // Reloaded for each account edited: loaded must describe the account now selected, as it
    // stands in the database.
    e.loaded = modRight::LoadAccount(e.selected);
    // chi has just lost HT_RIGHT and admin is gone, so leaving it out here would take it from its
    // last holder.
    e.ticked[size_t(Grant::Chucnang)] = modRight::codes({"QL_DKHP"});
    EXPECT_EQ(modRight::Save(e).text, lastHolder);
    EXPECT_EQ(rights("boss"), (QStringList{"HT_RIGHT", "QL_DKHP"})) << "a refused save writes nothing";
    EXPECT_EQ(modRight::Delete("boss", modRight::LoadAccount("boss")).text, lastHolderDelete);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Users WHERE MaUser = 'boss'"), 1);
    // Given to another account first, it can go.
    e.selected = "chi";
    e.loaded = modRight::LoadAccount(e.selected);
    // Order matters: once chi holds the right again, deleting boss no longer leaves it without a
    // holder, and the same call that was refused above succeeds.
    e.ticked[size_t(Grant::Chucnang)] = modRight::codes({"HT_RIGHT"});
    ASSERT_FALSE(modRight::Save(e));
    ASSERT_FALSE(modRight::Delete("boss", modRight::LoadAccount("boss")));
    EXPECT_EQ(rights("chi"), QStringList{"HT_RIGHT"});
}

// Covers both halves of a limited editor: what lan does not hold cannot be given, and what lan
// cannot see on minh must not be lost when the account is saved.
TEST_P(Rights, ANonAdministratorHandsOutOnlyWhatItHoldsAndResetsOnlyWhatItSees)
{
    account("lan", "l", false, {"HT_RIGHT", "QL_DKHP", "QL_KQHT"}, {"C12ABC01", "C12ABC02"}, {"121KTO010101"}, {"TRU", "KTO"},
            {"NP1"});
    account("minh", "m", false, {"QL_DKHP", "HT_BC"}, {"C12ABC01", "C13ABC01"}, {}, {"KXD"});
    account("boss", "b", true, {"HT_RIGHT"});
    signInStaff("lan");
    auto w = open();
    // A code outside lan's scope has no node at all among the classes and units. The function
    // rights differ: there the node exists but is disabled, as HT_BC shows below.
    EXPECT_EQ(w->codeNode(Grant::Lop, "C13ABC01"), 0) << "only the classes lan holds are offered";
    EXPECT_NE(w->codeNode(Grant::Lop, "C12ABC02"), 0);
    EXPECT_EQ(w->codeNode(Grant::Donvi, "KXD"), 0);
    EXPECT_FALSE(w->chkQuantri->isEnabled());
    const int hidden = w->codeNode(Grant::Chucnang, "HT_BC");
    ASSERT_NE(hidden, 0);
    EXPECT_TRUE(w->bmTreeRight->item(hidden)->isDisabled());

    choose(*w, "minh");
    tick(*w, Grant::Lop, "C12ABC01", false);
    tick(*w, Grant::Lop, "C12ABC02");
    // Unticked here and again two lines down, because ticking the group QL in between brings
    // QL_DKHP back with QL_KQHT.
    tick(*w, Grant::Chucnang, "QL_DKHP", false);
    tick(*w, Grant::Chucnang, "QL"); // the group ticks what lan may hand out only
    tick(*w, Grant::Chucnang, "QL_DKHP", false);
    tick(*w, Grant::Donvi, "KTO");
    // Code can still set a disabled box, so the save has to drop the flag by itself; minh's
    // Quantri is checked to be 0 afterwards.
    w->chkQuantri->setChecked(true);
    ASSERT_TRUE(w->cmdLuu_Click()) << messages.join(" / ").toStdString();
    EXPECT_EQ(classes("minh"), (QStringList{"C12ABC02", "C13ABC01"})) << "C13ABC01 lies outside lan's sight and stays";
    EXPECT_EQ(rights("minh"), (QStringList{"HT_BC", "QL_KQHT"}));
    // KXD was there before and lies outside lan's scope, so it stays; ticking KTO adds KTO and
    // TRU, the unit above it.
    EXPECT_EQ(units("minh"), (QStringList{"KTO", "KXD", "TRU"}));
    EXPECT_EQ(value("SELECT Quantri FROM Users WHERE MaUser = 'minh'").toInt(), 0);

    // A save that names codes beyond lan's scope is refused, naming the first of them,
    // and grants nothing; what minh already holds (HT_BC) is no such code.
    const struct {
        Grant grant;
        QStringList codes;
        const char *says;
    } beyond[] = {
        {Grant::Chucnang, {"QL_KQHT", "HT_BC", "DL_HP"}, "DL_HP"},
        {Grant::Lop, {"C13ABCTS", "C12ABC02"}, "lớp C13ABCTS"},
        {Grant::Nhomphong, {"NP3"}, "nhóm phòng NP3"},
    };
    for (const auto &b : beyond) {
        modRight::Edit e;
        e.selected = "minh";
        e.loaded = modRight::LoadAccount(e.selected);
        e.fullName = "Người minh";
        e.ticked[size_t(Grant::Chucnang)] = modRight::codes({"QL_KQHT", "HT_BC"});
        // For the first case this replaces the rights set just above; for the others it adds a
        // class or a room group to rights that are acceptable in themselves.
        e.ticked[size_t(b.grant)] = modRight::codes(b.codes);
        // Enters the ticked codes as shown too, so the edit claims the window displayed them.
        for (Grant g : modRight::kAllGrants)
            for (const QString &k : e.ticked[size_t(g)].keys())
                e.shown[size_t(g)].insert(k);
        const QString text = modRight::Save(e).text;
        EXPECT_TRUE(text.startsWith("Bạn không được cấp ")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(b.says))) << text.toStdString();
    }
    EXPECT_EQ(classes("minh"), (QStringList{"C12ABC02", "C13ABC01"}));
    EXPECT_EQ(rights("minh"), (QStringList{"HT_BC", "QL_KQHT"}));
    EXPECT_TRUE(rooms("minh").isEmpty());

    // An administrator's account is an administrator's to change.
    modRight::Edit e;
    e.selected = "boss";
    e.loaded = modRight::LoadAccount(e.selected);
    e.fullName = "Boss";
    e.password = "new";
    const QString refusal = "Chỉ quản trị hệ thống mới được sửa hoặc xóa tài khoản quản trị.";
    EXPECT_EQ(modRight::Save(e).text, refusal);
    EXPECT_EQ(modRight::Delete("boss", modRight::LoadAccount("boss")).text, refusal);
    EXPECT_EQ(modLogin::FindAccount("boss", "b").kind, modLogin::AccountKind::Staff);
}

TEST_P(Rights, DeletingKeepsTheLogAndRefusesAnAccountThatEnteredGrades)
{
    account("thu", "t", false, {"QL_DKHP"}, {"C12ABC01"});
    // The grade entry spells the user "THU" while the account is "thu": the check before deleting
    // has to match without regard to case.
    row("Nhapdiem", {{"MaLHP", "121KTO010101"}, {"MaUser", "THU"}, {"Thoigian", QDateTime(QDate(2025, 5, 1), QTime(8, 0))}});
    EXPECT_EQ(modRight::Delete("thu", modRight::LoadAccount("thu")).text, "Không thể xóa vì user đã nhập điểm hoặc học phí.");
    // A refused delete must leave the grant rows as well as the account, not stop halfway.
    EXPECT_EQ(rights("thu"), QStringList{"QL_DKHP"});
    EXPECT_EQ(classes("thu"), QStringList{"C12ABC01"});

    account("vy", "v", false, {"QL_DKHP"}, {"C12ABC01"}, {}, {"KTO"});
    row("Nhatky", {{"Thoigian", QDateTime(QDate(2025, 5, 1), QTime(8, 0))}, {"MaUser", "vy"}, {"Congviec", "Đăng nhập"}});
    auto w = open();
    choose(*w, "vy");
    // The No serves the first click only; the second click goes on to delete.
    answers = {false};
    w->cmdXoa_Click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Users WHERE MaUser = 'vy'"), 1) << "No keeps the account";
    w->cmdXoa_Click();
    EXPECT_EQ(notices(), QStringList{"Xóa xong"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Users WHERE MaUser = 'vy'"), 0);
    for (const char *t : {"Rights", "RightsLop", "RightsDonvi"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MaUser = 'vy'").arg(QLatin1String(t))), 0) << t;
    // The delete itself is logged under the account that made it, so vy's own count stays at the
    // one sign-in row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky WHERE MaUser = 'vy'"), 1) << "the account's log rows stay";
    EXPECT_EQ(logRows(), (QStringList{"Đăng nhập | ", "Xóa | vy"}));
    EXPECT_EQ(w->lstUser->findItems("vy", Qt::MatchExactly).size(), 0);
}

// Parameterized tests are registered at program start, so the test written below this line belongs
// to the suite too.
CAD_DB_TEST(Rights);

// Each window remembers the account as it loaded it, and Save and Delete compare that with what is
// stored now. B is made stale in three ways in turn: a changed name, changed rights, a deleted
// account. Last, both add the same name.
TEST_P(Rights, TwoWorkstationsOnOneAccountNeverLoseWhatTheOtherSaved)
{
    account("minh", "m", false, {"QL_DKHP"}, {"C12ABC01"});
    auto a = open(), b = open();
    // Both load minh before either saves; this is what makes B's copy out of date after A's first
    // save.
    choose(*a, "minh");
    choose(*b, "minh");
    // The shared refusal, naming the account.
    const QString changed = "Tài khoản minh vừa được sửa";
    const QString deleted = "Tài khoản minh vừa bị xóa";
    const auto stored = [this] {
        return value("SELECT Name || '/' || CAST(Doichung AS TEXT) FROM Users WHERE MaUser = 'minh'").toString();
    };

    // A saves a new name; B, loaded before, saves its own over it: refused, A's stays.
    a->txtName->setText("Minh A");
    ASSERT_TRUE(a->cmdLuu_Click()) << messages.join(" / ").toStdString();
    messages.clear();
    b->txtName->setText("Minh B");
    // A refused save must drop the password along with the name; the sign-in attempt with it below
    // has to fail.
    b->txtPass->setText("chiem");
    answers = {false};
    EXPECT_FALSE(b->cmdLuu_Click());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(testkit::isRefusal(messages[0], changed));
    EXPECT_EQ(stored(), "Minh A/0");
    EXPECT_EQ(modLogin::FindAccount("minh", "chiem").kind, modLogin::AccountKind::None);
    EXPECT_EQ(b->txtName->text(), "Minh B") << "No keeps what B typed";

    // Nor may B's stale Delete remove it; Yes shows B the stored account.
    messages.clear();
    // The first Yes confirms the delete, the second accepts the offer to reload. B then shows
    // "Minh A" and is up to date again for the next step.
    answers = {true, true};
    b->cmdXoa_Click();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith(changed)) << messages[1].toStdString();
    EXPECT_EQ(stored(), "Minh A/0");
    EXPECT_EQ(b->txtName->text(), "Minh A");

    // A change of the rights rows alone makes B stale as well.
    tick(*a, Grant::Chucnang, "QL_KQHT");
    // A's second save in a row is accepted, so a successful save also brings the saving window's
    // own copy up to date.
    ASSERT_TRUE(a->cmdLuu_Click());
    // Kept as read, because ticking the group stores the codes under it too; the point below is
    // just that B's refused save leaves this list alone.
    const QStringList rightsByA = rights("minh");
    ASSERT_TRUE(rightsByA.contains("QL_KQHT"));
    messages.clear();
    b->chkDoichung->setChecked(true);
    answers = {false};
    EXPECT_FALSE(b->cmdLuu_Click());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(testkit::isRefusal(messages[0], changed));
    EXPECT_EQ(rights("minh"), rightsByA);
    EXPECT_EQ(classes("minh"), QStringList{"C12ABC01"});
    EXPECT_EQ(stored(), "Minh A/0");

    // Deleted on A, B's Save (with a password, enough to make an account) and
    // Delete are refused: the account is not made again.
    a->cmdXoa_Click();
    ASSERT_EQ(count("SELECT COUNT(*) FROM Users WHERE MaUser = 'minh'"), 0);
    messages.clear();
    b->txtPass->setText("chiem");
    answers = {false};
    EXPECT_FALSE(b->cmdLuu_Click());
    // Yes to the delete question, No to the reload offer. With the refused save before it that
    // makes three messages: the save's refusal, the question, the delete's refusal.
    answers = {true, false};
    b->cmdXoa_Click();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(testkit::isRefusal(messages[0], deleted));
    EXPECT_TRUE(testkit::isRefusal(messages[2], deleted, QStringLiteral("Chưa xóa tài khoản.")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Users WHERE MaUser = 'minh'"), 0);
    for (const char *t : {"Rights", "RightsLop"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MaUser = 'minh'").arg(QLatin1String(t))), 0) << t;
    // Yes reloads the list without it.
    answers = {true};
    EXPECT_FALSE(b->cmdLuu_Click());
    EXPECT_TRUE(b->lstUser->findItems("minh", Qt::MatchExactly).isEmpty());

    // Both add one name: the second add is refused, not written over the first.
    a->cmdThem_Click();
    b->cmdThem_Click();
    for (auto *w : {a.get(), b.get()}) {
        w->txtUser->setText("vy");
        w->txtPass->setText(w == a.get() ? "pa" : "pb");
        w->txtName->setText(w == a.get() ? "Vy A" : "Vy B");
    }
    ASSERT_TRUE(a->cmdLuu_Click());
    messages.clear();
    EXPECT_FALSE(b->cmdLuu_Click());
    EXPECT_EQ(messages, QStringList{"Tên user đã tồn tại."});
    EXPECT_EQ(value("SELECT Name FROM Users WHERE MaUser = 'vy'").toString(), "Vy A");
    // A's password still signs in, so B's attempt changed neither the name nor the password of the
    // account A made.
    EXPECT_EQ(modLogin::FindAccount("vy", "pa").kind, modLogin::AccountKind::Staff);
}

} // namespace
