// The number display, the rounding routines and the random pick. Expected texts and values marked
// "C#" were produced by C# running the same steps (Math.Round with AwayFromZero, Math.Floor, and the
// invariant custom formats "##,#", "##,0.#", "##,0.##").
#include "kit/Extensions.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Assert.h"
#include "engine/Decimal.h"
#include "engine/Random.h"

using engine::Decimal;
using namespace engine::literals;

namespace {

// NaN compares unequal to everything, itself included, so a rounding result is checked with
// std::isnan and the display by its text.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// One input and the exact text it must give. Both display tables share this type, and the value is
// streamed into the failure message because a loop over rows reports the same source line for each
// of them.
struct TextCase {
    double value;
    const char* text;
};

// ToStringKzr: limit 100, suffixes from a million up.
const TextCase KZR_CASES[] = {
    {0, "0"},
    {0.5, "0.5"},
    {0.999, "0.99"},
    {12.345, "12.34"},
    {99.999, "99.99"},
    {100, "100"},
    {123.456, "123.4"},
    {999.99, "999.9"},
    {1000, "1,000"},
    {1000.9, "1,000"},
    {12345.67, "12,345"},
    {999999, "999,999"},
    {1000000, "1M"},
    {1234567, "1.23M"},
    {123456789, "123.4M"},
    {999999999, "1,000M"},
    {1e9, "1b"},
    {2.5e12, "2.5T"},
    {1e15, "1Q"},
    {1e16, "10Q"},
    {1e18, "1,000Q"},
    {5e20, "500,000Q"},
    {1e21, "1Q1"},
    {1.5e27, "1.5Q2"},
    {1e75, "1,000,000Q9"},
    {-5000000, "-5,000,000"},
    {-1234.567, "-1,234.57"},
    // C#:
    {-0.001, "-0.01"},
    {0.001, "0"},
    {0.004999, "0"},
    {0.005, "0"},
    {-0.005, "-0.01"},
    {99.995, "99.99"},
    {999.995, "999.9"},
    {999999.995, "999,999"},
    {999999.5, "999,999"},
    {1234567890123456789.0, "1,234Q"},
    {-1234567890123456789.0, "-1,234,567,890,123,460,000"},
    {12345678901234567890.0, "12,345Q"},
    {123456789.123456, "123.4M"},
    {0.000005, "0"},
    {-0.000005, "-0.01"},
    {1e-20, "0"},
    {0.30000000000000004, "0.3"},
    {100.000004, "100"},
    {99.999996, "100"},
    {1.7976931348623157e308,
     "179,769,313,486,232,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,"
     "000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000Q26"},
    // Not numbers: fixed texts, never a suffix.
    {NaN, "NaN"},
    {INF, "Infinity"},
    {-INF, "-Infinity"},
    {-0.0, "0"},
};

// ToStringPower: limit 160, never a suffix.
const TextCase POWER_CASES[] = {
    {123.456, "123.45"},
    {159.99, "159.99"},
    {160, "160"},
    {999.99, "999.9"},
    {1234567, "1,234,567"},
    {159.999996, "160"},
    {0.125, "0.12"},
    {-3.5, "-3.5"},
};

// Runs `check` under every locale the machine has among a few with other separators, and under a
// global C++ locale whose numbers use "," as the point and "." between thousands.
template <class Check>
int UnderOtherLocales(Check check) {
    // A null second argument queries the locale without changing it. The name is copied into a
    // string because later setlocale calls may overwrite the buffer that the returned pointer
    // refers to.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    // A default-constructed std::locale is a copy of the current global one, so this must be taken
    // before the loop replaces it.
    const std::locale savedCpp;
    // Swaps the roles of "," and "." compared with the expected texts, so a formatter that went
    // through the global C++ locale would print 1234.5 as "1.234,5".
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // Each character is a group size, not a digit: "\3" means groups of three, and the last
        // size repeats for the rest of the number.
        std::string do_grouping() const override { return "\3"; }
    };
    // Counts the locales that could be set, so the caller can tell that the check ran at all.
    int used = 0;
    // Installed locales and their spelling differ between machines, hence the two German names.
    // "C" exists everywhere, so at least one pass is guaranteed.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "hi_IN.UTF-8", "C.UTF-8", "C"}) {
        // setlocale returns null and changes nothing when the machine lacks the locale; that name
        // is skipped and not counted.
        if (!std::setlocale(LC_ALL, name)) continue;
        try {
            std::locale::global(std::locale(name));
        } catch (const std::runtime_error&) {
            // The C++ library can refuse a name that the C library accepted. The classic locale
            // then stands in, so the check still runs for this name.
            std::locale::global(std::locale::classic());
        }
        check(name);
        // Copies the global locale and replaces just its number punctuation. The facet is made
        // with the default reference count, so the locales holding it delete it; it must not be
        // deleted here.
        std::locale::global(std::locale(std::locale(), new Comma));
        check(name);
        ++used;
    }
    // Both locales belong to the whole process, so they are put back, or later tests would run
    // under the last one tried.
    std::setlocale(LC_ALL, savedC.c_str());
    std::locale::global(savedCpp);
    return used;
}

}  // namespace

