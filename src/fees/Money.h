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

// amount x percent / 100 in whole dong, rounded once, halves to even. The
// percentage counts as the decimal it was written as: a single-precision
// 33.3 (33.299999237...) is 33.3, 33.33333 is 33.33333.
qint64 percentOf(qint64 amount, double percent);

// VAT of an amount at a whole-number rate, computed once; the amount
// collected is always amount + tax. Both throw DbError rather than wrap
// when the result does not fit 64 bits.
qint64 taxOf(qint64 amount, qint64 rate);
qint64 collectedOf(qint64 amount, qint64 rate);

} // namespace fees
