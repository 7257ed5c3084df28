// BigNumber: the 5-place rounding, the operators, comparisons and conversions. Rounded values
// marked "C#" were computed by C# with Math.Round(Math.Round(x, 5, AwayFromZero), 5, AwayFromZero).
#include "kit/BigNumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "engine/Decimal.h"

using namespace engine::literals;

// Failure messages show the double exactly.
inline void PrintTo(const BigNumber& b, std::ostream* os) {
    // 17 significant digits tell any two doubles apart. The longest number, such as
    // -1.7976931348623157e+308, takes 24 characters, which with "BigNumber()" and the closing null
    // makes 36 of the 40.
    char buf[40];
    std::snprintf(buf, sizeof buf, "BigNumber(%.17g)", b.core);
    *os << buf;
}

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal.
std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }

}  // namespace

TEST(BigNumberTest, DoublesAreRoundedToFivePlacesHalfAwayFromZero) {
    struct Case {
        double value;
        double core;
    };
    // The halves go away from zero on both sides: 0.000005 gives 0.00001 and -0.000005 gives
    // -0.00001. For -6950473350915.347 the value scaled by 100000 is near 7e17, beyond the 2^53 up
    // to which doubles hold each integer, so scaling and dividing back shifts the last digit
    // although there are just three places.
    const Case cases[] = {
        {0.123456, 0.12346},
        {1.000005, 1.00001},
        {765.123456, 765.12346},
        {0.000005, 0.00001},
        {-0.000005, -0.00001},
        {0.0000049, 0.0},
        {0.30000000000000004, 0.3},
        {2.5, 2.5},
        {123456789.123456, 123456789.12346},
        // C#, on doubles drawn at random:
        {-6950473350915.347, -6950473350915.348},
        {299853.8735787635, 299853.87358},
        {820.6340301877977, 820.63403},
        {-40559.25227727706, -40559.25228},
        {38.18358794701453, 38.18359},
        {6.394163047147059e-06, 1e-05},
        {5.6456042433369924e-05, 6e-05},
        {803.393879, 803.39388},
        {-0.09429161720643361, -0.09429},
        {-2968295.143436778, -2968295.14344},
        {-6.02693841607633e-06, -1e-05},
        {13023.779999999999, 13023.78},
        {0.004228739535542549, 0.00423},
        {8.456674054477678e-05, 8e-05},
        // 10^16 and more is left alone, fractions and all.
        {1e16, 1e16},
        {12345678901234567.0, 12345678901234567.0},
        {-98765432109876543.0, -98765432109876543.0},
        {1e300, 1e300},
        {INF, INF},
        {-INF, -INF},
    };
    for (const Case& c : cases) EXPECT_EQ(Bits(BigNumber(c.value).core), Bits(c.core)) << c.value;
    // NaN has a check of its own because it has many bit patterns and is unequal to itself.
    EXPECT_TRUE(std::isnan(BigNumber(NaN).core));
    EXPECT_TRUE(std::signbit(BigNumber(-0.000001).core)) << "C#'s rounding keeps the sign of a zero";
    EXPECT_EQ(BigNumber(-0.000001).ToString(), "0");
    // A float widens to double first.
    EXPECT_EQ(BigNumber(0.1f).core, 0.1);
    EXPECT_EQ(BigNumber(1.2345678f).core, 1.23457);
}