// The value is rounded to five places and then floored: 99.999996 becomes 100, while 99.999 stays
// below the limit and is cut to 99.99. The suffix is picked before that rounding. 999999999 is
// still counted in millions, 999.999999 of them, which rounds to 1000 and reads "1,000M" instead
// of "1b".
TEST(ExtensionsTest, ToStringKzrTable) {
    for (const TextCase& c : KZR_CASES) EXPECT_EQ(Extensions::ToStringKzr(c.value), c.text) << c.value;
}

// Integers, floats and Decimals must follow the same rules as doubles. The largest int is
// 2.147483647 billion, floored to "2.14b"; the smallest has no suffix because negative values are
// written out in full.
TEST(ExtensionsTest, ToStringKzrOfIntsFloatsAndDecimals) {
    EXPECT_EQ(Extensions::ToStringKzr(0), "0");
    EXPECT_EQ(Extensions::ToStringKzr(999), "999");
    EXPECT_EQ(Extensions::ToStringKzr(1234567), "1.23M");
    EXPECT_EQ(Extensions::ToStringKzr(std::numeric_limits<int>::max()), "2.14b");
    EXPECT_EQ(Extensions::ToStringKzr(std::numeric_limits<int>::min()), "-2,147,483,648");
    EXPECT_EQ(Extensions::ToStringKzr(12.345f), "12.34");
    // The nearest float to 0.1 is slightly above it; rounding to five places removes the excess.
    EXPECT_EQ(Extensions::ToStringKzr(0.1f), "0.1");
    // The nearest float is 2499999956992, or 2.499999956992 trillion. Flooring that directly would
    // show "2.49T"; rounding to five places first brings it back to 2.5.
    EXPECT_EQ(Extensions::ToStringKzr(2.5e12f), "2.5T");
    EXPECT_EQ(Extensions::ToStringKzr(12.345_m), "12.34");
    EXPECT_EQ(Extensions::ToStringKzr(999999999_m), "1,000M");
    // The largest Decimal is about 7.92e28. The highest step not above it is 1e27, Q2, which
    // leaves 79.228 and so two floored decimals.
    EXPECT_EQ(Extensions::ToStringKzr(Decimal::MaxValue), "79.22Q2");
    EXPECT_EQ(Extensions::ToStringKzr(-0.001_m), "-0.01");
}

