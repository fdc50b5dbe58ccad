// Pictures of the administration windows on a generated institution.
#include "testkit/ShotTest.h"

namespace {

class Shots : public testkit::ShotTest {};

TEST_F(Shots, AccountsPasswordAndLog)
{
    EXPECT_EQ(shoot("frmRight", "frmRight.png"), "");
    EXPECT_EQ(shoot("frmPass", "frmPass.png"), "");
    EXPECT_EQ(shoot("frmEmailSend", "frmEmailSend.png"), "");
    EXPECT_EQ(shoot("frmEmailSMTP", "frmEmailSMTP.png"), "");
    EXPECT_EQ(shoot("frmNhatky", "frmNhatky.png", {"From=01/06/2025", "To=30/06/2025"}), "");
}

TEST_F(Shots, EveryTabOfTheOptions)
{
    for (int tab = 1; tab <= 5; ++tab)
        EXPECT_EQ(shoot("frmOption", QStringLiteral("frmOption_%1.png").arg(tab), {QStringLiteral("tab=%1").arg(tab)}), "");
}

} // namespace
