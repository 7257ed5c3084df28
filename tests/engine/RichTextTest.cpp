#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RichText.h"

namespace {

using engine::Color;
using engine::RichText;

TEST(RichTextTest, StripTable) {
    struct Case {
        std::string in;
        std::string visible;
    };
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"<color=#ff0000>Red</color> ok", "Red ok"},
        {"<size=20><b>Big</b></size>", "Big"},
        {"<i>a</i><b>b", "ab"},                 // an unclosed tag styles to the end
        {"a</b>c", "a</b>c"},                   // closing what is not open is text
        {"<foo>x", "<foo>x"},                   // not a tag we know
        {"<color=red>x</color>", "<color=red>x</color>"},  // only #RRGGBB colours
        {"<size=abc>x", "<size=abc>x"},
        {"<color=#-1-1-1>x", "<color=#-1-1-1>x"},          // hex digits only, no signs
        {"<color=#ff00-1ff>x", "<color=#ff00-1ff>x"},
        {"<color=#AbCdEf>x</color>", "x"},
        {"1 < 2 and <", "1 < 2 and <"},
    };
    for (const auto& c : cases) EXPECT_EQ(RichText::Strip(c.in), c.visible) << c.in;
}

TEST(RichTextTest, ParseGivesStyledRuns) {
    const Color base{1, 1, 1, 1};
    const auto runs = RichText::Parse("A<color=#00ff0080><size=30>B</size>C</color><i>D</i>", base, 14);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], (RichText::Run{"A", base, 14, false, false}));
    EXPECT_EQ(runs[1].text, "B");
    EXPECT_EQ(runs[1].size, 30);
    EXPECT_FLOAT_EQ(runs[1].color.g, 1);
    EXPECT_NEAR(runs[1].color.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(runs[2].text, "C");
    EXPECT_EQ(runs[2].size, 14);
    EXPECT_EQ(runs[3], (RichText::Run{"D", base, 14, false, true}));
}

TEST(RichTextTest, EscapedTextOpensNoTag) {
    const std::string name = "<size=90><color=#ff0000>Bob";
    const std::string markup = "<b>Hi " + RichText::Escape(name) + "</b>";
    const auto runs = RichText::Parse(markup, Color::White(), 14);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[0].size, 14);
    EXPECT_EQ(RichText::Escape(name).find('<'), std::string::npos);
    EXPECT_EQ(RichText::Escape("Ann"), "Ann");
}

}  // namespace
