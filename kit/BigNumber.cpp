/*
 * Does the number type's work that goes beyond inline arithmetic: rounding on construction,
 * saturating conversion to integers, ordering, hashing and plain text. The arithmetic operators
 * and the constructors from double and decimal pass through Round5, which hands the rounding to
 * numbers::Round. ToString takes its digits from numbers::SignificantDigits15 and lays them out
 * itself. NaN, infinities and zero are sorted out before the general steps, because ordinary
 * comparisons and digit extraction do not cover them.
 */
#include "kit/BigNumber.h"

#include <bit>
#include <cmath>
#include <limits>

#include "kit/NumberRounding.h"

namespace {

static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559,
              "BigNumber relies on IEEE doubles and floats");

// Truncation toward zero that is defined for every double: NaN is 0, the rest saturates.
template <class Int>
Int TruncateSaturating(double v) {
    if (std::isnan(v)) return 0;
    // The minimum is a power of two, so both bounds are exact doubles.
    constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
    // For a 32-bit int this is 2^31, one past the maximum. The maximum of a 64-bit type, 2^63 - 1,
    // has no exact double, so the test is against this exclusive bound and not against the maximum
    // itself.
    constexpr double highExclusive = -low;
    if (v <= low) return std::numeric_limits<Int>::min();
    if (v >= highExclusive) return std::numeric_limits<Int>::max();
    // The cast is defined here because NaN and both out-of-range sides have already returned.
    return static_cast<Int>(v);
}

}  // namespace

double BigNumber::Round5(double d) { return numbers::Round(d, ACCURATE_DIGITS); }

BigNumber::BigNumber(double val) : core(Round5(val)) {}

BigNumber::BigNumber(const engine::Decimal& val) : BigNumber(val.ToDouble()) {}

BigNumber::operator int() const { return TruncateSaturating<int>(core); }
BigNumber::operator short() const { return TruncateSaturating<short>(core); }
BigNumber::operator long() const { return TruncateSaturating<long>(core); }
BigNumber::operator long long() const { return TruncateSaturating<long long>(core); }

BigNumber operator%(BigNumber a, BigNumber b) { return BigNumber(BigNumber::Round5(std::fmod(a.core, b.core))); }

int BigNumber::CompareTo(BigNumber b) const {
    if (core < b.core) return -1;
    if (core > b.core) return 1;
    if (core == b.core) return 0;
    // Reached only when a NaN takes part, since two ordinary numbers always satisfy one of the
    // three tests above.
    if (std::isnan(core)) return std::isnan(b.core) ? 0 : -1;
    return 1;
}

bool BigNumber::Equals(BigNumber other) const {
    return core == other.core || (std::isnan(core) && std::isnan(other.core));
}

int BigNumber::GetHashCode() const {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(core);
    // Subtracting 1 makes +0 wrap round to all ones and turns -0 into 0x7FFFFFFFFFFFFFFF, so with
    // the sign bit cleared both land at or above this bound, as NaNs do. An infinity drops just
    // below it and keeps its full bits.
    constexpr std::uint64_t positiveInfinityBits = 0x7FF0000000000000ull;
    // NaN or zero: keep only the exponent bits, so every NaN and both zeros hash alike.
    if (((bits - 1) & ~(1ull << 63)) >= positiveInfinityBits) bits &= positiveInfinityBits;
    return static_cast<int>(static_cast<std::uint32_t>(bits) ^ static_cast<std::uint32_t>(bits >> 32));
}

std::string BigNumber::ToString() const {
    if (std::isnan(core)) return "NaN";
    if (std::isinf(core)) return core > 0 ? "Infinity" : "-Infinity";
    // Catches -0 as well, so no "-0" is written, and keeps zero away from SignificantDigits15,
    // which needs a nonzero value.
    if (core == 0) return "0";
    const numbers::Digits15 d = numbers::SignificantDigits15(core);
    std::string digits(d.digits, d.digits + 15);
    // The digits read as 0.d1d2..., so 1234.5 has point position 4 and exponent 3.
    const int exponent = d.pointPosition - 1;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out;
    if (core < 0) out += '-';
    const int count = static_cast<int>(digits.size());
    if (exponent >= 15 || exponent <= -5) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    } else if (exponent >= 0) {
        // 1234.5 has digits "12345" and 4 whole places, giving "1234" + "." + "5". 1200 has digits
        // "12", so two zeros are appended.
        const int whole = exponent + 1;
        if (count <= whole) {
            out += digits;
            out.append(static_cast<std::size_t>(whole - count), '0');
        } else {
            out.append(digits, 0, static_cast<std::size_t>(whole));
            out += '.';
            out.append(digits, static_cast<std::size_t>(whole), std::string::npos);
        }
    } else {
        out += "0.";
        // 0.05 has exponent -2, so one zero goes between the point and the digit 5.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    }
    return out;
}

