#pragma once
#include <QDateTime>
#include <QString>

namespace modSysDate {

// The database server's clock, formatted ("dd/MM/yyyy HH:mm:ss" style).
QString GetServerNow(const QString &format);
QDateTime ServerNow();
// Bound values for the start and the end of the day a dd/MM/yyyy text names;
// an invalid text gives an invalid value (bound as Null).
QDateTime SqlDateTu(const QString &date);
QDateTime SqlDateDen(const QString &date);

} // namespace modSysDate
