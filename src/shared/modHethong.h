#pragma once
#include "shared/db/Value.h"

#include <QString>
#include <QVector>

namespace modHethong {

// Reversible scrambling of the database password kept in the workstation file:
// each character combined with one mask by exclusive or; applying it twice
// gives the text back.
QString ScrambleText(const QString &text);

// Characters of an account name the activity log keeps (Nhatky.MaUser).
inline constexpr int kLogUserWidth = 50;

// Writes one activity-log row: the server's time, gMaUser, the window's
// display name (Unicode, as every caller passes it), the action without any
// "&" and the note trimmed (Null when empty), each cut to its column's width.
// Values are bound, so quotes in a name are stored as they are. Inside an
// open transaction the row belongs to it; a failed write throws DbError, so
// the action it logs fails with it rather than going unlogged.
void GhiNhatky(const QString &cuaso, const QString &congviec, const QString &ghichu);

// True when the staff account is an administrator (Users.Quantri).
bool IsQuantri(const QString &maUser);

// The accounts for the check-box combo of the windows that add a class,
// section, unit or room group: one item per row of Users by MaUser, ticked
// (and with data 1) for administrators and the signed-in account.
struct ComboUserItem {
    QString text; // account in lower case, " - " and the person's name when known
    QString key;  // MaUser
    bool ticked = false;
    int data = 0;
};
QVector<ComboUserItem> ComboUserItems();
// The combo's text after it is filled.
QString ComboUserCaption();

// Stored passwords (Users.pass, Giaovien.Matkhau) are salted Argon2id hashes.
// Blanks around the password are not part of it, as at sign-in.
QString HashPassword(const QString &password);
bool IsPasswordHash(const QString &stored);
// How a value stored before hashing was kept: staff passwords scrambled by
// ScrambleText, teacher passwords as typed.
enum class LegacyPassword { Scrambled, Plain };
enum class PasswordMatch {
    No,
    Yes,
    // Matched a legacy (or outdated) value: the caller stores HashPassword(typed) in its place.
    YesRehash,
};
// Compares a typed password with a stored value; a Null stored value never
// matches. Blanks at either end do not count, at sign-in as at the password
// change, as when the password was set.
PasswordMatch CheckPassword(const db::Value &stored, const QString &typed, LegacyPassword legacy);

// Why a new staff account name cannot be used, "" when it can: only letters
// without marks, digits and the marks . _ - @ ' (no blank, no accented
// Vietnamese letter, no control, format or invisible character, no look-alike
// letter of another script), and at most kLogUserWidth characters, so the log
// names every account apart. The name is taken as typed (trim it first).
QString AccountNameProblem(const QString &name);

// Staff account names and teacher logins are one set of names: sign-in and
// the log tell an account only by its name. Inside the transaction that
// creates or renames one, LockAccountNames first, then the check.
void LockAccountNames();
bool StaffNameTaken(const QString &name);
// A teacher other than exceptMaGV has the login.
bool TeacherLoginTaken(const QString &login, const QString &exceptMaGV = {});
// Why teacher maGV ("" for a new one) may not take the login: it breaks the
// account-name rule (AccountNameProblem), or a staff account has that name. A
// login the teacher already holds stays his. "" when it may.
QString TeacherLoginProblem(const QString &login, const QString &maGV);

} // namespace modHethong
