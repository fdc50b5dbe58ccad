#pragma once
// A person (persons::Identity) in a list's shown row, as the list windows
// hand a row to a move: the list loads the identity with every row whether
// or not it shows its columns, and what it shows of them it shows as loaded
// or saved since.
#include "shared/db/PersonIdentity.h"

#include <QVariantMap>
#include <optional>

class bmSheet;

namespace personshown {

// Kept in a shown row ("number", "family", "given", "birth" as yyyy-MM-dd)
// beside its "code", and taken back: nullopt when the row does not carry it whole.
void put(QVariantMap &row, const persons::Identity &identity);
std::optional<persons::Identity> take(const QVariantMap &row);
// Persons handed to a window opened on them (a form's argument), each with
// his code, and taken back in their order; a text that is no such list
// gives none.
QString encode(const QVector<persons::Identity> &shown);
QVector<persons::Identity> decode(const QString &text);
// A list row's identity: as loaded, with what the list's own columns of it
// (named Maso, Holot, Ten, Ngaysinh) show as loaded or saved since, so a
// person the list itself changed is still the one it shows.
persons::Identity shown(const bmSheet *grid, int row, persons::Identity loaded);

} // namespace personshown
