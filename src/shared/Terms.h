#pragma once
#include <QDate>
#include <QString>

namespace terms {

// Term code of a day: term 1 in months 8-12, 2 in months 1-5, 3 in June and
// July; the year digits are those of the school year's first year.
QString runningTerm(const QDate &today = QDate::currentDate());

} // namespace terms
