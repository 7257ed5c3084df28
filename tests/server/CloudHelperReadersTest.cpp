// The JSON value readers against values as the server writes them: each case is JSON text, so the
// number types come from the written form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fighters/Character.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "server/CloudHelper.h"
#include "tests/support/SceneFixture.h"

namespace {

using platform::Json;

// Wraps the raw text as the value of key k, so the parser picks the number type from how it is
// written: 3 arrives as a whole number, 3.0 as a floating one. Text that is not valid JSON records
// a test failure and yields an empty object, which a reader of k then sees as a missing key.
// value_or copies the parsed value, so this helper does not suit values nested too deep to copy.
Json Object(const std::string& valueText) {
    auto parsed = platform::ParseJson(R"({"k":)" + valueText + "}");
    EXPECT_TRUE(parsed.has_value()) << valueText;
    return parsed.value_or(Json::object());
}

// A reader's outcome on one value: its result as text, or none when it failed.
template <typename T>
std::optional<std::string> Outcome(const std::function<T(const Json&)>& read, const std::string& valueText) {
    // Parsed before the try block, so the catch below deals with the reader's own error and not
    // with the parsing.
    const Json object = Object(valueText);
    try {
        const T value = read(object);
        // The text form depends on the type. A present text gets quotes, so the text "none" cannot
        // be confused with a null that was read as no text, and both differ from the empty
        // optional that stands for a failed read.
        if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            return value ? "\"" + *value + "\"" : std::string("none");
        } else if constexpr (std::is_same_v<T, bool>) {
            return std::string(value ? "true" : "false");
        } else {
            // Going back through JSON makes the result's type visible: a double 7 prints as 7.0
            // and a decimal's ToString text prints with quotes. An infinite double prints as null.
            return platform::JsonText(Json(value));
        }
    } catch (const CloudHelper::ReadError&) {
        // Just ReadError counts as a failed read. An exception of another type escapes and fails
        // the test, so a reader that leaks a different error is noticed even where a failure is
        // expected.
        return std::nullopt;
    }
}

// The value is JSON text, so a string case has to carry its own quotes, as in R"("3")".
struct Case {
    std::string value;
    std::optional<std::string> result;  // none: the read fails
};

// Callers name T explicitly, because it cannot be deduced from a lambda passed as a std::function.
// T also chooses the text form in Outcome, so it has to be the reader's result type.
template <typename T>
void Check(const char* reader, const std::function<T(const Json&)>& read, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // All cases go through the same EXPECT_EQ, so the trace is what tells which reader and
        // value failed.
        SCOPED_TRACE(std::string(reader) + " of " + c.value);
        EXPECT_EQ(Outcome<T>(read, c.value), c.result);
    }
}

// Converts to the empty Case::result, which makes the failing rows of the tables readable.
const std::nullopt_t FAILS = std::nullopt;

TEST(CloudHelperReaders, WholeNumbersAreReadOnlyWithinTheirType) {
    // The rows sit on both edges of a 32-bit int and one step past each. 3.0 and 3e0 equal three
    // but are written as floating numbers, so they are refused rather than truncated.
    Check<int>("ParseJsonInt", [](const Json& o) { return CloudHelper::ParseJsonInt(o, "k"); },
               {{"5", "5"},
                {"-1", "-1"},
                {"2147483647", "2147483647"},
                {"-2147483648", "-2147483648"},
                {"4294967297", FAILS},  // 2^32 + 1 is out of range, not 1
                {"2147483648", FAILS},
                {"-2147483649", FAILS},
                {"3.0", FAILS},
                {"3e0", FAILS},
                {R"("3")", FAILS},
                {"null", FAILS},
                {"true", FAILS}});
    // -0 fails although its value is zero, so the written minus sign matters and not just the
    // range.
    Check<unsigned>("ParseJsonUint", [](const Json& o) { return CloudHelper::ParseJsonUint(o, "k"); },
                    {{"7", "7"},
                     {"4294967295", "4294967295"},
                     {"4294967296", FAILS},  // 2^32 is out of range, not 0
                     {"-1", FAILS},
                     {"-0", FAILS},
                     {"7.0", FAILS},
                     {"null", FAILS}});
    // 9223372036854775808 is 2^63, one past the largest signed value. It still fits an unsigned
    // 64-bit number, so the reader has to check the range itself instead of relying on the parse
    // to fail.
    Check<std::int64_t>("ParseJsonLong", [](const Json& o) { return CloudHelper::ParseJsonLong(o, "k"); },
                        {{"5", "5"},
                         {"-5", "-5"},
                         {"9223372036854775807", "9223372036854775807"},
                         {"-9223372036854775808", "-9223372036854775808"},
                         {"9223372036854775808", FAILS},
                         {"18446744073709551615", FAILS},  // 2^64 - 1 is out of range, not -1
                         {"5.0", FAILS},
                         {R"("5")", FAILS}});
}

