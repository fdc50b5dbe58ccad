// The signed-in account's own password change, for staff and for teachers:
// sign-in then takes the new password and refuses the old one.
#include "AdminDb.h"
#include "testkit/Guard.h"

#include "admin/frmPass.h"
#include "admin/modRight.h"
#include "shared/db/WriteGuard.h"
#include "shared/modHethong.h"
#include "startup/modLogin.h"

#include <QLineEdit>

namespace {

class Pass : public AdminDb {
protected:
    // Runs the window's change with the three boxes typed.
    bool change(const QString &oldPass, const QString &newPass, const QString &repeat)
    {
        frmPass w;
        w.txtPassOld->setText(oldPass);
        w.txtPass->setText(newPass);
        w.txtPassRe->setText(repeat);
        return w.cmdLogin_Click();
    }
};

TEST_P(Pass, StaffAndTeachersChangeTheirOwnPassword)
{
    account("lan", "cu", false, {});
    // A teacher login still holding its password as typed, as stored before hashing.
    testkit::seeded(conn(), "UPDATE Giaovien SET Matkhau = 'gv1' WHERE MaGV = 'BMT001'");
    // A staff account named like the teacher's login is not the teacher's.
    account("an", "staff", false, {});

    signInStaff("lan");
    // The old password compares in case, not in the blanks around it.
    for (const char *wrong : {"Cu", "CU ", "c u"})
        EXPECT_FALSE(change(wrong, "moi", "moi")) << wrong;
    EXPECT_FALSE(change("cu", "moi", "mới"));
    EXPECT_EQ(messages, (QStringList{"Mật khẩu cũ không hợp lệ.", "Mật khẩu cũ không hợp lệ.", "Mật khẩu cũ không hợp lệ.",
                                     "Mật khẩu mới nhập lại không chính xác."}));
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_TRUE(change("cu", "moi", "moi"));
    EXPECT_EQ(notices(), QStringList{"Đổi thành công"});
    EXPECT_EQ(modLogin::FindAccount("lan", "moi").kind, modLogin::AccountKind::Staff);
    EXPECT_EQ(modLogin::FindAccount("lan", "cu").kind, modLogin::AccountKind::None);
    EXPECT_EQ(value("SELECT Cuaso || '|' || Congviec FROM Nhatky").toString(), "Đổi mật khẩu|Lưu");

    signInTeacher("an", "BMT001");
    EXPECT_FALSE(change("GV1", "gv2", "gv2")) << "a legacy clear password keeps its case";
    EXPECT_TRUE(change("gv1 ", "gv2", "gv2"));
    const db::Value stored = value("SELECT Matkhau FROM Giaovien WHERE MaGV = 'BMT001'");
    EXPECT_TRUE(modHethong::IsPasswordHash(stored.toString()));
    using modHethong::LegacyPassword;
    EXPECT_NE(modHethong::CheckPassword(stored, "gv2", LegacyPassword::Plain), modHethong::PasswordMatch::No);
    EXPECT_EQ(modHethong::CheckPassword(stored, "gv1", LegacyPassword::Plain), modHethong::PasswordMatch::No);
    EXPECT_EQ(modLogin::FindAccount("an", "staff").kind, modLogin::AccountKind::Staff) << "the staff account is untouched";
    // Signing in by that login is refused while a staff account has the name.
    EXPECT_EQ(modLogin::FindAccount("an", "gv2").kind, modLogin::AccountKind::None);
    testkit::seeded(conn(), "DELETE FROM Users WHERE MaUser = 'an'");
    const modLogin::Account teacher = modLogin::FindAccount("an", "gv2");
    EXPECT_EQ(teacher.kind, modLogin::AccountKind::Teacher);
    EXPECT_EQ(teacher.maGV, "BMT001");
}

TEST_P(Pass, BlankAndMissingPasswords)
{
    // No password is a blank one: empty boxes pass and keep it blank.
    testkit::seeded(conn(), "INSERT INTO Users (MaUser, pass, Name, Quantri) VALUES ('trong', ?, 'Trống', 0)", {modHethong::ScrambleText(" ")});
    signInStaff("trong");
    EXPECT_TRUE(change("", "   ", "   "));
    // Stored hashed now: an entry of blanks still stands for it.
    EXPECT_TRUE(change("  ", "", ""));
    EXPECT_EQ(modLogin::FindAccount("trong", "").kind, modLogin::AccountKind::Staff);
    // A Null password matches nothing, an empty entry included.
    testkit::seeded(conn(), "UPDATE Users SET pass = NULL WHERE MaUser = 'trong'");
    messages.clear();
    EXPECT_FALSE(change("", "x", "x"));
    EXPECT_EQ(messages, QStringList{"Mật khẩu cũ không hợp lệ."});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 2);
}

TEST_P(Pass, BlanksAroundAPasswordCountNowhere)
{
    // Set with blanks (by the rights editor), signed in without, changed with them again.
    modRight::Edit e;
    e.adding = true;
    e.name = "vy";
    e.fullName = "Vy";
    e.password = " pw ";
    ASSERT_EQ(modRight::Save(e).text, QString());
    for (const char *typed : {" pw ", "pw", "pw  "})
        EXPECT_EQ(modLogin::FindAccount("vy", typed).kind, modLogin::AccountKind::Staff) << typed;
    signInStaff("vy");
    EXPECT_TRUE(change(" pw ", " moi", "moi ")) << messages.join(" / ").toStdString();
    EXPECT_EQ(modLogin::FindAccount("vy", "moi").kind, modLogin::AccountKind::Staff);
    EXPECT_TRUE(change("moi", "ba", "ba"));
    EXPECT_EQ(modLogin::FindAccount("vy", " ba").kind, modLogin::AccountKind::Staff);
}

// Two workstations signed in as one account change its password: the second,
// typing the old password it knew, is refused and the first one's stays; the
// write is the shared machinery's, inside its scope.
TEST_P(Pass, TheSecondChangeFromAStaleOldPasswordIsRefused)
{
    account("lan", "cu", false, {});
    signInStaff("lan");
    QStringList outside;
    db::writeguard::enable([&outside](const db::writeguard::Write &w) { outside << w.statement; });
    frmPass a, b;
    a.txtPassOld->setText("cu");
    a.txtPass->setText("cua A");
    a.txtPassRe->setText("cua A");
    b.txtPassOld->setText("cu");
    b.txtPass->setText("cua B");
    b.txtPassRe->setText("cua B");
    EXPECT_TRUE(a.cmdLogin_Click());
    EXPECT_FALSE(b.cmdLogin_Click());
    testkit::guardOn();
    EXPECT_EQ(messages, QStringList{"Mật khẩu cũ không hợp lệ."});
    EXPECT_EQ(modLogin::FindAccount("lan", "cua A").kind, modLogin::AccountKind::Staff);
    EXPECT_EQ(modLogin::FindAccount("lan", "cua B").kind, modLogin::AccountKind::None);
    EXPECT_EQ(outside, QStringList());
}

CAD_DB_TEST(Pass);

} // namespace
