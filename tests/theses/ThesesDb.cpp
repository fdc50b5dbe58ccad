/*
 * Seeds the database of each thesis test on top of the base fixture and sets the globals that hold
 * the institution's names. Rows that others name by code go in first, such as the major before the
 * class and the faculty before its teachers. People and roles come from small local tables, where
 * a null pointer stands for a database Null. TearDown undoes the shared state before the base
 * fixture closes down.
 */
#include "ThesesDb.h"

#include "shared/Profile.h"
#include "testkit/Guard.h"

namespace theses_test {

void ThesesDb::SetUp()
{
    testkit::ServicesDb::SetUp();
    // A fatal failure or a skip in the base SetUp returns from that function alone, so it has to
    // be tested here before the database is used.
    if (HasFatalFailure() || IsSkipped())
        return;
    m_notices = std::make_unique<testkit::DoneNotices>();
    gTinhtrangHienthi = QStringLiteral("0");
    gDonviKy = QStringLiteral("Trường Đại học Cadmostel");
    gDonviKyEN = QStringLiteral("Cadmostel University");
    for (const char *right : {"QL_DETAI", "QL_HOIDONG"})
        row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QLatin1String(right)}, {"Ok", 1}});
    row("Nganhhoc", {{"MaNG", QStringLiteral("TQTK")}, {"Dacdiem", QStringLiteral("Quản trị kinh doanh")}, {"BacDTViettat", QStringLiteral("THS")},
                     {"SoHK", 4}});
    testkit::seeded(conn(), QStringLiteral("UPDATE Nganhhoc SET Manganh = '8340101', DacdiemEN = 'Business Administration' WHERE MaNG = 'TQTK'"));
    row("Khoahoc", {{"MaKH", QStringLiteral("T23")}, {"Khoahoc", QStringLiteral("Cao học 2023")}, {"TenKH", QStringLiteral("2023 - 2025")}});
    row("Lop", {{"MaL", kClass}, {"Tenlop", QStringLiteral("Cao học QTKD 23")}, {"MaNG", QStringLiteral("TQTK")}});
    row("Donvi", {{"MaDV", QStringLiteral("KT")}, {"Donvi", QStringLiteral("Khoa Kinh tế")}, {"MaDVgoc", QStringLiteral("KT")}});
    for (const auto &[table, key, code, vn, en] :
         {std::tuple{"Hocham", "MaHH", "PGS", "PGS", "Assoc.Prof"}, std::tuple{"Hocvi", "MaHV", "TS", "TS", "Dr"}}) {
        // A row that already has this key would make the insert below collide, so it is removed
        // first.
        testkit::seeded(conn(), QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(key)), {QLatin1String(code)});
        // The name column is called like its table, hence %1 twice: for Hocham the columns are
        // MaHH, Hocham, Viettat and ViettatEN.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO %1 (%2, %1, Viettat, ViettatEN) VALUES (?, ?, ?, ?)").arg(QLatin1String(table), QLatin1String(key)),
                                {QLatin1String(code), QLatin1String(code), QLatin1String(vn), QLatin1String(en)});
    }
    const struct {
        const char *code, *holot, *ten, *hh, *hv, *workplace;
    } teachers[] = {{"KT_001", "Nguyễn Văn", "An", "PGS", "TS", "Trường Đại học Cadmostel"},
                    {"KT_002", "Trần Thị", "Bình", nullptr, "TS", "Viện Kinh tế"},
                    {"KT_003", "Lê Văn", "Cường", nullptr, nullptr, nullptr},
                    {"KT_004", "Phạm Minh", "Dũng", nullptr, "TS", "Ngân hàng Nhà nước"}};
    int tt = 0;
    for (const auto &t : teachers) {
        // A null pointer becomes an invalid QVariant, stored as Null. KT_003 is the teacher with
        // no title, degree or workplace.
        const auto opt = [](const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
        row("Giaovien", {{"MaGV", QLatin1String(t.code)}, {"MaDV", QStringLiteral("KT")}, {"TT", ++tt}, {"Holot", QString::fromUtf8(t.holot)},
                         {"Ten", QString::fromUtf8(t.ten)}, {"Hoten", QString::fromUtf8(t.holot) + QLatin1Char(' ') + QString::fromUtf8(t.ten)},
                         {"MaHH", opt(t.hh)}, {"MaHV", opt(t.hv)}});
        testkit::seeded(conn(), QStringLiteral("UPDATE Giaovien SET Coquancongtac = ? WHERE MaGV = ?"), {opt(t.workplace), QLatin1String(t.code)});
    }
    const struct {
        const char *code, *vn, *en;
    } roles[] = {{"CT", "Chủ tịch", "Chairman"}, {"PB1", "Phản biện 1", "Reviewer 1"}, {"TK", "Thư ký", "Secretary"}, {"UV", "Ủy viên", nullptr}};
    // The counter is shared with the teachers and starts again, so the roles are numbered 1 to 4.
    tt = 0;
    for (const auto &r : roles)
        row("ChuctrachHD", {{"MaCTHD", QLatin1String(r.code)}, {"Chuctrach", QString::fromUtf8(r.vn)},
                            {"ChuctrachEN", r.en ? QVariant(QString::fromUtf8(r.en)) : QVariant()}, {"TT", ++tt}});
    const struct {
        const char *holot, *ten;
        int admitted;
    } students[] = {{"Nguyễn Thị", "Hoa", 1}, {"Đỗ Văn", "Khôi", 1}, {"Vũ Thị", "Lan", 0}};
    int n = 0;
    for (const auto &s : students) {
        // One number feeds the code, the order, the student number and the birthday: student 2 is
        // T23QTK01_002, 23QTK02, born on 2 January 1990.
        ++n;
        row("Sinhvien", {{"MaSV", sv(n)}, {"MaL", kClass}, {"TT", n}, {"Maso", QStringLiteral("23QTK0%1").arg(n)},
                         {"Holot", QString::fromUtf8(s.holot)}, {"Ten", QString::fromUtf8(s.ten)}, {"Tinhtrang", 0},
                         {"Ngaysinh", QDate(1990, 1, n)}, {"BaoveLV", s.admitted}});
    }
}

void ThesesDb::TearDown()
{
    // The profile outlives the test, so a flag a test turned on would otherwise reach the tests
    // after it.
    profile().HienTenDetaiEN = false;
    m_notices.reset();
    testkit::ServicesDb::TearDown();
}

} // namespace theses_test
