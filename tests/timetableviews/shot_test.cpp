// Pictures of the room windows on a generated institution: the room list of
// its largest room group, the room-group dialog and the week chooser.
#include "testkit/ShotTest.h"

namespace {

class RoomShots : public testkit::ShotTest {};

TEST_F(RoomShots, RoomListGroupDialogAndWeekChooser)
{
    const QString group = pick(QStringLiteral("SELECT MaNP FROM Phonghoc GROUP BY MaNP ORDER BY count(*) DESC, MaNP LIMIT 1"));
    ASSERT_FALSE(group.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmDSPH"), QStringLiteral("frmDSPH.png"), {QStringLiteral("Key=") + group}), "");
    EXPECT_EQ(shoot(QStringLiteral("frmNhomphong"), QStringLiteral("frmNhomphong.png"),
                    {QStringLiteral("add=0"), QStringLiteral("key=") + group}),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmChonTuan"), QStringLiteral("frmChonTuan.png"), {QStringLiteral("MaHKNam=2024")}), "");
}

} // namespace
