#include "grades/modDiem.h"

#include "shared/Rounding.h"
#include "shared/Profile.h"
#include "shared/Terms.h"

namespace modDiem {

namespace {

// The leading digits of a text as a number, 0 when it has none.
int leadingNumber(const QString &text)
{
    int n = 0;
    for (const QChar ch : text) {
        if (!ch.isDigit())
            break;
        n = n * 10 + ch.digitValue();
    }
    return n;
}

int termYear(const QString &maHK)
{
    return leadingNumber(maHK.left(2));
}

int termNumber(const QString &maHK)
{
    return leadingNumber(maHK.right(1));
}

} // namespace

float round1(float value)
{
    if (!hasGrade(value))
        return kNoGrade;
    return float(rounding::singleHalfAwayFromZero(value, 1));
}

QString gradeText(float value)
{
    if (!hasGrade(value))
        return {};
    return QString::number(rounding::singleHalfAwayFromZero(value, 1), 'f', 1);
}

QString HockyHientai(const QDate &today)
{
    return terms::runningTerm(today);
}

QString HockyTruoc(const QString &maHK)
{
    int y = termYear(maHK);
    int t = termNumber(maHK);
    if (t < 2) {
        y -= 1;
        t = 3;
    } else {
        t -= 1;
    }
    // Year 00 steps back to 99, as the two-digit year of the century before.
    if (y < 0)
        y += 100;
    return QStringLiteral("%1%2").arg(y, 2, 10, QLatin1Char('0')).arg(t);
}

int SohockyGiua(const QString &first, const QString &last)
{
    // A student without a first term has no ordinal: no count from year 00.
    if (first.trimmed().isEmpty())
        return 0;
    return (termYear(last) - termYear(first)) * 2 + (termNumber(last) - termNumber(first)) + 1;
}

int SonamGiua(const QString &maHK, const QString &maNH)
{
    return leadingNumber(maNH) - termYear(maHK) + 1;
}

} // namespace modDiem
