#pragma once
#include "shared/db/Value.h"

#include <QString>
#include <QVector>

namespace modHethong {

// Reversible scrambling of the database password kept in the workstation file:
// each character combined with one mask by exclusive or; applying it twice
// gives the text back.
QString ScrambleText(const QString &text);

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
// Compares a typed password with a stored value; a Null stored value never matches.
PasswordMatch CheckPassword(const db::Value &stored, const QString &typed, LegacyPassword legacy);

} // namespace modHethong
