/*
 * Implements a base-ten number held as a 96-bit magnitude, a scale of 0 to 28 decimal places and a
 * sign, following C#'s results down to the places kept. Sums and products are first formed exactly
 * in 128-bit or 256-bit integers, then RoundToFit narrows those that are too wide in one rounding,
 * since rounding twice could give a different last digit. Divide instead produces its quotient in
 * blocks of digits and rounds it itself. Parsing and the conversions from binary end in the same
 * checked FromMantissa, and the integer conversions start from Truncate.
 */
#include "engine/Decimal.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>

namespace engine {
namespace {

typedef Decimal::UInt128 u128;

constexpr u128 TWO_TO_96 = static_cast<u128>(1) << 96;
constexpr u128 MAX_MAGNITUDE = TWO_TO_96 - 1;

// 10^19 is the largest power of ten that fits in 64 bits, so larger powers are applied in steps of
// at most 19 digits.
constexpr std::uint64_t POW10_64[20] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

// Built at compile time. 10^38 is the last power of ten below 2^128, which sets the table's size.
struct Pow10Table {
    u128 value[39];
    u128 maxBefore[39];  // largest magnitude that times 10^k stays within 96 bits
    constexpr Pow10Table() : value(), maxBefore() {
        u128 r = 1;
        for (int k = 0; k < 39; ++k) {
            value[k] = r;
            // 10^29 is already more than 2^96, so from there on only a zero magnitude could be
            // scaled and the limit is 0.
            maxBefore[k] = (k <= 29) ? MAX_MAGNITUDE / r : 0;
            // Skipped after the last entry, where 10^39 would wrap around 128 bits.
            if (k < 38) r *= 10;
        }
    }
};
constexpr Pow10Table POW10{};

constexpr u128 Pow10(int k) { return POW10.value[k]; }

// The double powers of ten C# divides and multiplies by (correctly rounded literals).
constexpr double DOUBLE_POW10[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16,
    1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33,
    1e34, 1e35, 1e36, 1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44, 1e45, 1e46, 1e47, 1e48, 1e49, 1e50,
    1e51, 1e52, 1e53, 1e54, 1e55, 1e56, 1e57, 1e58, 1e59, 1e60, 1e61, 1e62, 1e63, 1e64, 1e65, 1e66, 1e67,
    1e68, 1e69, 1e70, 1e71, 1e72, 1e73, 1e74, 1e75, 1e76, 1e77, 1e78, 1e79, 1e80,
};

// Being noreturn, it can end a function or a switch case that would otherwise have to return a
// value.
[[noreturn]] void ThrowOverflow() {
    throw DecimalOverflow("Decimal: value was either too large or too small for a Decimal");
}

// An unsigned 256-bit integer, little-endian words: room for aligned sums (< 2^190), products
// (< 2^192) and the digits Parse keeps (< 10^60).
struct U256 {
    std::uint64_t w[4] = {0, 0, 0, 0};

