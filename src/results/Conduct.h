#pragma once
// Conduct scores of a school year: the year score from the two term scores,
// the cumulative score over the years of study (the k-th year from the first
// weighing 1 + 0.1 k), and the recomputation of later years' cumulative
// scores after a year changes.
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

// One student's row of the window.
struct Row {
    QString maSV;
    std::optional<float> term1, term2, year, cumulative;
    QString note;
};
// Writes one row for school year yy (two digits): term scores, year score,
// cumulative score and note, adding missing summary rows only for values;
// then recomputes the later years. Inside the caller's transaction.
void saveRow(const Row &row, const QString &yy);
// Clears the scores and the note of one student for year yy and recomputes
// the later years.
void clearRow(const QString &maSV, const QString &yy);

QString yearCode(int year);

} // namespace conduct
