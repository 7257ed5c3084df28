// The save file's bytes: the golden file written from the format description, round trips of
// every field type, and files that must be refused.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/Files.h"
#include "platform/Nrbf.h"
#include "kit/SaveFile.h"

namespace {

// A missing file fails the check but does not stop the test, so callers go on with an empty
// string.
std::string GoldenBytes() {
    const auto bytes = platform::Files::ReadAll(std::string(DOJO_TEST_DATA_DIR) + "/save/golden-savegame.kzr", 1 << 20);
    EXPECT_TRUE(bytes) << "golden file missing";
    return bytes.value_or("");
}

// The values of the golden file: the same rule as tests/data/save/make_golden_save.py, by the
// field's place in the record (from 1).
SaveFile::Data GoldenRecord() {
    SaveFile::Data record;
    int index = 0;
    SaveFile::Data::ForEachField(record, [&](const char*, auto& field) {
        // Counted for every field whatever its type, so a value depends on place alone, and a
        // field put in the middle changes the values of all those after it.
        ++index;
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, bool>) {
            field = index % 2 == 1;
        } else if constexpr (std::is_same_v<T, int>) {
            // Every third place is negative: an int at place 2 would be 15838, one at place 3
            // would be -23757.
            field = index * 7919 * (index % 3 == 0 ? -1 : 1);
        } else if constexpr (std::is_same_v<T, float>) {
            // Halves are exact in a float, so the comparisons need no tolerance.
            field = (index + 0.5f) * (index % 4 == 0 ? -1 : 1);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            // Above 32 bits, so a value cut short on the way would show.
            field = (std::int64_t{1} << 40) + index * std::int64_t{1000003};
        } else if (index % 5 == 0) {
            // Tested before the fixed places below, so a place divisible by 5 is null whatever
            // else is said about it.
            field.reset();
        } else if (index == 21) {
            field = "";
        } else if (index == 23) {
            // The literal is split before c and d because a hex escape swallows every hex digit
            // that follows it. The text has UTF-8 sequences of two, three and four bytes.
            field = "\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\xA5\x8B";
        } else if (index == 51) {
            // Longer than 127 bytes, so the length written before the text no longer fits in one
            // byte.
            field = std::string(200, 'k');
        } else {
            field = "s" + std::to_string(index);
        }
    });
    return record;
}

// Each field as "name=value" (null strings as "name=null"), so a mismatch names its field.
std::vector<std::string> Describe(const SaveFile::Data& record) {
    std::vector<std::string> out;
    SaveFile::Data::ForEachField(record, [&](const char* name, const auto& field) {
        std::ostringstream text;
        using T = std::decay_t<decltype(field)>;
        // An optional cannot be streamed, so strings get their own branch. The quotes keep the
        // text "null" apart from a null string.
        if constexpr (std::is_same_v<T, std::optional<std::string>>)
            text << (field ? "\"" + *field + "\"" : std::string("null"));
        else
            text << field;
        out.push_back(std::string(name) + "=" + text.str());
    });
    return out;
}

TEST(SaveFileFormat, TheRecordHasItsSixtyFourFieldsInFileOrder) {
    std::vector<std::string> names;
    const SaveFile::Data fresh;
    SaveFile::Data::ForEachField(fresh, [&](const char* name, const auto&) { names.emplace_back(name); });
    ASSERT_EQ(names.size(), 64u);
    EXPECT_EQ(names.front(), "metBoss");
    // Indices here count from 0, so this is field 22 in the golden file's counting.
    EXPECT_EQ(names[21], "mostRecentActiveTime");
    EXPECT_EQ(names[30], "dreamIntroLucidtyUpgradesPurchased");
    EXPECT_EQ(names.back(), "abxAdjustmentY");
}

TEST(SaveFileFormat, ReadsTheGoldenFile) {
    SaveFile::Data read;
    std::string error;
    ASSERT_TRUE(SaveFile::ReadRecord(GoldenBytes(), read, &error)) << error;
    const auto got = Describe(read), want = Describe(GoldenRecord());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]);
    // The text above rounds floats to six digits; this comparison is exact.
    EXPECT_TRUE(read == GoldenRecord());
    EXPECT_FALSE(read.guid.has_value()) << "field 25 is null in the golden file";
    EXPECT_EQ(read.lastReadNewsId, "") << "field 21 is an empty string, not null";
}

TEST(SaveFileFormat, WritesTheGoldenFileByteForByte) {
    EXPECT_EQ(SaveFile::WriteRecord(GoldenRecord()), GoldenBytes());
}

TEST(SaveFileFormat, ANewRecordSurvivesARoundTrip) {
    const SaveFile::Data fresh;
    // Starts from a filled record, so a field the reader skipped would keep its golden value and
    // show up below.
    SaveFile::Data read = GoldenRecord();
    ASSERT_TRUE(SaveFile::ReadRecord(SaveFile::WriteRecord(fresh), read, nullptr));
    EXPECT_EQ(read, fresh);
    EXPECT_TRUE(read.hasListenedToShopkeeper);
    EXPECT_FALSE(read.guid.has_value());
}

// Another object in the same format: the reader must not take it for a save record.
std::string ForeignStream() {
    // The class name is the one in the golden file, so the refusal has to come from the member
    // list.
    platform::NrbfRecord other{"SaveFile+Data", {{"metBoss", true}, {"minutesPlayed", std::int32_t{5}}}};
    return platform::Nrbf::Write(other, "Dojo");
}

std::string WithMemberRetyped() {
    SaveFile::Data record;
    platform::NrbfRecord nrbf{SaveFile::RECORD_CLASS_NAME, {}};
    // All other members keep their name, order and type, which leaves the retyped one as the
    // single reason to refuse.
    SaveFile::Data::ForEachField(record, [&](const char* name, const auto& field) {
        using T = std::decay_t<decltype(field)>;
        if (std::string(name) == "minutesPlayed")
            nrbf.members.push_back({name, 3.0f});  // a float where the record keeps an int
        else if constexpr (std::is_same_v<T, int>)
            nrbf.members.push_back({name, static_cast<std::int32_t>(field)});
        else
            nrbf.members.push_back({name, field});
    });
    return platform::Nrbf::Write(nrbf, "Dojo");
}

TEST(SaveFileFormat, RefusesDamagedTruncatedAndForeignFiles) {
    const std::string good = GoldenBytes();
    std::string flipped = good;
    // One letter changes and the length stays, so the stream is still well formed and the name
    // itself must be compared.
    flipped[flipped.find("SaveFile+Data")] = 'X';
    // The cases go from no data at all to a complete record with more bytes behind it, so reading
    // must also end exactly at the end of the input.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "{\"minutesPlayed\": 3}"},
        {"cut in the member names", good.substr(0, 200)},
        {"cut before the end record", good.substr(0, good.size() - 1)},
        {"another class name", flipped},
        {"another member list", ForeignStream()},
        {"a member of another type", WithMemberRetyped()},
        {"two records", good + good},
    };
    for (const auto& c : cases) {
        SaveFile::Data record;
        // A mark that a reader filling the record as it went could overwrite before it met the bad
        // part.
        record.minutesPlayed = 77;
        std::string error;
        EXPECT_FALSE(SaveFile::ReadRecord(c.bytes, record, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(record.minutesPlayed, 77) << c.what << ": a refused file must change nothing";
    }
}

}  // namespace