TEST(BigNumberTest, IntegersAreExact) {
    EXPECT_EQ(BigNumber(123456789).core, 123456789.0);
    // Written as a subtraction because 2147483648 does not fit an int, so -2147483648 would be a
    // long literal and pick another constructor.
    EXPECT_EQ(BigNumber(-2147483647 - 1).core, -2147483648.0);
    EXPECT_EQ(BigNumber(static_cast<short>(-7)).core, -7.0);
    // More than an int can hold: passing through int would turn it into -294967296.
    EXPECT_EQ(BigNumber(4000000000u).core, 4000000000.0);
    // 2^53 + 1 has no double: the nearest one, ties to even, with no rounding step.
    EXPECT_EQ(Bits(BigNumber((1LL << 53) + 1).core), Bits(9007199254740992.0));
    // 2^53 + 3 lies halfway between the doubles 2^53 + 2 and 2^53 + 4, and the tie goes to the
    // even mantissa, which is + 4.
    EXPECT_EQ(Bits(BigNumber((1LL << 53) + 3).core), Bits(9007199254740996.0));
    // The largest long long is 2^63 - 1, and its nearest double is 2^63.
    EXPECT_EQ(BigNumber(9223372036854775807LL).core, 9223372036854775808.0);
    EXPECT_EQ(BigNumber().core, 0.0);
}

TEST(BigNumberTest, MadeFromDecimalsByTheDecimalToDoubleConversion) {
    EXPECT_EQ(BigNumber(0.123456_m).core, 0.12346);
    EXPECT_EQ(BigNumber(engine::Decimal(1) / 3).core, 0.33333);
    // Far above 10^16, so the converted double is kept without rounding.
    EXPECT_EQ(BigNumber(engine::Decimal::MaxValue).core, 7.9228162514264338e28);
    EXPECT_EQ(BigNumber(-0.123456_m).core, -0.12346);
    // The decimal is exact, but its double is just above -2.000005: the rounding follows the double.
    EXPECT_EQ(BigNumber(-2.000005_m).core, -2.0);
}

TEST(BigNumberTest, SumsOfRoundedValuesCompareEqual) {
    EXPECT_NE(0.1 + 0.2, 0.3);
    EXPECT_TRUE(BigNumber(0.1) + BigNumber(0.2) == BigNumber(0.3));
    BigNumber total;
    // Each += rounds its result, so the small error of a 0.1 step is removed before the next one.
    // Ten plain double additions would end just below 1.
    for (int i = 0; i < 10; ++i) total += BigNumber(0.1);
    EXPECT_TRUE(total == BigNumber(1));
    EXPECT_TRUE(BigNumber(1.1) * BigNumber(1.1) == BigNumber(1.21));
    EXPECT_EQ((BigNumber(10) / BigNumber(3)).core, 3.33333);
    EXPECT_EQ((BigNumber(2) / BigNumber(3)).core, 0.66667);
    EXPECT_EQ((BigNumber(-2) / BigNumber(3)).core, -0.66667);
    EXPECT_EQ((BigNumber(1.00001) - BigNumber(1)).core, 0.00001);
    // The exact product 0.000005 is half a step and goes up to 0.00001; with 0.4 it is 0.000004
    // and goes to zero. The smallest value can thus survive a halving unchanged.
    EXPECT_EQ((BigNumber(0.00001) * BigNumber(0.5)).core, 0.00001);
    EXPECT_EQ((BigNumber(0.00001) * BigNumber(0.4)).core, 0.0);
}

// Each result here is expected to be the plain double operation on the two cores, without a
// rounding step after it.
TEST(BigNumberTest, ValuesFromTenToTheSixteenKeepTheirDoubleThroughEveryOperator) {
    const double big = 12345678901234567890.0, small = 0.123456;
    const BigNumber a(big), b(small);
    // The small operand was rounded when it was made, so the expected values use 0.12346 and not
    // 0.123456.
    EXPECT_EQ(Bits((a + b).core), Bits(big + 0.12346));
    EXPECT_EQ(Bits((a - b).core), Bits(big - 0.12346));
    EXPECT_EQ(Bits((a * b).core), Bits(big * 0.12346));
    EXPECT_EQ(Bits((a / b).core), Bits(big / 0.12346));
    EXPECT_EQ(Bits((a % BigNumber(7)).core), Bits(std::fmod(big, 7.0)));
    const BigNumber c(1e16), d(1.5);
    // Doubles are 2 apart at 10^16, so the sum is 10^16 + 2. The test wants that same double, not
    // a tidier one.
    EXPECT_EQ(Bits((c + d).core), Bits(1e16 + 1.5));
    EXPECT_EQ(Bits((c * d).core), Bits(1.5e16));
}

