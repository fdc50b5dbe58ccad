#pragma once
#include <QtGlobal>
#include <string>

// The two rounding rules of the program, one helper each.
namespace rounding {

// Half away from zero, as Format and the worksheet ROUND round: 2.5 gives 3,
// -2.5 gives -3. The value is first read to 15 significant digits, as a
// spreadsheet shows it, so 2.675 to two digits gives 2.68. A single-precision
// value is rounded as the double it converts to (6.45f is 6.4499998...).
double halfAwayFromZero(double value, int digits = 0);

// The same for a single-precision value (a grade, a mark), without going
// through text: what halfAwayFromZero(double(value), digits) gives.
double singleHalfAwayFromZero(float value, int digits);

// |value| read to 15 significant digits, as a spreadsheet shows it: the
// digits and the power of ten of the first (1234.5 gives "123450000000000", 3).
struct SignificantDigits {
    std::string digits;
    int exponent = 0;
};
SignificantDigits significantDigits(double value);

// Half to the even neighbour, as CInt and CLng round: 12.5 gives 12, 13.5
// gives 14. Throws std::overflow_error outside the 64-bit range or for NaN.
qint64 halfEven(double value);

} // namespace rounding