TEST(CloudHelperReaders, DoublesAcceptEveryNumber) {
    // Whole, negative, unsigned and exponent forms all end up as doubles, which the .0 in the
    // results shows. 2^64 - 1 has no exact double and becomes the nearest one,
    // 1.8446744073709552e+19; losing digits is accepted here, unlike in the whole number readers.
    Check<double>("ParseJsonDouble", [](const Json& o) { return CloudHelper::ParseJsonDouble(o, "k"); },
                  {{"7", "7.0"},
                   {"-7", "-7.0"},  // a negative whole number is as good a double as -7.0
                   {"-7.0", "-7.0"},
                   {"2.5e3", "2500.0"},
                   {"18446744073709551615", "1.8446744073709552e+19"},
                   {R"("7")", FAILS},
                   {"null", FAILS},
                   {"false", FAILS}});
    Check<double>("ParseJsonPossiblyInfiniteDouble",
                  [](const Json& o) { return CloudHelper::ParseJsonPossiblyInfiniteDouble(o, "k"); },
                  {{"null", "null"},  // positive infinity; JSON text has no word for it
                   {"12", "12.0"},
                   {"0.5", "0.5"},
                   {R"("x")", FAILS}});
    // The null row above compares printed text, and a NaN would print as null too. Comparing the
    // value itself shows that it is positive infinity.
    const Json nullValue = Object("null");
    EXPECT_EQ(CloudHelper::ParseJsonPossiblyInfiniteDouble(nullValue, "k"), std::numeric_limits<double>::infinity());
}

TEST(CloudHelperReaders, DecimalsKeepFifteenSignificantDigitsAndTheirRange) {
    // The first row has nineteen digits; the fifteenth is a 5 followed by 6789, so it rounds up
    // and the text ends in 346. A whole value loses its trailing .0. 7e28 still fits while 1e30
    // fails on both sides of zero, so an oversized number is an error and is not clamped.
    Check<std::string>("ParseJsonDecimal",
                       [](const Json& o) { return CloudHelper::ParseJsonDecimal(o, "k").ToString(); },
                       {{"0.1234567890123456789", R"("0.123456789012346")"},
                        {"450000000000.0", R"("450000000000")"},
                        {"5", R"("5")"},
                        {"-2.5", R"("-2.5")"},
                        {"7e28", R"("70000000000000000000000000000")"},
                        {"1e30", FAILS},
                        {"-1e30", FAILS},
                        {R"("5")", FAILS},
                        {"null", FAILS}});
    // The typed converter lets ParseJsonList work out its element type. Calls that pass ParseInt
    // directly name int in angle brackets instead.
    const CloudHelper::JsonToThing<engine::Decimal> toDecimal = CloudHelper::ParseDecimal;
    EXPECT_EQ(CloudHelper::ParseJsonList(Object("[1.5e9,2]"), "k", toDecimal),
              (std::vector<engine::Decimal>{engine::Decimal(1500000000), engine::Decimal(2)}));
}

TEST(CloudHelperReaders, BooleansAndTexts) {
    // Nothing is coerced: neither the number 1 nor the text "true" passes for a boolean.
    Check<bool>("ParseJsonBool", [](const Json& o) { return CloudHelper::ParseJsonBool(o, "k"); },
                {{"true", "true"}, {"false", "false"}, {"1", FAILS}, {R"("true")", FAILS}, {"null", FAILS}});
    // Null is a successful read with no text, while "" is a text of length zero. Callers can tell
    // the two apart, and a number is not turned into text.
    Check<std::optional<std::string>>("ParseJsonString",
                                      [](const Json& o) { return CloudHelper::ParseJsonString(o, "k"); },
                                      {{R"("Mash City")", R"("Mash City")"},
                                       {R"("")", R"("")"},
                                       {"null", "none"},
                                       {"5", FAILS},
                                       {"[]", FAILS}});
}

