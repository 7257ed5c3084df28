#pragma once
// A 128-bit decimal number that behaves like C#'s decimal type: a 96-bit
// unsigned magnitude, a sign and a scale of 0 to 28 decimal places. The value is
// (-1)^sign x magnitude / 10^scale. Power levels and other exact amounts use it.
//
// Scale is kept, as in C#: 1.50 and 1.5 are equal but print differently.
//   a + b, a - b  the larger of the two scales;
//   a * b         the sum of the scales;
//   a / b         the exact quotient at scale(a) - scale(b) when there is one (never below 0),
//                 otherwise the quotient to as many places as fit, trailing zeros removed;
//   a % b         a - b x trunc(a / b) at the larger scale, with the sign of a (a itself when |a| < |b|).
// A result that needs more than 96 bits or 28 places is rounded half to even to the most places that
// fit. A result that does not fit even with no places at all is an overflow. Zeros follow C# too:
// 0.00 x 1.5 is 0.000 but 0.00 x 12345678901234567890123 is 0, and a negative zero (-(0m), -1.5 + 1.5)
// equals zero, prints as "0" and converts to the double -0.0.
//
// Checked against C# on a few hundred thousand random operands: every operation, conversion, Round,
// Floor/Ceiling/Truncate, ToString and Parse gives C#'s digits, scale and sign. The one known
// difference: ToDouble converts the low 64 bits to double with IEEE rounding, where some runtimes
// round an exact tie of that step upward, so about one random 96-bit decimal in 100,000 lands one
// unit of the last place apart there.
//
// Errors are exceptions, never a wrong value:
//   DecimalOverflow      (a std::overflow_error)  a result or conversion beyond +-MaxValue, and every
//                                                 conversion from NaN or an infinity;
//   DecimalDivideByZero  (a std::domain_error)    a / 0 and a % 0;
//   DecimalFormatError   (a std::invalid_argument) Parse of a text that is not a number;
//   std::out_of_range                             a bad argument (Round's places outside 0..28, a bad FromParts).
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class DecimalOverflow : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

class DecimalDivideByZero : public std::domain_error {
public:
    using std::domain_error::domain_error;
};

class DecimalFormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

namespace detail {
constexpr std::uint64_t MagnitudeOf(long long value) {
    return value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
}
}  // namespace detail

class Decimal {
public:
    __extension__ typedef unsigned __int128 UInt128;

    // How Round settles a value that lies exactly between two results (the first two), or which way
    // it always goes (the directed three).
    enum class MidpointRounding { TO_EVEN, AWAY_FROM_ZERO, TO_ZERO, TO_NEGATIVE_INFINITY, TO_POSITIVE_INFINITY };

    static constexpr int MAX_SCALE = 28;
    static const Decimal MaxValue;  // 79228162514264337593543950335
    static const Decimal MinValue;  // -79228162514264337593543950335
    static const Decimal Zero;
    static const Decimal One;
    static const Decimal MinusOne;

    constexpr Decimal() = default;
    // Integers convert exactly and implicitly, as in C#.
    constexpr Decimal(int value) : lo_(detail::MagnitudeOf(value)), negative_(value < 0) {}
    constexpr Decimal(long value) : lo_(detail::MagnitudeOf(value)), negative_(value < 0) {}
    constexpr Decimal(long long value) : lo_(detail::MagnitudeOf(value)), negative_(value < 0) {}
    constexpr Decimal(unsigned int value) : lo_(value) {}
    constexpr Decimal(unsigned long value) : lo_(value) {}
    constexpr Decimal(unsigned long long value) : lo_(value) {}
    // C#'s (decimal)double: the double rounded to 15 significant digits (0.1 gives 0.1, 1e-30 gives 0),
    // trailing zeros dropped. Throws DecimalOverflow for NaN, infinities and magnitudes of 2^96 and more.
    explicit Decimal(double value);
    // C#'s (decimal)float: the same with 7 significant digits ((decimal)16777216f is 16777220).
    explicit Decimal(float value);

    // The C# constructor decimal(lo, mid, hi, isNegative, scale). Throws std::out_of_range for a
    // scale above 28.
    static Decimal FromParts(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi, bool negative, int scale);
    // magnitude / 10^scale with the given sign. Throws std::out_of_range when the magnitude needs more
    // than 96 bits or the scale is outside 0..28.
    static Decimal FromMantissa(UInt128 magnitude, int scale, bool negative);

    // Culture-independent text: optional spaces, an optional sign, digits with an optional "." and an
    // optional exponent ("e" or "E", optional sign, digits), optional spaces. No thousands separators.
    // The scale follows the text ("1.50" has scale 2); digits beyond what fits are rounded half to even.
    // Parse throws DecimalFormatError for bad text and DecimalOverflow for a value out of range;
    // TryParse returns false for both and leaves `result` unchanged.
    static Decimal Parse(std::string_view text);
    static bool TryParse(std::string_view text, Decimal& result);

    // C#'s invariant ToString(): every digit of the scale, "." as the point, "-" for a negative value,
    // never for zero ("1.50", "-0.001", "0.00").
    std::string ToString() const;

    constexpr int Scale() const { return scale_; }
    // The sign bit; a negative zero (from -0m or rounding) reports true but equals zero.
    constexpr bool IsNegative() const { return negative_; }
    constexpr bool IsZero() const { return lo_ == 0 && hi_ == 0; }
    constexpr UInt128 Magnitude() const { return (static_cast<UInt128>(hi_) << 64) | lo_; }
    // -1, 0 or 1.
    constexpr int Sign() const { return IsZero() ? 0 : (negative_ ? -1 : 1); }

