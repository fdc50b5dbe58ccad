// Accounts at sign-in, re-login and lock: lookups with bound names, hashed
// passwords, the first administrator, and staff and teacher kept apart.
#include "LoginFixture.h"
#include "testkit/Guard.h"
#include "testkit/Race.h"

#include "admin/modPass.h"

#include "shared/AccountChanged.h"
#include "shared/Globals.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"
#include "startup/frmLock.h"
#include "startup/frmLogin.h"
#include "startup/frmLogin2.h"
#include "startup/modLogin.h"
#include "testkit/Tools.h"

#include <QLineEdit>
#include <QPushButton>

using modHethong::HashPassword;
using modHethong::IsPasswordHash;
using modHethong::ScrambleText;
using modLogin::AccountKind;
using modLogin::FindAccount;

namespace {

class Login : public LoginDb {};

// FindAccount meets a hash, an empty text and Null as stored passwords, with one set of rows for
// all cases. Name and password are trimmed before they are compared: "  ADMIN " with " Secret-1  "
// finds admin, and three blanks match the empty stored password. The name comes back in its stored
// spelling, not as typed.
TEST_P(Login, LookupsAndPasswordRules)
{
    staff(QStringLiteral("admin"), HashPassword(QStringLiteral("Secret-1")));
    staff(QStringLiteral("empty"), QVariant(QString(QLatin1String(""))));
    staff(QStringLiteral("nopass"), QVariant());
    teacher(QStringLiteral("CDM001"), QStringLiteral("gv.an"), HashPassword(QStringLiteral("gv-pass")));
    teacher(QStringLiteral("CDM002"), QStringLiteral("gv.null"), QVariant());

    // matched is the name FindAccount must return. It is empty for AccountKind::None, so a refused
    // sign-in must not hand back the typed name. The names with quotes hold SQL fragments and must
    // be compared as plain text.
    const struct {
        const char *name, *password;
        AccountKind kind;
        const char *matched;
    } cases[] = {
        {"admin", "Secret-1", AccountKind::Staff, "admin"},
        {"  ADMIN ", " Secret-1  ", AccountKind::Staff, "admin"}, // blanks around, case of the name
        {"admin", "secret-1", AccountKind::None, ""},             // case of the password counts
        {"admin", "", AccountKind::None, ""},
        {"x') or 1=1 --", "Secret-1", AccountKind::None, ""},
        {"admin' --", "", AccountKind::None, ""},
        {"' OR MaUser LIKE '%", "Secret-1", AccountKind::None, ""},
        {"empty", "   ", AccountKind::Staff, "empty"},     // an empty stored password as the account had it
        {"nopass", "", AccountKind::None, ""},             // Null matches nothing
        {"gv.an", "gv-pass", AccountKind::Teacher, "gv.an"},
        {"gv.null", "", AccountKind::None, ""},
        {"", "", AccountKind::None, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const modLogin::Account a = FindAccount(QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.name, QString::fromUtf8(c.matched));
    }
    EXPECT_EQ(FindAccount(QStringLiteral("gv.an"), QStringLiteral("gv-pass")).maGV, QStringLiteral("CDM001"));
}

// Old staff passwords are scrambled and old teacher passwords are plain text; FindAccount replaces
// either with a hash at the first match. Each table holds one row, so a SELECT without WHERE reads
// the right account.
TEST_P(Login, LegacyPasswordsSignInOnceAndAreThenStoredAsHashes)
{
    staff(QStringLiteral("ketoan"), ScrambleText(QStringLiteral("Old pass")));
    teacher(QStringLiteral("CDM001"), QStringLiteral("gv01"), QStringLiteral("clear-text"));

    EXPECT_EQ(FindAccount(QStringLiteral("ketoan"), QStringLiteral("wrong")).kind, AccountKind::None);
    // The rehash may follow a successful match alone; a hash of the typed text stored here would
    // make "wrong" the new password.
    EXPECT_EQ(stored(QStringLiteral("SELECT pass FROM Users")), ScrambleText(QStringLiteral("Old pass")));

    EXPECT_EQ(FindAccount(QStringLiteral("ketoan"), QStringLiteral("Old pass")).kind, AccountKind::Staff);
    EXPECT_EQ(FindAccount(QStringLiteral("gv01"), QStringLiteral("clear-text")).kind, AccountKind::Teacher);
    const QString staffHash = stored(QStringLiteral("SELECT pass FROM Users"));
    const QString teacherHash = stored(QStringLiteral("SELECT Matkhau FROM Giaovien"));
    EXPECT_TRUE(IsPasswordHash(staffHash));
    EXPECT_TRUE(IsPasswordHash(teacherHash));
    EXPECT_FALSE(teacherHash.contains(QStringLiteral("clear-text")));

    // The hashes serve the next sign-ins and are kept as they are.
    EXPECT_EQ(FindAccount(QStringLiteral("ketoan"), QStringLiteral("Old pass")).kind, AccountKind::Staff);
    EXPECT_EQ(FindAccount(QStringLiteral("gv01"), QStringLiteral("clear-text")).kind, AccountKind::Teacher);
    EXPECT_EQ(stored(QStringLiteral("SELECT pass FROM Users")), staffHash);
    // The old scrambled text is no longer a password.
    EXPECT_EQ(FindAccount(QStringLiteral("ketoan"), ScrambleText(QStringLiteral("Old pass"))).kind, AccountKind::None);
}

TEST_P(Login, TeacherWithAStaffAccountsNameGetsNoStaffRights)
{
    staff(QStringLiteral("gv01"), HashPassword(QStringLiteral("staff-pass")));
    grant(QStringLiteral("gv01"), QStringLiteral("QL_HS_SV_ADD"));
    teacher(QStringLiteral("CDM007"), QStringLiteral("gv01"), HashPassword(QStringLiteral("teacher-pass")));

    // Data older than the rule that keeps the names apart: the teacher is
    // refused, since the log would show his work as the staff account's.
    QString refusal;
    EXPECT_EQ(FindAccount(QStringLiteral("gv01"), QStringLiteral("teacher-pass"), gConnection, &refusal).kind,
              AccountKind::None);
    EXPECT_TRUE(refusal.contains(QStringLiteral("trùng với một tài khoản người dùng"))) << refusal.toStdString();
    // A teacher session of that login still holds none of the staff account's rights.
    modLogin::Account a{AccountKind::Teacher, QStringLiteral("gv01"), QStringLiteral("CDM007")};
    // SetSignedIn puts a session in place without a lookup, which gives the test the teacher
    // session that FindAccount has just refused.
    modLogin::SetSignedIn(a);
    EXPECT_EQ(gMaUser, QStringLiteral("gv01"));
    EXPECT_FALSE(gLaQuantri);
    EXPECT_EQ(gMaGV, QStringLiteral("CDM007"));
    EXPECT_FALSE(modDeclares::CheckRight(QStringLiteral("QL_HS_SV_ADD")));
    // Nor does the teacher unlock with the staff account's password.
    EXPECT_FALSE(modLogin::CheckSignedInPassword(QStringLiteral("staff-pass")));
    EXPECT_TRUE(modLogin::CheckSignedInPassword(QStringLiteral("teacher-pass")));

    // The staff password still finds the staff account, so the clash of names stops the teacher
    // alone. Signing in over the teacher session must clear gMaGV; a CDM007 left there would tie
    // the staff session to the teacher.
    a = FindAccount(QStringLiteral("gv01"), QStringLiteral("staff-pass"));
    ASSERT_EQ(a.kind, AccountKind::Staff);
    modLogin::SignIn(a, modLogin::LoginTitle());
    EXPECT_TRUE(modDeclares::CheckRight(QStringLiteral("QL_HS_SV_ADD")));
    EXPECT_TRUE(gMaGV.isEmpty());
    EXPECT_FALSE(modLogin::CheckSignedInPassword(QStringLiteral("teacher-pass")));
}

// The stored password is scrambled because that is a form a successful sign-in rewrites, so an
// unchanged text shows that the failed try stored nothing. CurrentUser starts as someone, so that
// overwriting or deleting it would show.
TEST_P(Login, WrongPasswordShowsTheWarningAndWritesNothing)
{
    staff(QStringLiteral("admin"), ScrambleText(QStringLiteral("right")));
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("CurrentUser"), QStringLiteral("someone"));
    frmLogin w;
    w.txtUser->setText(QStringLiteral("admin"));
    w.txtPass->setText(QStringLiteral("wrong"));
    w.cmdLogin->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Tài khoản không hợp lệ.")});
    // A QDialog starts with the result 0 and reject() sets 0 too, so this rules out acceptance but
    // does not tell whether the window closed.
    EXPECT_EQ(w.result(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Nhatky")), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT pass FROM Users")), ScrambleText(QStringLiteral("right")));
    EXPECT_EQ(ini(QStringLiteral("CurrentUser")), QStringLiteral("someone"));
    EXPECT_TRUE(gMaUser.isEmpty());
    // With an account in the database, an unknown name never creates one.
    w.txtUser->setText(QStringLiteral("newcomer"));
    w.cmdLogin->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Users")), 1);
}

