#pragma once
#include <QDateTime>
#include <QString>

// How the grid tools read a cell's text as a number or a date, in the
// program's own formats (dd/MM/yyyy, "." decimals, "," thousands).
namespace celltext {

// The leading number of the text ("," group separators ignored); 0 when none.
double leadingNumber(const QString &text);
// True when the whole text (spaces around it aside) is one number: an
// optional sign, digits with "," thousands groups, decimals, an exponent.
bool isNumeric(const QString &text);
// The date (and time) the text names: dd/MM/yyyy with one- or two-digit day
// and month, an optional time, or the ISO forms; invalid when it names none.
// Given in UTC: it is only compared, and no time zone can make it invalid.
QDateTime parseDate(const QString &text);
inline bool isDate(const QString &text) { return parseDate(text).isValid(); }

} // namespace celltext
