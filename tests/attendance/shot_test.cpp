// Pictures of both scholarship reviews of a generated class and of the
// attendance window of its busiest section over the whole timetable.
#include "testkit/ShotTest.h"

#include "shared/db/Value.h"

namespace {

// Adds nothing to the base; it only gives these pictures a suite name of their own.
class AttendanceShots : public testkit::ShotTest {};

// The subjects are chosen by queries, not by fixed codes, so the test follows whatever data was
// generated. Each ranking ends with a code or a date as tie-break, so the same data gives the same
// pictures.
TEST_F(AttendanceShots, ScholarshipReviewsAndAttendance)
{
    // The largest class with graded terms.
    const QString cls = pick(QStringLiteral("SELECT C.MaL FROM SinhvienLopHP A INNER JOIN Sinhvien C ON A.MaSV = C.MaSV "
                                            "WHERE A.DHP1 IS NOT NULL GROUP BY C.MaL ORDER BY count(DISTINCT C.MaSV) DESC, C.MaL LIMIT 1"));
    // The latest graded term of the class is taken, so the review has marks to show.
    const QString term = pick(QStringLiteral("SELECT B.MaHK FROM SinhvienLopHP A INNER JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                             "INNER JOIN Sinhvien C ON A.MaSV = C.MaSV WHERE C.MaL = ? AND A.DHP1 IS NOT NULL "
                                             "ORDER BY B.MaHK DESC LIMIT 1"),
                              {cls});
    // This covers the class as well: without a class the second query finds no term either.
    ASSERT_FALSE(term.isEmpty());
    const QStringList students = picks(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0"), {cls});
    EXPECT_EQ(shoot(QStringLiteral("frmHocbongHK"), QStringLiteral("frmHocbongHK.png"),
                    {QStringLiteral("Classes='','%1'").arg(cls), QStringLiteral("MaHK=") + term, QStringLiteral("Title=") + cls},
                    students),
              "");
    // The year code is the first two characters of the term code, so 121 gives 12 and both
    // pictures show the same school year.
    EXPECT_EQ(shoot(QStringLiteral("frmHocbongNH"), QStringLiteral("frmHocbongNH.png"),
                    {QStringLiteral("Classes='','%1'").arg(cls), QStringLiteral("MaNH=") + term.left(2),
                     QStringLiteral("Title=") + cls},
                    students),
              "");
    // Busiest means the most rows in Diemdanh, not the most students enrolled.
    const QString section = pick(QStringLiteral("SELECT MaLHP FROM Diemdanh GROUP BY MaLHP ORDER BY count(*) DESC, MaLHP LIMIT 1"));
    ASSERT_FALSE(section.isEmpty());
    // Every student of the section with absences.
    EXPECT_EQ(shoot(QStringLiteral("frmDiemdanh"), QStringLiteral("frmDiemdanh.png"),
                    {QStringLiteral("MaLHP=") + section, QStringLiteral("Tuan=All"), QStringLiteral("Title=") + section},
                    picks(QStringLiteral("SELECT DISTINCT MaSV FROM Diemdanh WHERE MaLHP = ?"), {section})),
              "");
    // The entry dialog of a stored absence of that section.
    const QString student = pick(QStringLiteral("SELECT MaSV FROM Diemdanh WHERE MaLHP = ? ORDER BY MaSV, Ngay LIMIT 1"), {section});
    // The stored date is parsed and written again as day/month/year, the form in which the
    // dialog's argument is passed here.
    const QString day = db::parseDateTime(pick(QStringLiteral("SELECT Ngay FROM Diemdanh WHERE MaLHP = ? AND MaSV = ? ORDER BY Ngay LIMIT 1"),
                                               {section, student}))
                            .date()
                            .toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(shoot(QStringLiteral("frmDiemdanhInfo"), QStringLiteral("frmDiemdanhInfo.png"),
                    {QStringLiteral("MaSV=") + student, QStringLiteral("MaLHP=") + section, QStringLiteral("Ngay=") + day}),
              "");
}

} // namespace
