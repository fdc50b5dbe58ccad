#pragma once
#include <QDate>
#include <QString>

namespace modDiem {

// Suffix of the classification scale: "Bon" (4-point) unless the institution
// classifies on the 10-point scale.
QString ThangXeploai();
// Term code of a day: term 1 in months 8-12, 2 in months 1-5, 3 in June and
// July; the year digits are those of the school year's first year.
QString HockyHientai(const QDate &today = QDate::currentDate());

} // namespace modDiem
