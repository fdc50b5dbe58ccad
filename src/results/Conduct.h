#pragma once
// Conduct scores of a school year: the year score from the two term scores,
// the cumulative score over the years of study (the k-th year from the first
// weighing 1 + 0.1 k), and the recomputation of later years' cumulative
// scores after a year changes.
#include "shared/grid/GridSave.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace conduct {

// Whole number, halves to the even number (84.5 gives 84, 85.5 gives 86).
float roundEven(float value);
float yearWeight(int k);

// Rounded mean of the term scores entered; none when neither is.
std::optional<float> yearScore(std::optional<float> term1, std::optional<float> term2);

// The cumulative score of year n: the stored year scores of the years before
// it (from the first year on) and the year score y of year n itself. None
// without y. The first year is the student's; without one the earliest year
// holding a score counts as first.
std::optional<float> cumulativeScore(const QMap<int, float> &storedYears, std::optional<int> firstYear, int n,
                                     std::optional<float> y);
// The cumulative score of year n from stored year scores only (a year without
// one is left out); none when no year up to n holds one.
std::optional<float> storedCumulative(const QMap<int, float> &storedYears, std::optional<int> firstYear, int n);

// First school year of a student: the first two digits of the first term's
// code; none for an empty or unreadable code.
std::optional<int> firstYearOf(const QString &maHKdau);
// A typed score: the trimmed text read by its leading numeric part; none for
// an empty text; ok false for a text that is no score from 0 to 100.
std::optional<float> parseScore(const QString &text, bool *ok);

// ---- stored scores ----

// Year scores (TongketNH.DiemRL) of a student by year number.
QMap<int, float> storedYearScores(const QString &maSV);
// After year n of a student changed: every later year up to the latest one
// holding a cumulative score gets its cumulative score again from the stored
// year scores. Runs inside the caller's transaction.
void LuuRLTichluy(const QString &maSV, int n);

// The save of the conduct grid for school year yy (two digits), keyed by
// MaSV: the term scores (DiemRL of terms yy1 and yy2) and the year's note
// (GhichuRL), shown as the window shows them. The year and cumulative
// scores of each saved student are computed again from what is stored
// inside the save, never taken from the window, and the later years follow;
// summary rows are added only for values. With the log entry.
// Refused without the conduct right, checked where it writes.
gridsave::Table saveTable(const QString &yy, const QString &logWindow, const QString &logAction, const QString &logNote);
// The Delete of the conduct grid (gridsave::erase): clears each student's
// scores and note of year yy (clearRow) only while they are as loaded.
gridsave::Table deleteTable(const QString &yy, const QString &logWindow, const QString &logAction, const QString &logNote);
// A score as the window shows it: the number, "" for none.
QString scoreText(std::optional<float> v);
// Clears the scores and the note of one student for year yy and recomputes
// the later years.
void clearRow(const QString &maSV, const QString &yy);

QString yearCode(int year);

} // namespace conduct