// Each row is checked twice, through the Decimal entry point and through FormatNumber with the
// limit 160 given directly, so the two paths cannot drift apart.
TEST(ExtensionsTest, ToStringPowerTable) {
    for (const TextCase& c : POWER_CASES) {
        EXPECT_EQ(Extensions::ToStringPower(Decimal(c.value)), c.text) << c.value;
        EXPECT_EQ(Extensions::FormatNumber(BigNumber(c.value), 160), c.text) << c.value;
    }
    // Fifteen significant digits are kept, 792281625142643, and the remaining fourteen places are
    // filled with zeros.
    EXPECT_EQ(Extensions::ToStringPower(Decimal::MaxValue), "79,228,162,514,264,300,000,000,000,000");
    // 1.005 floors to 1.00 at two decimals, and the format drops trailing zeros, so no point is
    // left.
    EXPECT_EQ(Extensions::ToStringPower(1.005_m), "1");
}

// The limit chooses between two decimals below it and one decimal from it on; from 1,000 the
// decimals go, and negative values bypass the limit. These rows move the limit around a fixed
// value to show where the branch changes.
TEST(ExtensionsTest, FormatNumberBranchesAndTheLimit) {
    // The limit is itself rounded to 5 places before the comparison.
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(100), 100.000004), "100");
    // 100 is now below the limit and takes the two-decimal branch, but a whole number prints the
    // same in both branches.
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(100), 100.00001), "100");
    // 150.55 is above this limit and keeps one floored decimal; with the limit 200 on the next row
    // the same value keeps both.
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(150.55), 100.00001), "150.5");
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(150.55), 200), "150.55");
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(150.55), 1000000), "150.55");
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(1500.55), 1000000), "1,500") << "from 1,000 never any decimals";
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(0.07), 0), "0") << "one decimal: 0.7 floored";
    // A negative limit is below any positive value, so the one-decimal branch is taken: 12.5
    // floors to 12, giving 1.2.
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(1.25), -1), "1.2");
    // Every branch floors; negative values (always two decimals) floor away from zero.
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(0.01999), 100), "0.01");
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(0.019999), 100), "0.02") << "rounded to 5 places before the floor";
    // Scaled by 100 this is -1.1, whose floor is -2. Cutting the digits off instead would give
    // -0.01.
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(-0.011), 100), "-0.02");
    // A positive value of this size would lose its decimals; a negative one keeps up to two.
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(-999999.5), 100), "-999,999.5");
    // Large values: 15 significant digits, then zeros.
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(1234567890123456789.0), 100), "1,234,567,890,123,460,000");
    // Exactly fifteen digits, so nothing is replaced by a zero; one digit more and the last place
    // would be rounded away.
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(999999999999999.0), 100), "999,999,999,999,999");
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(1e15), 100), "1,000,000,000,000,000");
    // An exact tie at the 16th digit goes up, as C# writes it.
    EXPECT_EQ(Extensions::FormatNumber(BigNumber(7690276237060445.0), 100), "7,690,276,237,060,450");
}

// The suffixes and their steps are two parallel lists of 30 entries: four letters, then Q1 to Q26.
// The test rebuilds the steps and then formats values at and around them.
TEST(ExtensionsTest, SuffixTable) {
    const auto& partitions = Extensions::FormatPartitions();
    const auto& suffixes = Extensions::FormatSuffixes();
    const char* first[] = {"M", "b", "T", "Q"};
    const double firstPartitions[] = {1e6, 1e9, 1e12, 1e15};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(suffixes[i], first[i]);
        EXPECT_EQ(partitions[i], firstPartitions[i]);
    }
    // No step at 10^18; then every 10^6 from 10^21, built by repeated multiplication.
    double running = 1e21;
    // Index 4 is Q1 at 1e21 and index 29 is Q26 at about 1e171, hence i - 3 in the name and 21 + 6
    // * (i - 4) in the exponent.
    for (int i = 4; i < 30; ++i) {
        EXPECT_EQ(suffixes[i], "Q" + std::to_string(i - 3));
        // An exact comparison of doubles. It holds because running is built by the same
        // multiplications in the same order; computing each power separately would differ in the
        // last bits from Q10 on.
        EXPECT_EQ(partitions[i], running) << i;
        const std::string exact = "1e" + std::to_string(21 + 6 * (i - 4));
        // Parsing the text gives the double nearest to the true power of ten, free of the error
        // that repeated multiplication gathers.
        const double power = std::strtod(exact.c_str(), nullptr);
        // Up to Q9 the product is the exact power's double; from Q10 on it drifts above it.
        if (i < 13) {
            EXPECT_EQ(partitions[i], power) << i;
        } else {
            EXPECT_GT(partitions[i], power) << i;
            // The true power lies just below the drifted step, so it does not reach the new
            // suffix. 1e75 is therefore shown as a million of the step before, "1,000,000Q9", not
            // "1Q10".
            EXPECT_EQ(Extensions::ToStringKzr(power), "1,000,000" + suffixes[i - 1]) << exact;
        }
        // A value equal to the step already takes the new suffix, so the comparison with the steps
        // is inclusive.
        EXPECT_EQ(Extensions::ToStringKzr(partitions[i]), "1" + suffixes[i]);
        EXPECT_EQ(Extensions::ToStringKzr(partitions[i] * 2.5), "2.5" + suffixes[i]);
        running *= 1e6;
    }
    // Q26 is the last suffix, so beyond it the number in front grows: 5e174 is 5,000 times 1e171.
    EXPECT_EQ(Extensions::ToStringKzr(5e174), "5,000Q26");
}

