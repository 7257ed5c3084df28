/*
 * Turns numbers into display text and rounds them by size or to given places. FormatLargeNumber
 * picks a divisor and suffix from two parallel tables, which are filled on first use, and passes
 * the quotient to AppendNumber. AppendNumber chooses the decimals by size, floors the scaled value
 * to a whole number and has it written by AppendScaledInteger, or by AppendDigits15 once it
 * reaches 10^15. The rounding half is separate: RoundKzr picks the places and calls Round, while
 * Ceil and Floor go through Op.
 */
#include "kit/Extensions.h"

#include "kit/NumberRounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

constexpr double POW10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Indexed by the number of decimals, which AppendNumber keeps at 0, 1 or 2.
constexpr std::int64_t POW10_INT[3] = {1, 10, 100};

// Integer digits with "," between groups of three.
void AppendGrouped(std::string& out, const char* digits, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        // A comma goes in wherever a multiple of three digits remains: for 1234567 that is before
        // the second and the fifth digit, giving "1,234,567".
        if (i > 0 && (length - i) % 3 == 0) out += ',';
        out += digits[i];
    }
}

// |whole| / 10^decimals with up to `decimals` places, trailing zero places dropped. Exact for
// |whole| below 10^15, where the 15-digit text of the quotient is whole's own digits.
void AppendScaledInteger(std::string& out, std::int64_t whole, int decimals) {
    // The negation is done in unsigned arithmetic, which is defined even for the smallest 64-bit
    // value.
    const std::uint64_t magnitude =
        whole < 0 ? 0ull - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    if (whole < 0) out += '-';
    const std::uint64_t divisor = static_cast<std::uint64_t>(POW10_INT[decimals]);
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, magnitude / divisor).ptr;
    AppendGrouped(out, buf, static_cast<std::size_t>(end - buf));
    std::uint64_t fraction = magnitude % divisor;
    if (fraction == 0) return;
    int places = decimals;
    // 150 with two decimals leaves fraction 50, which shrinks to 5 with one place, giving "1.5".
    // The loop ends because a zero fraction has already returned.
    while (fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    out += '.';
    char frac[4];
    // Filled from the right so that leading zeros survive: 105 with two decimals has fraction 5
    // and two places, giving "1.05".
    for (int i = places - 1; i >= 0; --i) {
        frac[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    out.append(frac, static_cast<std::size_t>(places));
}

// The pattern writer for any finite value: its 15 significant digits, rounded half up to
// `decimals` places, trailing zero places dropped, integer digits past the 15th written as zeros.
void AppendDigits15(std::string& out, double v, int decimals) {
    if (v == 0) {
        out += '0';
        return;
    }
    Extensions::Digits15 d = Extensions::SignificantDigits15(v);
    char* digits = d.digits;
    int pointPos = d.pointPosition;
    int count = 15;
    // Index of the first digit to drop. When it is 15 or more, all the digits stay and nothing is
    // rounded.
    const int keep = pointPos + decimals;
    if (keep < count) {
        if (keep < 0) {
            // The first digit lies more than one place beyond the last one kept, so the value is
            // less than a tenth of a unit there and rounds to zero.
            count = 0;
        } else {
            const bool up = digits[keep] >= '5';
            count = keep;
            if (up) {
                int i = keep - 1;
                while (i >= 0 && digits[i] == '9') --i;
                // The carry ran through all the kept digits, or none were kept. 9.996 at two
                // decimals becomes the digit 1 with the point one place further right, "10"; 0.006
                // has no kept digit and becomes "0.01".
                if (i < 0) {
                    digits[0] = '1';
                    count = 1;
                    ++pointPos;
                } else {
                    ++digits[i];
                    count = i + 1;
                }
            }
        }
    }
    while (count > 0 && digits[count - 1] == '0') --count;
    // Returning before the sign is written keeps a negative value that rounds to zero from showing
    // as "-0".
    if (count == 0) {
        out += '0';
        return;
    }
    if (v < 0) out += '-';
    std::string whole;
    if (pointPos <= 0) {
        whole = "0";
    } else {
        for (int i = 0; i < pointPos; ++i) whole += i < count ? digits[i] : '0';
    }
    AppendGrouped(out, whole.data(), whole.size());
    if (count > pointPos) {
        out += '.';
        // A negative index stands for a zero between the point and the first digit: for 0.01 the
        // point position is -1, so one zero precedes the 1.
        for (int i = pointPos; i < count; ++i) out += i < 0 ? '0' : digits[i];
    }
}
}  // namespace

std::array<double, 30> Extensions::FORMAT_PARTITIONS{};
std::array<std::string, 30> Extensions::FORMAT_SUFFIXES{};
// The tables hold zeros and empty strings until InitialisePartitions sets this, so each function
// that reads them tests it first.
bool Extensions::partitionsInitialised = false;

void Extensions::InitialisePartitions() {
    FORMAT_PARTITIONS[0] = 1e6;
    FORMAT_SUFFIXES[0] = "M";
    FORMAT_PARTITIONS[1] = 1e9;
    FORMAT_SUFFIXES[1] = "b";
    FORMAT_PARTITIONS[2] = 1e12;
    FORMAT_SUFFIXES[2] = "T";
    FORMAT_PARTITIONS[3] = 1e15;
    FORMAT_SUFFIXES[3] = "Q";
    // No step at 10^18: "Q" runs up to 10^21. The running product drifts a little above the exact
    // powers of ten from Q10 on, and the table keeps that drift.
    double partition = 1e21;
    int counter = 1;
    // Entries 4 to 29 become Q1 to Q26, with divisors from 10^21 to about 10^171.
    for (std::size_t i = 4; i < FORMAT_PARTITIONS.size(); ++i) {
        FORMAT_PARTITIONS[i] = partition;
        FORMAT_SUFFIXES[i] = "Q" + std::to_string(counter);
        partition *= 1e6;
        ++counter;
    }
    partitionsInitialised = true;
}

const std::array<double, 30>& Extensions::FormatPartitions() {
    if (!partitionsInitialised) InitialisePartitions();
    return FORMAT_PARTITIONS;
}

const std::array<std::string, 30>& Extensions::FormatSuffixes() {
    if (!partitionsInitialised) InitialisePartitions();
    return FORMAT_SUFFIXES;
}

void Extensions::AppendNumber(std::string& out, BigNumber d, double limitForTwoDecimalPlaces) {
    const double x = d.core;
    // NaN must leave first: it fails the comparisons below and would otherwise reach the
    // two-decimal branch.
    if (std::isnan(x)) {
        out += "NaN";
        return;
    }
    int decimals;
    double whole;
    if (d >= BigNumber(1000)) {
        decimals = 0;
        whole = std::floor(x);
    } else if (d >= BigNumber(limitForTwoDecimalPlaces)) {
        decimals = 1;
        // The product is a BigNumber, so it is rounded to 5 places before the floor. Without that,
        // 1.15 times 100 in the branch below comes out just under 115 as a double and would show
        // as "1.14".
        whole = std::floor((d * BigNumber(10)).core);
    } else {
        decimals = 2;
        whole = std::floor((d * BigNumber(100)).core);
    }
    // Tests the scaled value, so that what follows works on a finite number.
    if (std::isinf(whole)) {
        out += whole > 0 ? "Infinity" : "-Infinity";
        return;
    }
    // Below 10^15 the value fits the 64-bit integer exactly, and the decimal point can be placed
    // by integer division.
    if (std::fabs(whole) < 1e15) {
        AppendScaledInteger(out, static_cast<std::int64_t>(whole), decimals);
    } else {
        AppendDigits15(out, whole / POW10[decimals], decimals);
    }
}

std::string Extensions::FormatNumber(BigNumber d, double limitForTwoDecimalPlaces) {
    std::string out;
    AppendNumber(out, d, limitForTwoDecimalPlaces);
    return out;
}

std::string Extensions::FormatLargeNumber(double d, double limitForTwoDecimalPlaces) {
    if (!partitionsInitialised) InitialisePartitions();
    std::string out;
    // +Infinity would match the top partition; it gets its fixed text instead.
    if (std::isinf(d) && d > 0) {
        out = "Infinity";
        return out;
    }
    // Goes from the largest divisor down, so the first match is the right suffix. 1234567 matches
    // 10^6, its quotient rounds to 1.23457 and is cut to "1.23M". Negative values and NaN match no
    // entry and fall through to the plain form.
    for (int i = static_cast<int>(FORMAT_PARTITIONS.size()) - 1; i >= 0; --i) {
        if (FORMAT_PARTITIONS[static_cast<std::size_t>(i)] <= d) {
            // The quotient always gets the ordinary limit, whatever the caller passed.
            AppendNumber(out, BigNumber(d / FORMAT_PARTITIONS[static_cast<std::size_t>(i)]), 100);
            out += FORMAT_SUFFIXES[static_cast<std::size_t>(i)];
            return out;
        }
    }
    AppendNumber(out, BigNumber(d), limitForTwoDecimalPlaces);
    return out;
}

std::string Extensions::ToStringKzr(const engine::Decimal& value) { return FormatLargeNumber(value.ToDouble(), 100); }
std::string Extensions::ToStringKzr(double value) { return FormatLargeNumber(value, 100); }
std::string Extensions::ToStringKzr(float value) { return FormatLargeNumber(static_cast<double>(value), 100); }
std::string Extensions::ToStringKzr(int value) { return FormatLargeNumber(value, 100); }

std::string Extensions::ToStringPower(const engine::Decimal& value) {
    // With this limit 155.678 keeps two decimals, "155.67", while 165.678 shows as "165.6".
    return FormatNumber(BigNumber(value.ToDouble()), 160);
}

double Extensions::Round(double d, int places) { return numbers::Round(d, places); }

Extensions::Digits15 Extensions::SignificantDigits15(double v) { return numbers::SignificantDigits15(v); }

std::string BigNumber::ToStringKzr() const { return Extensions::FormatLargeNumber(core, 100); }

engine::Decimal Extensions::Round(const engine::Decimal& d, int places) {
    return engine::Decimal::Round(d, places, engine::Decimal::MidpointRounding::AWAY_FROM_ZERO);
}

double Extensions::RoundKzr(double d) {
    // The size is judged before rounding, so 99.96 is rounded to one place and becomes 100.
    const int places = d >= 100 ? 0 : (d >= 10 ? 1 : 2);
    return Round(d, places);
}

engine::Decimal Extensions::RoundKzr(const engine::Decimal& d) {
    const int places = d >= 100 ? 0 : (d >= 10 ? 1 : 2);
    return Round(d, places);
}

BigNumber Extensions::RoundKzr(BigNumber d) { return BigNumber(RoundKzr(d.core)); }

double Extensions::Ceil(double d, int places) {
    return Op(d, places, [](double x) { return std::ceil(x); });
}

double Extensions::Floor(double d, int places) {
    return Op(d, places, [](double x) { return std::floor(x); });
}

engine::Decimal Extensions::Ceil(const engine::Decimal& d, int places) {
    return Op(d, places, engine::Decimal::Ceiling);
}

engine::Decimal Extensions::Floor(const engine::Decimal& d, int places) {
    return Op(d, places, engine::Decimal::Floor);
}

double Extensions::Op(double d, int decimalPlaces, const std::function<double(double)>& fn) {
    // Also guards the table lookup below, whose last index is 15.
    engine::Check(decimalPlaces >= 0 && decimalPlaces <= 15,
                  "Extensions::Op: decimal places must be 0 to 15 (the game uses 1 or 2)");
    const double factor = POW10[decimalPlaces];
    // fn gets the plain product, without the 5-place rounding of the display path. Ceil of 1.21 at
    // one place takes 12.1 up to 13 and returns 1.3.
    return fn(d * factor) / factor;
}

engine::Decimal Extensions::Op(const engine::Decimal& d, int decimalPlaces,
                               const std::function<engine::Decimal(const engine::Decimal&)>& fn) {
    engine::Check(decimalPlaces >= 0 && decimalPlaces <= engine::Decimal::MAX_SCALE,
                  "Extensions::Op: decimal places must be 0 to 28 (the game uses 1 or 2)");
    engine::Decimal factor = 1;
    // Built by decimal multiplication, so the factor is an exact power of ten.
    for (int i = 0; i < decimalPlaces; ++i) factor *= 10;
    return fn(d * factor) / factor;
}

std::string Extensions::FormatWholeNumber(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    const double rounded = std::round(value);
    // Beyond 15 digits the display's own digit rules take over.
    if (std::fabs(rounded) >= 1e15) return FormatNumber(BigNumber(rounded), 100);
    const long long whole = static_cast<long long>(std::fabs(rounded));
    std::string digits = std::to_string(whole);
    std::string out;
    // Tests the rounded value: -0.4 rounds to a negative zero, which is not below 0, and shows as
    // "0".
    if (rounded < 0) out += '-';
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