    // C#'s (double)decimal: (low 64 bits + high 32 bits x 2^64) / 10^scale in double arithmetic,
    // which can be one unit off the nearest double, as C#'s is.
    double ToDouble() const;
    // (float) of ToDouble(), as C# does.
    float ToSingle() const;
    // Truncated toward zero; DecimalOverflow when the whole part is outside the target type.
    int ToInt32() const;
    long long ToInt64() const;
    unsigned long long ToUInt64() const;

    explicit operator double() const { return ToDouble(); }
    explicit operator float() const { return ToSingle(); }
    explicit operator int() const { return ToInt32(); }
    explicit operator long() const { return static_cast<long>(ToInt64()); }
    explicit operator long long() const { return ToInt64(); }
    explicit operator unsigned long() const { return static_cast<unsigned long>(ToUInt64()); }
    explicit operator unsigned long long() const { return ToUInt64(); }

    // Rounds to `decimals` places (0..28, else std::out_of_range). A value with no more places than
    // that is returned unchanged, scale included (Round(1.5, 3) is 1.5).
    static Decimal Round(const Decimal& d, int decimals = 0, MidpointRounding mode = MidpointRounding::TO_EVEN);
    static Decimal Round(const Decimal& d, MidpointRounding mode) { return Round(d, 0, mode); }
    // Whole numbers at scale 0 (Floor(2.50) is 2, Ceiling(-0.5) is 0).
    static Decimal Floor(const Decimal& d);
    static Decimal Ceiling(const Decimal& d);
    static Decimal Truncate(const Decimal& d);
    static Decimal Abs(const Decimal& d);
    static Decimal Negate(const Decimal& d) { return -d; }

    friend Decimal operator+(const Decimal& a, const Decimal& b) { return Add(a, b, false); }
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return Add(a, b, true); }
    friend Decimal operator*(const Decimal& a, const Decimal& b) { return Multiply(a, b); }
    friend Decimal operator/(const Decimal& a, const Decimal& b) { return Divide(a, b); }
    friend Decimal operator%(const Decimal& a, const Decimal& b) { return Remainder(a, b); }
    friend Decimal operator-(const Decimal& a) {
        Decimal r = a;
        r.negative_ = !r.negative_;
        return r;
    }
    friend Decimal operator+(const Decimal& a) { return a; }
    Decimal& operator+=(const Decimal& b) { return *this = *this + b; }
    Decimal& operator-=(const Decimal& b) { return *this = *this - b; }
    Decimal& operator*=(const Decimal& b) { return *this = *this * b; }
    Decimal& operator/=(const Decimal& b) { return *this = *this / b; }
    Decimal& operator%=(const Decimal& b) { return *this = *this % b; }
    Decimal& operator++() { return *this += One; }
    Decimal& operator--() { return *this -= One; }
    Decimal operator++(int) { Decimal old = *this; *this += One; return old; }
    Decimal operator--(int) { Decimal old = *this; *this -= One; return old; }

    // By value: 1.0 == 1.00 and -0 == 0. Weak ordering, since equal values may differ in scale.
    friend bool operator==(const Decimal& a, const Decimal& b) { return Compare(a, b) == 0; }
    friend std::weak_ordering operator<=>(const Decimal& a, const Decimal& b) {
        const int c = Compare(a, b);
        if (c < 0) return std::weak_ordering::less;
        return c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    }
    // -1, 0 or 1.
    static int Compare(const Decimal& a, const Decimal& b);

    // Equal values hash alike (1.0 and 1.00, 0 and -0).
    std::size_t Hash() const noexcept;

private:
    static constexpr Decimal Raw(std::uint64_t lo, std::uint32_t hi, int scale, bool negative) {
        Decimal d;
        d.lo_ = lo;
        d.hi_ = hi;
        d.scale_ = static_cast<std::uint8_t>(scale);
        d.negative_ = negative;
        return d;
    }
    static Decimal Add(const Decimal& a, const Decimal& b, bool subtract);
    static Decimal Multiply(const Decimal& a, const Decimal& b);
    static Decimal Divide(const Decimal& a, const Decimal& b);
    static Decimal Remainder(const Decimal& a, const Decimal& b);

    std::uint64_t lo_ = 0;  // low 64 bits of the magnitude
    std::uint32_t hi_ = 0;  // high 32 bits of the magnitude
    std::uint8_t scale_ = 0;
    bool negative_ = false;
};

inline constexpr Decimal Decimal::MaxValue = Decimal::Raw(~0ull, ~0u, 0, false);
inline constexpr Decimal Decimal::MinValue = Decimal::Raw(~0ull, ~0u, 0, true);
inline constexpr Decimal Decimal::Zero = Decimal();
inline constexpr Decimal Decimal::One = Decimal(1);
inline constexpr Decimal Decimal::MinusOne = Decimal(-1);

std::ostream& operator<<(std::ostream& os, const Decimal& d);

namespace literals {
// 1.50_m is the decimal 1.50 exactly, like C#'s 1.50m (scale included).
Decimal operator""_m(const char* text);
}  // namespace literals

}  // namespace engine

template <>
struct std::hash<engine::Decimal> {
    std::size_t operator()(const engine::Decimal& d) const noexcept { return d.Hash(); }
};
