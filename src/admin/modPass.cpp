#include "admin/modPass.h"

#include "shared/Globals.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"

namespace modPass {

QString LogWindow()
{
    return QStringLiteral("Đổi mật khẩu");
}

QString Change(const QString &oldPassword, const QString &newPassword, const QString &repeat)
{
    const bool staff = gLaQuantri;
    const QString lock = gConnection.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
    // A teacher's row is found by the teacher's code, never by a staff name that equals the login.
    const QString read = staff ? QStringLiteral("SELECT pass FROM Users WHERE MaUser = ?")
                               : QStringLiteral("SELECT Matkhau FROM Giaovien WHERE MaGV = ?");
    const QString key = staff ? gMaUser : gMaGV;

    // The account's row is held, and its stored password matched the old one
    // typed, before the new one is written.
    QString refused;
    const db::WritePlan plan{QStringLiteral("password change"),
                             {{staff ? QStringLiteral("Users") : QStringLiteral("Giaovien"), QStringList{key}}},
                             {},
                             {}};
    const auto recheck = [&] {
        const db::Recordset rs = gConnection.query(read + lock, {key});
        if (rs.isEmpty() || key.isEmpty())
            throw db::DbError(QStringLiteral("Tài khoản %1 không còn trong cơ sở dữ liệu.").arg(gMaUser));
        const auto legacy = staff ? modHethong::LegacyPassword::Scrambled : modHethong::LegacyPassword::Plain;
        // Blanks at either end count nowhere: not when set, not at sign-in, not here.
        if (modHethong::CheckPassword(rs.at(0, 0), oldPassword, legacy) == modHethong::PasswordMatch::No)
            refused = QStringLiteral("Mật khẩu cũ không hợp lệ.");
        else if (repeat.trimmed() != newPassword.trimmed())
            refused = QStringLiteral("Mật khẩu mới nhập lại không chính xác.");
    };
    db::lockedWrite(gConnection, plan, recheck, [&] {
        if (!refused.isEmpty())
            return;
        const QString hash = modHethong::HashPassword(newPassword);
        if (staff)
            gConnection.exec(QStringLiteral("UPDATE Users SET pass = ? WHERE MaUser = ?"), {hash, key});
        else
            gConnection.exec(QStringLiteral("UPDATE Giaovien SET Matkhau = ? WHERE MaGV = ?"), {hash, key});
        modHethong::GhiNhatky(LogWindow(), QStringLiteral("Lưu"), QString());
    });
    if (!refused.isEmpty())
        return refused;
    return {};
}

} // namespace modPass
