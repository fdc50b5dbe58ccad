#include "fees/Money.h"

#include "shared/Rounding.h"
#include "shared/db/DbError.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace fees {

qint64 money(const db::Value &v)
{
    if (v.isNull())
        return 0;
    const QVariant &x = v.variant();
    switch (x.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return x.toLongLong();
    default:
        break;
    }
    bool ok = false;
    const qint64 whole = x.toString().trimmed().toLongLong(&ok);
    if (ok)
        return whole;
    return rounding::halfEven(v.toDouble());
}

namespace {

// numerator / denominator rounded half to even, in 128 bits (denominator > 0).
__int128 divHalfEven128(__int128 numerator, __int128 denominator)
{
    __int128 q = numerator / denominator;
    __int128 r = numerator % denominator;
    if (r < 0) { // floor division, remainder in [0, denominator)
        r += denominator;
        --q;
    }
    const __int128 twice = 2 * r;
    if (twice > denominator || (twice == denominator && (q & 1)))
        ++q;
    return q;
}

} // namespace

qint64 divHalfEven(qint64 numerator, qint64 denominator)
{
    // A quotient by a positive denominator always fits the numerator's width.
    return qint64(divHalfEven128(numerator, denominator));
}

namespace {

qint64 toMoney(__int128 v)
{
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        throw db::DbError(QStringLiteral("Số tiền vượt quá giới hạn."));
    return qint64(v);
}

} // namespace

qint64 percentOf(qint64 amount, double percent)
{
    // The shortest text that reads back as the same float is what was typed
    // (a single-precision 33.3 is 33.299999237...): taken as the exact
    // decimal digits / 10^scale, so the product is rounded once.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, float(percent), std::chars_format::fixed);
    if (res.ec != std::errc())
        throw db::DbError(QStringLiteral("Tỷ lệ không hợp lệ."));
    const std::string text(buf, res.ptr);
    __int128 digits = 0;
    int scale = -1;
    bool negative = false;
    for (const char c : text) {
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            scale = 0;
        } else {
            if (c < '0' || c > '9' || digits > (__int128(1) << 100))
                throw db::DbError(QStringLiteral("Tỷ lệ không hợp lệ."));
            digits = digits * 10 + (c - '0');
            if (scale >= 0)
                ++scale;
        }
    }
    if (scale > 30)
        return 0; // so small a share is nothing of any amount
    __int128 denominator = 100;
    for (int i = 0; i < std::max(scale, 0); ++i)
        denominator *= 10;
    __int128 product = 0;
    if (__builtin_mul_overflow(__int128(amount), negative ? -digits : digits, &product))
        throw db::DbError(QStringLiteral("Số tiền vượt quá giới hạn."));
    return toMoney(divHalfEven128(product, denominator));
}

qint64 taxOf(qint64 amount, qint64 rate)
{
    return toMoney(divHalfEven128(__int128(amount) * rate, 100));
}

qint64 collectedOf(qint64 amount, qint64 rate)
{
    return toMoney(__int128(amount) + taxOf(amount, rate));
}

} // namespace fees
