/*
 * Fills the database with one class, its curriculum and the rights of the admin user, and offers
 * helpers that add students and their records one row at a time. SetUp lays the ground first,
 * since the helpers refer to the class and courses it creates. A test then adds a student, with
 * results if wanted, and afterwards any enrolments, conduct score or discipline.
 */
#include "GraduationDb.h"

#include "grades/modDiem.h"

namespace graduation_test {

void GraduationDb::SetUp()
{
    testkit::ServicesDb::SetUp();
    // The base class may have failed or skipped the test, and either way the rows below must not
    // be written.
    if (HasFatalFailure() || IsSkipped())
        return;
    gTinhtrangHienthi = QStringLiteral("0");
    row("Lop", {{"MaL", kClass}, {"Tenlop", QStringLiteral("Kế toán 20")}});
    for (const char *right : {"TK_XETTN", "QL_HS_SV_BL", "QL_BTN"})
        row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QLatin1String(right)}, {"Ok", 1}});
    row("Nganhhoc", {{"MaNG", QStringLiteral("CABC")}, {"SoHK", 8}});
    row("NhomHPTC", {{"MaNHPTC", QStringLiteral("G1")}, {"NhomHPTC", QStringLiteral("Tự chọn 1")}});
    // The quota is 6 credits although the group offers 7, so a student can also end up above it.
    row("NhomHPTCLop", {{"MaL", kClass}, {"MaNHPTC", QStringLiteral("G1")}, {"Dieukienchon", QStringLiteral("=")}, {"SoTCchon", 6}});
    row("HinhthucKL", {{"MaHTKL", QStringLiteral("KL1")}, {"HinhthucKL", QStringLiteral("Khiển trách")}, {"XetTN", 1}});
    // Compulsory courses give 105 + 6 + 1 = 112, the elective quota 6 and the conditional course
    // 2, together 120.
    const struct {
        const char *maHP;
        double credits;
        int dieukien;
        const char *group;
    } courses[] = {{"1001", 105, 0, nullptr}, {"1002", 6, 0, nullptr}, {"1003", 1, 0, nullptr}, {"2001", 2, 0, "G1"},
                   {"2002", 2, 0, "G1"},      {"2003", 2, 0, "G1"},     {"2004", 1, 0, "G1"},      {"3001", 2, 1, nullptr}};
    // Rising IDs keep the courses in the order of this table.
    int id = 0;
    for (const auto &c : courses) {
        const QString maHP = QLatin1String(c.maHP);
        row("Hocphan", {{"MaHP", maHP}, {"Hocphan", QStringLiteral("Học phần ") + maHP}, {"Viettat", QStringLiteral("HP") + maHP}});
        row("CTDTLop", {{"MaL", kClass}, {"MaHP", maHP}, {"MaCN", QStringLiteral("000")}, {"Sotinchi", c.credits},
                        {"Dieukien", c.dieukien}, {"MaNHPTC", c.group ? QVariant(QLatin1String(c.group)) : QVariant()},
                        {"Khongtinhdiem", 0}, {"Hocky", 1}, {"ID", ++id}});
    }
}

// 2004 is left out on purpose: the three electives listed already make exactly 6 credits.
QStringList GraduationDb::allCourses()
{
    return {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003"), QStringLiteral("2001"),
            QStringLiteral("2002"), QStringLiteral("2003"), QStringLiteral("3001")};
}

// The last three characters of the code become the order number and part of the name, so they
// should be digits and differ between students.
void GraduationDb::student(const QString &maSV, const QStringList &courses, int tinhtrang)
{
    row("Sinhvien", {{"MaSV", maSV}, {"MaL", kClass}, {"TT", maSV.right(3).toInt()}, {"Maso", maSV.right(3)},
                     {"Holot", QStringLiteral("Nguyễn Văn")}, {"Ten", QStringLiteral("Sv") + maSV.right(3)},
                     {"Tinhtrang", tinhtrang}, {"MaHKdau", QStringLiteral("201")}});
    for (const QString &c : courses)
        result(maSV, c);
}

// An exemption carries no mark at all; a pass gets the letter modDiem derives from 8.5.
void GraduationDb::result(const QString &maSV, const QString &maHP, bool exempt)
{
    if (exempt)
        row("Ketqua", {{"MaSV", maSV}, {"MaHP", maHP}, {"Loai", 1}, {"MaHK", QStringLiteral("201")}});
    else
        row("Ketqua", {{"MaSV", maSV}, {"MaHP", maHP}, {"Loai", 0}, {"MaHK", QStringLiteral("201")}, {"DHP", 8.5},
                       {"DHPBon", 3.4}, {"DHPChu", modDiem::DiemChu(8.5f)}});
}

void GraduationDb::enrol(const QString &maSV, const QString &maHP, const QString &maHK, double dhp1, double dhp, int serial)
{
    // A second enrolment in the same course and term needs another serial, or it lands in the same
    // section.
    const QString section = maHK + QStringLiteral("CDM") + maHP + QStringLiteral("0") + QString::number(serial);
    if (count(QStringLiteral("SELECT count(*) FROM LopHP WHERE MaLHP = ?"), {section}) == 0)
        row("LopHP", {{"MaLHP", section}, {"MaHK", maHK}, {"MaHP", maHP}, {"MaKND", 1}});
    // The null keeps the type double, so the parameter is still bound as a number.
    const auto grade = [](double g) { return g < 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(g); };
    row("SinhvienLopHP", {{"MaSV", maSV}, {"MaLHP", section}, {"Dangkymoi", 1}, {"DHP1", grade(dhp1)}, {"DHP", grade(dhp)}});
}

void GraduationDb::conduct(const QString &maSV, double score)
{
    row("TongketNH", {{"MaSV", maSV}, {"MaNH", QStringLiteral("20")}, {"DiemRLTL", score}});
}

// The last day decides whether the measure is still running on the day of the review.
void GraduationDb::discipline(const QString &maSV, const QDate &until)
{
    row("QTKyluat", {{"MaSV", maSV}, {"MaHK", QStringLiteral("202")}, {"MaHTKL", QStringLiteral("KL1")},
                     {"Lydo", QStringLiteral("Vi phạm quy chế thi")}, {"Denngay", until}});
}

} // namespace graduation_test
