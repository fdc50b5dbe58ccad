// Pictures of the graduation review of a generated undergraduate class, of
// the diploma register of a class with graduates and of the review of the
// master's class with the most defended theses.
#include "testkit/ShotTest.h"

namespace {

class GraduationShots : public testkit::ShotTest {};

TEST_F(GraduationShots, ReviewAndRegister)
{
    const QString review = pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaL LIKE 'C%' GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    ASSERT_FALSE(review.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmXetTotnghiep"), QStringLiteral("frmXetTotnghiep.png"), {QStringLiteral("Key=") + review},
                    picks(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0"), {review})),
              "");
    const QString graduates =
        pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE Totnghiep = 1 AND MaL LIKE 'C%' GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    ASSERT_FALSE(graduates.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmBangTN"), QStringLiteral("frmBangTN.png"),
                    {QStringLiteral("Classes='','%1'").arg(graduates), QStringLiteral("Key=") + graduates,
                     QStringLiteral("Title=") + graduates},
                    // The diplomas as registered.
                    picks(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND Totnghiep = 1 UNION ALL "
                                         "SELECT Sovaoso FROM Sinhvien WHERE MaL = ? AND Totnghiep = 1"),
                          {graduates, graduates})),
              "");
    const QString masters = pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE BaoveLV = 1 AND Tinhtrang = 0 GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    ASSERT_FALSE(masters.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmXetTotnghiepThS"), QStringLiteral("frmXetTotnghiepThS.png"), {QStringLiteral("Key=") + masters},
                    picks(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND BaoveLV = 1 AND Tinhtrang = 0"), {masters})),
              "");
}

} // namespace
