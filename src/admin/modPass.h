#pragma once
#include <QString>

// The signed-in account changes its own password: a staff account its Users
// row, a teacher its Giaovien row, which is the teacher's login.
namespace modPass {

QString LogWindow(); // "Đổi mật khẩu"

// Checks the old password against the stored one exactly: a blank at either
// end or another letter case is another password, an entry of blanks only is
// the empty password, a Null stored value matches nothing. Then checks that
// the repeat is the new password exactly as typed, and stores the new
// password's hash with the log entry, in one transaction. Returns the warning
// of a refused check, "" when changed. Throws db::DbError when the account's
// row is gone or the database fails.
QString Change(const QString &oldPassword, const QString &newPassword, const QString &repeat);

} // namespace modPass
