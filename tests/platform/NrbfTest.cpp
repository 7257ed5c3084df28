/*
 * Checks Nrbf::Write and Nrbf::Read against a stream laid out by hand, against each other, and
 * against damaged input. BoxShape gives the names and types a read expects, BoxValues the values
 * it should end with, and BoxStream the bytes that stand for them. Read fills the record passed
 * in, so the tests start it from other values and then compare members by index. The refusal tests
 * edit BoxStream through Replace, or build a stream of their own, and expect a failed read with a
 * telling error text. A change to the Box fixture has to be made in all three functions, and the
 * byte patterns given to Replace must still match.
 */
#include "platform/Nrbf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using platform::Nrbf;
using platform::NrbfRecord;
using platform::NrbfValue;
using Text = std::optional<std::string>;

// The shape the reader is told to expect, with values that a successful read replaces.
NrbfRecord BoxShape() {
    // Every start value differs from the one in BoxValues, so a member the reader skips shows up.
    // "none" starts as text because its expected result is null, and "label" the other way round.
    return {"Box",
            {{"flag", false},
             {"count", std::int32_t{0}},
             {"big", std::int64_t{0}},
             {"ratio", 0.0f},
             {"label", Text()},
             {"none", Text("placeholder")}}};
}

NrbfRecord BoxValues() {
    // The eight bytes of "big" all differ, so a wrong byte order cannot pass unnoticed. The two
    // strings cover both a present and a null value.
    return {"Box",
            {{"flag", true},
             {"count", std::int32_t{-2}},
             {"big", std::int64_t{0x0102030405060708}},
             {"ratio", 0.5f},
             {"label", Text("hi")},
             {"none", Text()}}};
}

