#pragma once
// The alignment of a list column as the column sets keep it, read and
// written one way by every editor and every list: the Align of TabCfg,
// TabCfgHV, TabCfgGV and of their registers of added columns (0 left,
// 1 centre, 2 right), the words the editors show, and the class list's own
// Algn (0 left, 1 right, 2 centre).
#include <QString>
#include <QStringList>
#include <QVariant>

namespace columnalign {

enum Code { Left = 0, Center = 1, Right = 2 };

// A stored Align: 0 left, 1 centre, any other number right; Null (or no
// number) is left, the alignment a column gets when none was ever set.
int FromAlign(const QVariant &stored);
// The word an editor shows for a code: "Left", "Center" or "Right".
QString Word(int code);
// The code of a word: "Left" 0, "Right" 2, anything else centre.
int FromWord(const QString &word);
// The words in the order the editors offer them: Left, Right, Center.
const QStringList &Words();

// The class list's Algn: 0 left, 1 right, any other number centre; Null is left.
int FromAlgn(const QVariant &stored);
// The Algn that stores a code.
int ToAlgn(int code);

} // namespace columnalign
