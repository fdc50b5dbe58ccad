/*
 * Seeds one small class with its curriculum and gives the tests helpers to build a registration
 * situation on top of it. A test first creates a section, then passes the returned code to the
 * helpers that add a grade, a request or a class meeting. That code begins with the term, and
 * request() takes the term from there instead of asking for it. The number of requests exists
 * twice, as rows and as a counter on the section; request() brings the counter in line, and two
 * readers return one each so that a test can compare them.
 */
#include "RegistrationDb.h"

#include "shared/Globals.h"

#include <QDateTime>

namespace registrationtest {

QString sv(int n)
{
    return kLop + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0'));
}

void RegistrationDb::SetUp()
{
    ServicesDb::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    for (const char *right : {"QL_DKHP", "QL_MHCD", "QL_KLDK", "QL_DKCN"})
        row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QLatin1String(right)}, {"Ok", 1}});
    row("Users", {{"MaUser", QStringLiteral("admin")}, {"Name", QStringLiteral("Quản trị")}, {"Quantri", 1}});
    row("Donvi", {{"MaDV", QStringLiteral("CNT")}, {"Donvi", QStringLiteral("Khoa CNTT")}});
    row("Giaovien", {{"MaGV", QStringLiteral("GV01")}, {"MaDV", QStringLiteral("CNT")}, {"Hoten", QStringLiteral("Trần An")}});
    // Course codes have exactly four characters, because the constraint texts in the curriculum
    // join them without a separator once the quotes are gone.
    const struct {
        const char *code, *name;
    } courses[] = {{"0101", "Toán cao cấp A1"}, {"0102", "Toán cao cấp A2"},  {"0103", "Vật lý đại cương"},
                   {"0104", "Lập trình cơ bản"}, {"0105", "Thực hành lập trình"}, {"0106", "Triết học"},
                   {"0201", "Tự chọn 1"},        {"0202", "Tự chọn 2"},        {"0203", "Tự chọn 3"},
                   {"0301", "Chuyên đề mạng"}};
    for (const auto &c : courses)
        row("Hocphan", {{"MaHP", QLatin1String(c.code)}, {"Hocphan", QString::fromUtf8(c.name)}});
    row("Nganhhoc", {{"MaNG", QStringLiteral("CCNT")}, {"Tennganh", QStringLiteral("Công nghệ thông tin")}, {"SoHK", 8}});
    row("Chuyennganh", {{"MaCNG", QStringLiteral("MA1")}, {"Chuyennganh", QStringLiteral("Mạng máy tính")}, {"MaNG", QStringLiteral("CCNT")}});
    row("Chuyennganh", {{"MaCNG", QStringLiteral("PM1")}, {"Chuyennganh", QStringLiteral("Phần mềm")}, {"MaNG", QStringLiteral("CCNT")}});
    row("Lop", {{"MaL", kLop}, {"Tenlop", QStringLiteral("CNTT 2023 A")}, {"MaGV", QStringLiteral("GV01")},
                 {"MaNG", QStringLiteral("CCNT")}});
    const char *given[] = {"An", "Bình", "Chi", "Dũng", "Em"};
    for (int n = 1; n <= 5; ++n)
        row("Sinhvien", {{"MaSV", sv(n)}, {"MaL", kLop}, {"Maso", QStringLiteral("23000%1").arg(n)},
                         {"Holot", QStringLiteral("Nguyễn Văn")}, {"Ten", QString::fromUtf8(given[n - 1])}, {"TT", n},
                         {"Tinhtrang", 0}});
    course(QStringLiteral("0101"));
    course(QStringLiteral("0102"));
    course(QStringLiteral("0103"));
    // Each constraint text holds bracketed groups, and one code of a group is enough to meet it.
    // So 0104 needs 0101 or 0102 as prerequisite, 0103 taken before and 0105 in parallel.
    course(QStringLiteral("0104"), QStringLiteral("('0101''0102')"), QStringLiteral("('0103')"), QStringLiteral("('0105')"));
    course(QStringLiteral("0105"));
    course(QStringLiteral("0106"));
    for (const char *e : {"0201", "0202", "0203"})
        course(QLatin1String(e), {}, {}, {}, QStringLiteral("TC1"));
    course(QStringLiteral("0301"), {}, {}, {}, {}, 2, QStringLiteral("MA1"));
    row("NhomHPTC", {{"MaNHPTC", QStringLiteral("TC1")}, {"NhomHPTC", QStringLiteral("Tự chọn cơ sở")}});
    // The three electives have the default 3 credits each, so any two of them fill this quota of
    // 6.
    row("NhomHPTCLop", {{"MaL", kLop}, {"MaNHPTC", QStringLiteral("TC1")}, {"Dieukienchon", QStringLiteral("=")},
                        {"SoTCchon", 6}, {"TT", 1}});
}

