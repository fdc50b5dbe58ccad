/*
 * Seeds a small timetable world on top of the services database and gives the tests short calls to
 * add to it. SetUp writes one semester with its courses, teachers, rooms, four course classes and
 * two students, but no slots, sittings, enrolments or registrations. A test adds those through the
 * helpers, each of which inserts one row by the codes seeded here, so SetUp has to run first.
 */
#include "TimetableDb.h"

namespace ttdb {

void TimetableDb::SetUp()
{
    ServicesDb::SetUp();
    // The columns ending in T hold a second, shorter calendar: 9 September to 17 November 2024 is
    // 70 days, which gives the 10 weeks of SotuanT.
    row("Hocky", {{"MaHK", "241"}, {"Hocky", "Học kỳ 1 năm học 2024-2025"}, {"Ngaybatdau", kStart},
                  {"Ngayketthuc", QDate(2024, 12, 22)}, {"Sotuan", 15}, {"NgaybatdauT", QDate(2024, 9, 9)},
                  {"NgayketthucT", QDate(2024, 11, 17)}, {"SotuanT", 10}});
    row("Hocphan", {{"MaHP", "0101"}, {"Hocphan", "Cơ sở dữ liệu"}, {"Viettat", "CSDL"}});
    row("Hocphan", {{"MaHP", "0102"}, {"Hocphan", "Lập trình Web"}, {"Viettat", "LTW"}});
    row("Hocphan", {{"MaHP", "3101"}, {"Hocphan", "Phương pháp nghiên cứu"}, {"Viettat", "PPNC"}});
    row("Giaovien", {{"MaGV", "GV1"}, {"Hoten", "Nguyễn Văn An"}, {"Viettat", "An"}});
    row("Giaovien", {{"MaGV", "GV2"}, {"Hoten", "Trần Thị Bình"}, {"Viettat", "Bình"}});
    row("Phonghoc", {{"MaPH", "A101"}, {"Tenphong", "Phòng A101"}});
    row("Phonghoc", {{"MaPH", "A102"}, {"Tenphong", "Phòng A102"}});
    row("NhomLHP", {{"MaNLHP", "N1"}, {"Nhom", "Nhóm 1"}});
    // The classes overlap on purpose of use: kS1 and kS2 share group N1, kS1 and kS3 share course
    // 0101 and teacher GV1, kS2 and kS4 share GV2. kS3 and kS4 have no group.
    row("LopHP", {{"MaLHP", kS1}, {"Tenlop", "CSDL.1"}, {"MaHK", "241"}, {"MaHP", "0101"}, {"MaGV", "GV1"}, {"MaNLHP", "N1"}});
    row("LopHP", {{"MaLHP", kS2}, {"Tenlop", "LTW.1"}, {"MaHK", "241"}, {"MaHP", "0102"}, {"MaGV", "GV2"}, {"MaNLHP", "N1"}});
    row("LopHP", {{"MaLHP", kS3}, {"Tenlop", "CSDL.2"}, {"MaHK", "241"}, {"MaHP", "0101"}, {"MaGV", "GV1"}});
    row("LopHP", {{"MaLHP", kS4}, {"Tenlop", "PPNC.1"}, {"MaHK", "241"}, {"MaHP", "3101"}, {"MaGV", "GV2"}});
    row("Sinhvien", {{"MaSV", "SV1"}, {"Holot", "Lê Văn"}, {"Ten", "Cường"}});
    row("Sinhvien", {{"MaSV", "SV2"}, {"Holot", "Phạm Thị"}, {"Ten", "Dung"}});
}

void TimetableDb::slot(const QString &maLHP, const QDate &d, int tiet, int sotiet, const QString &maPH)
{
    row("TKB", {{"MaLHP", maLHP}, {"Ngay", d}, {"Tiet", tiet}, {"Sotiet", sotiet}, {"MaPH", maPH}});
}

// n = 1 writes Phongthi1 and any other value Phongthi2. A negative gio stores hour and minute both
// as Null, whatever phut holds. Phongthi is the last two characters of the code, so one ending in
// 03 gives "03".
void TimetableDb::sitting(int n, const QString &maPT, const QDate &d, int gio, int phut, int thoigian, int tiet, int sotiet,
                          const QVariant &gv1, const QVariant &gv2, const QVariant &maPH)
{
    const QVariant none;
    if (n == 1)
        row("Phongthi1", {{"MaPT1", maPT}, {"Phongthi", maPT.right(2)}, {"Ngay", d}, {"Gio", gio < 0 ? none : QVariant(gio)},
                          {"Phut", gio < 0 ? none : QVariant(phut)}, {"Thoigian", thoigian}, {"Tiet", tiet}, {"Sotiet", sotiet},
                          {"MaGV1", gv1}, {"MaGV2", gv2}, {"MaPH", maPH}});
    else
        row("Phongthi2", {{"MaPT2", maPT}, {"Phongthi", maPT.right(2)}, {"Ngay", d}, {"Gio", gio < 0 ? none : QVariant(gio)},
                          {"Phut", gio < 0 ? none : QVariant(phut)}, {"Thoigian", thoigian}, {"Tiet", tiet}, {"Sotiet", sotiet},
                          {"MaGV1", gv1}, {"MaGV2", gv2}, {"MaPH", maPH}});
}

void TimetableDb::enrol(const QString &maSV, const QString &maLHP, int tt, const QVariant &maPT1, const QVariant &maPT2)
{
    row("SinhvienLopHP", {{"MaSV", maSV}, {"MaLHP", maLHP}, {"TT", tt}, {"MaPT1", maPT1}, {"MaPT2", maPT2}});
}

void TimetableDb::registerFor(const QString &maSV, const QString &maLHP)
{
    row("Dangkyhoc", {{"MaSV", maSV}, {"MaLHP", maLHP}});
}

// Counts rows, not periods: one slot with Sotiet 3 counts as 1.
int TimetableDb::slotCount(const QString &maLHP)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM TKB WHERE MaLHP = ?"), {maLHP});
}

} // namespace ttdb
