#pragma once
// Where a word may break across lines with a hyphen: in English where the
// distribution's hyphenation patterns allow (libhyphen), never in
// Vietnamese, whose words are syllables.
#include <QStringView>
#include <QVector>

namespace report {

// The places a word may break, each the number of letters left before the
// hyphen, in order: none for a word that is not letters only (a code, a
// date, a number), none in Vietnamese, none for a word with letters beyond
// ASCII, and in English those the patterns give, at least two letters
// before and three after.
QVector<int> hyphenPoints(QStringView word, bool english);
// True when the word may break after its first `at` letters.
bool hyphenAllowed(QStringView word, int at, bool english);
// Empty when the English patterns were read, else why not (then no word breaks).
QString hyphenationError();

} // namespace report
