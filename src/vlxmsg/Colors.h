#pragma once
#include <QColor>

namespace vlx {

// Colours of the library are Windows colour values 0x00BBGGRR; a value with the
// high bit set (0x800000nn) names system colour nn, taken from the current
// palette when it is used. An unknown system colour gives an invalid QColor.
QColor oleColor(quint32 value);

// 0x00BBGGRR of a colour (black for an invalid one).
quint32 toWinColor(const QColor &c);

// A plain 0x00BBGGRR value, never a system colour.
inline QColor winColor(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Rounds to the nearest integer, halves to the even one.
int roundEven(double v);

} // namespace vlx
