#pragma once
// The stored form of a curriculum row's constraints (Tienquyet, Hoctruoc,
// Songhanh): groups one after another, each "(" + quoted 4-character course
// codes + ")", as in ('0101''0102')('0205'). Every group must hold; the
// courses of a group are alternatives. A text without groups is Null.
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace modRangbuoc {

using Nhom = QStringList;       // the course codes of one group
using Rangbuoc = QVector<Nhom>; // the groups of one text

// Reads a stored text the way every reader does: the group runs from the
// second character to the first ")" that follows, its quotes removed and cut
// into 4-character codes; then the text after that ")". Reading stops where
// no ")" is left. A Null or empty text has no group.
Rangbuoc Doc(const QString &text);
// The stored value of groups: empty groups are left out; Null when none is left.
QVariant Ghi(const Rangbuoc &groups);

// The three kinds, in the order of their columns and of the editor's tabs.
inline constexpr int kSoLoai = 3;
inline const char *const kCot[kSoLoai] = {"Tienquyet", "Hoctruoc", "Songhanh"};

} // namespace modRangbuoc
