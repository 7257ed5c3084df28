// Reading JSON with numbers typed by their written form, and writing records by their field names.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Json.h"
#include "tests/support/SameJson.h"

namespace {

using platform::Json;

TEST(JsonReading, NumbersAreTypedByHowTheyAreWritten) {
    enum class Kind { UNSIGNED, SIGNED, DOUBLE, REFUSED };
    struct Case {
        const char* text;
        Kind kind;
    };
    const Case cases[] = {
        {"5", Kind::UNSIGNED},
        {"0", Kind::UNSIGNED},
        {"18446744073709551615", Kind::UNSIGNED},
        {"-5", Kind::SIGNED},
        {"-0", Kind::SIGNED},
        {"-9223372036854775808", Kind::SIGNED},
        {"5.0", Kind::DOUBLE},
        {"5e0", Kind::DOUBLE},
        {"5E0", Kind::DOUBLE},
        {"-5.5", Kind::DOUBLE},
        {"1e30", Kind::DOUBLE},
        // Whole numbers too large for 64 bits would otherwise turn into doubles unseen.
        {"18446744073709551616", Kind::REFUSED},
        {"-9223372036854775809", Kind::REFUSED},
        {"05", Kind::REFUSED},
        {"+5", Kind::REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto value = platform::ParseJson(std::string("[") + c.text + "]", &error);
        if (c.kind == Kind::REFUSED) {
            EXPECT_FALSE(value.has_value());
            EXPECT_FALSE(error.empty());
            continue;
        }
        ASSERT_TRUE(value.has_value()) << error;
        const Json& number = (*value)[0];
        EXPECT_EQ(number.is_number_unsigned(), c.kind == Kind::UNSIGNED);
        EXPECT_EQ(number.is_number_integer() && !number.is_number_unsigned(), c.kind == Kind::SIGNED);
        EXPECT_EQ(number.is_number_float(), c.kind == Kind::DOUBLE);
    }
}

TEST(JsonReading, KeepsKeyOrderAndNesting) {
    const auto value = platform::ParseJson(R"({"zeta":1,"alpha":{"b":[true,null,"x"],"a":2.5},"mid":-3})");
    ASSERT_TRUE(value.has_value());
    std::vector<std::string> keys;
    for (const auto& [key, _] : value->items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(platform::JsonText(*value), R"({"zeta":1,"alpha":{"b":[true,null,"x"],"a":2.5},"mid":-3})");
}

TEST(JsonReading, RefusesWhatIsNotOneJsonValue) {
    const char* texts[] = {"", "{", R"({"a":1,})", "[1] [2]", "{'a':1}", "nan", "\"\xff\""};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(platform::ParseJson(text, &error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

// An object of more keys than the fast reader tells apart at a glance, some of them repeated
// (first where they came, last value), with texts and containers among the values.
std::string ManyKeys() {
    std::string text = "{";
    for (int i = 0; i < 150; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += R"("k7":"again","k149":[1,{"k7":2}],"k0":{"a":1},"k64":null,"k7":-1.5})";
    return text;
}

// ParseJson reads with a fast reader and leaves what it refuses to the reference reader; either
// way a text reads as the reference reader reads it, kinds of numbers, key order, repeated keys
// and errors included.
TEST(JsonReading, TheFastReaderReadsEveryTextAsTheReferenceReader) {
    const std::string texts[] = {
        ManyKeys(),
        // Long keys alike at both ends, told apart only in the middle; short keys alike but for one byte.
        R"({"aaaaaaaaaXaaaaaaaaa":1,"aaaaaaaaaYaaaaaaaaa":2,"aaaaaaaaaXaaaaaaaaa":3,"ab":4,"ac":5,"ab":6})",
        R"({"abc":1,"aXc":2,"abcd":3,"abXd":4,"abc":5,"abcdefgh":6,"abcdefgX":7,"abcdefgh":8})",
        R"({"a":1,"b":-2,"c":3.5,"d":"x","e":true,"f":null,"g":[],"h":{}})",
        "[-0]", "[-0.0]", "[0, -0, 1]", R"({"n":-0})", "[-0 ]", "-0", "[-0e1, -0E0, -0.5]", R"(["-0", "a-0b"])",
        R"({"colour":"0-128-0-255","n":0})", R"(["0-128-0-255", -0])", R"({"a": -0})", "[\n\t-0\r]", R"(["x:-0,"])",
        "[18446744073709551615, 9223372036854775807, 9223372036854775808, -9223372036854775808]",
        "[18446744073709551616]", "[-9223372036854775809]", "[1e400]", "[-1e400]", "[1e-400]", "[-1e-400]",
        "[4.9e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.1, 123456789012345678901234567890]",
        R"({"k":1,"k":{"x":2},"j":0,"k":[3]})", R"({"":1,"a":2,"":3})",
        R"(["\u0000", "\ud83d\ude00", "\u00e9\n\t\"\\\/", "caf\u00e9"])", R"(["\ud800"])", "[\"\xc3\xa9\"]",
        "\xEF\xBB\xBF[1]", "  [1]  \n", "[1] x", "[01]", "[1.]", "[.5]", "[+1]", "[1,]", "{\"a\" 1}", "", " ",
        "nul", "[tru]", "\"\xff\"", "[\"\xed\xa0\x80\"]", std::string("[1]\0", 4),
        std::string(1500, '[') + std::string(1500, ']'),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        std::string fastError, referenceError;
        const auto fast = platform::ParseJson(text, &fastError);
        const auto reference = platform::ParseJsonByReference(text, &referenceError);
        ASSERT_EQ(fast.has_value(), reference.has_value()) << fastError << " / " << referenceError;
        if (fast) {
            EXPECT_TRUE(testsupport::SameJson(*fast, *reference)) << platform::JsonText(*fast);
        } else {
            EXPECT_EQ(fastError, referenceError);
        }
    }
}

// A value's blocks may be given back on a thread other than the one that made them, and a thread
// that ends gives back the blocks it kept (the sanitizer build would report them lost).
TEST(JsonReading, ValuesLiveAndDieOnAnyThread) {
    const std::string text = ManyKeys();
    const std::optional<Json> mainRead = platform::ParseJson(text);
    ASSERT_TRUE(mainRead.has_value());
    std::optional<Json> threadRead;
    std::thread reader([&] {
        for (int i = 0; i < 3; ++i) threadRead = platform::ParseJson(text);  // each read frees the last
        std::optional<Json> copy = mainRead;                                  // made here, freed here
        EXPECT_TRUE(copy && testsupport::SameJson(*copy, *mainRead));
    });
    reader.join();
    ASSERT_TRUE(threadRead.has_value());
    EXPECT_TRUE(testsupport::SameJson(*threadRead, *mainRead));
    threadRead.reset();  // made on the ended thread, freed here
    EXPECT_TRUE(testsupport::SameJson(*platform::ParseJson(text), *mainRead));
}

TEST(JsonWriting, InvalidTextIsReplacedNotThrown) {
    const Json value = std::string("a\xff" "b");
    std::string text;
    EXPECT_NO_THROW(text = platform::JsonText(value));
    EXPECT_EQ(text.front(), '"');
}

TEST(JsonExcerpt, CutsDepthAndLengthAndKeepsShortValuesWhole) {
    const Json nested = *platform::ParseJson(R"({"a":[1,{"b":[2]}],"e":[],"o":{}})");
    EXPECT_EQ(platform::JsonExcerpt(nested), platform::JsonText(nested));
    EXPECT_EQ(platform::JsonExcerpt(nested, 2), R"({"a":[1,{...}],"e":[],"o":{}})");
    EXPECT_EQ(platform::JsonExcerpt(nested, 0), "{...}");

    Json numbers = Json::array();
    for (int i = 0; i < 100000; ++i) numbers.push_back(i);
    const std::string cut = platform::JsonExcerpt(numbers, 8, 20);
    EXPECT_EQ(cut, platform::JsonText(numbers).substr(0, 20) + "...");

    // A cut never splits a character.
    const Json accents = std::string(100, 'a') + "\xC3\xA9\xC3\xA9";  // the quote and 100 bytes come first
    EXPECT_EQ(platform::JsonExcerpt(accents, 8, 102), "\"" + std::string(100, 'a') + "...");
    EXPECT_EQ(platform::JsonExcerpt(accents, 8, 103), "\"" + std::string(100, 'a') + "\xC3\xA9...");
}

TEST(JsonExcerpt, AValueNestedFarDeeperThanTheStackIsWrittenShort) {
    constexpr int DEPTH = 200000;
    const auto deep = platform::ParseJson(std::string(DEPTH, '[') + std::string(DEPTH, ']'));
    ASSERT_TRUE(deep.has_value());
    EXPECT_EQ(platform::JsonExcerpt(*deep), "[[[[[[[[[...]]]]]]]]]");
}

// Freeing goes through nested calls only so deep; past that a value is taken apart on the heap, so
// a value nested far deeper than the stack, objects and arrays by turns with texts on the way, is
// freed whole (the sanitizer build reports any block left behind).
TEST(JsonFreeing, AValueNestedFarDeeperThanTheStackIsFreedWhole) {
    constexpr int DEPTH = 300000;
    Json root = Json::array();
    Json* inner = &root;
    for (int level = 0; level < DEPTH; ++level) {
        if (level % 2 == 0) {
            inner->push_back(std::string(40, 'a'));  // a text longer than fits in place
            inner->push_back(Json::object());
            inner = &inner->back();
        } else {
            (*inner)["a key longer than sixteen bytes"] = level;
            inner = &((*inner)["next"] = Json::array());
        }
    }
    inner->push_back(Json::binary({1, 2, 3}));
    root = nullptr;
    EXPECT_TRUE(root.is_null());

    // A value read after it is read and freed as any other.
    std::optional<Json> shallow =
        platform::ParseJson(R"({"a":[1,"two",{"b":[3.5,null]}],"c":"a text longer than sixteen"})");
    ASSERT_TRUE(shallow.has_value());
    shallow.reset();
}

enum class Colour { RED = 3, BLUE = 7 };

struct Metadata {
    int relicId = 12;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"relicId", &Metadata::relicId}};
};

struct Purchase {
    std::string purchaseKey = "salvageRelic";
    int expectedCost = 30;
    double percent = 5;
    bool confirmed = true;
    Colour colour = Colour::BLUE;
    std::vector<std::int64_t> ids{-1, 9007199254740993};
    std::optional<Metadata> metadata = Metadata{};
    std::optional<Metadata> none;
    static constexpr auto FIELDS = std::tuple{
        platform::JsonField{"purchaseKey", &Purchase::purchaseKey}, platform::JsonField{"expectedCost", &Purchase::expectedCost},
        platform::JsonField{"percent", &Purchase::percent},         platform::JsonField{"confirmed", &Purchase::confirmed},
        platform::JsonField{"colour", &Purchase::colour},           platform::JsonField{"ids", &Purchase::ids},
        platform::JsonField{"metadata", &Purchase::metadata},       platform::JsonField{"none", &Purchase::none}};
};

TEST(JsonWriting, RecordsAreWrittenByFieldNameInOrder) {
    EXPECT_EQ(platform::JsonText(platform::ToJson(Purchase{})),
              R"({"purchaseKey":"salvageRelic","expectedCost":30,"percent":5.0,"confirmed":true,"colour":7,)"
              R"("ids":[-1,9007199254740993],"metadata":{"relicId":12},"none":null})");
}

TEST(JsonWriting, WrittenRecordsReadBackWithTheirKinds) {
    const auto back = platform::ParseJson(platform::JsonText(platform::ToJson(Purchase{})));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE((*back)["percent"].is_number_float()) << "a double stays a double on the wire";
    EXPECT_TRUE((*back)["expectedCost"].is_number_unsigned());
    EXPECT_TRUE((*back)["ids"][0].is_number_integer());
}

}  // namespace
