// The main window's work on the database: refusal tests, cascaded deletes,
// searches, lists expanded through the database, moves and the working list.
#include "MainDb.h"
#include "testkit/Guard.h"

#include "mainwindow/modMain.h"
#include "mainwindow/modTimkiem.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "startup/SchemaTables.h"
#include "startup/modSchema.h"

#include <QSqlRecord>

namespace {

using modTimkiem::KetQua;
using modTimkiem::Khung;
using modTimkiem::Truong;

class MainData : public MainDb {
protected:
    // Searches students by name (field 0 of the student fields).
    KetQua findByName(Khung k, const QString &text)
    {
        // An entry with an empty column name and type 0 stands for the full name, so the search
        // goes by name instead of by one column. It is the only entry, hence index 0.
        return modTimkiem::TimKiem(k, {Truong{QStringLiteral("Họ và tên"), QString(), 0}}, 0, text);
    }
    // Keeps only the codes of the rows found, in result order, so a comparison with a list checks
    // the order and the number of rows too.
    static QStringList data(const KetQua &r)
    {
        QStringList out;
        for (const auto &d : r.rows)
            out << d.data;
        return out;
    }
    // Makes the next update of this student's row fail inside the database.
    void failUpdateOf(const QString &maSV)
    {
        // The two databases need different trigger syntax: PostgreSQL calls a function, the
        // embedded one raises the error in the trigger body. The code is put into the text because
        // a trigger definition takes no bound values, so it must hold no quote.
        if (isPostgres()) {
            testkit::seeded(conn(), QStringLiteral("CREATE FUNCTION stop_update() RETURNS trigger AS $$ BEGIN "
                                       "IF OLD.MaSV = '%1' THEN RAISE EXCEPTION 'injected failure'; END IF; "
                                       "RETURN NEW; END $$ LANGUAGE plpgsql")
                            .arg(maSV));
            testkit::seeded(conn(), QStringLiteral("CREATE TRIGGER stop_update BEFORE UPDATE ON Sinhvien FOR EACH ROW "
                                       "EXECUTE FUNCTION stop_update()"));
        } else {
            testkit::seeded(conn(), QStringLiteral("CREATE TRIGGER stop_update BEFORE UPDATE ON Sinhvien WHEN OLD.MaSV = '%1' "
                                       "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                            .arg(maSV));
        }
    }
    // A move as the main window makes it: chosen in a list just loaded, then
    // done on the target, with the right to move.
    static QString moveStudents(const QString &list, const QString &maL)
    {
        // The list and the target are both read at the moment of the call, so this move is not
        // stale. The list comes as quoted codes such as '','C12ABC01_001', and the new code is
        // what the move returns.
        return modMain::ChuyenLop(listedNow(modMain::Move::Student, db::codelist::parse(list)), nodeNow(modMain::Node::Lop, maL));
    }
    void grantMoves()
    {
        // The rights go to the account signed in at the time of the call, one row each for
        // students, teachers and rooms. Tests call this before they move anything, because a move
        // without its right ends in a DbError.
        for (const char *r : {"QL_HS_SV_MOVE", "QL_HS_GV_MOVE", "DL_PH_MOVE"})
            testkit::seeded(conn(), QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES (?, ?, 1)"), {gMaUser, QLatin1String(r)});
    }
};

TEST_P(MainData, RefusalTestsFindTheRowsThatHangOnANode)
{
    // Gives the major XYZ a class in a second course year. No class of the test starts with
    // C12XYZ, yet that code is expected to count because of the XYZ classes of other years.
    row("Lop", {{"MaL", "C14XYZ01"}, {"Tenlop", "Xây dựng 14"}});
    struct Case {
        bool (*test)(const QString &);
        const char *code;
        bool expected;
    };
    // Most tests appear with a code that holds something and one that does not, so a test that
    // gave the same answer for every code would fail. C1 is expected to match as well as C12,
    // while C1% is not.
    const Case cases[] = {
        {modMain::TontaiLopKhoa, "C12", true},
        {modMain::TontaiLopKhoa, "C1", true},
        {modMain::TontaiLopKhoa, "T16", false},
        // A class of the major in another course year of the level counts; another level does not.
        {modMain::TontaiLopNganh, "C13ABC", true},
        {modMain::TontaiLopNganh, "C12XYZ", true},
        {modMain::TontaiLopNganh, "TXXABC", false},
        {modMain::TontaiSVLop, "C12ABC01", true},
        {modMain::TontaiSVLop, "C13XYZ01", false},
        {modMain::TontaiSVLopHP, "121KTO010101", true},
        {modMain::TontaiSVLopHP, "121KTO010102", false},
        {modMain::TontaiDonviCon, "KTO", true},
        {modMain::TontaiDonviCon, "BMT", false},
        {modMain::TontaiGVDonvi, "BMT", true},
        {modMain::TontaiGVDonvi, "KXD", false},
        {modMain::TontaiLopHPDonvi, "KTO", true},
        {modMain::TontaiLopHPDonvi, "BMT", false},
        {modMain::TontaiNhomphongCon, "NP1", true},
        {modMain::TontaiNhomphongCon, "NP2", false},
        {modMain::TontaiPhongNhom, "NP2", true},
        {modMain::TontaiPhongNhom, "NP1", false},
        // A code holding a wildcard or a quote is taken literally.
        {modMain::TontaiLopKhoa, "C1%", false},
        {modMain::TontaiSVLop, "C12ABC01' OR '1'='1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.test(QString::fromLatin1(c.code)), c.expected) << c.code;
}

TEST_P(MainData, CascadesRemoveWhatHangsOnTheNodeAndNothingElse)
{
    // The class starts without students, so its delete is not refused. These two rows give the
    // cascade something to remove in tables that are otherwise empty.
    row("CTDTLop", {{"MaL", "C13XYZ01"}, {"MaHP", "0101"}});
    row("NhomHPTCLop", {{"MaL", "C13XYZ01"}, {"MaNHPTC", "N1"}});
    modMain::XoaLop(nodeNow(modMain::Node::Lop, QStringLiteral("C13XYZ01")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Lop WHERE MaL = 'C13XYZ01'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CTDTLop")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NhomHPTCLop")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RightsLop WHERE MaL = 'C13XYZ01'")), 0);
    // Three other classes must remain, which catches a delete whose condition is too wide.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Lop")), 3);

    const QString lhp = QStringLiteral("121KTO010102");
    row("TKB", {{"MaLHP", lhp}, {"Ngay", QDateTime(QDate(2012, 9, 10), QTime(0, 0))}, {"Tiet", 1}});
    row("Nhapdiem", {{"MaLHP", lhp}, {"MaUser", "admin"}});
    row("t_ThongbaoLHP", {{"MaLHP", lhp}, {"Tieude", "Nghỉ học"}});
    // A row of the other section serves as the control: the section deleted next must not take it
    // along, so one Nhapdiem row is left at the end.
    row("Nhapdiem", {{"MaLHP", "121KTO010101"}, {"MaUser", "admin"}});
    modMain::XoaLopHP(nodeNow(modMain::Node::LopHP, lhp));
    // A table name cannot be bound as a value, so it is put into the text from this fixed list,
    // while the section code is bound.
    for (const char *t : {"LopHP", "TKB", "Nhapdiem", "t_ThongbaoLHP", "RightsLopHP"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaLHP = ?").arg(QLatin1String(t)), {lhp}), 0) << t;
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhapdiem")), 1) << "the other section keeps its rows";

    // A course year takes its KhoaNganh rows, never the majors other years share.
    modMain::XoaKhoahoc(nodeNow(modMain::Node::Khoahoc, QStringLiteral("C14")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Khoahoc WHERE MaKH = 'C14'")), 0);
    // The three majors are still there after their course year has gone.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nganhhoc")), 3);
}

TEST_P(MainData, ADeleteChecksAgainInsideItsTransactionAndRefuses)
{
    // Each node still holds what a workstation saved into it after the question.
    struct Case {
        // The delete functions share one signature, so a single loop can run them for every kind
        // of node.
        void (*del)(const modMain::ShownNode &);
        modMain::Node node;
        const char *code;
        const char *table;
        const char *key;
        const char *warning;
    };
    using N = modMain::Node;
    // Each code names a node that still has contents: C12 has classes, BMT has a teacher, NP2 has
    // rooms. The expected text is the warning for that kind of content.
    const Case cases[] = {
        {modMain::XoaKhoahoc, N::Khoahoc, "C12", "Khoahoc", "MaKH", "Không thể xóa vì còn chứa lớp."},
        {modMain::XoaNganh, N::Nganh, "CABC", "Nganhhoc", "MaNG", "Không thể xóa vì còn chứa lớp."},
        {modMain::XoaLop, N::Lop, "C12ABC01", "Lop", "MaL", "Không thể xóa vì còn chứa sinh viên."},
        {modMain::XoaLopHP, N::LopHP, "121KTO010101", "LopHP", "MaLHP", "Không thể xóa vì tồn tại sinh viên."},
        {modMain::XoaDonvi, N::Donvi, "BMT", "Donvi", "MaDV", "Không thể xóa vì chứa giáo viên."},
        {modMain::XoaNhomphong, N::Nhomphong, "NP2", "Nhomphong", "MaNP", "Không thể xóa vì chứa phòng."},
    };
    for (const Case &c : cases) {
        const QString code = QString::fromLatin1(c.code);
        try {
            // The node is read just before the delete, so it matches what is stored and the
            // contents are the only reason left to refuse.
            c.del(nodeNow(c.node, code));
            ADD_FAILURE() << c.code << " deleted";
        } catch (const modMain::DeleteRefused &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.warning)) << c.code;
        }
        // The node's own row must survive the refusal. The table and key names come from the case,
        // and only the code is bound.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(c.table), QLatin1String(c.key)),
                        {code}),
                  1)
            << c.code;
        // A refusal must leave no transaction open, or the next case would run inside it.
        EXPECT_EQ(conn().transactionDepth(), 0);
    }
    // The rights row of the refused class is still there, so nothing hanging on the node was
    // removed either.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RightsLop WHERE MaL = 'C12ABC01'")), 1);
}

TEST_P(MainData, ACascadeThatFailsHalfWayLeavesTheDatabaseUnchanged)
{
    const QString lhp = QStringLiteral("121KTO010102");
    // These rows sit in tables the delete clears, so a delete that was not undone as a whole would
    // show as a missing row.
    row("Dangkyhoc", {{"MaSV", "C12ABC02_001"}, {"MaLHP", lhp}});
    row("Nhapdiem", {{"MaLHP", lhp}, {"MaUser", "admin"}});
    row("TKB", {{"MaLHP", lhp}, {"Ngay", QDateTime(QDate(2012, 9, 10), QTime(0, 0))}, {"Tiet", 1}});
    // Read after the timetable row is added, because a section is compared with its timetable as
    // shown and an older picture would be refused as changed. Read before the rename, so the
    // failure comes from the delete and not from reading the node.
    const modMain::ShownNode shown = nodeNow(modMain::Node::LopHP, lhp);
    // The section rights' table has gone: the seventh of ten statements fails.
    testkit::seeded(conn(), QStringLiteral("ALTER TABLE RightsLopHP RENAME TO RightsLopHP_old"));
    // Counted before the delete, since a log entry left behind by a failed delete would report
    // work that was undone.
    const int logBefore = count(QStringLiteral("SELECT count(*) FROM Nhatky"));
    EXPECT_THROW(modMain::XoaLopHP(shown), db::DbError);
    // The renamed table is checked under its new name. One row of the section in each table means
    // the statements that had already run were rolled back.
    for (const char *t : {"LopHP", "Dangkyhoc", "Nhapdiem", "TKB", "RightsLopHP_old"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaLHP = ?").arg(QLatin1String(t)), {lhp}), 1) << t;
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), logBefore);
    EXPECT_EQ(conn().transactionDepth(), 0);
}

TEST_P(MainData, SearchesMatchTheTypedTextLiterally)
{
    // An apostrophe reaches the query as a value.
    KetQua r = findByName(Khung::SinhVien, QStringLiteral("H'Hen Niê"));
    // Stops the test unless something was found, because the first row is read below.
    ASSERT_EQ(r.status, KetQua::Found);
    EXPECT_EQ(data(r), QStringList{QStringLiteral("C12ABC01_002")});
    // The shown text is the full name followed by the class name in brackets.
    EXPECT_EQ(r.rows.at(0).text, QStringLiteral("H'Hen Niê (Kế toán 12A)"));
    // "%" and "_" are plain characters: "100%" is not "1000".
    r = findByName(Khung::SinhVien, QStringLiteral("100% Đạt"));
    EXPECT_EQ(data(r), QStringList{QStringLiteral("C12ABC01_003")});
    // Read as a wildcard, the underscore could fit the 100 in a stored family name. As a plain
    // character it fits none of them.
    r = findByName(Khung::SinhVien, QStringLiteral("1_0 Đạt"));
    EXPECT_TRUE(r.rows.isEmpty());
    // Rooms are searched through their own field list. Only the room whose name really contains
    // 1_2 may be found.
    r = modTimkiem::TimKiem(Khung::Phong, modTimkiem::TruongPH(), 0, QStringLiteral("1_2"));
    EXPECT_EQ(data(r), QStringList{QStringLiteral("P102")});
    EXPECT_EQ(r.rows.at(0).text, QStringLiteral("Phòng 1_2 (Phòng máy)"));
    // Split at the last blank: the family name keeps its inner blank, loses the outer ones.
    r = findByName(Khung::SinhVien, QStringLiteral("Nguyễn Văn   An"));
    EXPECT_EQ(data(r), QStringList{QStringLiteral("C12ABC01_001")});
    // One word is no name: nothing is queried.
    r = findByName(Khung::SinhVien, QStringLiteral("An"));
    // Without a blank there is no family name and given name to split, so the answer is NotFound
    // with its message, although a student named An exists.
    EXPECT_EQ(r.status, KetQua::NotFound);
    EXPECT_EQ(r.message, QStringLiteral("Không tìm thấy dữ liệu."));
    // Text of blanks only counts as no text at all, and a field index of -1 means that no field
    // was chosen. Each has a status of its own, apart from NotFound.
    EXPECT_EQ(modTimkiem::TimKiem(Khung::SinhVien, modTimkiem::TruongSV(), 0, QStringLiteral("  ")).status, KetQua::NoText);
    EXPECT_EQ(modTimkiem::TimKiem(Khung::SinhVien, modTimkiem::TruongSV(), -1, QStringLiteral("x")).status, KetQua::NoField);
}

TEST_P(MainData, SearchesKeepToTheAccountAndTheShownStatuses)
{
    // Graduated (status 3) is not shown by the student search, but the section search finds every status.
    EXPECT_TRUE(findByName(Khung::SinhVien, QStringLiteral("Phạm 1000 Đạt")).rows.isEmpty());
    KetQua r = findByName(Khung::LopHP, QStringLiteral("Phạm 1000 Đạt"));
    // A row of the section search carries the student code and the section code joined without a
    // separator: C12ABC01_004 followed by 121KTO010101.
    EXPECT_EQ(data(r), QStringList{QStringLiteral("C12ABC01_004121KTO010101")});
    // A student in two sections of the account is found once per section.
    row("SinhvienLopHP", {{"MaSV", "C12ABC01_001"}, {"MaLHP", "121KTO010102"}});
    r = findByName(Khung::LopHP, QStringLiteral("Nguyễn Văn An"));
    // The same student now gives two rows, told apart only by the section part of the joined code
    // and listed in section order.
    EXPECT_EQ(data(r), (QStringList{QStringLiteral("C12ABC01_001121KTO010101"), QStringLiteral("C12ABC01_001121KTO010102")}));
    r = findByName(Khung::GiaoVien, QStringLiteral("Lê Cúc"));
    EXPECT_EQ(data(r), QStringList{QStringLiteral("KTO002")});
    EXPECT_EQ(r.rows.at(0).text, QStringLiteral("Lê Cúc (Khoa Kinh tế)"));
    // An account without rights rows finds nothing.
    signInStaff(QStringLiteral("lan"));
    EXPECT_TRUE(findByName(Khung::SinhVien, QStringLiteral("H'Hen Niê")).rows.isEmpty());
    EXPECT_TRUE(findByName(Khung::GiaoVien, QStringLiteral("Lê Cúc")).rows.isEmpty());
}

TEST_P(MainData, FieldSearchesFollowTheColumnType)
{
    // One student gets the value 1 and a date of birth, and the next statement sets the others to
    // 0, so the expected counts split the shown students into one and six.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1, Ngaysinh = ? WHERE MaSV = 'C12ABC02_001'"),
                {QDateTime(QDate(2001, 5, 3), QTime(0, 0))});
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Totnghiep = 0 WHERE MaSV <> 'C12ABC02_001'"));
    // The list is written by hand instead of read from the tables, so the type numbers and the
    // last, malformed column name are under the test's control.
    const QVector<Truong> fields{Truong{QStringLiteral("Tốt nghiệp"), QStringLiteral("Totnghiep"), 104},
                                 Truong{QStringLiteral("Ngày sinh"), QStringLiteral("Ngaysinh"), 61},
                                 Truong{QStringLiteral("Nơi sinh"), QStringLiteral("Noisinh"), 231},
                                 Truong{QStringLiteral("Tuổi"), QStringLiteral("Tuoidoi"), 56},
                                 Truong{QStringLiteral("Lạ"), QStringLiteral("MaSV) OR (1=1"), 231}};
    struct Case {
        int field;
        const char *text;
        KetQua::Status status;
        int rows;
    };
    // For the yes/no column 1, -1 and 2 find the same single student, so a nonzero number counts
    // as set, while a word finds the same six as 0. A date is accepted with or without leading
    // zeros, but 31/02/2001 is no date and gives BadValue with no rows.
    const Case cases[] = {
        {0, "1", KetQua::Found, 1}, {0, "-1", KetQua::Found, 1}, {0, "2", KetQua::Found, 1},
        {0, "0", KetQua::Found, 6}, {0, "có", KetQua::Found, 6},
        {1, "03/05/2001", KetQua::Found, 1}, {1, "3/5/2001", KetQua::Found, 1}, {1, "31/02/2001", KetQua::BadValue, 0},
        {3, "abc", KetQua::BadValue, 0},
    };
    for (const Case &c : cases) {
        const KetQua r = modTimkiem::TimKiem(Khung::SinhVien, fields, c.field, QString::fromUtf8(c.text));
        EXPECT_EQ(r.status, c.status) << c.field << " " << c.text;
        EXPECT_EQ(r.rows.size(), c.rows) << c.field << " " << c.text;
    }
    // A field name from anywhere but the table's columns never reaches the statement.
    EXPECT_THROW(modTimkiem::TimKiem(Khung::SinhVien, fields, 4, QStringLiteral("x")), db::DbError);
}

TEST_P(MainData, FieldListsComeFromTheColumnSetsAndTheTables)
{
    // Two columns are described for the student table, but only the first exists there. The list
    // must offer the real one and drop the other.
    row("TabCfg", {{"FldName", "Noisinh"}, {"TblName", "Sinhvien"}, {"Tengoi", "Nơi sinh"}});
    row("TabCfg", {{"FldName", "Khongco"}, {"TblName", "Sinhvien"}, {"Tengoi", "Không có"}});
    const QVector<Truong> f = modTimkiem::TruongSV();
    // At least two entries are needed: the name entry at the front and one real column. Stopping
    // here also keeps the access to the first entry in range.
    ASSERT_GE(f.size(), 2);
    // The first entry has no column name, like the one findByName builds, so index 0 searches by
    // full name.
    EXPECT_TRUE(f.at(0).field.isEmpty());
    bool noisinh = false;
    for (const Truong &t : f) {
        EXPECT_NE(t.field, QStringLiteral("Khongco")) << "a column the table lacks is not offered";
        if (t.field == QLatin1String("Noisinh")) {
            noisinh = true;
            EXPECT_EQ(t.xtype, 231);
        }
    }
    EXPECT_TRUE(noisinh);
    EXPECT_EQ(modTimkiem::GetFieldXType(QStringLiteral("Sinhvien"), QStringLiteral("Ngaysinh")), 61);
    // A column that the table lacks gives -1 instead of an error.
    EXPECT_EQ(modTimkiem::GetFieldXType(QStringLiteral("Sinhvien"), QStringLiteral("Khongco")), -1);
}

TEST_P(MainData, ListsExpandThroughTheDatabase)
{
    // Lists are quoted codes that begin with an empty entry, both going in and coming out.
    // C12ABC01_004 is left out here because his status is not among those shown.
    EXPECT_EQ(modMain::DSSVLop(QStringLiteral("'','C12ABC01'")),
              QStringLiteral("'','C12ABC01_001','C12ABC01_002','C12ABC01_003'"));
    // The section list takes no account of the status, so the graduated C12ABC01_004 is in it.
    EXPECT_EQ(modMain::DSSVLopHP(QStringLiteral("'','121KTO010101'")), QStringLiteral("'','C12ABC01_001','C12ABC01_004'"));
    EXPECT_EQ(modMain::DSGVDonvi(QStringLiteral("'','KTO'")), QStringLiteral("'','KTO001','KTO002'"));
    EXPECT_EQ(modMain::DSPHNhomphong(QStringLiteral("'','NP2'")), QStringLiteral("'','P101','P102'"));
    // A list with only the empty entry names no class and comes back unchanged.
    EXPECT_EQ(modMain::DSSVLop(QStringLiteral("''")), QStringLiteral("''"));
    // A shown-status setting that names none shows the studying students, as the student list does.
    for (const char *setting : {"", " , "}) {
        gTinhtrangHienthi = QLatin1String(setting);
        EXPECT_EQ(modMain::DSSVLop(QStringLiteral("'','C12ABC01'")),
                  QStringLiteral("'','C12ABC01_001','C12ABC01_002','C12ABC01_003'"))
            << setting;
    }
    // Puts back a setting that names a status, so the blank one from the loop does not reach the
    // checks below.
    gTinhtrangHienthi = QStringLiteral("0");
    // The two codes differ in their first three characters. Asking for 121 and 0101 must return
    // 1210101A and leave out 1220101A.
    row("Phongthi1", {{"MaPT1", "1210101A"}, {"Phongthi", "A"}});
    row("Phongthi1", {{"MaPT1", "1220101A"}, {"Phongthi", "B"}});
    EXPECT_EQ(modMain::DSPhongthiHocphan(QStringLiteral("121"), QStringLiteral("0101"), 1), QStringLiteral("'','1210101A'"));
    // Only single, well-formed addresses go on: a line break would add a header line.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Email = 'an@x.vn' WHERE MaSV = 'C12ABC01_001'"));
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Email = 'hoa@x.vn, khoa@x.vn' WHERE MaSV = 'C12ABC02_002'"));
    // The first student is listed twice but his address comes out once. The second student's field
    // holds two addresses and is dropped as a whole.
    EXPECT_EQ(modMain::DSEmailSV(QStringLiteral("'','C12ABC01_001','C12ABC02_002','C12ABC01_001'")), QStringLiteral("an@x.vn"));
    EXPECT_EQ(modMain::DSEmailGV(QStringLiteral("'','BMT001','KTO001','KTO002'")), QStringLiteral("an@truong.edu.vn"));
    // When no student in the list has a usable address, the result is an empty string.
    EXPECT_EQ(modMain::DSEmailSV(QStringLiteral("'','C12ABC02_001'")), QString());
}

TEST_P(MainData, AMovedStudentTakesEveryDependentRowAndOneLogEntry)
{
    // Every table that names a student follows a new code through its key.
    for (const char *t : {"Diemdanh", "Dangkyhoc", "Danhsachthu", "Hocphi", "Ketqua", "KetquaLopHP1", "KetquaLopHP2",
                          "KetquaLopHP1DC", "KetquaLopHP2DC", "QTCongtac", "QTHoctap", "QTKhenthuong", "QTKyluat", "QTTamtru",
                          "QuanheGD", "TongketHK", "TongketNH", "SinhvienLopHP", "Hoidong", "Baove"}) {
        // Set as soon as one foreign key of the table points to the student table and cascades on
        // update; other keys are ignored. Names are compared without regard to case because
        // PostgreSQL stores unquoted names in lower case.
        bool follows = false;
        for (const db::ForeignKeyInfo &fk : db::foreignKeysOf(conn(), QLatin1String(t)))
            follows = follows || (fk.refTable.compare(QStringLiteral("Sinhvien"), Qt::CaseInsensitive) == 0
                                  && fk.onUpdate == QLatin1String("CASCADE"));
        EXPECT_TRUE(follows) << t;
    }
    const QString old = QStringLiteral("C12ABC01_001");
    // Gives the student one row in each of several dependent tables, so the checks after the move
    // can expect exactly one row under the new code.
    row("Ketqua", {{"MaSV", old}, {"MaHP", "0101"}, {"DHP", 7.5}});
    row("Hocphi", {{"MaSV", old}, {"MaHK", "121"}, {"MaKT", "555"}, {"Lan", 1}, {"Sotien", 1200000}});
    row("Dangkyhoc", {{"MaSV", old}, {"MaLHP", "121KTO010102"}});
    row("Diemdanh", {{"MaSV", old}, {"MaLHP", "121KTO010101"}, {"Ngay", QDateTime(QDate(2012, 9, 10), QTime(0, 0))}, {"Buoi", 0}});
    const int logBefore = count(QStringLiteral("SELECT count(*) FROM Nhatky"));
    // The class holds 001, 002 and 004: the student takes the gap.
    grantMoves();
    // The list of one code is built in the quoted form that the helper parses again. The call
    // returns the student's new code, which the later queries need.
    const QString moved = moveStudents(db::codelist::make({old}), QStringLiteral("C12ABC02"));
    EXPECT_EQ(moved, QStringLiteral("C12ABC02_003"));
    EXPECT_EQ(value(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaSV = ?"), {moved}).toString(), QStringLiteral("C12ABC02"));
    // For each table the old code must be gone and the new one present once. The QTHoctap row is
    // not seeded here: the move itself writes it.
    for (const char *t : {"Ketqua", "Hocphi", "Dangkyhoc", "Diemdanh", "SinhvienLopHP", "QTHoctap"}) {
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaSV = ?").arg(QLatin1String(t)), {old}), 0) << t;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaSV = ?").arg(QLatin1String(t)), {moved}), 1) << t;
    }
    // The study history entry names the event, and its remark holds the name of the target class,
    // not its code.
    EXPECT_EQ(value(QStringLiteral("SELECT Noidung FROM QTHoctap WHERE MaSV = ?"), {moved}).toString(), QStringLiteral("Chuyển lớp"));
    EXPECT_EQ(value(QStringLiteral("SELECT Ghichu FROM QTHoctap WHERE MaSV = ?"), {moved}).toString(), QStringLiteral("Kế toán 12B"));
    // Six tables follow the student, yet the log grows by one entry only.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), logBefore + 1);
    EXPECT_EQ(value(QStringLiteral("SELECT Congviec FROM Nhatky WHERE Ghichu LIKE '%-> Kế toán 12B'")).toString(),
              QStringLiteral("Chuyển lớp"));
}

TEST_P(MainData, StudentsMoveInTheirOrderIntoTheFreeNumbers)
{
    // Order numbers 3, 1, 2 in the old class: they land on 003, 005, 006 in that order.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET TT = 3 WHERE MaSV = 'C12ABC01_001'"));
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET TT = 1 WHERE MaSV = 'C12ABC01_002'"));
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET TT = 2 WHERE MaSV = 'C12ABC01_003'"));
    grantMoves();
    moveStudents(QStringLiteral("'','C12ABC01_001','C12ABC01_002','C12ABC01_003'"), QStringLiteral("C12ABC02"));
    // The codes have changed, so each student is found by family name. Number 1 was C12ABC01_002
    // and takes 003, number 2 was C12ABC01_003 and takes 005 because 004 is in use, and number 3
    // was C12ABC01_001 and takes 006.
    EXPECT_EQ(value(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE Holot = 'H''Hen'")).toString(), QStringLiteral("C12ABC02_003"));
    EXPECT_EQ(value(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE Holot = 'Phạm 100%'")).toString(), QStringLiteral("C12ABC02_005"));
    EXPECT_EQ(value(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE Holot = 'Nguyễn Văn'")).toString(), QStringLiteral("C12ABC02_006"));
}

TEST_P(MainData, AMoveThatFailsHalfWayMovesNobody)
{
    row("Ketqua", {{"MaSV", "C12ABC01_001"}, {"MaHP", "0101"}, {"DHP", 7.5}});
    // The trigger stops only the second student, so the first can be moved before the failure and
    // must then be put back.
    failUpdateOf(QStringLiteral("C12ABC01_002"));
    const int logBefore = count(QStringLiteral("SELECT count(*) FROM Nhatky"));
    grantMoves();
    EXPECT_THROW(moveStudents(QStringLiteral("'','C12ABC01_001','C12ABC01_002'"), QStringLiteral("C12ABC02")), db::DbError);
    // The class still has its four students, and the result row is still under the old code, so
    // the key change of the first student was undone together with the rows that followed it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = 'C12ABC01'")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Ketqua WHERE MaSV = 'C12ABC01_001'")), 1);
    // The history entry a move writes must disappear with the move, so the table is empty again.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTHoctap")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), logBefore);
    EXPECT_EQ(conn().transactionDepth(), 0);
}

TEST_P(MainData, TeachersAndRoomsMoveWithTheirCodes)
{
    grantMoves();
    // Unlike students, teachers keep their codes when they change unit, so both are found by their
    // KTO codes under KXD afterwards.
    modMain::ChuyenDonvi(listedNow(modMain::Move::Teacher, {QStringLiteral("KTO001"), QStringLiteral("KTO002")}),
                         nodeNow(modMain::Node::Donvi, QStringLiteral("KXD")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaDV = 'KXD' AND MaGV LIKE 'KTO%'")), 2);
    // Takes one room, not a list. If nothing was listed, value(0) gives an empty row where an
    // index access would be out of range.
    modMain::ChuyenNhomphong(listedNow(modMain::Move::Room, {QStringLiteral("P101")}).value(0),
                             nodeNow(modMain::Node::Nhomphong, QStringLiteral("NP3")));
    EXPECT_EQ(value(QStringLiteral("SELECT MaNP FROM Phonghoc WHERE MaPH = 'P101'")).toString(), QStringLiteral("NP3"));
    // The log remark reads as the room's name, an arrow and the name of the new group. Teachers
    // moved together get one entry each, hence the two entries checked last.
    EXPECT_EQ(value(QStringLiteral("SELECT Ghichu FROM Nhatky WHERE Congviec = 'Chuyển phòng'")).toString(),
              QStringLiteral("Phòng 101 -> Nhà B"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = 'Chuyển đơn vị'")), 2);
}

// Two workstations: A's list shows what A moves; B changes it before A
// clicks the target. A's move compares each row with what its list showed
// (a person whole: code, number, names, date of birth) and is refused,
// naming the row as the list showed it, and B's change stays; a target gone
// or renamed since the tree showed it and a missing right are refused as well.
TEST_P(MainData, AStaleMoveIsRefusedAndKeepsTheOtherWorkstationsMove)
{
    grantMoves();
    // Reads the teacher and the unit afresh, so it can play the other workstation's successful
    // move and later the move without the right.
    const auto moveTeacher = [](const char *code, const char *unit) {
        modMain::ChuyenDonvi(listedNow(modMain::Move::Teacher, {QLatin1String(code)}), nodeNow(modMain::Node::Donvi, QLatin1String(unit)));
    };
    struct Case {
        const char *what;
        modMain::Move kind;
        QString chosen, target;
        // Runs between reading the list and making the move. The check query then returns one
        // value, which must equal the kept text to show that the other change stands.
        std::function<void()> elsewhere;
        QString check, kept;
        QString named;          // how the refusal names the chosen row or the target
        bool targetGone = false; // the target refused
    };
    const Case cases[] = {
        // An's code is given to Cường, moved in after him: A's list still shows An under it.
        {"student moved away and his code given to another", modMain::Move::Student, "C12ABC01_001", "C12ABC02",
         [] {
             // The first move frees number 001 in the class. The second fills it, because a moved
             // student takes the lowest free number, so the code now belongs to someone else.
             moveStudents(QStringLiteral("'','C12ABC01_001'"), QStringLiteral("C13XYZ01"));
             moveStudents(QStringLiteral("'','C12ABC02_001'"), QStringLiteral("C12ABC01"));
         },
         "SELECT Ten FROM Sinhvien WHERE MaSV = 'C12ABC01_001'", "Cường", "Nguyễn Văn An (ABC01001)"},
        {"student renamed", modMain::Move::Student, "C12ABC01_002", "C12ABC02",
         [this] { testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Ten = 'Nie' WHERE MaSV = 'C12ABC01_002'")); },
         "SELECT MaL FROM Sinhvien WHERE Ten = 'Nie'", "C12ABC01", "H'Hen Niê (ABC01002)"},
        // Only the date of birth tells them apart: same code, number and names.
        {"student's date of birth changed", modMain::Move::Student, "C12ABC01_003", "C12ABC02",
         [this] { testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Ngaysinh = ? WHERE MaSV = 'C12ABC01_003'"),
                                  {QDateTime(QDate(2004, 2, 29), QTime(0, 0))}); },
         "SELECT MaL FROM Sinhvien WHERE MaSV = 'C12ABC01_003'", "C12ABC01", "Phạm 100% Đạt (ABC01003)"},
        {"teacher moved", modMain::Move::Teacher, "KTO001", "KXD", [&] { moveTeacher("KTO001", "BMT"); },
         "SELECT MaDV FROM Giaovien WHERE MaGV = 'KTO001'", "BMT", "Trần Bình (binh)"},
        // Cúc deleted; a new teacher of the same name in her unit takes her code.
        {"teacher deleted and her code given to a namesake", modMain::Move::Teacher, "KTO002", "KXD",
         [this] {
             testkit::seeded(conn(), QStringLiteral("DELETE FROM Giaovien WHERE MaGV = 'KTO002'"));
             // The new teacher has the same code, unit, number and names as the deleted one. Only
             // Maso differs, cuc2 instead of cuc, so the comparison must include it.
             row("Giaovien", {{"MaGV", "KTO002"}, {"MaDV", "KTO"}, {"TT", 2}, {"Holot", "Lê"}, {"Ten", "Cúc"}, {"Hoten", "Lê Cúc"},
                              {"Maso", "cuc2"}});
         },
         "SELECT MaDV FROM Giaovien WHERE MaGV = 'KTO002'", "KTO", "Lê Cúc (cuc)"},
        {"room moved", modMain::Move::Room, "P101", "NP3",
         [] {
             modMain::ChuyenNhomphong(listedNow(modMain::Move::Room, {QStringLiteral("P101")}).value(0),
                                      nodeNow(modMain::Node::Nhomphong, QStringLiteral("NP1")));
         },
         "SELECT MaNP FROM Phonghoc WHERE MaPH = 'P101'", "NP1", "\"Phòng 101\""},
        {"target unit deleted", modMain::Move::Teacher, "KTO001", "KXD",
         [this] {
             testkit::seeded(conn(), QStringLiteral("DELETE FROM RightsDonvi WHERE MaDV = 'KXD'"));
             testkit::seeded(conn(), QStringLiteral("DELETE FROM Donvi WHERE MaDV = 'KXD'"));
         },
         "SELECT MaDV FROM Giaovien WHERE MaGV = 'KTO001'", "KTO", "Đơn vị Khoa Xây dựng vừa bị xóa", true},
        {"target class renamed", modMain::Move::Student, "C12ABC01_001", "C12ABC02",
         [this] { testkit::seeded(conn(), QStringLiteral("UPDATE Lop SET Tenlop = 'Kiểm toán 12B' WHERE MaL = 'C12ABC02'")); },
         "SELECT MaL FROM Sinhvien WHERE MaSV = 'C12ABC01_001'", "C12ABC01", "Lớp Kế toán 12B vừa được sửa", true},
    };
    // Students go to a class, teachers to a unit and rooms to a room group, so the kind of move
    // decides which kind of node is read as the target.
    const auto targetNode = [](modMain::Move kind) {
        return kind == modMain::Move::Student ? modMain::Node::Lop : kind == modMain::Move::Teacher ? modMain::Node::Donvi
                                                                                                   : modMain::Node::Nhomphong;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs in a transaction that is rolled back at its end, so the cases can use the
        // same students and teachers without disturbing one another.
        conn().begin();
        // The row and the target must be read before the other change is made. Read afterwards,
        // they would match the database and the move would go through.
        const QVector<modMain::Shown> shown = listedNow(c.kind, {c.chosen});
        const modMain::ShownNode target = nodeNow(targetNode(c.kind), c.target);
        // Exactly one row is needed, since the room move below takes the first.
        ASSERT_EQ(shown.size(), 1);
        c.elsewhere();
        // Counted after the other change, because that may itself be a logged move. Only an entry
        // from the refused move would raise the number.
        const int logs = count(QStringLiteral("SELECT count(*) FROM Nhatky"));
        QString text;
        try {
            if (c.kind == modMain::Move::Student)
                modMain::ChuyenLop(shown, target);
            else if (c.kind == modMain::Move::Teacher)
                modMain::ChuyenDonvi(shown, target);
            else
                modMain::ChuyenNhomphong(shown.at(0), target);
            ADD_FAILURE() << "a stale move went through";
        } catch (const modMain::Moved &e) {
            // A changed row and a changed target arrive as different exceptions, and the case says
            // which one is due. Only the first carries the codes of the rows concerned.
            EXPECT_FALSE(c.targetGone);
            EXPECT_EQ(e.codes(), QStringList{c.chosen});
            text = e.text();
        } catch (const modMain::TargetChanged &e) {
            EXPECT_TRUE(c.targetGone);
            text = e.text();
        }
        // The name must be the one that was shown before the change: the renamed student still
        // appears as H'Hen Niê.
        EXPECT_TRUE(text.contains(c.named)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("ở máy khác hoặc cửa sổ khác"))) << text.toStdString();
        // The message may use the short form ABC01001, but not the stored key C12ABC01_001.
        EXPECT_FALSE(text.contains(c.chosen)) << "the internal key is no name: " << text.toStdString();
        EXPECT_EQ(value(c.check).toString(), c.kept);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), logs);
        // Takes back the other workstation's change too, so the student renamed above is called
        // Niê again for the move that follows.
        conn().rollback();
    }
    // A list loaded afterwards moves him.
    moveStudents(QStringLiteral("'','C12ABC01_002'"), QStringLiteral("C12ABC02"));
    EXPECT_EQ(value(QStringLiteral("SELECT MaL FROM Sinhvien WHERE Ten = 'Niê'")).toString(), QStringLiteral("C12ABC02"));
    // A row that carries no identity (a window that did not read it) is not
    // taken for whoever holds the code now.
    modMain::Shown bare;
    // Only the code is filled in, and it is a valid one, so the missing identity is what must make
    // the move fail.
    bare.code = QStringLiteral("KTO001");
    EXPECT_THROW(modMain::ChuyenDonvi({bare}, nodeNow(modMain::Node::Donvi, QStringLiteral("KXD"))), modMain::Moved);
    // Without the right to move, nothing moves.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights WHERE MaND = 'QL_HS_GV_MOVE'"));
    // The teacher and the unit are read afresh inside the call, so nothing is stale and the
    // missing right is the only cause.
    EXPECT_THROW(moveTeacher("KTO001", "KXD"), db::DbError);
    EXPECT_EQ(value(QStringLiteral("SELECT MaDV FROM Giaovien WHERE MaGV = 'KTO001'")).toString(), QStringLiteral("KTO"));
}

// Two workstations: A's tree shows a node; B renames, moves or replaces it
// (a section's code is given again to the next section of its course) before
// A's Delete. The Delete compares the node as A's tree showed it, under its
// locks, and is refused through the shared refusal naming it as shown;
// nothing is deleted. A tree built afterwards deletes it.
TEST_P(MainData, ATreeDeleteOfANodeChangedElsewhereDeletesNothing)
{
    // The changes go through a second connection and are not rolled back between cases, unlike in
    // the move test, so each case uses a node of its own.
    std::unique_ptr<db::Connection> b = openSecond();
    const auto elsewhere = [&b](const QString &sql, const db::Params &p = {}) { testkit::seeded(*b, sql, p); };
    using N = modMain::Node;
    struct Case {
        const char *what;
        N node;
        void (*del)(const modMain::ShownNode &);
        const char *code;
        std::function<void()> change;
        const char *table, *key;
        QString named;
    };
    // Adds a top-level room group and a section without class meetings, for the cases that move
    // the one and give the other a meeting.
    row("Nhomphong", {{"MaNP", "NP4"}, {"Nhomphong", "Nhà D"}, {"MaNPcha", "0"}});
    row("LopHP", {{"MaLHP", "121KTO010103"}, {"Tenlop", "Toán 3"}, {"MaHP", "0101"}, {"MaDV", "KTO"}, {"LockND", 0}});
    const Case cases[] = {
        {"room group renamed", N::Nhomphong, modMain::XoaNhomphong, "NP3",
         [&] { elsewhere(QStringLiteral("UPDATE Nhomphong SET Nhomphong = 'Nhà C' WHERE MaNP = 'NP3'")); }, "Nhomphong", "MaNP",
         "Nhóm phòng Nhà B vừa được sửa"},
        {"room group moved under another", N::Nhomphong, modMain::XoaNhomphong, "NP4",
         [&] { elsewhere(QStringLiteral("UPDATE Nhomphong SET MaNPcha = 'NP1' WHERE MaNP = 'NP4'")); }, "Nhomphong", "MaNP",
         "Nhóm phòng Nhà D vừa được sửa"},
        {"unit deleted and its code given to another", N::Donvi, modMain::XoaDonvi, "KXD",
         [&] {
             // The code exists again when the delete runs, so looking it up is not enough. The
             // different name gives the replacement away.
             elsewhere(QStringLiteral("DELETE FROM Donvi WHERE MaDV = 'KXD'"));
             elsewhere(QStringLiteral("INSERT INTO Donvi (MaDV, Donvi, MaDVcha) VALUES ('KXD', 'Khoa Điện', 'TRU')"));
         },
         "Donvi", "MaDV", "Đơn vị Khoa Xây dựng vừa được sửa"},
        {"class renamed", N::Lop, modMain::XoaLop, "C13XYZ01",
         [&] { elsewhere(QStringLiteral("UPDATE Lop SET Tenlop = 'Xây dựng 13B' WHERE MaL = 'C13XYZ01'")); }, "Lop", "MaL",
         "Lớp Xây dựng 13 vừa được sửa"},
        {"course year deleted", N::Khoahoc, modMain::XoaKhoahoc, "C14",
         [&] { elsewhere(QStringLiteral("DELETE FROM Khoahoc WHERE MaKH = 'C14'")); }, "Khoahoc", "MaKH", "Khóa học Khóa 14 vừa bị xóa"},
        // The section's timetable changed: what goes with it is not what was shown.
        {"section given a class meeting", N::LopHP, modMain::XoaLopHP, "121KTO010103",
         [&] {
             // The section's own row stays as it was and only its timetable grows, so this is
             // noticed only if the timetable rows are compared as well.
             elsewhere(QStringLiteral("INSERT INTO TKB (MaLHP, Ngay, Tiet, MaPH, Sotiet) VALUES ('121KTO010103', ?, 1, 'P101', 3)"),
                       {QDateTime(QDate(2012, 9, 10), QTime(0, 0))});
         },
         "LopHP", "MaLHP", "Lớp học phần Toán 3 vừa được sửa"},
        // Deleted and made again under its code and name, with a teacher.
        {"section replaced under its code", N::LopHP, modMain::XoaLopHP, "121KTO010102",
         [&] {
             elsewhere(QStringLiteral("DELETE FROM LopHP WHERE MaLHP = '121KTO010102'"));
             elsewhere(QStringLiteral("INSERT INTO LopHP (MaLHP, Tenlop, MaHP, MaDV, MaGV, LockND) "
                                      "VALUES ('121KTO010102', 'Toán 2', '0101', 'KTO', 'KTO002', 0)"));
         },
         "LopHP", "MaLHP", "Lớp học phần Toán 2 vừa được sửa"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString code = QLatin1String(c.code);
        // Read before the change, so it is the outdated picture of the tree.
        const modMain::ShownNode shown = nodeNow(c.node, code);
        c.change();
        // Joins every column of the node's row into one text, so a change to any column shows. A
        // deleted node gives an empty text.
        const auto stored = [&] {
            QStringList rows;
            conn().forEach(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QLatin1String(c.table), QLatin1String(c.key)), {code},
                           [&rows](const QSqlQuery &q) {
                               for (int i = 0; i < q.record().count(); ++i)
                                   rows << q.value(i).toString();
                           });
            return rows.join(QLatin1Char('|'));
        };
        // Taken after the other workstation's change: it is that version, not the one shown in the
        // tree, that must survive the refused delete.
        const QString before = stored();
        // Counts the class meetings of all sections, since deleting a section would take its
        // meetings along without showing in its own row.
        const int tkb = count(QStringLiteral("SELECT count(*) FROM TKB"));
        try {
            c.del(shown);
            ADD_FAILURE() << "deleted";
        } catch (const modMain::NodeChanged &e) {
            EXPECT_TRUE(e.text().contains(c.named)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("ở máy khác hoặc cửa sổ khác"))) << e.text().toStdString();
        }
        EXPECT_EQ(stored(), before) << "nothing of the node deleted";
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TKB")), tkb);
        EXPECT_EQ(conn().transactionDepth(), 0);
        // Shown as it is now, it goes.
        if (!before.isEmpty()) {
            c.del(nodeNow(c.node, code));
            EXPECT_EQ(stored(), QString());
        }
    }
    // A section with no rows known as shown is not deleted on a guess.
    modMain::ShownNode unknown = nodeNow(N::LopHP, QStringLiteral("121KTO010101"));
    // Not knowing the rows differs from knowing that there are none. The refusal must be
    // NodeChanged, although this section also has students.
    unknown.rows.reset();
    EXPECT_THROW(modMain::XoaLopHP(unknown), modMain::NodeChanged);
}

TEST_P(MainData, TwoProgramsFillingTheWorkingListDoNotSeeEachOther)
{
    // The other program: a connection of its own under a scope of its own.
    std::unique_ptr<db::Connection> other = openSecond();
    // The scope is a column name, so it is put into the statement text, while its values are
    // bound.
    const QString scope = QLatin1String(schemaTables::kDanhsachScope);
    const QString otherScope = QStringLiteral("99991231235959-other");
    // Replaces the other program's list in one transaction: its own rows are removed by scope,
    // then the new codes are numbered from 1.
    const auto otherWrites = [&](const QStringList &codes) {
        db::Transaction tx(*other);
        other->exec(QStringLiteral("DELETE FROM Danhsach WHERE %1 = ?").arg(scope), {otherScope});
        for (int i = 0; i < codes.size(); ++i)
            other->exec(QStringLiteral("INSERT INTO Danhsach (MaSV, TT, %1) VALUES (?, ?, ?)").arg(scope),
                        {codes.at(i), i + 1, otherScope});
        tx.commit();
    };
    otherWrites({QStringLiteral("C12ABC02_001"), QStringLiteral("C12ABC02_002")});
    modMain::GhiDanhsach({QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC01_002"), QStringLiteral("C12ABC01_003")});
    // The other program rewrites its list after this one has written. A delete without the scope
    // condition would remove the three rows that are read back next.
    otherWrites({QStringLiteral("T15QTK01_001")});
    EXPECT_EQ(modMain::DocDanhsach(),
              (QStringList{QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC01_002"), QStringLiteral("C12ABC01_003")}));
    // Writing again replaces the former list, so one code remains and not four.
    modMain::GhiDanhsach({QStringLiteral("C12ABC02_004")});
    EXPECT_EQ(modMain::DocDanhsach(), QStringList{QStringLiteral("C12ABC02_004")});
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT MaSV FROM Danhsach WHERE %1 = ?").arg(scope), {otherScope}).toString(),
              QStringLiteral("T15QTK01_001"));
    // One row for each program: the earlier rows of both lists are gone, and neither removed the
    // other's.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Danhsach")), 2);
    // Numbering starts again at 1 with each new list.
    EXPECT_EQ(value(QStringLiteral("SELECT TT FROM Danhsach WHERE %1 = ?").arg(scope), {modSchema::DanhsachScope()}).toInt(), 1);
}

CAD_DB_TEST(MainData);

} // namespace