void RegistrationDb::TearDown()
{
    // gMaGV is a global, so a value set in one test would still be there in the next.
    gMaGV.clear();
    ServicesDb::TearDown();
}

QString RegistrationDb::section(const QString &maHK, const QString &maHP, int serial, int soluong, int lockDK)
{
    // Term 241, course 0101 and serial 1 give 241CNT010101. The serial is padded to two digits, so
    // codes keep their length up to serial 99.
    const QString code = maHK + QStringLiteral("CNT") + maHP + QStringLiteral("%1").arg(serial, 2, 10, QLatin1Char('0'));
    row("LopHP", {{"MaLHP", code}, {"Tenlop", QStringLiteral("Lớp ") + maHP + QStringLiteral("-%1").arg(serial)},
                  {"MaHK", maHK}, {"MaDV", QStringLiteral("CNT")}, {"MaHP", maHP}, {"MaGV", QStringLiteral("GV01")},
                  {"Soluong", soluong}, {"Dadangky", 0}, {"LockDK", lockDK}, {"LockND", 0}, {"SoTC", 3}, {"Hocphi", 0}});
    return code;
}

void RegistrationDb::graded(const QString &maSV, const QString &maLHP, double grade)
{
    // Zero is stored as a real grade; only a negative value becomes null.
    row("SinhvienLopHP", {{"MaSV", maSV}, {"MaLHP", maLHP}, {"DHP", grade < 0 ? QVariant() : QVariant(grade)}});
}

void RegistrationDb::request(const QString &maSV, const QString &maLHP)
{
    row("Dangkyhoc", {{"MaSV", maSV}, {"MaLHP", maLHP}, {"Thoidiem", QDateTime(QDate(2024, 8, 1), QTime(8, 0))},
                      {"Capnhat", 0}, {"MaHK", maLHP.left(3)}});
    // The counter is recounted from the rows instead of being raised by one, so it is right even
    // if rows were added or removed by other means before.
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET Dadangky = (SELECT count(*) FROM Dangkyhoc WHERE Dangkyhoc.MaLHP = LopHP.MaLHP) "
                               "WHERE MaLHP = ?"),
                {maLHP});
}

void RegistrationDb::slot(const QString &maLHP, const QDate &day, int tiet, int sotiet)
{
    row("TKB", {{"MaLHP", maLHP}, {"Ngay", QDateTime(day, QTime(0, 0))}, {"Tiet", tiet}, {"Sotiet", sotiet}});
}

void RegistrationDb::course(const QString &maHP, const QVariant &tienquyet, const QVariant &hoctruoc, const QVariant &songhanh,
                            const QString &group, double credits, const QString &part)
{
    // The number runs on for the whole process and does not restart per test. The ten rows of the
    // first SetUp get 1 to 10 and the next SetUp starts no lower than 11, so tests cannot count on
    // a given ID.
    static int id = 0;
    row("CTDTLop", {{"MaL", kLop}, {"MaHP", maHP}, {"MaCN", part}, {"Sotinchi", credits}, {"Hocky", 1},
                    {"MaNHPTC", group.isEmpty() ? QVariant() : QVariant(group)}, {"Tienquyet", tienquyet},
                    {"Hoctruoc", hoctruoc}, {"Songhanh", songhanh}, {"ID", ++id}, {"Khongtinhdiem", 0}});
}

int RegistrationDb::requests(const QString &maLHP)
{
    return count(QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaLHP = ?"), {maLHP});
}

int RegistrationDb::dadangky(const QString &maLHP)
{
    return value(QStringLiteral("SELECT Dadangky FROM LopHP WHERE MaLHP = ?"), {maLHP}).toInt();
}

} // namespace registrationtest