TEST_P(Login, GoodSignInWritesOneLogRowAndCurrentUser)
{
    staff(QStringLiteral("daotao"), HashPassword(QStringLiteral("pw")));
    frmLogin w;
    w.txtUser->setText(QStringLiteral(" DaoTao "));
    w.txtPass->setText(QStringLiteral("pw"));
    w.cmdLogin->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(gMaUser, QStringLiteral("daotao"));
    // staff() stores Quantri 0 and the flag is still expected to be true, so gLaQuantri does not
    // mirror that column.
    EXPECT_TRUE(gLaQuantri);
    db::Recordset rs = conn().query(QStringLiteral("SELECT MaUser, Cuaso, Congviec, Ghichu, Thoigian FROM Nhatky"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs[QStringLiteral("MaUser")].toString(), QStringLiteral("daotao"));
    EXPECT_EQ(rs[QStringLiteral("Cuaso")].toString(), QStringLiteral("Đăng nhập"));
    EXPECT_EQ(rs[QStringLiteral("Congviec")].toString(), QString());
    EXPECT_TRUE(rs[QStringLiteral("Ghichu")].isNull());
    EXPECT_TRUE(rs[QStringLiteral("Thoigian")].toDateTime().isValid());
    EXPECT_EQ(ini(QStringLiteral("CurrentUser")), QStringLiteral("daotao"));
}

TEST_P(Login, FirstAdministratorIsMadeFromWhatIsTyped)
{
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Noidung (MaND, Noidung, MaNDcha, TT) VALUES ('TEST_A', 'A', 'ROOT', 1)"));
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Noidung (MaND, Noidung, MaNDcha, TT) VALUES ('TEST_B', 'B', 'ROOT', 2)"));
    // The catalogue holds more than the two items added above, so the number of rights to expect
    // is counted, and counted before the sign-in writes anything.
    const int items = count(QStringLiteral("SELECT COUNT(*) FROM Noidung"));
    frmLogin w;
    w.txtUser->setText(QStringLiteral("quantri"));

    // No password: nothing is offered.
    w.cmdLogin->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Nhập tên và mật khẩu")));

    // Declined: nothing is made.
    w.txtPass->setText(QStringLiteral("Mật khẩu 1"));
    answer = controls::AnsNo;
    w.cmdLogin->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Users")), 0);
    EXPECT_EQ(w.result(), 0);

    answer = controls::AnsYes;
    w.cmdLogin->click();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Users WHERE MaUser = 'quantri' AND Quantri = 1")), 1);
    EXPECT_TRUE(IsPasswordHash(stored(QStringLiteral("SELECT pass FROM Users"))));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Rights WHERE MaUser = 'quantri' AND Ok = 1")), items);
    EXPECT_EQ(gMaUser, QStringLiteral("quantri"));
    EXPECT_TRUE(modDeclares::CheckRight(QStringLiteral("TEST_B")));
    // A new database holds the grade-entry items too, and the first administrator gets them.
    for (const char *code : {"QL_KQHT_NDL1_KTR", "QL_KQHT_NDL1_THI", "QL_KQHT_NDL2_KTR", "QL_KQHT_NDL2_THI",
                             "QL_KQHT_NDL1P_KTR", "QL_KQHT_NDL1P_THI", "QL_KQHT_NDL2P_KTR", "QL_KQHT_NDL2P_THI"})
        EXPECT_TRUE(modDeclares::CheckRight(QLatin1String(code))) << code;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Nhatky")), 1);
    EXPECT_EQ(FindAccount(QStringLiteral("quantri"), QStringLiteral("Mật khẩu 1")).kind, AccountKind::Staff);
    // Users has a row by now, so even an unused name is refused: the rule holds inside
    // CreateFirstAdministrator and not just in the window.
    EXPECT_THROW(modLogin::CreateFirstAdministrator(QStringLiteral("second"), QStringLiteral("x")), db::DbError);
}

// A new database with teachers: a first administrator named like a teacher's
// login (in another case, with blanks) is refused in the window before it
// asks to create him, and the window stays for another name; nothing is
// made until then.
TEST_P(Login, AFirstAdministratorNamedLikeATeachersLoginIsRefusedAndTheWindowStays)
{
    teacher(QStringLiteral("CDM001"), QStringLiteral("gv.an"), HashPassword(QStringLiteral("gv-pass")));
    frmLogin w;
    bool closed = false;
    // result() is 0 before and after a rejection alike, so the signal is what tells a window that
    // stayed from one that closed.
    QObject::connect(&w, &QDialog::rejected, [&closed] { closed = true; });
    w.txtUser->setText(QStringLiteral(" GV.AN "));
    w.txtPass->setText(QStringLiteral("Mật khẩu 1"));
    answer = controls::AnsYes;
    w.cmdLogin->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Tên user trùng với mã giáo viên.")}); // no question asked first
    EXPECT_FALSE(closed);
    EXPECT_EQ(w.result(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Users")), 0);
    EXPECT_TRUE(gMaUser.isEmpty());

    messages.clear();
    w.txtUser->setText(QStringLiteral("quantri"));
    w.cmdLogin->click();
    EXPECT_EQ(w.result(), int(QDialog::Accepted)) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Users WHERE MaUser = 'quantri' AND Quantri = 1")), 1);
}

// Workstations that found the database without an account, each making its
// own first administrator at once.
const QString kHasAccounts = QStringLiteral("Cơ sở dữ liệu đã có tài khoản người dùng.");

// The initializer registers the case before the tests run, and race::run asks for it by name. Each
// writer makes an administrator with a name and password of its own, such as quantri2 with "mk 2",
// so the row left in Users tells whose attempt won. The others must fail with the text
// kHasAccounts; a different failure is not expected.
const bool firstAdministratorsCase = race::registerCase({
    .name = "first administrators",
    .shape = {3, 6},
    .prepare = {},
    .begin = {},
    .act =
        [](int writer, int) {
            return race::attempt([&] {
                modLogin::CreateFirstAdministrator(QStringLiteral("quantri%1").arg(writer), QStringLiteral("mk %1").arg(writer));
            });
        },
    .check =
        [](int, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("administrators made twice"));
            t.declare(QStringLiteral("administrators lost"));
            t.declare(QStringLiteral("rights not as made"));
            // made lists the writers that were told of success, users the rows really there. The
            // two must be equal: a success without a row, a row without a success and an empty
            // table each count as lost.
            QStringList made, users;
            for (int w = 0; w < outcomes.size(); ++w)
                if (outcomes.at(w).ok)
                    made << QStringLiteral("quantri%1").arg(w);
            gConnection.forEach(QStringLiteral("SELECT MaUser FROM Users"), {},
                                [&users](const QSqlQuery &q) { users << q.value(0).toString(); });
            // One row is right, so the surplus is added: three rows give 2, one gives 0. For an
            // empty table max() turns -1 into 0, and the next check reports that case.
            t.add(QStringLiteral("administrators made twice"), std::max<qsizetype>(0, users.size() - 1));
            if (users.isEmpty() || made != users)
                t.add(QStringLiteral("administrators lost"));
            // Each administrator must hold one right per Noidung row, so one user and 40 items
            // call for 40 rows. Rights written in part, or left behind by a refused writer, make
            // the numbers differ.
            if (gConnection.scalar(QStringLiteral("SELECT count(*) FROM Rights")).toInt()
                != users.size() * gConnection.scalar(QStringLiteral("SELECT count(*) FROM Noidung")).toInt())
                t.add(QStringLiteral("rights not as made"));
            // The next round must start without an account; with a user left over, every writer
            // would be refused.
            gConnection.exec(QStringLiteral("DELETE FROM Rights"));
            gConnection.exec(QStringLiteral("DELETE FROM Users"));
        },
    .finish = {},
    .expected = [](const QString &text) { return text == kHasAccounts; },
});

// The clash is made without threads. The message handler runs inside A's click, after A has found
// no account and before it creates its own, and B's administrator is created at that point over
// the second connection.
TEST_P(Login, TwoFirstSignInsAtOnceMakeOneAdministrator)
{
    // B makes its administrator while A's question is on the screen: A is
    // told, and its window stays for a sign-in with B's account.
    auto b = openSecond();
    frmLogin a;
    bool closed = false;
    QObject::connect(&a, &QDialog::rejected, [&closed] { closed = true; });
    a.txtUser->setText(QStringLiteral("quantri"));
    a.txtPass->setText(QStringLiteral("mk A"));
    // setMessageHandler returns the handler it replaces, here the fixture's, which is put back
    // after the click. The first box is A's question and the second is the refusal; without the
    // size check B would create its administrator again at the second box, and that call would
    // throw.
    const controls::MessageHandler fixture = controls::setMessageHandler([&](const controls::MessageRequest &r) {
        messages << r.text;
        if (messages.size() == 1)
            modLogin::CreateFirstAdministrator(QStringLiteral("daotao"), QStringLiteral("mk B"), *b);
        return int(controls::AnsYes);
    });
    a.cmdLogin->click();
    controls::setMessageHandler(fixture);
    ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.at(1).toStdString(), kHasAccounts.toStdString());
    EXPECT_FALSE(closed);
    EXPECT_TRUE(gMaUser.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT MaUser FROM Users")), QStringLiteral("daotao"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Users")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Rights WHERE MaUser <> 'daotao'")), 0);
    messages.clear();
    a.txtUser->setText(QStringLiteral("daotao"));
    a.txtPass->setText(QStringLiteral("mk B"));
    a.cmdLogin->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(a.result(), int(QDialog::Accepted));
    EXPECT_EQ(gMaUser, QStringLiteral("daotao"));
    b.reset();

    // Three workstations at once, round after round: one administrator each time.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights"));
    // The race case counts all rows of both tables and needs a database without accounts in its
    // first round, so daotao has to go too.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Users"));
    race::expectClean(race::run("first administrators", settings()));
}

// A sign-in that stores an old password as a hash, while the account's
// password is changed on another workstation: a staff account in even
// rounds, a teacher in odd ones.
const QString kOldPassword = QStringLiteral("cu");

QString newPassword(int round)
{
    return QStringLiteral("moi %1").arg(round);
}

// Round 0 is a staff round and round 1 a teacher round. The act and check steps must both ask
// here, or they would look at different tables.
bool teacherRound(int round)
{
    return round % 2 == 1;
}

// Writer 0 signs in with the old password, which makes FindAccount store a hash of it, while
// writer 1 changes the password. The order to rule out is this: the sign-in reads the old text,
// the change is stored, then the hash of "cu" is written over it. If the change comes first, the
// sign-in is refused, and expected accepts that text.
const bool rehashCase = race::registerCase({
    .name = "password rehash and change",
    .shape = {2, 8},
    .prepare =
        [](const race::Shape &) {
            // The staff row starts scrambled and the teacher row as plain text, the two old forms
            // that a sign-in rewrites. With hashes here there would be no rewrite to race against.
            gConnection.exec(QStringLiteral("INSERT INTO Users (MaUser, pass, Quantri) VALUES ('lan', ?, 0)"), {ScrambleText(kOldPassword)});
            gConnection.exec(QStringLiteral("INSERT INTO Giaovien (MaGV, Maso, Matkhau, Holot, Ten) VALUES ('CDM001', 'gv.lan', ?, 'Lê Thị', 'Lan')"),
                             {kOldPassword});
        },
    .begin = {},
    .act =
        [](int writer, int round) {
            const bool teacher = teacherRound(round);
            if (writer == 0)
                return race::attempt([&] {
                    // Met by the change, the old password no longer signs in.
                    if (FindAccount(teacher ? QStringLiteral("gv.lan") : QStringLiteral("lan"), kOldPassword).kind == AccountKind::None)
                        throw db::DbError(modLogin::InvalidAccountText());
                });
            // modPass::Change is given passwords but no account, so the session has to name it
            // first. SetSignedIn does so without a lookup; FindAccount would already rehash the
            // password before the change begins.
            modLogin::SetSignedIn(teacher ? modLogin::Account{AccountKind::Teacher, QStringLiteral("gv.lan"), QStringLiteral("CDM001")}
                                          : modLogin::Account{AccountKind::Staff, QStringLiteral("lan"), QString()});
            return race::attempt([&] {
                // Change reports a refusal as a text and success as an empty one, so the text is
                // thrown to make race::attempt record a failure.
                if (const QString refused = modPass::Change(kOldPassword, newPassword(round), newPassword(round)); !refused.isEmpty())
                    throw db::DbError(refused);
            });
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("changed passwords lost"));
            const bool teacher = teacherRound(round);
            const QString column = teacher ? QStringLiteral("Matkhau FROM Giaovien") : QStringLiteral("pass FROM Users");
            const auto legacy = teacher ? modHethong::LegacyPassword::Plain : modHethong::LegacyPassword::Scrambled;
            const db::Value now = gConnection.scalar(QStringLiteral("SELECT ") + column);
            // Outcome 1 is the change. It is lost when the new password does not match or the old
            // one still does: in round 2 the stored value must fit "moi 2" and not "cu". After a
            // refused change there is nothing to lose, so the round adds nothing.
            if (outcomes.at(1).ok && (modHethong::CheckPassword(now, newPassword(round), legacy) == modHethong::PasswordMatch::No
                                      || modHethong::CheckPassword(now, kOldPassword, legacy) != modHethong::PasswordMatch::No))
                t.add(QStringLiteral("changed passwords lost"));
            // Both rows return to their old forms, whichever the round used, so that the next
            // round again has a password to rehash.
            gConnection.exec(QStringLiteral("UPDATE Users SET pass = ?"), {ScrambleText(kOldPassword)});
            gConnection.exec(QStringLiteral("UPDATE Giaovien SET Matkhau = ?"), {kOldPassword});
        },
    .finish = {},
    .expected = [](const QString &text) { return text == modLogin::InvalidAccountText(); },
});