TEST(ExtensionsTest, TheCallersLimitAppliesOnlyBelowAMillion) {
    EXPECT_EQ(Extensions::FormatLargeNumber(123.456, 160), "123.45");
    EXPECT_EQ(Extensions::FormatLargeNumber(123.456, 100), "123.4");
    EXPECT_EQ(Extensions::FormatLargeNumber(123456789, 1000), "123.4M");
    EXPECT_EQ(Extensions::FormatLargeNumber(123456789, 0), "123.4M");
    EXPECT_EQ(Extensions::FormatLargeNumber(1234567, 160), "1.23M");
}

// Grouping, decimal point and suffix must come out alike under each locale, so a text built
// through locale-aware printing would fail here on the separators. BigNumber's own ToString is
// held to the same rule.
TEST(ExtensionsTest, TextsAreTheSameWhateverTheLocale) {
    const int used = UnderOtherLocales([](const char* name) {
        EXPECT_EQ(Extensions::ToStringKzr(1234567.891), "1.23M") << name;
        EXPECT_EQ(Extensions::ToStringKzr(12345.67), "12,345") << name;
        EXPECT_EQ(Extensions::ToStringKzr(-1234.567), "-1,234.57") << name;
        EXPECT_EQ(Extensions::ToStringKzr(1e75), "1,000,000Q9") << name;
        EXPECT_EQ(Extensions::ToStringPower(1234567.5_m), "1,234,567") << name;
        EXPECT_EQ(Extensions::FormatNumber(BigNumber(1234567890123456789.0), 100), "1,234,567,890,123,460,000") << name;
        EXPECT_EQ(BigNumber(0.5).ToString(), "0.5") << name;
    });
    EXPECT_GE(used, 1);
}

// Two roundings in a row: to five places, then to the places asked for. 0.123456 at 15 places
// therefore gives 0.12346, since the sixth digit is gone before the second step.
TEST(ExtensionsTest, RoundFiveThenPlacesHalfAwayFromZero) {
    struct Case {
        double value;
        int places;
        double result;
    };
    const Case cases[] = {
        // C#:
        {123.5, 0, 124},
        {12.25, 0, 12},
        {12.25, 2, 12.25},
        {1.234, 2, 1.23},
        {-5.555, 2, -5.56},
        {-5.555, 0, -6},
        {99.995, 2, 100},
        {9.995, 2, 9.99},
        {99.94, 0, 100},
        {0.005, 2, 0.01},
        {-0.005, 2, -0.01},
        {-0.005, 0, 0},
        {1.005, 2, 1},
        {2.675, 2, 2.68},
        {0.125, 2, 0.13},
        {1234.5, 0, 1235},
        {1e16, 2, 1e16},
        {12345678901234567.0, 0, 12345678901234568.0},
        {0.0000049, 5, 0},
        {0.123456, 15, 0.12346},
        {INF, 2, INF},
        {-INF, 0, -INF},
    };
    // Results are compared exactly, not within a tolerance. 2.675 is stored slightly low, but
    // times 100 it gives exactly 267.5 and goes up to 2.68; 9.995 times 100 stays under 999.5 and
    // goes down to 9.99.
    for (const Case& c : cases)
        EXPECT_EQ(Extensions::Round(c.value, c.places), c.result) << c.value << " to " << c.places;
    // An equality check would fail even on a correct result, because NaN is not equal to NaN.
    EXPECT_TRUE(std::isnan(Extensions::Round(NaN, 2)));
}

