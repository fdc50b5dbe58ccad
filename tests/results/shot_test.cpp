// Pictures of the standing review of two generated classes and of the
// conduct-score window of one of them.
#include "testkit/ShotTest.h"

namespace {

class ResultShots : public testkit::ShotTest {};

TEST_F(ResultShots, StandingReviewAndConductScores)
{
    // The largest class, with ties broken by code, so the same data gives the same picture.
    const QString first = pick(QStringLiteral("SELECT MaL FROM Sinhvien GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    const QString second = pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaL <> ? GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"),
                                {first});
    // Without a second class the list below would carry an empty code, so the test ends here.
    ASSERT_FALSE(second.isEmpty());
    // The highest term code in which this class has sections; its first two digits also give the
    // year for the conduct window.
    const QString term = pick(QStringLiteral("SELECT B.MaHK FROM SinhvienLopHP A INNER JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                             "INNER JOIN Sinhvien C ON A.MaSV = C.MaSV WHERE C.MaL = ? ORDER BY B.MaHK DESC LIMIT 1"),
                              {first});
    // An empty result means success. EXPECT rather than ASSERT lets the second picture be tried
    // even when the first one fails.
    EXPECT_EQ(shoot(QStringLiteral("frmXetHocvu"), QStringLiteral("frmXetHocvu.png"),
                    {QStringLiteral("Classes='','%1','%2'").arg(first, second), QStringLiteral("MaHK=") + term,
                     QStringLiteral("Title=") + first.left(3)},
                    picks(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0"), {first})),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmRenluyen"), QStringLiteral("frmRenluyen.png"),
                    {QStringLiteral("Key=") + first, QStringLiteral("MaNH=") + term.left(2)},
                    picks(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0"), {first})),
              "");
}

} // namespace
