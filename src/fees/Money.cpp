#include "fees/Money.h"

#include "shared/Rounding.h"

#include <charconv>
#include <cstdlib>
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

qint64 divHalfEven(qint64 numerator, qint64 denominator)
{
    qint64 q = numerator / denominator;
    qint64 r = numerator % denominator;
    if (r < 0) { // floor division, remainder in [0, denominator)
        r += denominator;
        --q;
    }
    const qint64 twice = 2 * r;
    if (twice > denominator || (twice == denominator && (q & 1)))
        ++q;
    return q;
}

qint64 percentUnits(double percent)
{
    // The shortest text that reads back as the same float is what was typed.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, float(percent));
    const double typed = std::strtod(std::string(buf, res.ptr).c_str(), nullptr);
    return rounding::halfEven(typed * 10000.0);
}

qint64 percentOf(qint64 amount, double percent)
{
    return divHalfEven(amount * percentUnits(percent), 1000000);
}

} // namespace fees