TEST(CloudHelperReaders, ColoursAreFourBytesJoinedByDashes) {
    struct ColourCase {
        std::string text;
        std::optional<engine::Color32> colour;
    };
    // Four parts from 0 to 255 are required, and what follows the fourth is ignored, so both
    // 1-2-3-4-5 and 1-2-3-4- give 1, 2, 3, 4. An empty part fails, which is also why a leading
    // minus does: -1-2-3-4 starts with an empty part before its first dash.
    const ColourCase cases[] = {
        {R"("255-128-0-255")", engine::Color32{255, 128, 0, 255}},
        {R"("1-2-3-4-5")", engine::Color32{1, 2, 3, 4}},
        {R"("0-0-0-0")", engine::Color32{0, 0, 0, 0}},
        {R"("255-128-0")", std::nullopt},
        {R"("256-0-0-0")", std::nullopt},
        {R"("1--3-4")", std::nullopt},
        {R"("1-2-3-x")", std::nullopt},
        {R"("-1-2-3-4")", std::nullopt},
        {R"("1-2-3-4-")", engine::Color32{1, 2, 3, 4}},
        {"null", std::nullopt},
        {"255", std::nullopt},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Json object = Object(c.text);
        // A ReadError leaves this empty, which is what the nullopt rows expect. The row of four
        // zeros still differs from a failure, because it holds a colour.
        std::optional<engine::Color32> got;
        try {
            got = CloudHelper::ParseJsonColour(object, "k");
        } catch (const CloudHelper::ReadError&) {
        }
        EXPECT_EQ(got, c.colour);
    }
    // Each byte is divided by 255, so 51 becomes 0.2.
    const engine::Color asFloats = engine::Color32{255, 0, 51, 255}.ToColor();
    EXPECT_FLOAT_EQ(asFloats.b, 0.2f);
}

TEST(CloudHelperReaders, SkillsByMemberNameInAnyCase) {
    EXPECT_EQ(CloudHelper::ParseJsonSkill(Object(R"("dash")"), "k"), Character::Skill::DASH);
    EXPECT_EQ(CloudHelper::ParseJsonSkill(Object(R"("Thousand_Fang")"), "k"), Character::Skill::THOUSAND_FANG);
    // Null is a valid read meaning no skill, whereas an unknown name or a number throws.
    EXPECT_EQ(CloudHelper::ParseJsonSkill(Object("null"), "k"), std::nullopt);
    EXPECT_THROW(CloudHelper::ParseJsonSkill(Object(R"("FLY")"), "k"), CloudHelper::ReadError);
    EXPECT_THROW(CloudHelper::ParseJsonSkill(Object("3"), "k"), CloudHelper::ReadError);
    // This overload takes the name itself instead of an object and a key. It ignores case as well
    // but does not trim, so the trailing space in the next check makes the name unknown.
    EXPECT_EQ(CloudHelper::ParseJsonSkill("super_dash"), Character::Skill::SUPER_DASH);
    EXPECT_THROW(CloudHelper::ParseJsonSkill("DASH "), CloudHelper::ReadError);
}

TEST(CloudHelperReaders, AMissingKeyFailsEveryKeyReader) {
    // A missing key is not the same as null. The text, skill, list and possibly infinite readers
    // accept null, yet they throw here like the others.
    const Json empty = Json::object();
    EXPECT_THROW(CloudHelper::ParseJsonInt(empty, "k"), CloudHelper::ReadError);
    EXPECT_THROW(CloudHelper::ParseJsonUint(empty, "k"), CloudHelper::ReadError);
    EXPECT_THROW(CloudHelper::ParseJsonLong(empty, "k"), CloudHelper::ReadError);
    EXPECT_THROW(CloudHelper::ParseJsonDouble(empty, "k"), CloudHelper::ReadError);
    EXPECT_THROW(CloudHelper::ParseJsonBool(empty, "k"), CloudHelper::ReadError);
    EXPECT_THROW(CloudHelper::ParseJsonString(empty, "k"), CloudHelper::ReadError);
    EXPECT_THROW(CloudHelper::ParseJsonColour(empty, "k"), CloudHelper::ReadError);
    EXPECT_THROW(CloudHelper::ParseJsonSkill(empty, "k"), CloudHelper::ReadError);
    EXPECT_THROW(CloudHelper::ParseJsonPossiblyInfiniteDouble(empty, "k"), CloudHelper::ReadError);
    EXPECT_THROW(CloudHelper::ParseJsonList<int>(empty, "k", CloudHelper::ParseInt), CloudHelper::ReadError);
    // Keys are compared exactly.
    EXPECT_THROW(CloudHelper::ParseJsonInt(Json{{"K", 1}}, "k"), CloudHelper::ReadError);
}

