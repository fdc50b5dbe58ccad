#pragma once
#include "shared/Globals.h"

#include <QString>

// Accounts and the start of the program, without windows: what the sign-in,
// re-login and lock windows and the start-up road do with the database.
namespace modLogin {

// Window texts that the updater looks for to tell that the program runs.
inline constexpr const char *kApplicationTitle = "Cadmostel";
QString LoginTitle();    // "Đăng nhập"
QString ConnectTitle();  // "Kết nối cơ sở dữ liệu"
// The updater's file in the program folder.
inline constexpr const char *kUpdaterFile = "CadmostelNetRenew";

QString InvalidAccountText(); // "Tài khoản không hợp lệ."
QString NoConnectionText();   // "Không thể kết nối đến máy chủ SQL Server"
// Why a connection with these settings did not open, in the user's words and
// without the server's own text: the server does not answer, or refused the
// sign-in; for the embedded database, fileProblem (the connection's
// openProblem(): a full disk, a read-only file, folder or disk, a file that
// is no database, ...).
QString ConnectionProblem(const db::ConnectionSettings &settings, const QString &fileProblem = {});

enum class AccountKind { None, Staff, Teacher };

struct Account {
    AccountKind kind = AccountKind::None;
    QString name; // MaUser or Maso of the matched row, trimmed
    QString maGV; // the teacher's code; empty for staff
};

// Looks the typed name up, trimmed and bound, among the staff accounts and
// then among the teachers' logins; a staff account whose password does not
// match falls through to the teachers. Blanks around either password do not
// count; letters' case does. A Null stored password matches nothing. A legacy
// stored value (scrambled staff password, clear teacher password) that
// matched is replaced by its hash. A teacher whose login is also a staff
// account's name is refused, *refusal saying why: the log could not tell the
// two apart. Throws db::DbError.
Account FindAccount(const QString &typedName, const QString &typedPassword, db::Connection &c = gConnection,
                    QString *refusal = nullptr);

// True when Users holds no account: the sign-in window then offers to create
// the first administrator.
bool NoStaffAccount(db::Connection &c = gConnection);
// Why the first administrator was not made as typed, in the sign-in
// window's words; the window says it and stays.
class FirstAdministratorRefused : public db::DbError {
public:
    using db::DbError::DbError;
};
// Why the trimmed name cannot be the first administrator's, "" when it can:
// a name no account may take, or a teacher's login. The window asks
// nothing then; the creation checks it again under the accounts' lock.
QString FirstAdministratorProblem(const QString &name, db::Connection &c = gConnection);
// The first administrator: a Users row for the trimmed name with the hashed
// password and Quantri set, granted every right of the rights tree, in one
// transaction. Refused (FirstAdministratorRefused) with an empty name or
// password, a name no account may take, a name that is a teacher's login, or
// when a staff account exists by then; any other failure throws db::DbError.
Account CreateFirstAdministrator(const QString &name, const QString &password, db::Connection &c = gConnection);

// Makes the account the signed-in one: gMaUser, gLaQuantri, gMaGV, the
// activity-log row of the window `cuaso` and the workstation's CurrentUser.
// Returns "" or, when CurrentUser could not be written, what the window tells the user.
QString SignIn(const Account &a, const QString &cuaso);
// Writes the workstation's CurrentUser; "" or what the window tells the user.
QString RememberUser(const QString &name);
void SetSignedIn(const Account &a);

// True when the typed password is the signed-in account's own (the lock
// window): the staff account gMaUser, or for a teacher session the login of
// teacher gMaGV, never an account of the other kind that has the same name.
bool CheckSignedInPassword(const QString &typedPassword, db::Connection &c = gConnection);

// The connection step of the start-up road: true when INI OPTION/ShowNext asks
// to connect without the dialog.
bool ConnectAtStart();

// The work of the sign-in window's load after its name box is filled: the
// program's regional formats, the schema check and upgrade, the local scratch
// database, the repairs of every start and the birth-date column. Throws
// db::DbError; returns false, having touched nothing, when the database is
// newer than the program.
bool PrepareStart();
// The Sinhvien column that lists and forms read as the birth date: the first
// student column-set row named "Ngaysinh..." or else "Ngaysinh".
QString ChooseNgaysinhField(db::Connection &c = gConnection);

} // namespace modLogin
