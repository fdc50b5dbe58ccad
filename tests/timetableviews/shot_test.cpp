// Pictures of the room windows on a generated institution: the room list of
// its largest room group, the room-group dialog and the week chooser.
#include "testkit/Guard.h"
#include "testkit/ShotTest.h"

namespace {

class RoomShots : public testkit::ShotTest {};

TEST_F(RoomShots, RoomListGroupDialogAndWeekChooser)
{
    const QString group = pick(QStringLiteral("SELECT MaNP FROM Phonghoc GROUP BY MaNP ORDER BY count(*) DESC, MaNP LIMIT 1"));
    ASSERT_FALSE(group.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmDSPH"), QStringLiteral("frmDSPH.png"), {QStringLiteral("Key=") + group},
                    picks(QStringLiteral("SELECT Tenphong FROM Phonghoc WHERE MaNP = ?"), {group})),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmNhomphong"), QStringLiteral("frmNhomphong.png"),
                    {QStringLiteral("add=0"), QStringLiteral("key=") + group},
                    picks(QStringLiteral("SELECT Nhomphong FROM Nhomphong WHERE MaNP = ?"), {group})),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmChonTuan"), QStringLiteral("frmChonTuan.png"),
                    {QStringLiteral("MaHKNam=%1").arg(2000 + currentTerm().left(2).toInt())}),
              "");
}

} // namespace

namespace {

// The weekly timetables of the generated term under way on its first week: the
// busiest section, its teacher (with an exam sitting he invigilates that week),
// a student registered in it, its room, and the slot editor on its first slot.
TEST_F(RoomShots, WeeklyTimetablesAndSlotEditor)
{
    const QString term = currentTerm();
    const QString section = pick(QStringLiteral("SELECT A.MaLHP FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ? "
                                                "GROUP BY A.MaLHP ORDER BY COUNT(*) DESC, A.MaLHP LIMIT 1"),
                                 {term});
    ASSERT_FALSE(section.isEmpty());
    const QString teacher = pick(QStringLiteral("SELECT MaGV FROM LopHP WHERE MaLHP = ?"), {section});
    const QString student = pick(QStringLiteral("SELECT MaSV FROM Dangkyhoc WHERE MaLHP = ? ORDER BY MaSV LIMIT 1"), {section});
    const QString room = pick(QStringLiteral("SELECT MaPH FROM TKB WHERE MaLHP = ? ORDER BY Ngay, Tiet LIMIT 1"), {section});
    const QDate first = m_db.scalar(QStringLiteral("SELECT MIN(Ngay) FROM TKB WHERE MaLHP = ?"), {section}).toDate();
    const QString tiet = pick(QStringLiteral("SELECT MIN(Tiet) FROM TKB WHERE MaLHP = ? AND Ngay = ?"), {section, first});
    const QDate start = m_db.scalar(QStringLiteral("SELECT Ngaybatdau FROM Hocky WHERE MaHK = ?"), {term}).toDate();
    ASSERT_TRUE(start.isValid());
    const QString week = start.addDays(7 * (start.daysTo(first) / 7)).toString(QStringLiteral("dd/MM/yyyy"));

    // An evening exam sitting of the section's course that the teacher invigilates.
    const QString maPT = term + section.mid(6, 4) + QStringLiteral("01");
    testkit::seeded(m_db, QStringLiteral("DELETE FROM Phongthi1 WHERE MaPT1 = ?"), {maPT});
    testkit::seeded(m_db, QStringLiteral("INSERT INTO Phongthi1 (MaPT1, Phongthi, Ngay, Gio, Phut, Thoigian, Tiet, Sotiet, MaGV1, MaPH) "
                                         "VALUES (?, '01', ?, 18, 0, 90, 13, 3, ?, ?)"),
                          {maPT, first.addDays(1), teacher, room});
    testkit::seeded(m_db, QStringLiteral("UPDATE SinhvienLopHP SET MaPT1 = ? WHERE MaSV = ? AND MaLHP = ?"), {maPT, student, section});

    const QStringList name = picks(QStringLiteral("SELECT Tenlop FROM LopHP WHERE MaLHP = ?"), {section});
    const QStringList teacherName = picks(QStringLiteral("SELECT Hoten FROM Giaovien WHERE MaGV = ?"), {teacher});
    const QStringList roomName = picks(QStringLiteral("SELECT Tenphong FROM Phonghoc WHERE MaPH = ?"), {room});
    EXPECT_EQ(shoot(QStringLiteral("frmTKBTuan"), QStringLiteral("frmTKBTuan.png"), {QStringLiteral("MaLHP=") + section}, name + roomName),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmTKBTuanDetail"), QStringLiteral("frmTKBTuanDetail.png"),
                    {QStringLiteral("MaLHP=") + section, QStringLiteral("Ngay=") + first.toString(QStringLiteral("dd/MM/yyyy")),
                     QStringLiteral("Tiet=") + tiet, QStringLiteral("Sotiettrong=6"), QStringLiteral("ChoSua=1")},
                    name + teacherName + roomName),
              "");
    const QStringList onWeek{QStringLiteral("MaHK=") + term, QStringLiteral("Tuan=") + week};
    // The section's meeting that week, and the exam the teacher invigilates and the student sits.
    const QStringList exam{QStringLiteral("18:00-19:30")};
    EXPECT_EQ(shoot(QStringLiteral("frmTKBTuanGV"), QStringLiteral("frmTKBTuanGV.png"), QStringList{QStringLiteral("MaGV=") + teacher} + onWeek,
                    name + teacherName + exam),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmTKBTuanSV"), QStringLiteral("frmTKBTuanSV.png"), QStringList{QStringLiteral("MaSV=") + student} + onWeek,
                    name + exam + picks(QStringLiteral("SELECT Maso FROM Sinhvien WHERE MaSV = ?"), {student})),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmTKBTuanPH"), QStringLiteral("frmTKBTuanPH.png"), QStringList{QStringLiteral("MaPH=") + room} + onWeek,
                    name + roomName),
              "");
}

} // namespace