// The number of places depends on the size: two below 10, one from 10, none from 100. Negative
// values stay at two, so -12.25 is unchanged. The size is judged before the final rounding, so
// 99.995 keeps one place and reads "100.0" as a Decimal.
TEST(ExtensionsTest, RoundKzrBySize) {
    struct Case {
        double value;
        double asDouble;
        // Kept as text because a Decimal remembers its trailing zeros: "10.00" shows that two
        // places were chosen, which comparing numbers would hide.
        const char* asDecimal;
    };
    const Case cases[] = {
        // C#:
        {123.5, 124, "124"},
        {12.25, 12.3, "12.3"},
        {1.234, 1.23, "1.23"},
        {-5.555, -5.56, "-5.56"},
        {99.995, 100, "100.0"},
        {9.995, 9.99, "10.00"},  // the double is just below 9.995; the decimal is not
        {100, 100, "100"},
        {99.94, 99.9, "99.9"},
        {10, 10, "10"},
        {9.999, 10, "10.00"},
        {0.005, 0.01, "0.01"},
        {-0.005, -0.01, "-0.01"},
        {1.005, 1, "1.01"},
        {2.675, 2.68, "2.68"},
        {1e16, 1e16, "10000000000000000"},
        {1234.5, 1235, "1235"},
        {0.125, 0.13, "0.13"},
        {-12.25, -12.25, "-12.25"},
        {1e-7, 0, "0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Extensions::RoundKzr(c.value), c.asDouble) << c.value;
        EXPECT_EQ(Extensions::RoundKzr(Decimal(c.value)).ToString(), c.asDecimal) << c.value;
        // The BigNumber overload must agree with the double one, so its core is compared with that
        // of the expected double.
        EXPECT_EQ(Extensions::RoundKzr(BigNumber(c.value)).core, BigNumber(c.asDouble).core) << c.value;
    }
    // At this size neighbouring doubles are 2 apart, so the odd literal is already stored as
    // ...568 before any rounding. A Decimal holds all 17 digits and returns them unchanged on the
    // next line.
    EXPECT_EQ(Extensions::RoundKzr(12345678901234567.0), 12345678901234568.0);
    EXPECT_EQ(Extensions::RoundKzr(12345678901234567_m).ToString(), "12345678901234567");
    EXPECT_TRUE(std::isnan(Extensions::RoundKzr(NaN)));
}

// 1.0000049 to six places gives 1.000005. With the five-place step used for doubles it would have
// become 1.00000 first.
TEST(ExtensionsTest, DecimalRoundIsHalfAwayFromZeroWithoutTheFivePlaceStep) {
    EXPECT_EQ(Extensions::Round(2.5_m, 0).ToString(), "3");
    EXPECT_EQ(Extensions::Round(-2.5_m, 0).ToString(), "-3");
    EXPECT_EQ(Extensions::Round(1.0000049_m, 6).ToString(), "1.000005");
    EXPECT_EQ(Extensions::Round(1.0000049_m, 5).ToString(), "1.00000");
    // Asking for more places than the value has does not pad it with zeros.
    EXPECT_EQ(Extensions::Round(1.5_m, 3).ToString(), "1.5");
    EXPECT_EQ(Extensions::Round(-5.555_m, 2).ToString(), "-5.56");
    // A Decimal has at most 28 places. Too many throws std::out_of_range here, whereas the double
    // overload goes through the assert handler.
    EXPECT_THROW(Extensions::Round(1_m, 29), std::out_of_range);
}

// Floor goes towards minus infinity and Ceil towards plus infinity, so -1.231 gives -1.24 and
// -1.23. Doubles get no five-place rounding first: 1.1 * 100 is 110.00000000000001, and its
// ceiling gives 1.11. 4.35 * 100 falls just under 435 and floors to 4.34.
TEST(ExtensionsTest, FloorAndCeilAtOneOrTwoPlaces) {
    struct Case {
        double value;
        double floor2, ceil2, floor1, ceil1;
        const char *decimalFloor2, *decimalCeil2, *decimalFloor1, *decimalCeil1;
    };
    const Case cases[] = {
        // C#:
        {1.239, 1.23, 1.24, 1.2, 1.3, "1.23", "1.24", "1.2", "1.3"},
        {1.231, 1.23, 1.24, 1.2, 1.3, "1.23", "1.24", "1.2", "1.3"},
        {1.23, 1.23, 1.23, 1.2, 1.3, "1.23", "1.23", "1.2", "1.3"},
        {-1.231, -1.24, -1.23, -1.3, -1.2, "-1.24", "-1.23", "-1.3", "-1.2"},
        {-1.239, -1.24, -1.23, -1.3, -1.2, "-1.24", "-1.23", "-1.3", "-1.2"},
        {0.1, 0.1, 0.1, 0.1, 0.1, "0.1", "0.1", "0.1", "0.1"},
        {2.675, 2.67, 2.68, 2.6, 2.7, "2.67", "2.68", "2.6", "2.7"},
        {12345.678, 12345.67, 12345.68, 12345.6, 12345.7, "12345.67", "12345.68", "12345.6", "12345.7"},
        {-0.001, -0.01, 0, -0.1, 0, "-0.01", "0", "-0.1", "0"},
        // Binary fractions: the double product lands just off the whole number; the decimal does not.
        {1.1, 1.1, 1.11, 1.1, 1.1, "1.1", "1.1", "1.1", "1.1"},
        {4.35, 4.34, 4.35, 4.3, 4.4, "4.35", "4.35", "4.3", "4.4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Extensions::Floor(c.value, 2), c.floor2) << c.value;
        EXPECT_EQ(Extensions::Ceil(c.value, 2), c.ceil2) << c.value;
        EXPECT_EQ(Extensions::Floor(c.value, 1), c.floor1) << c.value;
        EXPECT_EQ(Extensions::Ceil(c.value, 1), c.ceil1) << c.value;
        // The conversion yields the short decimal value, such as exactly 4.35, which is why the
        // Decimal columns differ from the double ones in the last two rows.
        const Decimal d(c.value);
        EXPECT_EQ(Extensions::Floor(d, 2).ToString(), c.decimalFloor2) << c.value;
        EXPECT_EQ(Extensions::Ceil(d, 2).ToString(), c.decimalCeil2) << c.value;
        EXPECT_EQ(Extensions::Floor(d, 1).ToString(), c.decimalFloor1) << c.value;
        EXPECT_EQ(Extensions::Ceil(d, 1).ToString(), c.decimalCeil1) << c.value;
    }
}

// Op multiplies by 10^places, applies the function and divides back: 1.26 at one place becomes
// 12.6, rounds to 13 and returns 1.3. The function sees the scaled value, so adding 1 inside it at
// two places adds 0.01 to the result.
TEST(ExtensionsTest, OpAppliesTheFunctionAtTheScaledValue) {
    EXPECT_EQ(Extensions::Op(1.26, 1, [](double x) { return std::round(x); }), 1.3);
    EXPECT_EQ(Extensions::Op(1.26, 2, [](double x) { return std::floor(x) + 1; }), 1.27);
    EXPECT_EQ(Extensions::Op(1.26_m, 1, [](const Decimal& x) { return Decimal::Truncate(x); }).ToString(), "1.2");
    EXPECT_EQ(Extensions::Op(1.255_m, 2, [](const Decimal& x) { return Decimal::Round(x); }).ToString(), "1.26");
    // Outside 1 and 2 the rule carries on with 10^places; nonsense places are a programmer error.
    EXPECT_EQ(Extensions::Floor(1.23456, 3), 1.234);
    EXPECT_EQ(Extensions::Floor(1.23456_m, 4).ToString(), "1.2345");
    // Turning a failed assertion into an exception lets EXPECT_THROW observe it. The setter
    // returns the handler it replaces, which is kept to be put back at the end, since the handler
    // outlives the test.
    const auto previous = engine::SetAssertHandler([](std::string_view m) { throw std::logic_error(std::string(m)); });
    EXPECT_THROW(Extensions::Floor(1.0, -1), std::logic_error);
    // 16 places are already too many for a double, and 29 are too many for a Decimal.
    EXPECT_THROW(Extensions::Ceil(1.0, 16), std::logic_error);
    EXPECT_THROW(Extensions::Floor(1_m, 29), std::logic_error);
    EXPECT_THROW(Extensions::Round(1.0, 16), std::logic_error);
    engine::SetAssertHandler(previous);
}

// Seeding again with 42 replays the same sequence, so the picks must match indices drawn directly
// from the engine. That holds only if each pick makes exactly one draw from Range(0, size), whose
// upper end is excluded; an extra draw would shift all later picks.
TEST(ExtensionsTest, GetRandomElementDrawsAUniformIndexFromTheEngine) {
    const std::vector<int> values{10, 20, 30, 40, 50};
    engine::Random::Seed(42);
    std::vector<int> drawn;
    for (int i = 0; i < 200; ++i) drawn.push_back(Extensions::GetRandomElement(values));
    engine::Random::Seed(42);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(drawn[i], values[engine::Random::Range(0, 5)]);

    int counts[5] = {0, 0, 0, 0, 0};
    engine::Random::Seed(7);
    // The values 10 to 50 map to the counters 0 to 4 by dividing by 10 and subtracting 1.
    for (int i = 0; i < 50000; ++i) ++counts[Extensions::GetRandomElement(values) / 10 - 1];
    // 50000 picks over five elements give 10000 each on average. The standard deviation is about
    // 89, so 500 leaves wide room, and the fixed seed makes each run the same.
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);

    // Decimals, enumeration values, texts; vectors, std::array, C arrays and spans.
    const std::array<Decimal, 1> one{1.5_m};
    EXPECT_EQ(Extensions::GetRandomElement(one), 1.5_m);
    enum class Song { NONE, FOREST, CITY };
    const Song songs[] = {Song::FOREST, Song::CITY};
    const Song s = Extensions::GetRandomElement(songs);
    EXPECT_TRUE(s == Song::FOREST || s == Song::CITY);
    std::vector<std::string> names{"a", "b"};
    std::span<const std::string> view(names);
    // Binding by reference keeps the address of what was returned. The span owns nothing, so the
    // pick must refer into names, which has to outlive it.
    const std::string& picked = Extensions::GetRandomElement(view);
    EXPECT_TRUE(&picked == &names[0] || &picked == &names[1]) << "the element itself, not a copy";
}

// With no elements there is nothing a returned reference could refer to. The handler throws, so
// control leaves the call before an element is needed.
TEST(ExtensionsTest, GetRandomElementOfAnEmptyArrayIsAProgrammerError) {
    const auto previous = engine::SetAssertHandler([](std::string_view m) { throw std::logic_error(std::string(m)); });
    const std::vector<int> empty;
    EXPECT_THROW(Extensions::GetRandomElement(empty), std::logic_error);
    engine::SetAssertHandler(previous);
}
