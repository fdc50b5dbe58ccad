#pragma once
#include "shared/db/Value.h"

#include <QtGlobal>

// Whole-dong arithmetic of the fees: a percentage of an amount is rounded to
// whole dong once, halves to the even neighbour, in exact integer arithmetic.
namespace fees {

// A stored amount as whole dong: integers as they are, a fraction left by
// older data rounded half to even; Null gives 0.
qint64 money(const db::Value &v);

// numerator / denominator rounded half to even (denominator > 0).
qint64 divHalfEven(qint64 numerator, qint64 denominator);

// A percentage in ten-thousandths of a percent, read as the decimal it was
// written as: a single-precision 33.3 (33.299999237...) counts as 33.3.
qint64 percentUnits(double percent);

// amount x percent / 100 in whole dong, rounded once, halves to even.
qint64 percentOf(qint64 amount, double percent);

// VAT of an amount at a whole-number rate, computed once; the amount
// collected is always amount + tax.
inline qint64 taxOf(qint64 amount, qint64 rate) { return divHalfEven(amount * rate, 100); }
inline qint64 collectedOf(qint64 amount, qint64 rate) { return amount + taxOf(amount, rate); }

} // namespace fees
