#pragma once
#include <QDateTime>
#include <QString>

namespace modSysDate {

// The database server's clock, formatted; an empty format gives the general
// date and time, "dd/MM/yyyy HH:mm:ss".
QString GetServerNow(const QString &format);
QDateTime ServerNow();
// Bound values for the start and the end of the day a dd/MM/yyyy text names;
// an invalid text gives an invalid value (bound as Null).
QDateTime SqlDateTu(const QString &date);
QDateTime SqlDateDen(const QString &date);

// The program's own date and number formats (dd/MM/yyyy, "." decimals, ","
// thousands). They apply to this program only; the system's regional
// settings are never changed. Each returns true.
bool SetWinShortDate();
bool SetWinDecimal();
bool SetWinThousand();

} // namespace modSysDate
