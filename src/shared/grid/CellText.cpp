/*
 * Turns cell text into numbers and dates; text that does not fit gives 0, false or an invalid
 * date. leadingNumber takes what it can from the front while isNumeric judges the whole text, so
 * the two can disagree. parseDate walks the text with digits and one shared position, and leaves
 * only text with a hyphen to db::parseDateTime.
 */
#include "shared/grid/CellText.h"

#include "shared/db/Value.h"

#include <QRegularExpression>

namespace celltext {

double leadingNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    QString t = text;
    // Commas go wherever they stand: "12,34 kg" gives 1234, though isNumeric refuses "12,34".
    t.remove(QLatin1Char(','));
    const QRegularExpressionMatch m = re.match(t);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

bool isNumeric(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        "^[+-]?((\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    return !t.isEmpty() && re.match(t).hasMatch();
}

namespace {

// Reads 1 to maxDigits digits at pos; -1 when there is none.
int digits(const QString &s, int &pos, int maxDigits)
{
    int v = 0, n = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value.
    while (pos < s.size() && n < maxDigits && s.at(pos).isDigit() && s.at(pos).unicode() < 128) {
        v = v * 10 + (s.at(pos).unicode() - '0');
        ++pos;
        ++n;
    }
    return n == 0 ? -1 : v;
}

} // namespace

QDateTime parseDate(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return {};
    // The program's own form first: it is what the grids show, and it is
    // read for every cell of a column when sorting or filtering.
    int pos = 0;
    const int day = digits(s, pos, 2);
    // "2024-05-01" reads 20, meets no slash and goes on to the ISO branch; once a slash is found,
    // a mismatch is final.
    if (day >= 0 && pos < s.size() && s.at(pos) == QLatin1Char('/')) {
        ++pos;
        const int month = digits(s, pos, 2);
        if (month < 0 || pos >= s.size() || s.at(pos) != QLatin1Char('/'))
            return {};
        ++pos;
        const int start = pos;
        const int year = digits(s, pos, 4);
        // Two-digit years are refused, not given a century.
        if (year < 0 || pos - start != 4)
            return {};
        const QDate d(year, month, day);
        if (!d.isValid())
            return {};
        if (pos == s.size())
            return QDateTime(d, QTime(0, 0), Qt::UTC);
        if (s.at(pos) != QLatin1Char(' '))
            return {};
        while (pos < s.size() && s.at(pos) == QLatin1Char(' '))
            ++pos;
        const int h = digits(s, pos, 2);
        if (h < 0 || pos >= s.size() || s.at(pos) != QLatin1Char(':'))
            return {};
        ++pos;
        const int m = digits(s, pos, 2);
        int sec = 0;
        if (m >= 0 && pos < s.size() && s.at(pos) == QLatin1Char(':')) {
            ++pos;
            sec = digits(s, pos, 2);
        }
        const QTime t(h, m, sec);
        // Without a seconds part sec stays 0, but "7:05:" makes it -1 and fails.
        if (m < 0 || sec < 0 || pos != s.size() || !t.isValid())
            return {};
        return QDateTime(d, t, Qt::UTC);
    }
    if (!s.contains(QLatin1Char('-')))
        return {};
    const QDateTime iso = db::parseDateTime(s);
    // The date and clock time are relabelled as UTC, not converted.
    return iso.isValid() ? QDateTime(iso.date(), iso.time(), Qt::UTC) : QDateTime();
}

} // namespace celltext
