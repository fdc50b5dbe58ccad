/*
 * Turns a date into a three-digit term code: May 2013 gives 122, as terms 2 and 3 count from the
 * year before.
 */
#include "shared/Terms.h"

namespace terms {

QString runningTerm(const QDate &today)
{
    const int m = today.month();
    int term;
    if (m >= 8)
        term = 1;
    else if (m >= 6)
        term = 3;
    else
        term = 2;
    const int firstYear = term == 1 ? today.year() : today.year() - 1;
    return QStringLiteral("%1%2").arg(firstYear % 100, 2, 10, QLatin1Char('0')).arg(term);
}

} // namespace terms
