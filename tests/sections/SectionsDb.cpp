/*
 * Builds the small school that the section tests share: two accounts, a tree of units with
 * teachers, courses, section types and one class. SetUp signs in as the account without
 * administrator rights, and the helpers then add students, sections and requests whose remaining
 * fields are cut out of their codes. Students must therefore belong to the seeded class and
 * sections must use twelve-character codes. One helper plants a trigger that makes updates fail,
 * for tests of rollback.
 */
#include "SectionsDb.h"

#include "shared/Globals.h"

namespace sectionstest {

void SectionsDb::SetUp()
{
    ServicesDb::SetUp();
    // A skipped or failed base SetUp only returns, so it must be checked here before any row is
    // written.
    if (HasFatalFailure() || IsSkipped())
        return;
    gMaUser = QStringLiteral("daotao");
    row("Users", {{"MaUser", QStringLiteral("daotao")}, {"Name", QStringLiteral("Phòng Đào tạo")}, {"Quantri", 0}});
    row("Users", {{"MaUser", QStringLiteral("admin")}, {"Name", QStringLiteral("Quản trị")}, {"Quantri", 1}});
    row("Donvi", {{"MaDV", QStringLiteral("CNT")}, {"Donvi", QStringLiteral("Khoa CNTT")}});
    // CN1 hangs under CNT, so a section of its teacher GV01 still gets a code with the top-level
    // unit CNT.
    row("Donvi", {{"MaDV", QStringLiteral("CN1")}, {"Donvi", QStringLiteral("Bộ môn Mạng")}, {"MaDVcha", QStringLiteral("CNT")}});
    row("Donvi", {{"MaDV", QStringLiteral("KTE")}, {"Donvi", QStringLiteral("Khoa Kinh tế")}});
    row("Giaovien", {{"MaGV", QStringLiteral("GV01")}, {"MaDV", QStringLiteral("CN1")}, {"Hoten", QStringLiteral("Trần An")}});
    row("Giaovien", {{"MaGV", QStringLiteral("GV02")}, {"MaDV", QStringLiteral("CNT")}, {"Hoten", QStringLiteral("Lê Bình")}});
    row("Giaovien", {{"MaGV", QStringLiteral("GV03")}, {"MaDV", QStringLiteral("KTE")}, {"Hoten", QStringLiteral("Phạm Chi")}});
    row("Hocphan", {{"MaHP", QStringLiteral("2105")}, {"Hocphan", QStringLiteral("Cơ sở dữ liệu")}});
    row("Hocphan", {{"MaHP", QStringLiteral("2106")}, {"Hocphan", QStringLiteral("Mạng máy tính")}});
    row("LoaiLopHP", {{"MaLLHP", QStringLiteral("LT")}, {"LoaiLHP", QStringLiteral("Lý thuyết")}, {"HesoHocphi", 1.5}});
    row("LoaiLopHP", {{"MaLLHP", QStringLiteral("TH")}, {"LoaiLHP", QStringLiteral("Thực hành")}});
    row("Lop", {{"MaL", QStringLiteral("C23CNT01")}, {"Tenlop", QStringLiteral("CNTT 2023 A")}});
}

void SectionsDb::student(const QString &maSV)
{
    row("Sinhvien", {{"MaSV", maSV}, {"MaL", maSV.left(8)}, {"Holot", QStringLiteral("Nguyễn Văn")}, {"Ten", maSV.right(3)}});
}

// 241CNT210501 is split into term 241, unit CNT and course 2105. The teacher is GV01 whatever the
// unit, and Dadangky starts at 0 even if requests are added afterwards.
void SectionsDb::section(const QString &maLHP, int soluong, qint64 tonghocphi, int lockDK)
{
    row("LopHP", {{"MaLHP", maLHP}, {"Tenlop", maLHP}, {"MaHK", maLHP.left(3)}, {"MaDV", maLHP.mid(3, 3)},
                  {"MaHP", maLHP.mid(6, 4)}, {"MaGV", QStringLiteral("GV01")}, {"Soluong", soluong}, {"Dadangky", 0},
                  {"Tonghocphi", tonghocphi}, {"LockDK", lockDK}, {"LockND", 0}, {"SoTC", 3}, {"Hocphi", 0}});
}

void SectionsDb::request(const QString &maSV, const QString &maLHP, const QDateTime &when, int capnhat)
{
    row("Dangkyhoc", {{"MaSV", maSV}, {"MaLHP", maLHP}, {"Thoidiem", when}, {"Capnhat", capnhat}, {"MaHK", maLHP.left(3)}});
}

// The trigger fires for each updated row, so the table must hold a row that the tested code
// updates. Its name is fixed, so this can be called once per database.
void SectionsDb::failUpdatesOf(const QString &table)
{
    if (isPostgres()) {
        testkit::seeded(conn(), QStringLiteral("CREATE FUNCTION injected_fail() RETURNS trigger AS $$ BEGIN "
                                   "RAISE EXCEPTION 'injected failure'; END $$ LANGUAGE plpgsql"));
        testkit::seeded(conn(), QStringLiteral("CREATE TRIGGER injected BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION injected_fail()")
                        .arg(table));
    } else {
        testkit::seeded(conn(), QStringLiteral("CREATE TRIGGER injected BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                        .arg(table));
    }
    conn().resetCaches();
}

int SectionsDb::dadangky(const QString &maLHP)
{
    return value(QStringLiteral("SELECT Dadangky FROM LopHP WHERE MaLHP = ?"), {maLHP}).toInt();
}

} // namespace sectionstest
