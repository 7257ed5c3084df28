#pragma once
// The game's number routines: the display text of gold, costs, experience and counts (thousands
// separators, then the suffixes "M", "b", "T", "Q" and Q1 to Q26), the display text of power levels,
// rounding by size, ceiling and floor at one or two places, and a random pick from an array.
//
// Every text is culture-independent by construction ("," between thousands, "." as the point):
// nothing here reads the C or C++ locale. Every shown value is floored after a 5-place rounding,
// so a text never rounds up (999,999,999 shows as "1,000M" because the quotient rounds to 1,000
// first). Texts of values that are not numbers are fixed: NaN shows as "NaN", and the infinities
// as "Infinity" and "-Infinity", never with a suffix.
#include <array>
#include <cstddef>
#include <functional>
#include <iterator>
#include <limits>
#include <ranges>
#include <string>

#include "engine/Assert.h"
#include "engine/Decimal.h"
#include "engine/Random.h"
#include "kit/BigNumber.h"
#include "kit/NumberRounding.h"

class Extensions {
public:
    Extensions() = delete;

    // A number below the suffix range: from 1,000 up no decimals ("##,#"), from the (5-place rounded)
    // limit up one decimal ("##,0.#"), below it two ("##,0.##"); trailing zero decimals are dropped.
    // Negative values always take two decimals and floor away from zero (-1234.567 is "-1,234.57").
    // At most 15 significant digits are written; further integer digits are zeros.
    static std::string FormatNumber(BigNumber d, double limitForTwoDecimalPlaces);
    // From 10^6 up: d divided by its partition, written by FormatNumber with the limit 100, then the
    // suffix. Below 10^6 (and for negative values): FormatNumber with the caller's limit.
    static std::string FormatLargeNumber(double d, double limitForTwoDecimalPlaces);
    // FormatLargeNumber with the limit 100: the standard display of gold, costs, experience and counts.
    static std::string ToStringKzr(const engine::Decimal& value);
    static std::string ToStringKzr(double value);
    static std::string ToStringKzr(float value);
    static std::string ToStringKzr(int value);
    // A power level in full: FormatNumber with the limit 160 and never a suffix.
    static std::string ToStringPower(const engine::Decimal& value);

    // A whole number with "," between thousands and no decimals (the "n0" display of counts and
    // timers): rounded half away from zero. Values that are not finite get the fixed texts above.
    static std::string FormatWholeNumber(double value);

    // Half away from zero to 5 places, then to `places` (0 to 15); |d| of 10^16 and more, infinities
    // and NaN come back unchanged. BigNumber rests on this.
    static double Round(double d, int places);
    // Half away from zero to `places` (0 to 28) in decimal arithmetic, no 5-place step.
    static engine::Decimal Round(const engine::Decimal& d, int places);
    // Places by size: 0 from 100 up, 1 from 10 up, else 2 (so negative values keep two).
    static double RoundKzr(double d);
    static engine::Decimal RoundKzr(const engine::Decimal& d);
    static BigNumber RoundKzr(BigNumber d);
    // Ceiling and floor at `places` decimals, through Op.
    static double Ceil(double d, int places);
    static double Floor(double d, int places);
    static engine::Decimal Ceil(const engine::Decimal& d, int places);
    static engine::Decimal Floor(const engine::Decimal& d, int places);
    // fn(d x 10^places) / 10^places. The game passes 1 or 2 places; any of 0 to 15 (0 to 28 for
    // decimals) works, and others are a programmer error.
    static double Op(double d, int decimalPlaces, const std::function<double(double)>& fn);
    static engine::Decimal Op(const engine::Decimal& d, int decimalPlaces,
                              const std::function<engine::Decimal(const engine::Decimal&)>& fn);

    // A uniformly drawn element of a non-empty array (vector, std::array, C array, span), by
    // engine::Random::Range(0, length).
    template <std::ranges::random_access_range Array>
        requires std::ranges::sized_range<Array>
    static decltype(auto) GetRandomElement(Array& array) {
        const auto length = std::ranges::size(array);
        engine::Check(length > 0, "Extensions::GetRandomElement: the array is empty; pass at least one element");
        engine::Check(length <= static_cast<std::size_t>(std::numeric_limits<int>::max()),
                      "Extensions::GetRandomElement: the array is longer than an int can index");
        const int r = engine::Random::Range(0, static_cast<int>(length));
        return std::ranges::begin(array)[r];
    }

    // The digits every text here writes: |v| (finite, not zero) at 15 significant digits, the rest
    // rounded half away from zero as C#'s formatting does; |v| is about 0.d1..d15 x 10^pointPosition.
    using Digits15 = numbers::Digits15;
    static Digits15 SignificantDigits15(double v);

    // The 30 divisors and their suffixes, built on the first display call and kept.
    static const std::array<double, 30>& FormatPartitions();
    static const std::array<std::string, 30>& FormatSuffixes();

private:
    static void InitialisePartitions();
    static void AppendNumber(std::string& out, BigNumber d, double limitForTwoDecimalPlaces);

    static std::array<double, 30> FORMAT_PARTITIONS;
    static std::array<std::string, 30> FORMAT_SUFFIXES;
    static bool partitionsInitialised;
};
