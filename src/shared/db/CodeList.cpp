/*
 * Turns lists of codes into SQL conditions with bound values, and converts between such lists and
 * a text of quoted codes separated by commas. The functions that build a condition return its text
 * and append the values to params, so the caller must place the text in the statement in the same
 * order as the values. An empty list gives a constant condition, because an empty IN list is not
 * valid in every engine.
 */
#include "shared/db/CodeList.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace db::codelist {

namespace {
// Past this, SQLite's limit on bound values is near: the codes travel as one JSON array.
constexpr int kManyCodes = 5000;

// No codes means that nothing is in the list: 1=0 for IN, 1=1 for NOT IN. Otherwise three codes
// give "(?,?,?)" and three values.
QString build(const Connection &c, const QString &column, const QStringList &codes, Params &params, bool negate)
{
    if (codes.isEmpty())
        return negate ? QStringLiteral("1=1") : QStringLiteral("1=0");
    const QString op = negate ? QStringLiteral(" NOT IN ") : QStringLiteral(" IN ");
    // Exactly 5000 codes still get one mark each; 5001 switch to JSON. On PostgreSQL the marks are
    // used for any number.
    if (c.isSQLite() && codes.size() > kManyCodes) {
        params << QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(codes)).toJson(QJsonDocument::Compact));
        return column + op + QStringLiteral("(SELECT value FROM json_each(?))");
    }
    QString marks;
    marks.reserve(codes.size() * 2);
    for (int i = 0; i < codes.size(); ++i) {
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
        params << codes.at(i);
    }
    return column + op + QLatin1Char('(') + marks + QLatin1Char(')');
}
} // namespace

// Collects what stands between quotes and skips everything outside them, so separators do not
// matter. The text '','A','O''B' gives A and O'B: empty codes are dropped. A missing closing quote
// ends the last code at the end of the text.
QStringList parse(const QString &quoted)
{
    QStringList out;
    const int n = int(quoted.size());
    int i = 0;
    while (i < n) {
        if (quoted.at(i) != QLatin1Char('\'')) {
            ++i;
            continue;
        }
        QString code;
        ++i;
        while (i < n) {
            if (quoted.at(i) == QLatin1Char('\'')) {
                // A doubled quote is one quote inside the code; a single one closes it.
                if (i + 1 < n && quoted.at(i + 1) == QLatin1Char('\'')) {
                    code += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                break;
            }
            code += quoted.at(i++);
        }
        ++i; // closing quote
        if (!code.isEmpty())
            out << code;
    }
    return out;
}

// Starts from an empty code, so the text is a usable list even without codes. A and B give
// '','A','B', and parse drops the empty one again.
QString make(const QStringList &codes)
{
    QString s = QStringLiteral("''");
    for (const QString &code : codes)
        s = add(s, code);
    return s;
}

QString add(const QString &quoted, const QString &code)
{
    QString s = quoted.isEmpty() ? QStringLiteral("''") : quoted;
    QString c = code;
    c.replace(QLatin1Char('\''), QLatin1String("''"));
    return s + QStringLiteral(",'") + c + QLatin1Char('\'');
}

QString in(const Connection &c, const QString &column, const QStringList &codes, Params &params)
{
    return build(c, column, codes, params, false);
}

QString in(const Connection &c, const QString &column, const QString &quoted, Params &params)
{
    return build(c, column, parse(quoted), params, false);
}

// Binds the whole list as one value, so the statement text stays the same for any number of codes
// above zero.
QString inOne(const Connection &c, const QString &column, const QStringList &codes, Params &params)
{
    if (codes.isEmpty())
        return QStringLiteral("1=0");
    if (c.isSQLite()) {
        params << QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(codes)).toJson(QJsonDocument::Compact));
        return column + QStringLiteral(" IN (SELECT value FROM json_each(?))");
    }
    // An array literal: every code quoted, its quotes and backslashes escaped.
    QString array = QStringLiteral("{");
    for (int i = 0; i < codes.size(); ++i) {
        QString code = codes.at(i);
        // Backslashes go first; otherwise those added before the quotes would be doubled as well.
        code.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        array += (i ? QStringLiteral(",\"") : QStringLiteral("\"")) + code + QLatin1Char('"');
    }
    params << array + QLatin1Char('}');
    // The cast to citext makes the comparison ignore letter case.
    return column + QStringLiteral(" = ANY(CAST(? AS citext[]))");
}

QString notIn(const Connection &c, const QString &column, const QStringList &codes, Params &params)
{
    return build(c, column, codes, params, true);
}

} // namespace db::codelist
