// Pictures of the exam windows on a generated institution: the organisation
// and adjustment windows of the course with the most exam rooms, the exam
// schedule of its term and the sitting editor of one of its rooms.
#include "testkit/ShotTest.h"

namespace {

// Uses TEST_F, so it is not repeated per engine as the database suites are.
class ExamShots : public testkit::ShotTest {};

// Picks one dated room with candidates and derives the section, course and keys from it, so that
// the pictures show related data.
TEST_F(ExamShots, OrganisationAdjustmentScheduleAndSitting)
{
    // The room must have a date and at least one candidate, or the windows would be empty. The
    // highest code wins, which keeps the choice the same for the same data.
    const QString room = pick(QStringLiteral("SELECT MaPT1 FROM Phongthi1 P WHERE Ngay IS NOT NULL AND EXISTS "
                                             "(SELECT 1 FROM SinhvienLopHP A WHERE A.MaPT1 = P.MaPT1) ORDER BY MaPT1 DESC LIMIT 1"));
    ASSERT_FALSE(room.isEmpty());
    // Cuts the room code into term and course: 241010101 gives 241 and 0101.
    const QString section = pick(QStringLiteral("SELECT MaLHP FROM LopHP WHERE MaHK = ? AND MaHP = ? ORDER BY MaLHP LIMIT 1"),
                                 {room.left(3), room.mid(3, 4)});
    ASSERT_FALSE(section.isEmpty());
    // The key is the first 10 characters of the section code: 241ABC010101 becomes 241ABC0101, the
    // part that parallel sections share.
    const QString key = QStringLiteral("Key=") + section.left(10);
    // The organisation window on the course with the most candidates still waiting.
    const QString waiting = pick(QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE ThiL1 = 1 AND MaPT1 IS NULL GROUP BY MaLHP "
                                                "ORDER BY COUNT(*) DESC, MaLHP LIMIT 1"));
    // Falls back to the section of the chosen room when nobody is waiting. An empty result from
    // shoot means success, and any other text appears in the failure.
    EXPECT_EQ(shoot(QStringLiteral("frmPhongthiTochuc"), QStringLiteral("frmPhongthiTochuc.png"),
                    {QStringLiteral("Key=") + (waiting.isEmpty() ? section : waiting).left(10)}),
              "");
    // The course whose rooms the windows show.
    const QStringList seated = picks(QStringLiteral("SELECT Hocphan FROM Hocphan WHERE MaHP = ?"), {room.mid(3, 4)});
    ASSERT_FALSE(seated.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmPhongthiHieuchinh"), QStringLiteral("frmPhongthiHieuchinh.png"), {key}, seated), "");
    EXPECT_EQ(shoot(QStringLiteral("frmPhongthiNhapdiem"), QStringLiteral("frmPhongthiNhapdiem.png"), {key}, seated), "");
    // The course list starts with a quoted empty string and then names term and course, the first
    // 7 characters of the room code.
    EXPECT_EQ(shoot(QStringLiteral("frmPhongthiLich"), QStringLiteral("frmPhongthiLich.png"),
                    {QStringLiteral("Courses=''") + QStringLiteral(",'") + room.left(7) + QLatin1Char('\'')},
                    picks(QStringLiteral("SELECT MaPT1 FROM Phongthi1 WHERE MaPT1 LIKE ?"), {room.left(7) + QLatin1Char('%')})),
              "");
    // The inner join yields no row when the room has no first invigilator, so the room name alone
    // is passed then.
    EXPECT_EQ(shoot(QStringLiteral("frmPhongthiLichInfo"), QStringLiteral("frmPhongthiLichInfo.png"),
                    {QStringLiteral("MaPT=") + room, QStringLiteral("Lanthi=1"), QStringLiteral("ChoSua=1")},
                    picks(QStringLiteral("SELECT Phongthi FROM Phongthi1 WHERE MaPT1 = ? UNION ALL "
                                         "SELECT G.Hoten FROM Phongthi1 P JOIN Giaovien G ON G.MaGV = P.MaGV1 WHERE P.MaPT1 = ?"),
                          {room, room})),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmHoanthi"), QStringLiteral("frmHoanthi.png"),
                    {QStringLiteral("Sections=''") + QStringLiteral(",'") + section + QLatin1Char('\'')}),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmXetThi"), QStringLiteral("frmXetThi.png"), {QStringLiteral("Key=") + section},
                    picks(QStringLiteral("SELECT MaSV FROM SinhvienLopHP WHERE MaLHP = ?"), {section})),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmOptDSGDThi1"), QStringLiteral("frmOptDSGDThi1.png"), {}), "");
}

} // namespace