    static U256 From(u128 v) {
        U256 r;
        r.w[0] = static_cast<std::uint64_t>(v);
        r.w[1] = static_cast<std::uint64_t>(v >> 64);
        return r;
    }
    bool IsZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
    bool FitsIn96() const { return w[3] == 0 && w[2] == 0 && (w[1] >> 32) == 0; }
    u128 Low128() const { return (static_cast<u128>(w[1]) << 64) | w[0]; }
    // The position of the highest set bit plus one: 0 for zero, 1 for 1, 97 for 2^96.
    int BitLength() const {
        for (int i = 3; i >= 0; --i)
            if (w[i] != 0) return 64 * i + 64 - std::countl_zero(w[i]);
        return 0;
    }
    // The caller keeps the product below 2^256.
    void MulSmall(std::uint64_t m) {
        u128 carry = 0;
        for (auto& word : w) {
            // The largest word times the largest factor plus the largest carry still stays below
            // 2^128, so no carry is lost.
            const u128 p = static_cast<u128>(word) * m + carry;
            word = static_cast<std::uint64_t>(p);
            carry = p >> 64;
        }
    }
    void MulPow10(int k) {
        while (k > 0) {
            // For k = 25 this multiplies by 10^19 and then by 10^6.
            const int step = std::min(k, 19);
            MulSmall(POW10_64[step]);
            k -= step;
        }
    }
    // Divides in place; returns the remainder.
    std::uint64_t DivSmall(std::uint64_t d) {
        u128 rem = 0;
        for (int i = 3; i >= 0; --i) {
            // Long division from the top word down. The remainder is below d, so each partial
            // quotient fits in one word; d must not be zero.
            const u128 cur = (rem << 64) | w[i];
            w[i] = static_cast<std::uint64_t>(cur / d);
            rem = cur % d;
        }
        return static_cast<std::uint64_t>(rem);
    }
    void AddSmall(std::uint64_t v) {
        for (auto& word : w) {
            const std::uint64_t before = word;
            word += v;
            // A sum smaller than the old word means it wrapped, and 1 is carried into the next
            // word; otherwise the addition is complete.
            if (word >= before) return;
            v = 1;
        }
    }
    void Add(const U256& o) {
        std::uint64_t carry = 0;
        for (int i = 0; i < 4; ++i) {
            const u128 s = static_cast<u128>(w[i]) + o.w[i] + carry;
            w[i] = static_cast<std::uint64_t>(s);
            carry = static_cast<std::uint64_t>(s >> 64);
        }
    }
    // Requires *this >= o.
    void Sub(const U256& o) {
        std::uint64_t borrow = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint64_t a = w[i], b = o.w[i];
            const std::uint64_t d = a - b - borrow;
            // Equal words also borrow when a borrow came in from the word below.
            borrow = (a < b || (a == b && borrow)) ? 1 : 0;
            w[i] = d;
        }
    }
    static int Compare(const U256& a, const U256& b) {
        for (int i = 3; i >= 0; --i)
            if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
        return 0;
    }
    static U256 Multiply(u128 a, u128 b) {
        // a, b < 2^96: four 64x64 partial products.
        const std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
        const std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
        U256 r = From(static_cast<u128>(a0) * b0);
        // The two cross products weigh 2^64 each, so their sum is added one word up; the product
        // of the high halves weighs 2^128 and goes two words up.
        U256 mid = From(static_cast<u128>(a0) * b1);
        U256 mid2 = From(static_cast<u128>(a1) * b0);
        mid.Add(mid2);
        U256 shifted;
        shifted.w[1] = mid.w[0];
        shifted.w[2] = mid.w[1];
        shifted.w[3] = mid.w[2];
        r.Add(shifted);
        U256 high;
        const u128 hh = static_cast<u128>(a1) * b1;
        high.w[2] = static_cast<std::uint64_t>(hh);
        high.w[3] = static_cast<std::uint64_t>(hh >> 64);
        r.Add(high);
        return r;
    }
};

// The decimal nearest to m / 10^scale, ties to even, with as many places as fit in 96 bits and at
// most 28. `sticky` says that nonzero digits follow below m's last digit. Throws when even scale 0
// does not fit.
Decimal RoundToFit(U256 m, int scale, bool negative, bool sticky = false) {
    if (scale < 0) {
        if (m.IsZero()) return Decimal::FromMantissa(0, 0, negative);
        // 10^29 > 2^96: a nonzero magnitude times that much never fits.
        if (-scale > 29 || m.BitLength() > 96) ThrowOverflow();
        // At most 96 bits times at most 10^29 stays below 2^193, so the product cannot leave the
        // 256 bits before it is tested.
        m.MulPow10(-scale);
        if (!m.FitsIn96()) ThrowOverflow();
        return Decimal::FromMantissa(m.Low128(), 0, negative);
    }
    // A zero has no digits to round, so only its count of places is capped.
    if (m.IsZero()) return Decimal::FromMantissa(0, std::min(scale, Decimal::MAX_SCALE), negative);

    // Smallest k with scale - k <= 28 and m / 10^k < 2^96. Start from a lower bound (77/256 is just
    // under log10(2)) and step by single digits.
    int k = std::max(0, scale - Decimal::MAX_SCALE);
    const int bits = m.BitLength();
    // A 190-bit magnitude gives (93 x 77) >> 8 = 27 digits to drop at once. The estimate may be
    // too low but not too high, which would throw away digits that fit.
    if (bits > 97) k = std::max(k, ((bits - 97) * 77) >> 8);
    std::uint64_t lastRem = 0, lastDiv = 1;
    bool tail = sticky;
    for (int left = k; left > 0;) {
        const int step = std::min(left, 19);
        // Only the last division's remainder is compared with a half. Remainders of earlier
        // divisions lie below it, so all that matters about them is whether one was nonzero.
        tail |= lastRem != 0;
        lastDiv = POW10_64[step];
        lastRem = m.DivSmall(lastDiv);
        left -= step;
    }
    while (!m.FitsIn96()) {
        tail |= lastRem != 0;
        lastDiv = 10;
        lastRem = m.DivSmall(10);
        ++k;
    }
    // More digits were dropped than there were decimal places, so the whole part alone is wider
    // than 96 bits.
    if (scale - k < 0) ThrowOverflow();
    if (k > 0) {
        for (;;) {
            const std::uint64_t half = lastDiv / 2;
            // With 2 kept and exactly 5 dropped the result stays 2, which is even; any nonzero
            // digit further down makes it more than a half and gives 3. lastDiv is a power of ten
            // of at least 10 here, so its half is exact.
            const bool up = lastRem > half || (lastRem == half && (tail || (m.w[0] & 1) != 0));
            if (!up) break;
            m.AddSmall(1);
            if (m.FitsIn96()) break;
            // Rounding carried to 2^96: one place fewer, rounded again.
            if (scale - k == 0) ThrowOverflow();
            tail = true;
            lastDiv = 10;
            // 2^96 ends in 6, so this second pass rounds up to 7922816251426433759354395034, which
            // fits and ends the loop.
            lastRem = m.DivSmall(10);
            ++k;
        }
    }
    return Decimal::FromMantissa(m.Low128(), scale - k, negative);
}

// Brings both to the larger scale before comparing: 1.5 against 1.50 becomes 150 against 150. The
// gap can be 28 places, which takes up to 190 bits, hence the wide integers.
int CompareMagnitudes(u128 a, int sa, u128 b, int sb) {
    if (sa == sb) return a < b ? -1 : (a > b ? 1 : 0);
    U256 x = U256::From(a), y = U256::From(b);
    if (sa < sb)
        x.MulPow10(sb - sa);
    else
        y.MulPow10(sa - sb);
    return U256::Compare(x, y);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

enum class ParseResult { OK, BAD_FORMAT, TOO_LARGE };

// Reads optional white space, a sign, digits with at most one point and a written exponent,
// gathering them as m x 10^exponent. `out` is assigned only when the result is OK.
ParseResult ParseText(std::string_view text, Decimal& out) {
    std::size_t i = 0, n = text.size();
    while (i < n && IsSpace(text[i])) ++i;
    while (n > i && IsSpace(text[n - 1])) --n;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Keep up to 60 significant digits exactly; beyond that only whether any is nonzero matters.
    constexpr int KEPT_DIGITS = 60;
    U256 m;
    int kept = 0;
    bool sticky = false;
    long long exponent = 0;  // value = m x 10^exponent (before the written exponent)
    bool anyDigit = false, seenPoint = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            const int digit = c - '0';
            // Leading zeros use up none of the kept digits, but after the point they still move
            // the exponent: "0.05" becomes m = 5 with exponent -2.
            if (kept == 0 && digit == 0) {
                if (seenPoint) --exponent;
            } else if (kept < KEPT_DIGITS) {
                m.MulSmall(10);
                m.AddSmall(static_cast<std::uint64_t>(digit));
                ++kept;
                if (seenPoint) --exponent;
            } else {
                sticky |= digit != 0;
                // A digit dropped before the point still counts as a place, so the value keeps its
                // size.
                if (!seenPoint) ++exponent;
            }
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    // "5." and ".5" have a digit and pass; a lone point or sign does not.
    if (!anyDigit) return ParseResult::BAD_FORMAT;
    if (i < n) {
        if (text[i] != 'e' && text[i] != 'E') return ParseResult::BAD_FORMAT;
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        if (i >= n) return ParseResult::BAD_FORMAT;
        long long written = 0;
        for (; i < n; ++i) {
            const char c = text[i];
            if (c < '0' || c > '9') return ParseResult::BAD_FORMAT;
            // Stops growing once it reaches a million, so a long run of exponent digits cannot
            // overflow; such an exponent is far beyond the range tests below.
            if (written < 1000000) written = written * 10 + (c - '0');
        }
        // "1.5e3" has m = 15 and exponent -1, which becomes 2 here: 15 x 10^2 = 1500.
        exponent += expNegative ? -written : written;
    }
    if (m.IsZero()) {
        // C# keeps the zero's scale: "0.00" has two places.
        const long long scale = std::clamp(-exponent, 0ll, static_cast<long long>(Decimal::MAX_SCALE));
        out = Decimal::FromMantissa(0, static_cast<int>(scale), negative);
        return ParseResult::OK;
    }
    // Too many integer digits, or so many places that even the first digit rounds to zero.
    if (exponent + kept > 29) return ParseResult::TOO_LARGE;
    // m is below 10^60, so at this point the value is under 10^-30 and rounds to zero at 28
    // places. The test also keeps the exponent small enough for the cast to int below.
    if (exponent < -(Decimal::MAX_SCALE + KEPT_DIGITS + 2)) {
        out = Decimal::FromMantissa(0, Decimal::MAX_SCALE, negative);
        return ParseResult::OK;
    }
    // The digit count alone does not settle the range: 79228162514264337593543950336, which is
    // 2^96, has 29 digits and gets this far.
    try {
        out = RoundToFit(m, static_cast<int>(-exponent), negative, sticky);
    } catch (const DecimalOverflow&) {
        return ParseResult::TOO_LARGE;
    }
    return ParseResult::OK;
}

// C#'s double and float to decimal conversions: scale the binary value to an integer of `digits` significant
// digits, round that half to even, then drop trailing zeros the scaling introduced.
Decimal FromBinary(double input, int biasedExponent, int bias, int digits) {
    // After the bias, the magnitude lies from 2^(exp - 1) up to, but not including, 2^exp; for 1.0
    // exp is 1. Zero has a zero exponent field and leaves through the next test.
    const int exp = biasedExponent - bias;
    // 10^28 is just above 2^93, so anything below 2^-95 rounds to zero; 2^96 and above cannot fit.
    if (exp < -94) return Decimal();
    // Infinity and NaN have the highest exponent field, so they throw here as well.
    if (exp > 96) ThrowOverflow();
    const bool negative = input < 0;
    double dbl = negative ? -input : input;
    const double lowLimit = DOUBLE_POW10[digits - 1];
    // Highest power of ten the value can have, from exp x log10(2) in 16-bit fixed point.
    int power = (digits - 1) - ((exp * 19728) >> 16);
    // A power of zero or more moves decimal places in front of the point; a negative one takes
    // surplus whole digits off a large value.
    if (power >= 0) {
        if (power > Decimal::MAX_SCALE) power = Decimal::MAX_SCALE;
        dbl *= DOUBLE_POW10[power];
    } else {
        // At power -1 the estimate may be one too high. A value that already has no more than
        // `digits` whole digits is left undivided.
        if (power != -1 || dbl >= DOUBLE_POW10[digits])
            dbl /= DOUBLE_POW10[-power];
        else
            power = 0;
    }
    // The estimate can also leave the value one digit short; one more factor of ten fills the last
    // significant digit.
    if (dbl < lowLimit && power < Decimal::MAX_SCALE) {
        dbl *= 10;
        ++power;
    }
    std::uint64_t mant = static_cast<std::uint64_t>(dbl);
    const double fraction = dbl - static_cast<double>(mant);
    if (fraction > 0.5 || (fraction == 0.5 && (mant & 1) != 0)) ++mant;
    if (mant == 0) return Decimal();
    // Whole digits divided away above come back as zeros, by an exact integer multiplication.
    if (power < 0) {
        const u128 magnitude = static_cast<u128>(mant) * Pow10(-power);
        if (magnitude > MAX_MAGNITUDE) ThrowOverflow();
        return Decimal::FromMantissa(magnitude, 0, negative);
    }
    // At most digits - 1 zeros can be trailing, and never more than the scale put there.
    int strip = std::min(power, digits - 1);
    // The double 0.1 arrives as 100000000000000 with power 15; 14 zeros are stripped, leaving 1
    // with one place.
    while (strip > 0 && mant % 10 == 0) {
        mant /= 10;
        --power;
        --strip;
    }
    return Decimal::FromMantissa(mant, power, negative);
}

std::string MagnitudeDigits(u128 v) {
    char buf[40];
    int pos = 40;
    // The body runs before the test, so zero gives "0" and not an empty string. The 40 characters
    // have room for the 39 digits of the largest 128-bit value.
    do {
        buf[--pos] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    return std::string(buf + pos, buf + 40);
}

}  // namespace

// Keeps 15 significant digits, so 0.30000000000000004 becomes 0.3. The bits are copied out to read
// the 11-bit exponent field.
Decimal::Decimal(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    *this = FromBinary(value, static_cast<int>((bits >> 52) & 0x7FF), 1022, 15);
}

// Keeps only 7 significant digits, so 0.1f becomes 0.1; widening it to double first and converting
// that would bring in the digits of its binary error.
Decimal::Decimal(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    *this = FromBinary(static_cast<double>(value), static_cast<int>((bits >> 23) & 0xFF), 126, 7);
}

// Joins the three words into one magnitude, with hi weighing 2^64. They cannot exceed 96 bits, so
// only the scale needs a check.
Decimal Decimal::FromParts(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi, bool negative, int scale) {
    if (scale < 0 || scale > MAX_SCALE) throw std::out_of_range("Decimal: scale must be 0 to 28");
    return Raw((static_cast<std::uint64_t>(mid) << 32) | lo, hi, scale, negative);
}

// A magnitude of 2^96 or more is refused, not rounded; the arithmetic has to narrow it first, as
// RoundToFit does.
Decimal Decimal::FromMantissa(UInt128 magnitude, int scale, bool negative) {
    if (scale < 0 || scale > MAX_SCALE) throw std::out_of_range("Decimal: scale must be 0 to 28");
    if (magnitude > MAX_MAGNITUDE) throw std::out_of_range("Decimal: magnitude must fit in 96 bits");
    return Raw(static_cast<std::uint64_t>(magnitude), static_cast<std::uint32_t>(magnitude >> 64), scale, negative);
}

Decimal Decimal::Parse(std::string_view text) {
    Decimal d;
    // Text that is a number but out of range throws DecimalOverflow; text that is not a number
    // throws DecimalFormatError.
    switch (ParseText(text, d)) {
        case ParseResult::OK:
            return d;
        case ParseResult::TOO_LARGE:
            ThrowOverflow();
        case ParseResult::BAD_FORMAT:
            break;
    }
    throw DecimalFormatError("Decimal: not a number: \"" + std::string(text) + "\"");
}

bool Decimal::TryParse(std::string_view text, Decimal& result) {
    // Parsed into a local, so the caller's result keeps its old value on failure.
    Decimal d;
    if (ParseText(text, d) != ParseResult::OK) return false;
    result = d;
    return true;
}

// Writes the stored places as they are, trailing zeros included: 150 at scale 2 is "1.50".
std::string Decimal::ToString() const {
    const std::string digits = MagnitudeDigits(Magnitude());
    std::string out;
    out.reserve(digits.size() + 4);
    // A zero can carry a negative sign inside; it is printed without one.
    if (negative_ && !IsZero()) out += '-';
    const int scale = scale_;
    const int len = static_cast<int>(digits.size());
    if (scale == 0) {
        out += digits;
    } else if (len > scale) {
        out.append(digits, 0, static_cast<std::size_t>(len - scale));
        out += '.';
        out.append(digits, static_cast<std::size_t>(len - scale), std::string::npos);
    } else {
        out += "0.";
        // Fills the gap between the point and the first digit: 5 at scale 3 needs two zeros and
        // gives "0.005".
        out.append(static_cast<std::size_t>(scale - len), '0');
        out += digits;
    }
    return out;
}

double Decimal::ToDouble() const {
    // Exactly C#'s order of operations, so the same decimal gives the same double.
    const double twoTo64 = 18446744073709551616.0;
    double d = (static_cast<double>(lo_) + static_cast<double>(hi_) * twoTo64) / DOUBLE_POW10[scale_];
    return negative_ ? -d : d;
}

// Rounds twice, first to double and then to float.
float Decimal::ToSingle() const { return static_cast<float>(ToDouble()); }

// The fraction is dropped towards zero: 1.9 gives 1 and -1.9 gives -1. A whole part outside the
// int range throws.
int Decimal::ToInt32() const {
    const Decimal t = Truncate(*this);
    const u128 m = t.Magnitude();
    if (!t.negative_ && m <= static_cast<u128>(std::numeric_limits<int>::max())) return static_cast<int>(m);
    // The negative side reaches one further, to 2147483648, which does not fit an int until it is
    // negated; hence the detour through long long.
    if (t.negative_ && m <= static_cast<u128>(std::numeric_limits<int>::max()) + 1)
        return static_cast<int>(-static_cast<long long>(m));
    ThrowOverflow();
}

long long Decimal::ToInt64() const {
    const Decimal t = Truncate(*this);
    const u128 m = t.Magnitude();
    constexpr u128 maxPositive = static_cast<u128>(std::numeric_limits<long long>::max());
    if (!t.negative_ && m <= maxPositive) return static_cast<long long>(m);
    // Negated as unsigned, because 2^63 has no positive long long; 0 - 2^63 wraps to the bit
    // pattern of the smallest one.
    if (t.negative_ && m <= maxPositive + 1) return static_cast<long long>(0ull - static_cast<unsigned long long>(m));
    ThrowOverflow();
}

unsigned long long Decimal::ToUInt64() const {
    const Decimal t = Truncate(*this);
    const u128 m = t.Magnitude();
    // Tested before the sign, so -0.5, which truncates to a negative zero, gives 0 while -1
    // throws.
    if (m == 0) return 0;
    if (!t.negative_ && m <= static_cast<u128>(std::numeric_limits<unsigned long long>::max()))
        return static_cast<unsigned long long>(m);
    ThrowOverflow();
}

Decimal Decimal::Round(const Decimal& d, int decimals, MidpointRounding mode) {
    if (decimals < 0 || decimals > MAX_SCALE) throw std::out_of_range("Decimal: decimals must be 0 to 28");
    // Rounding does not pad: 1.5 rounded to 3 places stays 1.5 with one place.
    if (d.scale_ <= decimals) return d;
    // Splits the magnitude into kept digits q and dropped digits r. For 2.345 at 2 places q is 234
    // and r is 5, exactly half of 10: to even gives 2.34, away from zero gives 2.35.
    const u128 divisor = Pow10(d.scale_ - decimals);
    const u128 m = d.Magnitude();
    u128 q = m / divisor;
    const u128 r = m % divisor;
    const u128 half = divisor / 2;
    bool up = false;
    switch (mode) {
        case MidpointRounding::TO_EVEN:
            up = r > half || (r == half && (q & 1) != 0);
            break;
        case MidpointRounding::AWAY_FROM_ZERO:
            up = r >= half;
            break;
        case MidpointRounding::TO_ZERO:
            break;
        case MidpointRounding::TO_NEGATIVE_INFINITY:
            // q is a magnitude, so raising it moves away from zero. That is downwards only for a
            // negative number: -1.2 becomes -2 while 1.2 becomes 1.
            up = r != 0 && d.negative_;
            break;
        case MidpointRounding::TO_POSITIVE_INFINITY:
            up = r != 0 && !d.negative_;
            break;
    }
    if (up) ++q;  // q < 2^96 / 10, so this cannot carry out of 96 bits
    return FromMantissa(q, decimals, d.negative_);
}

Decimal Decimal::Floor(const Decimal& d) { return Round(d, 0, MidpointRounding::TO_NEGATIVE_INFINITY); }
Decimal Decimal::Ceiling(const Decimal& d) { return Round(d, 0, MidpointRounding::TO_POSITIVE_INFINITY); }
Decimal Decimal::Truncate(const Decimal& d) { return Round(d, 0, MidpointRounding::TO_ZERO); }

Decimal Decimal::Abs(const Decimal& d) {
    Decimal r = d;
    r.negative_ = false;
    return r;
}

int Decimal::Compare(const Decimal& a, const Decimal& b) {
    const bool az = a.IsZero(), bz = b.IsZero();
    // Zeros are equal whatever their signs and scales, so a stored negative sign on a zero must
    // not reach the sign test below.
    if (az && bz) return 0;
    const bool an = a.negative_ && !az, bn = b.negative_ && !bz;
    if (an != bn) return an ? -1 : 1;
    const int c = CompareMagnitudes(a.Magnitude(), a.scale_, b.Magnitude(), b.scale_);
    // Of two negative numbers the one with the larger magnitude is the smaller.
    return an ? -c : c;
}

// Adds or subtracts exactly at the larger of the two scales, then rounds only if the sum no longer
// fits: 1.5 + 0.25 is 150 + 25 = 175 at scale 2, or 1.75.
Decimal Decimal::Add(const Decimal& a, const Decimal& b, bool subtract) {
    // Subtracting is adding with b's sign flipped, so a single set of sign cases serves both.
    const bool bNegative = b.negative_ != subtract;
    const int scale = std::max(a.scale_, b.scale_);
    const u128 ma = a.Magnitude(), mb = b.Magnitude();
    // C#'s sign for an exact cancellation: a's when the scales match; otherwise the sign of the
    // operand with fewer places, unless that one is zero and C# hands back the other one as it is.
    const auto zeroSign = [&] {
        if (a.scale_ == b.scale_) return a.negative_;
        const bool aHasFewer = a.scale_ < b.scale_;
        const bool fewerIsZero = aHasFewer ? ma == 0 : mb == 0;
        return (aHasFewer != fewerIsZero) ? a.negative_ : bNegative;
    };
    // Aligning by up to 10^9 keeps everything below 2^127.
    if (scale - std::min(a.scale_, b.scale_) <= 9) {
        const u128 x = ma * Pow10(scale - a.scale_);
        const u128 y = mb * Pow10(scale - b.scale_);
        u128 sum;
        bool negative;
        if (a.negative_ == bNegative) {
            sum = x + y;
            negative = a.negative_;
        } else if (x >= y) {
            sum = x - y;
            negative = a.negative_;
        } else {
            sum = y - x;
            negative = bNegative;
        }
        if (sum == 0) negative = zeroSign();
        if (sum <= MAX_MAGNITUDE) return FromMantissa(sum, scale, negative);
        return RoundToFit(U256::From(sum), scale, negative);
    }
    // A gap of more than 9 places could overflow 128 bits once aligned, so the same steps are
    // repeated in 256 bits.
    U256 x = U256::From(ma), y = U256::From(mb);
    x.MulPow10(scale - a.scale_);
    y.MulPow10(scale - b.scale_);
    bool negative;
    if (a.negative_ == bNegative) {
        x.Add(y);
        negative = a.negative_;
    } else if (U256::Compare(x, y) >= 0) {
        x.Sub(y);
        negative = a.negative_;
    } else {
        // The smaller is taken from the larger, as Sub requires, and the result takes the larger
        // one's sign.
        y.Sub(x);
        x = y;
        negative = bNegative;
    }
    if (x.IsZero()) negative = zeroSign();
    return RoundToFit(x, scale, negative);
}

Decimal Decimal::Multiply(const Decimal& a, const Decimal& b) {
    const bool negative = a.negative_ != b.negative_;
    // Places add up and are not trimmed: 1.20 x 2.0 is 120 x 20 = 2400 at scale 3, or 2.400.
    const int scale = a.scale_ + b.scale_;
    const u128 ma = a.Magnitude(), mb = b.Magnitude();
    constexpr u128 LIMIT_32 = static_cast<u128>(1) << 32;
    if (ma < LIMIT_32 && mb < LIMIT_32) {
        // C# takes a short path here: a product this small at more than 47 places is plain 0.
        if (scale > MAX_SCALE + 19) return Decimal();
        const u128 p = ma * mb;
        if (scale <= MAX_SCALE) return FromMantissa(p, scale, negative);
        return RoundToFit(U256::From(p), scale, negative);
    }
    // On its long path C# turns a zero product into a plain 0 (scale 0, no sign).
    if (ma == 0 || mb == 0) return Decimal();
    // Two magnitudes below 2^64 have a product below 2^128; anything wider needs the 256-bit
    // multiplication.
    if (ma < (static_cast<u128>(1) << 64) && mb < (static_cast<u128>(1) << 64)) {
        const u128 p = ma * mb;
        if (p <= MAX_MAGNITUDE && scale <= MAX_SCALE) return FromMantissa(p, scale, negative);
        return RoundToFit(U256::From(p), scale, negative);
    }
    return RoundToFit(U256::Multiply(ma, mb), scale, negative);
}

// Long division: q holds the digits found so far and r what is left over. 1 / 8 starts with q = 0
// and r = 1, takes nine digits to reach 125000000 at scale 9, and is trimmed to 0.125.
Decimal Decimal::Divide(const Decimal& a, const Decimal& b) {
    if (b.IsZero()) throw DecimalDivideByZero("Decimal: attempted to divide by zero");
    const bool negative = a.negative_ != b.negative_;
    const u128 d = b.Magnitude();
    int scale = a.scale_ - b.scale_;
    u128 q = a.Magnitude() / d;
    u128 r = a.Magnitude() % d;
    // Once the quotient needed places beyond the natural scale, C# drops the trailing zeros left over.
    bool extended = r != 0;
    // When b has more places than a, the whole part is still incomplete: 1 / 0.25 starts at scale
    // -2 with q = 0, and two more digits give 100 / 25 = 4.
    while (scale < 0) {
        const int k = std::min(9, -scale);
        const u128 p = Pow10(k);
        const u128 t = r * p;  // r < 2^96, p < 2^30
        q = q * p + t / d;     // q < 2^96 here, so no wrap
        r = t % d;
        scale += k;
        // These digits belong to the whole part, so none can be dropped to make the quotient fit.
        if (q > MAX_MAGNITUDE) ThrowOverflow();
        extended |= r != 0;
    }
    if (r != 0) {
        bool rounded = false;
        while (r != 0 && scale < MAX_SCALE) {
            // Takes up to nine digits, fewer where q times that power would pass 96 bits. At k = 0
            // not even one more digit fits and the rounding below decides.
            int k = std::min(9, MAX_SCALE - scale);
            while (k > 0 && q > POW10.maxBefore[k]) --k;
            if (k == 0) break;
            const u128 p = Pow10(k);
            const u128 t = r * p;
            q = q * p + t / d;
            r = t % d;
            scale += k;
            // q x p fits, but adding the new digits can still carry it past the limit.
            if (q > MAX_MAGNITUDE) {
                // One digit too many: drop it and round on it.
                const unsigned digit = static_cast<unsigned>(q % 10);
                q /= 10;
                --scale;
                if (digit > 5 || (digit == 5 && (r != 0 || (q & 1) != 0))) ++q;
                rounded = true;
                break;
            }
        }
        if (!rounded && r != 0) {
            // Comparing twice the remainder with the divisor tests for a half without forming a
            // fraction; an exact tie goes to the even quotient.
            const u128 twice = r * 2;
            if (twice > d || (twice == d && (q & 1) != 0)) {
                ++q;
                if (q > MAX_MAGNITUDE) {
                    if (scale == 0) ThrowOverflow();
                    q = TWO_TO_96 / 10 + 1;  // 2^96 / 10 ends in .6: rounds up
                    --scale;
                }
            }
        }
    }
    if (extended) {
        // An exact quotient keeps its natural places, so 2.40 / 2 stays 1.20, while one that was
        // extended loses its padding zeros.
        while (scale > 0 && q % 10 == 0) {
            q /= 10;
            --scale;
        }
    }
    return FromMantissa(q, scale, negative);
}

// The result takes a's sign and the larger of the two scales, except that an a smaller than b is
// returned as it is: -7.5 by 2 gives -1.5.
Decimal Decimal::Remainder(const Decimal& a, const Decimal& b) {
    if (b.IsZero()) throw DecimalDivideByZero("Decimal: attempted to divide by zero");
    if (a.IsZero()) return a;
    const int c = CompareMagnitudes(a.Magnitude(), a.scale_, b.Magnitude(), b.scale_);
    const int scale = std::max(a.scale_, b.scale_);
    if (c == 0) return FromMantissa(0, scale, a.negative_);
    if (c < 0) return a;
    u128 r;
    if (a.scale_ >= b.scale_) {
        // |b| < |a|, so b at a's scale still fits in 96 bits.
        r = a.Magnitude() % (b.Magnitude() * Pow10(a.scale_ - b.scale_));
    } else {
        // (a x 10^k) mod b, a few digits at a time.
        const u128 d = b.Magnitude();
        r = a.Magnitude() % d;
        for (int k = b.scale_ - a.scale_; k > 0;) {
            const int step = std::min(k, 9);
            // r is below d, so r x 10^9 stays below 2^126. For 7 by 0.4: 7 mod 4 = 3, then 30 mod
            // 4 = 2 at scale 1, which is 0.2.
            r = (r * Pow10(step)) % d;
            k -= step;
        }
    }
    return FromMantissa(r, scale, a.negative_);
}

std::size_t Decimal::Hash() const noexcept {
    if (IsZero()) return 0;
    u128 m = Magnitude();
    int scale = scale_;
    while (scale > 0 && m % 10 == 0) {
        m /= 10;
        --scale;
    }
    std::size_t h = std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(m));
    h ^= std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(m >> 64)) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::size_t>(scale) * 0x100000001b3ull + (negative_ ? 0x51ed27ull : 0);
    return h;
}

std::ostream& operator<<(std::ostream& os, const Decimal& d) { return os << d.ToString(); }

namespace literals {
// Receives the literal's own characters, so 0.1_m is exactly 0.1 and does not pass through a
// binary double.
Decimal operator""_m(const char* text) { return Decimal::Parse(text); }
}  // namespace literals

}  // namespace engine
