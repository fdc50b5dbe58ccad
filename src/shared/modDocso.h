#pragma once
#include <QString>

// Amounts in words for money documents, and the small number texts beside them.

// The amount in Vietnamese words, first letter in upper case, ending " đồng.".
// The text is read as the program writes numbers ("," thousands, "." decimals,
// optional sign and exponent) and rounded half away from zero; a blank text
// gives " đồng." and a text that is no number is used as the words.
QString DocsoVN(const QString &amount);
QString DocsoVN(qint64 amount);

// "0" for zero, else the amount in the money pattern gTienFormat.
QString FormatSo(qint64 amount);
// The amount in a numeric pattern: "#" optional digit, "0" required digit,
// "," between placeholders for thousands grouping, "." and decimals; other
// characters are kept. With "###,###,###,###" 1234567 gives 1,234,567.
QString FormatPattern(double amount, const QString &pattern);

// The number a text starts with, as Val reads it: blanks anywhere ignored,
// "." decimals, optional sign and exponent; 0 when the text starts with none.
double LeadingNumber(const QString &text);

// count copies of the text; "" for 0. Throws std::invalid_argument when negative.
QString LapKytu(int count, const QString &text);

namespace modDocsoEN {
// The whole number in English words ending " VND." (runs of blanks between
// words collapsed to one), or "Numeric argument required." /
// "Argument must not exceed 36 digits.".
QString DocsoEN(const QString &digits);
QString DocsoEN(qint64 amount);
// True when every character is a digit 0 to 9 (the empty text too).
bool KiemtraChuso(const QString &text);
} // namespace modDocsoEN
