#include "kit/NumberRounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "engine/Assert.h"

namespace numbers {

namespace {

constexpr double POW10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Half away from zero at n places (0 to 15); |v| of 10^16 and more, infinities and NaN unchanged.
double RoundAway(double v, int n) {
    if (!(std::fabs(v) < 1e16)) return v;
    const double power = POW10[n];
    const double product = v * power;
    // The integer part and the fraction, like modf (signed zero included): from 2^52 up every
    // double is whole, and below that the truncating conversion is exact.
    const double whole = std::fabs(product) < 4503599627370496.0
                             ? std::copysign(static_cast<double>(static_cast<std::int64_t>(product)), product)
                             : product;
    const double fraction = product - whole;
    if (std::fabs(fraction) >= 0.5) return (whole + (fraction > 0 ? 1.0 : -1.0)) / power;
    return whole / power;
}

// Digits of |v| in scientific form at `precision` + 1 significant digits (correctly rounded at the
// last one); returns the decimal exponent.
int ScientificDigits(double v, int precision, char* digits) {
    char buf[800];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, precision);
    digits[0] = buf[0];
    for (int i = 1; i <= precision; ++i) digits[i] = buf[i + 1];
    const char* e = buf + precision + 2;  // "d.ddd...de+XX"
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, exponent);
    return exponent;
}

}  // namespace

double Round(double d, int places) {
    if (places < 0 || places > 15) engine::Fail("Extensions::Round: places must be 0 to 15");
    return RoundAway(RoundAway(d, 5), places);
}

Digits15 SignificantDigits15(double v) {
    // The 16th digit decides, so it must be the exact one, not one rounded up from a tail of nines.
    // 41 digits settle that unless digits 17 to 41 come out as zeros, which a carry could also give;
    // then take every digit (a double has at most 767 significant ones).
    char digits[780];
    int exponent = ScientificDigits(v, 40, digits);
    bool settled = false;
    for (int i = 16; i <= 40; ++i) settled |= digits[i] != '0';
    if (!settled) exponent = ScientificDigits(v, 770, digits);
    Digits15 d;
    std::copy(digits, digits + 15, d.digits);
    d.pointPosition = exponent + 1;
    if (digits[15] >= '5') {
        int i = 14;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i < 0) {
            d.digits[0] = '1';
            ++d.pointPosition;
        } else {
            ++d.digits[i];
        }
    }
    return d;
}

}  // namespace numbers