TEST(BigNumberTest, DivisionByZeroIsNotGuarded) {
    // As in IEEE arithmetic, a nonzero number over zero gives an infinity with the dividend's
    // sign, while 0 / 0 and x % 0 give NaN. The rounding passes these values through, so callers
    // have to check a divisor themselves.
    EXPECT_EQ((BigNumber(5) / BigNumber(0)).core, INF);
    EXPECT_EQ((BigNumber(-5) / BigNumber(0)).core, -INF);
    EXPECT_TRUE(std::isnan((BigNumber(0) / BigNumber(0)).core));
    EXPECT_TRUE(std::isnan((BigNumber(5) % BigNumber(0)).core));
    const BigNumber inf = BigNumber(1) / BigNumber(0);
    EXPECT_EQ((inf + BigNumber(1)).core, INF);
    EXPECT_TRUE(std::isnan((inf - inf).core));
}

// The operators follow IEEE, where a comparison with NaN is false except for !=. Equals() and
// CompareTo() between BigNumbers instead treat NaN as one value, equal to itself and below the
// others, even below minus infinity.
TEST(BigNumberTest, NaNIsUnequalToItselfButEqualsItself) {
    const BigNumber nan = BigNumber(0) / BigNumber(0), one(1);
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
    EXPECT_FALSE(nan < one);
    EXPECT_FALSE(nan > one);
    EXPECT_FALSE(nan <= one);
    EXPECT_FALSE(nan >= one);
    EXPECT_FALSE(one < nan);
    EXPECT_FALSE(nan <= nan);
    EXPECT_TRUE(nan.Equals(nan));
    EXPECT_EQ(nan.CompareTo(nan), 0);
    EXPECT_EQ(nan.CompareTo(one), -1);
    EXPECT_EQ(one.CompareTo(nan), 1);
    EXPECT_EQ(nan.CompareTo(BigNumber(-INF)), -1);
    EXPECT_FALSE(nan.Equals(NaN)) << "against a plain double the test is IEEE equality";
}

TEST(BigNumberTest, CompareToOrdersLikeDoubles) {
    EXPECT_EQ(BigNumber(1).CompareTo(BigNumber(2)), -1);
    EXPECT_EQ(BigNumber(2).CompareTo(BigNumber(1)), 1);
    // 1.000001 is rounded to 1 when the BigNumber is made, so CompareTo() sees equal cores.
    EXPECT_EQ(BigNumber(1.000001).CompareTo(BigNumber(1)), 0);
    EXPECT_EQ(BigNumber(0.0).CompareTo(BigNumber(-0.0)), 0);
    std::vector<BigNumber> values{BigNumber(3), BigNumber(NaN), BigNumber(-INF), BigNumber(0.5), BigNumber(INF)};
    // CompareTo() and not the < operator: with NaN the operator is not a strict weak ordering,
    // which std::sort requires, and the result would be undefined.
    std::sort(values.begin(), values.end(), [](BigNumber a, BigNumber b) { return a.CompareTo(b) < 0; });
    EXPECT_TRUE(std::isnan(values[0].core));
    EXPECT_EQ(values[1].core, -INF);
    EXPECT_EQ(values[2].core, 0.5);
    EXPECT_EQ(values[3].core, 3.0);
    EXPECT_EQ(values[4].core, INF);
}

TEST(BigNumberTest, ComparisonsAreThoseOfTheCores) {
    EXPECT_TRUE(BigNumber(0.5) < BigNumber(1));
    // 1.000004 has become 1, so this holds through equality.
    EXPECT_TRUE(BigNumber(1) <= BigNumber(1.000004));
    EXPECT_TRUE(BigNumber(-1) > BigNumber(-INF));
    EXPECT_TRUE(BigNumber(100) >= 100);
    EXPECT_TRUE(99.999996 >= BigNumber(100)) << "the double is rounded first";
    EXPECT_TRUE(BigNumber(0.0) == BigNumber(-0.0));
    // 0.00001 is the smallest difference that two values of this size can keep.
    EXPECT_TRUE(BigNumber(2) != BigNumber(2.00001));
}

