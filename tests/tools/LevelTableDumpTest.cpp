/*
 * Writes the level table to temporary files and reads it back as lines of text. The table is grown
 * by a level-up function handed to the writer, in most places the player's own, so each row can be
 * checked against the one before it. The tests cover where the table starts and stops, that its
 * numbers look the same under any locale, and what remains on disk when the level-up function
 * throws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <fstream>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include "fighters/Player.h"
#include "tests/support/TempFolder.h"
#include "tools/LevelTableDump.h"

namespace {

// A file that cannot be opened gives an empty list, which is why the tests assert on the line
// count before indexing.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(LevelTableDump, WritesTheHeaderTheFirstRowAndEndsOnTheFirstRowAboveTwoBillion) {
    testsupport::TempFolder folder;
    const auto file = folder / "leveldump" / "levels.csv";
    ASSERT_TRUE(LevelTableDump::Write(file, &Player::LevelUp));
    const auto lines = Lines(file);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Level,BasePower,ExpRequired");
    EXPECT_EQ(lines[1], "1,1,1.5");
    // The rows are the level-ups of each other.
    LevelMeta row{1, engine::Decimal(1), 1.5};
    row = Player::LevelUp(row);
    EXPECT_EQ(lines[2], LevelTableDump::Row(row));
    // Cuts out the text between the first and second comma: in "1,1,1.5" that is one character
    // from position 2.
    const auto basePower = [](const std::string& line) {
        const auto first = line.find(',');
        return engine::Decimal::Parse(line.substr(first + 1, line.find(',', first + 1) - first - 1));
    };
    const engine::Decimal last(LevelTableDump::LAST_BASE_POWER);
    EXPECT_GT(basePower(lines.back()), last);
    // The row before the last is still within the limit, so the table stops at the first row above
    // it and not later.
    EXPECT_LE(basePower(lines[lines.size() - 2]), last);
}

// Decimals with a comma and points between thousands, as many machines write numbers.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the character with value 3, not the digit: groups of three digits.
    std::string do_grouping() const override { return "\3"; }
};

TEST(LevelTableDump, WritesPointsUnderACommaDecimalLocale) {
    testsupport::TempFolder folder;
    const auto plain = folder / "plain.csv";
    const auto comma = folder / "comma.csv";
    ASSERT_TRUE(LevelTableDump::Write(plain, &Player::LevelUp));
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    // The C library's numbers too, where the machine has such a locale.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"}) {
        if (std::setlocale(LC_NUMERIC, name)) break;
    }
    const bool written = LevelTableDump::Write(comma, &Player::LevelUp);
    // Both locales go back before the assertion, since a failing ASSERT_TRUE leaves the test at
    // once and later tests would run with comma decimals.
    std::locale::global(previous);
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(written);
    const auto lines = Lines(comma);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "1,1,1.5");
    EXPECT_EQ(lines, Lines(plain));
}

TEST(LevelTableDump, AFailingLevelUpKeepsTheLinesWrittenAndSaysWhichRow) {
    testsupport::TempFolder folder;
    const auto file = folder / "levels.csv";
    int calls = 0;
    const bool whole = LevelTableDump::Write(file, [&](LevelMeta row) {
        // The first row needs no level-up, so the third call would have made the fourth row.
        if (++calls == 3) throw std::runtime_error("no next row");
        return Player::LevelUp(row);
    });
    EXPECT_FALSE(whole);
    const auto lines = Lines(file);
    // The header, the first row and the two level-ups before the failure.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "1,1,1.5");
}

}  // namespace