TEST_P(Login, ARehashAtSignInNeverOverwritesAPasswordChangedMeanwhile)
{
    race::expectClean(race::run("password rehash and change", settings()));
}

TEST_P(Login, ReloginReplacesTheAccountAndResetsOpenWindows)
{
    staff(QStringLiteral("admin"), HashPassword(QStringLiteral("a")));
    grant(QStringLiteral("admin"), QStringLiteral("HT_RIGHT"));
    teacher(QStringLiteral("CDM003"), QStringLiteral("gv03"), HashPassword(QStringLiteral("t")));
    modLogin::SignIn(FindAccount(QStringLiteral("admin"), QStringLiteral("a")), modLogin::LoginTitle());
    // The first sign-in wrote a log row of its own. With it removed, the single row expected at
    // the end belongs to the change of account.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Nhatky"));

    QWidget listWindow;
    QStringList seen;
    // The text is built when the handler runs, so it shows the session in force at that moment.
    // "gv03/0" means that name and rights were switched before the notice; a notice sent too early
    // would add "admin/1".
    account::onChanged(&listWindow, [&] { seen << gMaUser + QLatin1Char('/') + QString::number(modDeclares::CheckRight(QStringLiteral("HT_RIGHT"))); });
    {
        frmLogin2 w;
        EXPECT_EQ(w.txtUser->text(), QStringLiteral("admin"));
        w.txtUser->setText(QStringLiteral("gv03"));
        w.txtPass->setText(QStringLiteral("wrong"));
        w.cmdLogin->click();
        EXPECT_EQ(messages, QStringList{QStringLiteral("Tài khoản không hợp lệ.")});
        w.cmdExit->click();
        EXPECT_EQ(w.result(), 0);
    }
    EXPECT_EQ(gMaUser, QStringLiteral("admin"));
    EXPECT_EQ(ini(QStringLiteral("CurrentUser")), QStringLiteral("admin"));
    EXPECT_TRUE(seen.isEmpty());

    frmLogin2 w;
    w.txtUser->setText(QStringLiteral("gv03"));
    w.txtPass->setText(QStringLiteral("t"));
    w.cmdLogin->click();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(seen, QStringList{QStringLiteral("gv03/0")});
    EXPECT_FALSE(gLaQuantri);
    EXPECT_EQ(gMaGV, QStringLiteral("CDM003"));
    EXPECT_EQ(ini(QStringLiteral("CurrentUser")), QStringLiteral("gv03"));
    db::Recordset rs = conn().query(QStringLiteral("SELECT MaUser, Cuaso FROM Nhatky"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs[QStringLiteral("MaUser")].toString(), QStringLiteral("gv03"));
    EXPECT_EQ(rs[QStringLiteral("Cuaso")].toString(), QString());
}

TEST_P(Login, LockOpensOnlyForTheSignedInAccountsPassword)
{
    // The scrambled password becomes a hash during the sign-in below, so the lock has to check
    // against the hash and not against the form the row had at first.
    staff(QStringLiteral("admin"), ScrambleText(QStringLiteral("k")));
    staff(QStringLiteral("other"), HashPassword(QStringLiteral("o")));
    modLogin::SignIn(FindAccount(QStringLiteral("admin"), QStringLiteral("k")), modLogin::LoginTitle());
    frmLock w;
    EXPECT_EQ(w.txtUser->text(), QStringLiteral("admin"));
    EXPECT_FALSE(w.txtUser->isEnabled());
    w.show();
    // "o" is a valid password, but it belongs to other. The lock must compare with the signed-in
    // account and not look for one that fits.
    w.txtPass->setText(QStringLiteral("o"));
    w.cmdLogin->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Tài khoản không hợp lệ.")});
    // Escape calls reject() in a QDialog, so neither that way nor closing the window may lift the
    // lock. close() returns false when the window ignores the close event.
    w.reject();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    w.txtPass->setText(QStringLiteral(" k "));
    w.cmdLogin->click();
    EXPECT_TRUE(w.unlocked());
    EXPECT_FALSE(w.isVisible());
}

CAD_DB_TEST(Login);

// The cursor waits in the first empty box: the name on a workstation that
// remembers none, else the password.
TEST(LoginFocus, TheFirstEmptyBoxTakesTheCursor)
{
    // The name is set before show(), because the box has been picked by the time the window is
    // visible. *remembered is the first character: for "" it is the terminating 0 and the name box
    // is expected, for "admin" it is 'a' and the password box is.
    for (const char *remembered : {"", "admin"}) {
        frmLogin w;
        w.txtUser->setText(QLatin1String(remembered));
        w.show();
        EXPECT_EQ(w.focusWidget(), *remembered ? w.txtPass : w.txtUser) << remembered;
    }
}

TEST(AccountChanged, AWindowThatCannotResetIsDisabledAndTheOthersGoOn)
{
    QWidget failing, fine;
    // It lives on the heap so that it can be deleted before the notice. A handler that outlived
    // its object would add 100 and make ran 101 instead of 1.
    auto *gone = new QObject;
    int ran = 0;
    account::onChanged(&failing, [] { throw db::DbError(QStringLiteral("mất kết nối")); });
    account::onChanged(gone, [&] { ran += 100; });
    account::onChanged(&fine, [&] { ++ran; });
    delete gone;
    // An exception from one handler comes back as text and disables its window, so that a window
    // still showing the former account's state cannot be used. The remaining handlers still get
    // their call.
    const QStringList errors = account::notifyChanged();
    EXPECT_EQ(errors, QStringList{QStringLiteral("mất kết nối")});
    EXPECT_FALSE(failing.isEnabled());
    EXPECT_TRUE(fine.isEnabled());
    EXPECT_EQ(ran, 1);
}

} // namespace