std::string Bytes(std::initializer_list<int> bytes) {
    // Appending byte by byte keeps zero bytes, where a string literal converted to std::string
    // would end at the first one. The int parameter lets values above 0x7F be listed without a
    // cast.
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

// BoxValues() written byte by byte from the format description, with library name "Test".
std::string BoxStream() {
    std::string s;
    // Multi-byte numbers are little-endian throughout, so the root id 1 is the bytes 1, 0, 0, 0.
    s += Bytes({0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0});  // header: root 1, v1.0
    s += Bytes({0x0C, 2, 0, 0, 0, 4}) + "Test";                                    // library 2
    s += Bytes({0x05, 1, 0, 0, 0, 3}) + "Box";                                     // class, object 1
    s += Bytes({6, 0, 0, 0});                                                      // six members
    // A length byte precedes each name, so an edit that changes a name's length must change that
    // byte too.
    s += Bytes({4}) + "flag" + Bytes({5}) + "count" + Bytes({3}) + "big" + Bytes({5}) + "ratio" +
         Bytes({5}) + "label" + Bytes({4}) + "none";
    // The kinds of all six members come first, in member order. The next line then holds one type
    // code for each of the four primitives and nothing for the strings.
    s += Bytes({0, 0, 0, 0, 1, 1});       // four primitives, two strings
    s += Bytes({1, 8, 9, 11});            // Boolean, Int32, Int64, Single
    s += Bytes({2, 0, 0, 0});             // in library 2
    s += Bytes({1});                                            // flag
    s += Bytes({0xFE, 0xFF, 0xFF, 0xFF});                       // count -2
    s += Bytes({8, 7, 6, 5, 4, 3, 2, 1});                       // big
    s += Bytes({0, 0, 0, 0x3F});                                // ratio 0.5
    s += Bytes({0x06, 3, 0, 0, 0, 2}) + "hi";                   // label: string object 3
    s += Bytes({0x0A});                                         // none: null
    s += Bytes({0x0B});                                         // end
    return s;
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    // Just the first match is replaced, so a pattern must be long enough to hit the intended
    // place. Callers add neighbouring bytes for this: {1, 0, 0, 0} alone would match the root id,
    // not the version.
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << "fixture edit not found";
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST(Nrbf, WritesTheStreamOfTheFormatDescription) {
    // The comparison is byte for byte, so it also pins the member order and the ids the writer
    // hands out: 1 for the object, 2 for the library, 3 for the first string.
    EXPECT_EQ(Nrbf::Write(BoxValues(), "Test"), BoxStream());
}

TEST(Nrbf, ReadsTheStreamOfTheFormatDescription) {
    NrbfRecord record = BoxShape();
    std::string error;
    ASSERT_TRUE(Nrbf::Read(BoxStream(), record, &error)) << error;
    EXPECT_EQ(record.members[0].value, NrbfValue(true));
    EXPECT_EQ(record.members[1].value, NrbfValue(std::int32_t{-2}));
    EXPECT_EQ(record.members[2].value, NrbfValue(std::int64_t{0x0102030405060708}));
    EXPECT_EQ(record.members[3].value, NrbfValue(0.5f));
    EXPECT_EQ(record.members[4].value, NrbfValue(Text("hi")));
    EXPECT_EQ(record.members[5].value, NrbfValue(Text()));
}

TEST(Nrbf, RoundTripKeepsExtremeValuesOfEveryType) {
    // Seven bits of length fit in a byte, so 300 becomes 0xAC 0x02, that is 44 + 2 * 128.
    const std::string longText(300, 'x');  // needs a two-byte length prefix
    NrbfRecord written{"Extremes",
                       {{"no", false},
                        {"yes", true},
                        {"intMin", std::numeric_limits<std::int32_t>::min()},
                        {"intMax", std::numeric_limits<std::int32_t>::max()},
                        {"longMin", std::numeric_limits<std::int64_t>::min()},
                        {"longMax", std::numeric_limits<std::int64_t>::max()},
                        {"negativeZero", -0.0f},
                        {"tiny", std::numeric_limits<float>::denorm_min()},
                        {"huge", -std::numeric_limits<float>::max()},
                        {"empty", Text("")},
                        {"unicode", Text("Bj\xC3\xB6rn \xE2\x9C\x93 \xF0\x9F\xA5\x8B")},
                        {"long", Text(longText)},
                        {"null", Text()}}};
    // Copying keeps the names and the type held by each variant, which the reader needs; the loop
    // below then resets the values within those types. Text becomes null, so "empty" must come
    // back as an empty string and not as null.
    NrbfRecord read = written;
    for (auto& m : read.members) {
        // Start from different values so the read has to set each one.
        std::visit([](auto& v) { v = {}; }, m.value);
    }
    std::string error;
    ASSERT_TRUE(Nrbf::Read(Nrbf::Write(written, "Lib"), read, &error)) << error;
    for (std::size_t i = 0; i < written.members.size(); ++i)
        EXPECT_EQ(read.members[i].value, written.members[i].value) << written.members[i].name;
    // -0.0f == 0.0f is true, so the loop above would miss a lost sign.
    EXPECT_TRUE(std::signbit(std::get<float>(read.members[6].value)));
}

TEST(Nrbf, TextThatIsNotUtf8IsWrittenSoThatItReadsBack) {
    // The reader refuses such bytes, so a save holding them would be lost at the next start;
    // each bad byte is written as U+FFFD instead, as a UTF-8 encoder does.
    const std::string REPLACEMENT = "\xEF\xBF\xBD";
    // The stored length has to count the replaced text: the first case grows from four bytes to
    // six. The surrogate gives three replacements, one for each of its bytes.
    const struct {
        std::string given, read;
    } cases[] = {
        {"caf\xE9", "caf" + REPLACEMENT},                                  // a Latin-1 byte
        {"Bj\xC3", "Bj" + REPLACEMENT},                                    // cut inside a character
        {"\xED\xA0\x80!", REPLACEMENT + REPLACEMENT + REPLACEMENT + "!"},  // a surrogate
        {"ok \xE2\x9C\x93", "ok \xE2\x9C\x93"},                          // valid text is kept
    };
    for (const auto& c : cases) {
        NrbfRecord written = BoxValues();
        written.members[4].value = Text(c.given);
        NrbfRecord read = BoxShape();
        std::string error;
        ASSERT_TRUE(Nrbf::Read(Nrbf::Write(written, "Lib"), read, &error)) << c.given << ": " << error;
        EXPECT_EQ(read.members[4].value, NrbfValue(Text(c.read))) << c.given;
    }
}

TEST(Nrbf, ReadsMembersByNameInAnyOrder) {
    NrbfRecord shuffled = BoxValues();
    // Swapping whole members moves name and value together, so the stream holds label, ratio, big,
    // count, flag, none while the record keeps its own order. The library name differs as well and
    // must not matter.
    std::swap(shuffled.members[0], shuffled.members[4]);
    std::swap(shuffled.members[1], shuffled.members[3]);
    NrbfRecord record = BoxShape();
    ASSERT_TRUE(Nrbf::Read(Nrbf::Write(shuffled, "Other library"), record));
    EXPECT_EQ(record.members[0].value, NrbfValue(true));
    EXPECT_EQ(record.members[1].value, NrbfValue(std::int32_t{-2}));
    EXPECT_EQ(record.members[4].value, NrbfValue(Text("hi")));
}

TEST(Nrbf, AcceptsAReferenceToAnEarlierString) {
    // The null record of "none" becomes a reference to object 3, the "hi" already read for
    // "label", so both members end with the same text.
    const std::string shared = Replace(BoxStream(), Bytes({0x0A, 0x0B}), Bytes({0x09, 3, 0, 0, 0, 0x0B}));
    NrbfRecord record = BoxShape();
    std::string error;
    ASSERT_TRUE(Nrbf::Read(shared, record, &error)) << error;
    EXPECT_EQ(record.members[5].value, NrbfValue(Text("hi")));
}

TEST(Nrbf, EveryTruncationIsRefused) {
    const std::string full = BoxStream();
    // The longest prefix tried lacks just the end record, so a stream with all its values but no
    // end marker is refused too.
    for (std::size_t n = 0; n < full.size(); ++n) {
        NrbfRecord record = BoxShape();
        EXPECT_FALSE(Nrbf::Read(std::string_view(full).substr(0, n), record)) << "prefix of " << n << " bytes";
    }
}

// One unreadable stream, with a part of the error text it must produce. That text shows the read
// failed for the intended reason and not at some earlier check.
struct Damage {
    const char* what;
    std::string stream;
    const char* errorFragment;
};

class NrbfRefuses : public ::testing::TestWithParam<Damage> {};

TEST_P(NrbfRefuses, AndLeavesTheRecordAsItWas) {
    NrbfRecord record = BoxShape();
    // Some streams go wrong only after all the values, such as the one with bytes after the end.
    // The reader therefore cannot store members into the caller's record before the whole stream
    // has been accepted.
    const NrbfRecord before = record;
    std::string error;
    EXPECT_FALSE(Nrbf::Read(GetParam().stream, record, &error));
    EXPECT_NE(error.find(GetParam().errorFragment), std::string::npos) << error;
    for (std::size_t i = 0; i < record.members.size(); ++i) EXPECT_EQ(record.members[i].value, before.members[i].value);
}

const std::string S = BoxStream();

// Most edits keep the surrounding lengths valid, so that one thing alone is wrong: "nope" is as
// long as "none", and 0xC3 0x28 fills the two bytes of "hi" but is a broken UTF-8 sequence. The
// prefix 0xFF 0xFF 0xFF 0xFF 0x07 decodes to 2147483647, far more than the bytes that remain. The
// six-byte prefix is refused for its form, as its bits add up to just 2.
INSTANTIATE_TEST_SUITE_P(
    DamagedOrForeign, NrbfRefuses,
    ::testing::Values(
        Damage{"empty", "", "ends inside"},
        Damage{"not a stream", "just some text", "header"},
        Damage{"another version", Replace(S, Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0x0C}), Bytes({2, 0, 0, 0, 0, 0, 0, 0, 0x0C})),
               "version"},
        Damage{"another class", Replace(S, "Box", "Bag"), "class is Bag"},
        Damage{"an unknown member", Replace(S, "none", "nope"), "unknown member nope"},
        Damage{"a member twice", Replace(S, Bytes({4}) + "none", Bytes({4}) + "flag"), "twice"},
        Damage{"more members", Replace(S, Bytes({6, 0, 0, 0, 4}), Bytes({7, 0, 0, 0, 4})), "member count"},
        Damage{"a string where a number is expected", Replace(S, Bytes({0, 0, 0, 0, 1, 1}), Bytes({0, 1, 0, 0, 1, 1})),
               "count is not a Int32"},
        Damage{"a float where an int is expected", Replace(S, Bytes({1, 8, 9, 11}), Bytes({1, 11, 9, 11})),
               "count is not a Int32"},
        Damage{"another primitive kind", Replace(S, Bytes({0, 0, 0, 0, 1, 1}), Bytes({0, 0, 0, 0, 1, 4})),
               "none is not a String"},
        Damage{"a boolean that is neither 0 nor 1", Replace(S, Bytes({2, 0, 0, 0, 1, 0xFE}), Bytes({2, 0, 0, 0, 7, 0xFE})),
               "boolean"},
        Damage{"an object where a string is expected", Replace(S, Bytes({0x0A, 0x0B}), Bytes({0x04, 0x0B})),
               "record type 4"},
        Damage{"a reference to a string that is not there", Replace(S, Bytes({0x0A, 0x0B}), Bytes({0x09, 9, 0, 0, 0, 0x0B})),
               "unknown string"},
        Damage{"a string id used twice", Replace(S, Bytes({0x0A, 0x0B}), Bytes({0x06, 3, 0, 0, 0, 0, 0x0B})),
               "string id"},
        Damage{"a length prefix of six bytes", Replace(S, Bytes({2}) + "hi", Bytes({0x82, 0x80, 0x80, 0x80, 0x80, 0})),
               "too large"},
        Damage{"a length beyond the stream", Replace(S, Bytes({2}) + "hi", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07})),
               "ends inside"},
        Damage{"a string that is not UTF-8", Replace(S, Bytes({2}) + "hi", Bytes({2, 0xC3, 0x28})), "not UTF-8"},
        Damage{"bytes after the end", S + "x", "after the end"},
        Damage{"no library record", Replace(S, Bytes({0x0C, 2, 0, 0, 0, 4}) + "Test", ""), "library"},
        Damage{"a class in an unknown library", Replace(S, Bytes({2, 0, 0, 0, 1, 0xFE}), Bytes({5, 0, 0, 0, 1, 0xFE})),
               "unknown library"},
        Damage{"an oversized stream", std::string(Nrbf::MAX_STREAM_BYTES + 1, '\0'), "larger"}),
    [](const ::testing::TestParamInfo<Damage>& info) {
        // GoogleTest accepts letters, digits and underscores in these names and requires them to
        // be unique, so two descriptions must not differ in punctuation alone. "not a stream"
        // becomes "not_a_stream". The cast is needed because std::isalnum is undefined for
        // negative char values.
        std::string name;
        for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