TEST(CloudHelperReaders, EachFailingReaderLogsItsOwnLine) {
    // The expected lines are listed in the order they are logged, and each case needs at least one
    // because the loop below uses the last line as its trace.
    struct LogCase {
        std::function<void()> read;
        std::vector<std::string> lines;
    };
    // A whole negative number is wrong for the unsigned, boolean, text, colour and skill readers,
    // so one object serves them all. ParseJsonInt would accept it, so that case asks for an absent
    // key.
    const Json object = Object("-1");
    // Where two lines are expected, the first describes the value that could not be converted and
    // the second names the property. In the list case the element 1 converts without a line and
    // just "two" is quoted.
    const std::vector<LogCase> cases = {
        {[&] { CloudHelper::ParseJsonInt(object, "missing"); }, {"ParseJsonInt: Error parsing json property missing"}},
        {[&] { CloudHelper::ParseJsonUint(object, "k"); },
         {"ParseUint: Value could not be parsed as double or UInt64: -1", "ParseUint: Error parsing k"}},
        {[&] { CloudHelper::ParseJsonLong(Object("1.5"), "k"); },
         {"ParseJsonLong: Error converting value 1.5 to long",
          R"(ParseJsonLong: Error parsing json property as long: k of object {"k":1.5})"}},
        {[&] { CloudHelper::ParseJsonDouble(Object(R"("x")"), "k"); },
         {R"(ParseJsonDouble: Value could not be parsed as double or UInt64: "x")",
          "ParseJsonDouble: Unable to parse property k"}},
        {[&] { CloudHelper::ParseJsonBool(object, "k"); }, {"ParseJsonBool: Error parsing json property k"}},
        {[&] { CloudHelper::ParseJsonString(object, "k"); }, {"ParseJsonString: Error parsing json property k"}},
        {[&] { CloudHelper::ParseJsonColour(object, "k"); }, {"ParseJsonColour: Error parsing k"}},
        {[&] { CloudHelper::ParseJsonSkill(object, "k"); }, {"ParseJsonSkill: Error parsing k"}},
        {[&] { CloudHelper::ParseJsonDecimal(Object("1e30"), "k"); },
         {"ParseDecimal: Value is out of the decimal range: 1e+30", "ParseJsonDecimal: Error parsing k"}},
        {[&] { CloudHelper::ParseJsonList<int>(Object(R"([1,"two"])"), "k", CloudHelper::ParseInt); },
         {R"(ParseJsonList: Error converting object in k array. Failed JSON was: "two")",
          "ParseJsonList: Error parsing k"}},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.lines.back());
        // Created afresh for each case and before the read, so it holds the lines of this read
        // alone.
        engine::LogCapture capture;
        EXPECT_THROW(c.read(), CloudHelper::ReadError);
        std::vector<std::string> lines;
        for (const engine::LogLine& line : capture.Lines()) {
            // Lines of other levels are left out of the comparison. Comparing the whole vector
            // then checks the text, the order and that no extra error was logged.
            if (line.level == engine::LogLevel::ERROR) lines.push_back(line.text);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

// A reply nested far deeper than the stack allows to walk recursively: the readers that quote the
// bad value in their lines fail with a short line instead of overflowing the stack.
TEST(CloudHelperReaders, ADeeplyNestedValueFailsWithShortLines) {
    constexpr int DEPTH = 200000;
    const std::string deepText = std::string(DEPTH, '[') + std::string(DEPTH, ']');
    // Held where they were parsed: copying a value this deep would overflow the stack too.
    const auto objectHolder = platform::ParseJson(R"({"k":)" + deepText + "}");
    // The extra pair of brackets makes the deep value the first element of a list, so
    // ParseJsonList gets as far as converting an element.
    const auto listHolder = platform::ParseJson(R"({"k":[)" + deepText + "]}");
    // Has to stop the test on failure, because both holders are dereferenced next.
    ASSERT_TRUE(objectHolder && listHolder);
    const Json& object = *objectHolder;
    const Json& list = *listHolder;
    const Json& deep = object.at("k");
    // The first four readers take the deep value itself. The fifth is handed an array where an
    // object with key k belongs, and the rest find the deep value under k or inside its list.
    const std::vector<std::function<void()>> reads = {
        [&] { CloudHelper::ParseInt(deep); },
        [&] { CloudHelper::ParseUint(deep); },
        [&] { CloudHelper::ParseJsonLong(deep); },
        [&] { CloudHelper::ParseDouble(deep); },
        [&] { CloudHelper::ParseJsonInt(deep, "k"); },
        [&] { CloudHelper::ParseJsonLong(object, "k"); },
        [&] { CloudHelper::ParseJsonDecimal(object, "k"); },
        [&] { CloudHelper::ParseJsonList<int>(list, "k", CloudHelper::ParseInt); },
    };
    for (std::size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE("reader " + std::to_string(i));
        engine::LogCapture capture;
        // Stays empty when nothing was thrown, so the check after the read covers both a missing
        // exception and an exception without a message.
        std::string error;
        try {
            reads[i]();
        } catch (const CloudHelper::ReadError& e) {
            error = e.what();
        }
        EXPECT_FALSE(error.empty());
        // The nested text alone is 400000 characters long, so a message that quoted it in full
        // would be far over this limit. The log lines are held to the same limit whatever their
        // level.
        EXPECT_LE(error.size(), 400u) << error;
        for (const engine::LogLine& line : capture.Lines()) EXPECT_LE(line.text.size(), 400u) << line.text;
    }
}

TEST(CloudHelperReaders, ListsConvertEachElementInOrder) {
    // A null list reads as an empty one, the same as []. An object or a bare number under the key
    // is an error, not a list of one.
    EXPECT_EQ(CloudHelper::ParseJsonList<int>(Object("null"), "k", CloudHelper::ParseInt), std::vector<int>{});
    EXPECT_EQ(CloudHelper::ParseJsonList<int>(Object("[]"), "k", CloudHelper::ParseInt), std::vector<int>{});
    EXPECT_EQ(CloudHelper::ParseJsonList<int>(Object("[3,-1,2]"), "k", CloudHelper::ParseInt),
              (std::vector<int>{3, -1, 2}));
    EXPECT_THROW(CloudHelper::ParseJsonList<int>(Object(R"({"a":1})"), "k", CloudHelper::ParseInt),
                 CloudHelper::ReadError);
    EXPECT_THROW(CloudHelper::ParseJsonList<int>(Object("5"), "k", CloudHelper::ParseInt), CloudHelper::ReadError);

    // 9007199254740993 is 2^53 + 1, which a double cannot hold. Had the id passed through a
    // double, it would come back as 9007199254740992.
    const CloudHelper::JsonToThing<std::int64_t> toId = [](const Json& v) { return CloudHelper::ParseJsonLong(v); };
    EXPECT_EQ(CloudHelper::ParseJsonList(Object("[9007199254740993,-4]"), "k", toId),
              (std::vector<std::int64_t>{9007199254740993, -4}));
    const CloudHelper::JsonToThing<Character::Skill> toSkill = [](const Json& v) {
        // The name overload takes a text, so the type is checked first. Without this, a number in
        // the list would raise the JSON library's own error from get instead of a ReadError.
        if (!v.is_string()) throw CloudHelper::ReadError("a skill is a text");
        return CloudHelper::ParseJsonSkill(v.get<std::string>());
    };
    EXPECT_EQ(CloudHelper::ParseJsonList(Object(R"(["block","KIAI"])"), "k", toSkill),
              (std::vector<Character::Skill>{Character::Skill::BLOCK, Character::Skill::KIAI}));
}

class ServerEndTime : public testsupport::SceneTest {};

TEST_F(ServerEndTime, BecomesATimeOnTheRealTimeClock) {
    // Twenty frames of half a second make exactly 10 seconds, with no rounding in binary, so the
    // clock can be compared for equality. The times below are this 10 plus the milliseconds
    // between the server's now and its end, divided by 1000.
    host.SetFrameStep(0.5);
    RunFrames(20);
    const double now = engine::Time::realtimeSinceStartup();
    ASSERT_EQ(now, 10.0);
    // An end of 0 means no timer and gives 0. The general sum would give 10 - 1000 = -990.
    EXPECT_EQ(CloudHelper::ServerEndTimeToGameEndTime(1'000'000, 0), 0.0f);
    // The end lies 60000 ms ahead, which is 60 seconds, so the timer ends at 10 + 60 = 70 on the
    // game's clock.
    EXPECT_FLOAT_EQ(CloudHelper::ServerEndTimeToGameEndTime(1'000'000, 1'060'000), 70.0f);
    EXPECT_FLOAT_EQ(CloudHelper::ServerEndTimeToGameEndTime(1'000'000, 1'030'000), 40.0f);
    // An end already past gives a timer that has already run out.
    EXPECT_FLOAT_EQ(CloudHelper::ServerEndTimeToGameEndTime(1'000'000, 995'000), 5.0f);
}

}  // namespace
