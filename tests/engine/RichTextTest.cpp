/*
 * Pins down how rich-text markup turns into plain text, styled runs, glyphs and a label whose
 * links a point can hit. The parser tests call RichText's static functions directly and need no
 * scene; the label test does, because its component sits on an object beside a UIRect. Markup the
 * parser does not recognise stays in the text instead of failing, so a wrong tag shows up as extra
 * visible characters.
 */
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
    // Closing tags unwind one at a time: B is green at size 30, C is back at 14 but still inside
    // the colour, and D has the base colour again.
    const auto runs = RichText::Parse("A<color=#00ff0080><size=30>B</size>C</color><i>D</i>", base, 14);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], (RichText::Run{"A", base, 14, false, false}));
    EXPECT_EQ(runs[1].text, "B");
    EXPECT_EQ(runs[1].size, 30);
    EXPECT_FLOAT_EQ(runs[1].color.g, 1);
    // The last two of eight hex digits are the alpha: 0x80 is 128, so about 0.502.
    EXPECT_NEAR(runs[1].color.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(runs[2].text, "C");
    EXPECT_EQ(runs[2].size, 14);
    EXPECT_EQ(runs[3], (RichText::Run{"D", base, 14, false, true}));
}

TEST(RichTextTest, EscapedTextOpensNoTag) {
    const std::string name = "<size=90><color=#ff0000>Bob";
    // Only the name is escaped. The <b> around it must still work as a tag, so the result is one
    // bold run at the base size 14, not 90.
    const std::string markup = "<b>Hi " + RichText::Escape(name) + "</b>";
    const auto runs = RichText::Parse(markup, Color::White(), 14);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[0].size, 14);
    EXPECT_EQ(RichText::Escape(name).find('<'), std::string::npos);
    EXPECT_EQ(RichText::Escape("Ann"), "Ann");
}

}  // namespace

#include "engine/RichTextLabel.h"
#include "engine/UIRect.h"
#include "tests/support/SceneFixture.h"

namespace {

TEST(RichTextTest, LinksMarkTheirCharactersAndAreStripped) {
    using engine::RichText;
    // An id may be quoted or bare, and the quotes are not part of it. Each glyph's link is an
    // index into linkIds: b and c give 0, e gives 1, and a and d, outside any link, give -1.
    const auto g = RichText::SplitGlyphs("a<link=\"https://x.y\">bc</link>d<link=two>e</link>", engine::Color::White(), 10);
    ASSERT_EQ(g.glyphs.size(), 5u);
    EXPECT_EQ(g.linkIds, (std::vector<std::string>{"https://x.y", "two"}));
    const int expected[] = {-1, 0, 0, -1, 1};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(g.glyphs[i].link, expected[i]) << i;
    EXPECT_EQ(RichText::Strip("<link=a>x</link>"), "x");
    EXPECT_EQ(RichText::Strip("<link=a><link=b>x</link>"), "<link=b>x") << "links do not nest";
    // A multi-byte character stays one glyph.
    EXPECT_EQ(RichText::SplitGlyphs("\xC3\xA9!", engine::Color::White(), 10).glyphs.size(), 2u);
}

class RichTextLabelTest : public testsupport::SceneTest {};

TEST_F(RichTextLabelTest, APointFindsTheLinkUnderIt) {
    engine::Object* o = Make("Label");
    auto* rect = o->AddComponent<engine::UIRect>();
    rect->anchor = {0, 0};
    rect->pivot = {0, 0};
    rect->size = {100, 50};
    auto* label = o->AddComponent<engine::RichTextLabel>();
    label->fontSize = 10;  // cells 6 wide, 12 high, from the top left (0, 50)
    label->text = "ab<link=L><color=#FF0000>cd</color></link>";
    ASSERT_EQ(label->characterInfo().size(), 4u);
    // The four cells span x 0 to 24 and y 38 to 50: x 3 falls in a, 15 in c (12 to 18) and 23 in d
    // (18 to 24), while y 30 is under the line.
    EXPECT_EQ(label->FindIntersectingLink({3, 45}), -1);
    EXPECT_EQ(label->FindIntersectingLink({15, 45}), 0);
    EXPECT_EQ(label->FindIntersectingLink({23, 45}), 0);
    EXPECT_EQ(label->FindIntersectingLink({15, 30}), -1) << "below the line";
    const auto& link = label->linkInfo().at(0);
    EXPECT_EQ(link.id, "L");
    EXPECT_EQ(link.firstCharacterIndex, 2);
    EXPECT_EQ(link.characterCount, 2);
    EXPECT_EQ(label->characterInfo()[2].vertexColors[0], (engine::Color32{255, 0, 0, 255}));

    // characterInfo holds colours to edit, apart from the ones being drawn, so this fill does not
    // show in drawnVertexColors until UpdateVertexData has run.
    label->characterInfo()[2].vertexColors.fill(engine::Color32{0, 0, 255, 255});
    EXPECT_EQ(label->drawnVertexColors()[2][0], (engine::Color32{255, 0, 0, 255})) << "not pushed yet";
    label->UpdateVertexData();
    EXPECT_EQ(label->drawnVertexColors()[2][0], (engine::Color32{0, 0, 255, 255}));
}

}  // namespace