TEST(BigNumberTest, ModulusTakesTheSignOfTheDividend) {
    struct Case {
        double a, b, result;
    };
    // For 0.3 % 0.1 the double remainder is just under 0.1 and is rounded up to it, so a result
    // can equal the divisor. An infinite divisor leaves the dividend as it is, and 10^16 leaves 1
    // when divided by 3.
    const Case cases[] = {
        {-7, 3, -1},    {7, -3, 1},     {7, 3, 1},          {-7, -3, -1},   {5.5, 2, 1.5},
        {0.3, 0.1, 0.1}, {1e16, 3, 1}, {7.5, INF, 7.5}, {-0.00001, 1, -0.00001},
    };
    for (const Case& c : cases) EXPECT_EQ((BigNumber(c.a) % BigNumber(c.b)).core, c.result) << c.a << " % " << c.b;
}

TEST(BigNumberTest, IntegerConversionsTruncateAndAreDefinedEverywhere) {
    struct Case {
        double value;
        int asInt;
        short asShort;
        long long asLong;
    };
    constexpr int IMAX = std::numeric_limits<int>::max(), IMIN = std::numeric_limits<int>::min();
    constexpr short SMAX = std::numeric_limits<short>::max(), SMIN = std::numeric_limits<short>::min();
    constexpr long long LMAX = std::numeric_limits<long long>::max(), LMIN = std::numeric_limits<long long>::min();
    // The fraction is cut off before the range counts: -2147483648.9 becomes the smallest int
    // without saturating, while -2147483649 saturates to the same value. A short given 40000 stops
    // at 32767 instead of wrapping to -25536.
    const Case cases[] = {
        {2.99999, 2, 2, 2},
        {-2.5, -2, -2, -2},
        {-0.99999, 0, 0, 0},
        {123.9, 123, 123, 123},
        {40000, 40000, SMAX, 40000},
        {-40000, -40000, SMIN, -40000},
        {2147483647.5, IMAX, SMAX, 2147483647},
        {2147483648.0, IMAX, SMAX, 2147483648LL},
        {-2147483648.9, IMIN, SMIN, -2147483648LL},
        {-2147483649.0, IMIN, SMIN, -2147483649LL},
        {1e19, IMAX, SMAX, LMAX},
        {-9.3e18, IMIN, SMIN, LMIN},
        {9007199254740993.0, IMAX, SMAX, 9007199254740992LL},
        // C++ leaves these undefined; here they are defined: NaN is 0, the rest saturates.
        {NaN, 0, 0, 0},
        {INF, IMAX, SMAX, LMAX},
        {-INF, IMIN, SMIN, LMIN},
    };
    // The three types are checked from one value, since each has its own limits: 2147483648
    // saturates an int but is exact as a long long.
    for (const Case& c : cases) {
        const BigNumber b(c.value);
        EXPECT_EQ(static_cast<int>(b), c.asInt) << c.value;
        EXPECT_EQ(static_cast<short>(b), c.asShort) << c.value;
        EXPECT_EQ(static_cast<long long>(b), c.asLong) << c.value;
        EXPECT_EQ(static_cast<long>(b), static_cast<long>(c.asLong)) << c.value;
    }
}

