#pragma once
// The game's type for amounts that grow without bound: gold, prices, upgrade costs, drops, gold
// levels and percentage bonuses. One double, which everything that makes or computes a BigNumber
// rounds to 5 decimal places, half away from zero (values of 10^16 and more are left as they are),
// so that sums of fractional bonuses stay stable and compare equal when they should. Values made
// from integers are exact. Division by zero is not guarded: it gives an infinity or NaN, which
// every operation passes through.
//
// The display text (thousands separators, "M", "b", "T", "Q" suffixes) is Extensions' (ToStringKzr).
#include <cstdint>
#include <string>

#include "engine/Decimal.h"

class BigNumber {
public:
    static constexpr int ACCURATE_DIGITS = 5;

    // The value. The constructors and operators keep it rounded; writing it directly skips that.
    double core = 0;

    constexpr BigNumber() = default;
    // Rounded to 5 places.
    BigNumber(double val);
    // Integers are exact (a 64-bit one becomes the nearest double, ties to even, unrounded).
    constexpr BigNumber(int val) : core(val) {}
    constexpr BigNumber(long val) : core(static_cast<double>(val)) {}
    constexpr BigNumber(long long val) : core(static_cast<double>(val)) {}
    constexpr BigNumber(unsigned int val) : core(val) {}
    constexpr BigNumber(unsigned long val) : core(static_cast<double>(val)) {}
    constexpr BigNumber(unsigned long long val) : core(static_cast<double>(val)) {}
    // C#'s decimal-to-double conversion, then rounded to 5 places. (A float widens to double.)
    BigNumber(const engine::Decimal& val);

    // Truncated toward zero. C++ leaves NaN and out-of-range values undefined, so here NaN gives 0
    // and anything beyond the type's range (infinities included) gives the type's minimum or maximum.
    explicit operator int() const;
    explicit operator short() const;
    explicit operator long() const;
    explicit operator long long() const;
    // Narrowed to single precision; beyond the float range that is an infinity.
    explicit operator float() const { return static_cast<float>(core); }
    explicit operator double() const { return core; }
    // C#'s double-to-decimal conversion (15 significant digits). Throws engine::DecimalOverflow for
    // NaN, infinities and magnitudes of 2^96 and more, as C# does.
    explicit operator engine::Decimal() const { return engine::Decimal(core); }

    // Each result is rounded to 5 places. % is C's fmod: the remainder has the sign of a.
    friend BigNumber operator+(BigNumber a, BigNumber b) { return BigNumber(Round5(a.core + b.core)); }
    friend BigNumber operator-(BigNumber a, BigNumber b) { return BigNumber(Round5(a.core - b.core)); }
    friend BigNumber operator*(BigNumber a, BigNumber b) { return BigNumber(Round5(a.core * b.core)); }
    friend BigNumber operator/(BigNumber a, BigNumber b) { return BigNumber(Round5(a.core / b.core)); }
    friend BigNumber operator%(BigNumber a, BigNumber b);
    BigNumber& operator+=(BigNumber b) { return *this = *this + b; }
    BigNumber& operator-=(BigNumber b) { return *this = *this - b; }
    BigNumber& operator*=(BigNumber b) { return *this = *this * b; }
    BigNumber& operator/=(BigNumber b) { return *this = *this / b; }
    BigNumber& operator%=(BigNumber b) { return *this = *this % b; }

    // The IEEE comparisons of the cores: false whenever a NaN takes part, and NaN != NaN.
    friend bool operator==(BigNumber a, BigNumber b) { return a.core == b.core; }
    friend bool operator!=(BigNumber a, BigNumber b) { return a.core != b.core; }
    friend bool operator<(BigNumber a, BigNumber b) { return a.core < b.core; }
    friend bool operator>(BigNumber a, BigNumber b) { return a.core > b.core; }
    friend bool operator<=(BigNumber a, BigNumber b) { return a.core <= b.core; }
    friend bool operator>=(BigNumber a, BigNumber b) { return a.core >= b.core; }

    // -1, 0 or 1; a NaN orders below every number and equal to another NaN.
    int CompareTo(BigNumber b) const;
    // Like the object equality it stands for: a BigNumber is equal when the cores are (NaN equals
    // NaN); a double when it equals the core (IEEE); any other type of value never.
    bool Equals(BigNumber other) const;
    bool Equals(double other) const { return core == other; }
    template <class T>
    bool Equals(const T&) const {
        return false;
    }
    // The standard double hash: the two 32-bit halves of the bit pattern combined by exclusive or;
    // all NaNs hash alike, and so do +0 and -0.
    int GetHashCode() const;

    // The plain text of the core: at most 15 significant digits, "." as the point whatever the
    // locale, no grouping; exponent form from 10^15 up and below 10^-4 ("1E+15", "1E-05"); "NaN",
    // "Infinity", "-Infinity".
    std::string ToString() const;
    // The display text: Extensions::FormatLargeNumber of the core with the limit 100 ("1.23M").
    // Defined with the display (Extensions.cpp), so the number type itself needs nothing above it.
    std::string ToStringKzr() const;

private:
    static double Round5(double d);
};
