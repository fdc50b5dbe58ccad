// The main window on a generated institution, opened at the largest class:
// the class tree with the class chosen and the student list of that class.
#include "testkit/ShotTest.h"

namespace {

class MainShots : public testkit::ShotTest {};

TEST_F(MainShots, TreesAndTheStudentListOfAClass)
{
    const QString cls = pick(QStringLiteral("SELECT MaL FROM Sinhvien GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    ASSERT_FALSE(cls.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmMain"), QStringLiteral("frmMain.png"), {QStringLiteral("Tab=1"), QStringLiteral("Key=") + cls},
                    picks(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0"), {cls})),
              "");
}

} // namespace