TEST(BigNumberTest, FloatDoubleAndDecimalConversions) {
    EXPECT_EQ(static_cast<float>(BigNumber(0.1)), 0.1f);
    // Too large for a float gives an infinity with the sign kept, not the largest float; the
    // integer conversions saturate instead.
    EXPECT_EQ(static_cast<float>(BigNumber(1e300)), std::numeric_limits<float>::infinity());
    EXPECT_EQ(static_cast<float>(BigNumber(-1e300)), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(static_cast<float>(BigNumber(NaN))));
    EXPECT_EQ(static_cast<double>(BigNumber(765.123456)), 765.12346);
    // To decimal keeps 15 significant digits, as C# does.
    EXPECT_EQ(static_cast<engine::Decimal>(BigNumber(0.1)).ToString(), "0.1");
    EXPECT_EQ(static_cast<engine::Decimal>(BigNumber(1.0) / BigNumber(3)).ToString(), "0.33333");
    // The digits after the fifteenth are replaced by zeros: 123456789012345|67890 rounds to
    // 123456789012346|00000.
    EXPECT_EQ(static_cast<engine::Decimal>(BigNumber(12345678901234567890.0)).ToString(), "12345678901234600000");
    // Out of the decimal's range is a clear error, never a wrong value.
    EXPECT_THROW((void)static_cast<engine::Decimal>(BigNumber(1e30)), engine::DecimalOverflow);
    EXPECT_THROW((void)static_cast<engine::Decimal>(BigNumber(NaN)), engine::DecimalOverflow);
    EXPECT_THROW((void)static_cast<engine::Decimal>(BigNumber(-INF)), engine::DecimalOverflow);
}

TEST(BigNumberTest, EqualsFollowsObjectEquality) {
    const BigNumber b(1.5);
    EXPECT_TRUE(b.Equals(BigNumber(1.5)));
    // Here 1.500004 is rounded to 1.5 on the way in; given as a plain double two lines below, it
    // is not.
    EXPECT_TRUE(b.Equals(BigNumber(1.500004)));
    EXPECT_TRUE(b.Equals(1.5));
    EXPECT_FALSE(b.Equals(1.500004)) << "a double is compared as it is";
    EXPECT_FALSE(BigNumber(1).Equals(1)) << "an int is another type of value";
    EXPECT_FALSE(b.Equals(1.5f)) << "so is a float";
    // Null and foreign types compare as unequal and do not raise an error.
    EXPECT_FALSE(b.Equals(nullptr));
    EXPECT_FALSE(b.Equals(std::string("1.5")));
    EXPECT_TRUE(BigNumber(0.0).Equals(BigNumber(-0.0)));
}

TEST(BigNumberTest, HashCodeIsTheStandardDoubleHash) {
    // The hash is the exclusive or of the two 32-bit halves of the double. 1.0 is 3FF00000
    // 00000000 in hex, so the low half adds nothing and the result is 3FF00000, or 1072693248.
    EXPECT_EQ(BigNumber(1).GetHashCode(), 1072693248);
    EXPECT_EQ(BigNumber(0.5).GetHashCode(), 1071644672);
    EXPECT_EQ(BigNumber(-1).GetHashCode(), -1074790400);
    EXPECT_EQ(BigNumber(2.5).GetHashCode(), 1074003968);
    EXPECT_EQ(BigNumber(0.0).GetHashCode(), 0);
    // The two zeros compare equal but differ in the sign bit, so the hash must drop that bit for
    // zero.
    EXPECT_EQ(BigNumber(-0.0).GetHashCode(), 0);
    const BigNumber nan = BigNumber(0) / BigNumber(0);
    EXPECT_EQ(nan.GetHashCode(), 2146435072);
    BigNumber otherNan;
    // A NaN with another sign and other low bits, set on the core directly. Equals() takes the two
    // as equal, so they must hash alike.
    otherNan.core = std::bit_cast<double>(0xFFF8000000000123ull);
    EXPECT_EQ(otherNan.GetHashCode(), nan.GetHashCode());
    // Equal values hash alike.
    EXPECT_EQ(BigNumber(0.1).GetHashCode(), (BigNumber(0.05) + BigNumber(0.05)).GetHashCode());
}

