// Pictures of the administration windows on a generated institution.
#include "testkit/ShotTest.h"

namespace {

class Shots : public testkit::ShotTest {};

TEST_F(Shots, AccountsPasswordAndLog)
{
    // The accounts, the first one's name, the rights tree and the class tree.
    QStringList accounts = picks("SELECT MaUser FROM Users ORDER BY MaUser");
    ASSERT_GE(accounts.size(), 2);
    accounts << pick("SELECT Name FROM Users ORDER BY MaUser LIMIT 1")
             << pick("SELECT Noidung FROM Noidung WHERE MaNDcha = 'ROOT' ORDER BY TT LIMIT 1")
             << pick("SELECT Tenlop FROM Lop ORDER BY MaL LIMIT 1");
    EXPECT_EQ(shoot("frmRight", "frmRight.png", {}, accounts), "");

    EXPECT_EQ(shoot("frmPass", "frmPass.png", {}, {"Mật khẩu cũ :", "Gõ lại mật khẩu mới :"}), "");
    EXPECT_EQ(shoot("frmEmailSend", "frmEmailSend.png", {}, {"Email cần gửi tới :", "Cấu hình"}), "");
    EXPECT_EQ(shoot("frmEmailSMTP", "frmEmailSMTP.png", {}, {"Máy chủ :", "465"}), "");

    // June's log: each account that worked then, in lower case, and what it did.
    const QString june = "Thoigian >= '2025-06-01' AND Thoigian < '2025-07-01'";
    QStringList log;
    for (const QString &u : picks("SELECT DISTINCT MaUser FROM Nhatky WHERE " + june))
        log << u.toLower();
    ASSERT_FALSE(log.isEmpty());
    log << picks("SELECT DISTINCT Cuaso FROM Nhatky WHERE " + june)
        << pick("SELECT Ghichu FROM Nhatky WHERE Ghichu IS NOT NULL AND " + june + " ORDER BY ID LIMIT 1");
    EXPECT_EQ(shoot("frmNhatky", "frmNhatky.png", {"From=01/06/2025", "To=30/06/2025"}, log), "");
}

TEST_F(Shots, EveryTabOfTheOptions)
{
    for (int tab = 1; tab <= 5; ++tab)
        EXPECT_EQ(shoot("frmOption", QStringLiteral("frmOption_%1.png").arg(tab), {QStringLiteral("tab=%1").arg(tab)}), "");
}

} // namespace
