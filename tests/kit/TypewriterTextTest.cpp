#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "kit/TypewriterText.h"

namespace {

// Types every part in order and gives what was shown after each typed character.
std::vector<std::string> TypeAll(const std::vector<std::string>& parts, std::string* typedAtEnd = nullptr) {
    TypewriterText typer;
    std::vector<std::string> shown;
    for (const std::string& part : parts) {
        typer.BeginPart(part);
        while (typer.TypeNext()) shown.push_back(typer.Shown());
    }
    if (typedAtEnd) *typedAtEnd = typer.typed();
    return shown;
}

struct TypingCase {
    std::string name;
    std::vector<std::string> parts;
    std::vector<std::string> shown;
    std::string typedAtEnd;
};
std::ostream& operator<<(std::ostream& os, const TypingCase& c) { return os << c.name; }

class TypewriterTextTable : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TypewriterTextTable, ShowsWhatIsTyped) {
    const TypingCase& c = GetParam();
    std::string typed;
    EXPECT_EQ(TypeAll(c.parts, &typed), c.shown);
    EXPECT_EQ(typed, c.typedAtEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypewriterTextTable,
    ::testing::Values(
        TypingCase{"Plain", {"Hi A"}, {"H", "Hi", "Hi ", "Hi A"}, "Hi A"},
        TypingCase{"PartsKeepWhatWasTyped", {"ab", "", "c"}, {"a", "ab", "abc"}, "abc"},
        // The shown text is always closed; the message's own closing tag is replaced.
        TypingCase{"ColourTag",
                   {"<color=#ff0000>Red</color> ok"},
                   {"<color=#ff0000>R</color>", "<color=#ff0000>Re</color>", "<color=#ff0000>Red</color>",
                    "<color=#ff0000>Red</color> ", "<color=#ff0000>Red</color> o", "<color=#ff0000>Red</color> ok"},
                   "<color=#ff0000>Red</color> ok"},
        // A "<" while a tag is open closes it, whatever it says.
        TypingCase{"AnyTagClosesTheOpenOne", {"<b>x</i>y"}, {"<b>x</b>", "<b>x</b>y"}, "<b>x</b>y"},
        TypingCase{"CloseThenOpen", {"<b>x</b><i>y"}, {"<b>x</b>", "<b>x</b><i>y</i>"}, "<b>x</b><i>y"},
        // A part that ends on a tag is done there, without reading past its end.
        TypingCase{"EndsOnOpeningTag", {"ab<b>", "c"}, {"a", "ab", "ab<b>c</b>"}, "ab<b>c"},
        TypingCase{"EndsOnClosingTag", {"<i>a</i>"}, {"<i>a</i>"}, "<i>a</i>"},
        TypingCase{"UnterminatedBracketIsText", {"a<b"}, {"a", "a<", "a<b"}, "a<b"},
        TypingCase{"WholeLettersOfAnyLanguage", {"\xC3\x91u\xE2\x82\xAC"},
                   {"\xC3\x91", "\xC3\x91u", "\xC3\x91u\xE2\x82\xAC"}, "\xC3\x91u\xE2\x82\xAC"}),
    [](const auto& info) { return info.param.name; });

TEST(TypewriterTextTest, OpenTagCarriesIntoTheNextPart) {
    TypewriterText typer;
    typer.BeginPart("<size=30>a");
    ASSERT_TRUE(typer.TypeNext());
    EXPECT_EQ(typer.openTag(), "size");
    typer.BeginPart("b");
    ASSERT_TRUE(typer.TypeNext());
    EXPECT_EQ(typer.Shown(), "<size=30>ab</size>");
    typer.Clear();
    EXPECT_EQ(typer.Shown(), "");
    EXPECT_FALSE(typer.TypeNext());
}

}  // namespace