TEST(BigNumberTest, ToStringIsThePlainTextAtFifteenDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // The text turns to exponent form below 0.0001 and from 10^15 on, so 999999999999999 is still
    // written out and 1e15 is not. The value is rounded to five places first: -0.000005 prints as
    // -1E-05.
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {100, "100"},
        {-2.5, "-2.5"},
        {0.123456, "0.12346"},
        {1.000005, "1.00001"},
        {765.123456, "765.12346"},
        {123456789.123456, "123456789.12346"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-0.000005, "-1E-05"},
        {999999999999999, "999999999999999"},
        {1e15, "1E+15"},
        {1e16, "1E+16"},
        {1234567890123456789.0, "1.23456789012346E+18"},
        {12345678901234567890.0, "1.23456789012346E+19"},
        {1.7976931348623157e308, "1.79769313486232E+308"},
        {NaN, "NaN"},
        {INF, "Infinity"},
        {-INF, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(BigNumber(c.value).ToString(), c.text) << c.value;
    // An exact tie at the 16th digit goes away from zero, as C#'s formatting does.
    BigNumber tie;
    // Written to the core directly, so that the constructor's rounding cannot disturb the exact
    // tie. Rounding half to even would give .2 here, and 769027623706044 for the second value.
    tie.core = 32727639066394.25;
    EXPECT_EQ(tie.ToString(), "32727639066394.3");
    tie.core = -769027623706044.5;
    EXPECT_EQ(tie.ToString(), "-769027623706045");
}

TEST(BigNumberTest, TextsIgnoreTheLocale) {
    // Copied into a string because a later setlocale() call may overwrite the text that the
    // pointer refers to.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    const std::locale savedCpp;
    // Separators in the continental manner, 1.234,5. They would show up in the results if a text
    // were made with the global C++ locale.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale takes ownership of the facet and deletes it, so the bare new does not leak.
    std::locale::global(std::locale(std::locale::classic(), new Comma));
    int checked = 0;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "C.UTF-8", "C"}) {
        // setlocale() returns null for a locale that is not installed, and that name is skipped.
        // "C" exists everywhere, so at least one pass is made.
        if (!std::setlocale(LC_ALL, name)) continue;
        ++checked;
        EXPECT_EQ(BigNumber(1234.56789).ToString(), "1234.56789") << name;
        EXPECT_EQ(BigNumber(1e20).ToString(), "1E+20") << name;
        EXPECT_EQ(BigNumber(1234567.891).ToStringKzr(), "1.23M") << name;
    }
    // Both locales are process-wide and would affect the tests that run later. The checks in the
    // loop are EXPECTs, so a failure still reaches these two lines.
    std::setlocale(LC_ALL, savedC.c_str());
    std::locale::global(savedCpp);
    EXPECT_GE(checked, 1);
}

TEST(BigNumberTest, ToStringKzrIsTheDisplayText) {
    EXPECT_EQ(BigNumber(1234567).ToStringKzr(), "1.23M");
    // 999.999999 million is rounded to 1,000 after the unit was chosen, and it does not move on to
    // the next unit.
    EXPECT_EQ(BigNumber(999999999).ToStringKzr(), "1,000M");
    EXPECT_EQ(BigNumber(12.345).ToStringKzr(), "12.34");
    // A negative value is not shortened to millions; it is written in full with its groups.
    EXPECT_EQ(BigNumber(-5000000).ToStringKzr(), "-5,000,000");
}

TEST(BigNumberTest, CompoundAssignmentRounds) {
    BigNumber gold(100);
    gold *= 1.123456;  // the factor is a BigNumber too: 1.12346
    EXPECT_EQ(gold.core, 112.346);
    gold -= 0.000004;  // rounds to nothing
    EXPECT_EQ(gold.core, 112.346);
    // 112.346 / 3 is 37.448666..., kept as 37.44867, and the next steps go on from that rounded
    // value.
    gold /= 3;
    EXPECT_EQ(gold.core, 37.44867);
    gold %= 10;
    EXPECT_EQ(gold.core, 7.44867);
    // The operand becomes 0.00001 before the addition, so the last digit rises by a whole step
    // from 7 to 8.
    gold += 0.000005;
    EXPECT_EQ(gold.core, 7.44868);
}
