/*
 * Translates a list column's alignment between Code, the two stored numberings and the editors'
 * words. Align uses the numbers of Code, while Algn swaps centre and right, so a value must be
 * read with the function of its own column.
 */
#include "shared/ColumnAlign.h"

namespace columnalign {

namespace {
// The stored number; false for Null and for what is no number.
bool storedNumber(const QVariant &v, int *n)
{
    if (v.isNull() || !v.isValid())
        return false;
    bool ok = false;
    *n = v.toInt(&ok);
    return ok;
}
} // namespace

int FromAlign(const QVariant &stored)
{
    int n = 0;
    if (!storedNumber(stored, &n))
        return Left;
    // A stored 7 or -1 is right here but centre in FromAlgn.
    return n == 0 ? Left : n == 1 ? Center : Right;
}

QString Word(int code)
{
    switch (code) {
    case Left:
        return QStringLiteral("Left");
    case Center:
        return QStringLiteral("Center");
    default:
        return QStringLiteral("Right");
    }
}

int FromWord(const QString &word)
{
    const QString w = word.trimmed();
    if (w.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
        return Left;
    if (w.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
        return Right;
    return Center;
}

const QStringList &Words()
{
    // Built with Word, so FromWord reads each offered word back to its code.
    static const QStringList words{Word(Left), Word(Right), Word(Center)};
    return words;
}

int FromAlgn(const QVariant &stored)
{
    int n = 0;
    if (!storedNumber(stored, &n))
        return Left;
    return n == 0 ? Left : n == 1 ? Right : Center;
}

int ToAlgn(int code)
{
    // Center (1) is stored as 2 and Right (2) as 1, which FromAlgn reverses.
    return code == Left ? 0 : code == Right ? 1 : 2;
}

} // namespace columnalign
