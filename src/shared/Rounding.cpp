#include "shared/Rounding.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace rounding {

SignificantDigits significantDigits(double value)
{
    // Scientific form with 15 significant digits: d.dddddddddddddde[+-]x.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    SignificantDigits out;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            out.digits += *p;
    out.exponent = std::atoi(p + 1);
    return out;
}

double halfAwayFromZero(double value, int digits)
{
    if (!std::isfinite(value) || value == 0.0)
        return value;
    const SignificantDigits sig = significantDigits(value);
    const std::string &mantissa = sig.digits;
    const int exponent = sig.exponent;
    // Position (from the first digit) of the last digit kept.
    const int keep = exponent + digits + 1;
    if (keep >= int(mantissa.size()))
        return value;
    if (keep < 0)
        return 0.0;
    bool up = mantissa[size_t(keep)] >= '5';
    std::string kept = mantissa.substr(0, size_t(keep));
    int scale = exponent;
    if (up) {
        int i = int(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[size_t(i)] == '9') {
                kept[size_t(i)] = '0';
            } else {
                ++kept[size_t(i)];
                break;
            }
        }
        if (i < 0) {
            kept.insert(kept.begin(), '1');
            ++scale;
        }
    }
    if (kept.empty())
        return 0.0;
    // kept holds the digits from 10^scale down to 10^-digits.
    const std::string text = kept + "e" + std::to_string(scale - int(kept.size()) + 1);
    const double r = std::strtod(text.c_str(), nullptr);
    return value < 0 ? -r : r;
}

double singleHalfAwayFromZero(float value, int digits)
{
    // Below a million with at most six digits, the value times 10^digits is
    // exact in a double, and no single lies within the 15th significant digit
    // of a half without being one: scaling and rounding the scaled value
    // comes to what reading it to 15 digits first does. std::round takes
    // halves away from zero, and a double divided by 10^digits is the double
    // nearest the decimal, as the text route's strtod gives it.
    static constexpr double kScale[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    const double v = double(value);
    if (v == 0.0 || digits < 0 || digits > 6 || !(std::fabs(v) < 1e6))
        return halfAwayFromZero(v, digits);
    const double r = std::round(v * kScale[digits]) / kScale[digits];
    return r == 0.0 ? 0.0 : r;
}

qint64 halfEven(double value)
{
    if (std::isnan(value) || value >= 9223372036854775807.0 || value < -9223372036854775808.0)
        throw std::overflow_error("Tràn số.");
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(mode);
    return qint64(r);
}

} // namespace rounding
