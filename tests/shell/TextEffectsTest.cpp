/*
 * Tests the small text and image effects of the shell: letters scrolling in and away, colour
 * cycles, pulsing opacity, a sorting order, and clickable links. Each group builds its objects in
 * a scene, advances the clock by a chosen time, and compares the component's state with what is
 * drawn. The effects are timed, so the waits are chosen to end between two changes and not on one.
 * The link tests also replace the global opener, so clicked addresses land in a list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/MeshRenderer.h"
#include "engine/RichTextLabel.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "platform/ExternalLink.h"
#include "shell/CycleTextColour.h"
#include "shell/PulsateImageOpacity.h"
#include "shell/RichTextLinkSupport.h"
#include "shell/ScrollingRichText.h"
#include "shell/SetTextSortingLayer.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Color32;

class ShoutTextTest : public testsupport::SceneTest {
protected:
    ShoutTextTest() {
        // Fine steps: a wait of 0.1 s ends on the first 10 ms frame after it, so letters come at
        // 0, 0.11, 0.22, ... s and the checks below look between them.
        host.SetFrameStep(0.01);
        // The text component is added before the scroller on the same object, and one frame is run
        // so that both have started before a test calls them.
        engine::Object* o = Make("Shout");
        text = o->AddComponent<engine::Text>();
        shout = o->AddComponent<ScrollingRichText>();
        RunFrames(1);
    }
    // The colour is the outer tag and the size the inner one. Both values are fixed here, so this
    // fits only a scroll-in called with "#FFFB99" and 20.
    static std::string Entry(const std::string& letter) { return "<color=#FFFB99><size=20>" + letter + "</size></color>"; }
    engine::Text* text = nullptr;
    ScrollingRichText* shout = nullptr;
};

TEST_F(ShoutTextTest, LettersScrollInWrappedInTheirTagsOldestFirst) {
    shout->ScrollTextIn("HAAA!!!", "#FFFB99", 20);
    // Letters come at 0, 0.11, 0.22 and 0.33 s, so four are in at 0.35 s and the fifth is due at
    // 0.44 s.
    RunSeconds(0.35);
    ASSERT_EQ(shout->Length(), 4);
    EXPECT_EQ(std::vector<std::string>(shout->characters.begin(), shout->characters.end()),
              (std::vector<std::string>{Entry("H"), Entry("A"), Entry("A"), Entry("A")}));
    EXPECT_EQ(text->text, Entry("H") + Entry("A") + Entry("A") + Entry("A"));
    EXPECT_EQ(text->VisibleText(), "HAAA");
    EXPECT_TRUE(shout->isScrollingTextIn);

    // Sent while the first text is still running. Its letters, colour and size must be dropped,
    // not queued, as the check a second later shows.
    shout->ScrollTextIn("OTHER", "#000000", 10);
    RunSeconds(1);
    EXPECT_EQ(text->VisibleText(), "HAAA!!!") << "a second scroll-in during one is ignored";
    EXPECT_FALSE(shout->isScrollingTextIn);
}

TEST_F(ShoutTextTest, TheWindowHoldsThirteenAndALongerTextStillEnds) {
    shout->ScrollTextIn("ABCDEFGHIJKLM", "#FFFFFF", 12);
    // The thirteenth letter comes at 12 x 0.11 = 1.32 s, well inside the 2 s.
    RunSeconds(2);
    EXPECT_EQ(shout->Length(), 13);
    EXPECT_EQ(text->VisibleText(), "ABCDEFGHIJKLM");
    EXPECT_FALSE(shout->isScrollingTextIn);

    shout->ClearText();
    // Sixteen letters push out the oldest three, A to C. The length stays at 13 and never reaches
    // 16, so the end of the scroll-in has to depend on the letters used up, not on the length
    // shown.
    shout->ScrollTextIn("ABCDEFGHIJKLMNOP", "#FFFFFF", 12);
    RunSeconds(3);
    EXPECT_EQ(text->VisibleText(), "DEFGHIJKLMNOP") << "the window slides to the end";
    EXPECT_FALSE(shout->isScrollingTextIn) << "and the scroll-in ends";
}

TEST_F(ShoutTextTest, ScrollingAwayDuringAScrollInRemovesTheLettersOldestFirst) {
    shout->ScrollTextIn("POWER!", "#FF0000", 30);
    RunSeconds(0.35);
    ASSERT_EQ(text->VisibleText(), "POWE");
    shout->ScrollTextAway();
    EXPECT_FALSE(shout->isScrollingTextIn);
    EXPECT_EQ(text->VisibleText(), "OWE") << "the first letter goes at once";
    // The next letter goes 0.11 s after the first. The remaining W and E follow at about 0.22 and
    // 0.33 s, so the wait of 0.5 s below is enough to empty the text.
    RunSeconds(0.12);
    EXPECT_EQ(text->VisibleText(), "WE");
    RunSeconds(0.5);
    EXPECT_EQ(shout->Length(), 0);
    EXPECT_FALSE(shout->isScrollingTextAway);
}

TEST_F(ShoutTextTest, TheLetterTimeAndTheAutomaticScrollAway) {
    auto timeToType = [&](bool fast) {
        // When the tenth letter appears, its own wait is still running and a new scroll-in would
        // be ignored. Clearing first ends that one, so the second measurement can start.
        shout->ClearText();
        const double start = scene.clock().time;
        if (fast) shout->ScrollTextIn("ABCDEFGHIJ", "#FFFFFF", 10, 0.05f);
        else shout->ScrollTextIn("ABCDEFGHIJ", "#FFFFFF", 10);
        host.RunUntil([&] { return shout->Length() == 10; }, 500);
        return scene.clock().time - start;
    };
    const double fast = timeToType(true);
    const double standard = timeToType(false);
    // Ten letters have nine gaps, nominally 9 x 0.1 = 0.9 s. Waits end on the frame after they
    // expire, so the default takes about 9 x 0.11 = 0.99 s and the fast one 9 x 0.06 = 0.54 s,
    // doubled 1.08 s. The tolerances of 0.1 s cover this rounding.
    EXPECT_NEAR(standard, 0.9, 0.1);
    EXPECT_NEAR(fast * 2, standard, 0.1) << "twice as fast as the default 0.1 s";
    shout->ClearText();

    shout->ScrollTextIn("HUP", "#FFFFFF", 10, 0.1f, true);
    RunSeconds(0.5);  // the scroll-in ends after the third letter's wait, at about 0.33 s
    EXPECT_EQ(text->VisibleText(), "HUP");
    // The flag is already set during the pause before the first letter leaves, so it does not mean
    // that the text has begun to shrink.
    EXPECT_TRUE(shout->isScrollingTextAway) << "pending";
    shout->ScrollTextAway();
    EXPECT_EQ(text->VisibleText(), "HUP") << "ignored while one is pending";
    RunSeconds(0.3);
    EXPECT_LT(shout->Length(), 3);
    RunSeconds(0.5);
    EXPECT_EQ(shout->Length(), 0);

    // A new shout during the pause cancels the pending scroll-away.
    shout->ClearText();
    shout->ScrollTextIn("HA", "#FFFFFF", 10, 0.1f, true);
    // Two letters end their scroll-in at about 0.22 s, so at 0.3 s the text is in its pause.
    RunSeconds(0.3);
    shout->ClearText();
    shout->ScrollTextIn("YES", "#FFFFFF", 10);
    RunSeconds(1.5);
    EXPECT_EQ(text->VisibleText(), "YES");
}

TEST_F(ShoutTextTest, ShakingStartsAndStopsWithTheText) {
    // Not the origin, so a stop that reset the position to zero instead of the starting place
    // would fail.
    const engine::Vec3 home{1, 2, 0};
    shout->transform().SetLocalPosition(home);
    shout->Shake(0.5f);
    // The fixture adds no Shake component; Shake() has to put one on the object itself.
    auto* shake = shout->object().GetComponent<Shake>();
    ASSERT_NE(shake, nullptr);
    EXPECT_FLOAT_EQ(shake->shakeDuration, 10);
    RunFrames(3);
    EXPECT_TRUE(shake->IsShaking());
    shout->ScrollTextIn("HI", "#FFFFFF", 10);
    // Checked without running a frame: starting a text must stop the shake and restore the
    // position within the call.
    EXPECT_FALSE(shake->IsShaking());
    EXPECT_EQ(shout->transform().localPosition(), home);
}

class EffectsTest : public testsupport::SceneTest {};

TEST_F(EffectsTest, AColourCycleStepsInOrderAndARandomOneNeverRepeats) {
    host.SetFrameStep(0.01);
    const std::vector<Color32> colours{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    auto make = [&](std::vector<Color32> list, bool random) {
        engine::Object* o = Make("Title");
        auto* t = o->AddComponent<engine::Text>();
        auto* cycle = o->AddComponent<CycleTextColour>();
        cycle->colours = std::move(list);
        cycle->random = random;
        return std::pair{t, cycle};
    };
    auto [ordered, cycle] = make(colours, false);
    // A list of one colour offers no different colour to choose, so the random cycle has to accept
    // the same one and not search on.
    auto [single, singleCycle] = make({colours[1]}, true);
    auto [shuffled, shuffledCycle] = make(colours, true);
    std::vector<int> seen;
    // Matches no index, so the first look cannot count as a repeat.
    int previous = -1;
    bool repeated = false;
    // The colour changes at about 0.11, 0.22, ... s; each look comes between two changes.
    RunSeconds(0.04);
    for (int i = 0; i < 40; ++i) {
        // The step equals the time between changes, so each look stays about 0.04 s after a
        // change, at 0.15, 0.26, 0.37 s and so on. The index starts at 0 and is therefore first
        // seen as 1.
        RunSeconds(0.11);
        seen.push_back(cycle->index);
        if (shuffledCycle->index == previous) repeated = true;
        previous = shuffledCycle->index;
        EXPECT_EQ(single->color, colours[1].ToColor());
    }
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 4), (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(ordered->color, colours[static_cast<std::size_t>(cycle->index)].ToColor());
    EXPECT_FALSE(repeated);
    (void)shuffled;
    (void)singleCycle;
}

TEST_F(EffectsTest, APulsingImageFadesOutAndBackIn) {
    engine::Object* o = Make("Arrow");
    auto* own = o->AddComponent<engine::Image>();
    own->color = engine::Color{0.2f, 0.4f, 0.6f, 1};
    auto* child = Make("Glow", &o->transform())->AddComponent<engine::Image>();
    o->AddComponent<PulsateImageOpacity>();
    RunFrames(1);
    EXPECT_FLOAT_EQ(own->color.a, 1) << "starts opaque";
    // One frame has already run, so its length is taken off to look at 0.35 s, where the pulse is
    // near its lowest point. Another 0.35 s brings it back up.
    RunSeconds(0.35 - 1.0 / 60);
    EXPECT_LT(own->color.a, 0.1f);
    EXPECT_LT(child->color.a, 0.1f) << "children pulse too";
    EXPECT_FLOAT_EQ(own->color.r, 0.2f) << "the colour stays";
    RunSeconds(0.35);
    EXPECT_GT(own->color.a, 0.9f);
}

TEST_F(EffectsTest, TheSortingOrderGoesOnTheRenderer) {
    engine::Object* o = Make("Label");
    auto* mesh = o->AddComponent<engine::MeshRenderer>();
    // Set before the first frame, since the component passes the value on when it runs. Despite
    // the field's name it ends up in the renderer's sortingOrder.
    o->AddComponent<SetTextSortingLayer>()->sortingLayer = 42;
    RunFrames(1);
    EXPECT_EQ(mesh->sortingOrder, 42);
}

class LinkTest : public testsupport::SceneTest {
protected:
    LinkTest() {
        engine::UIRect::SetScreenSize({800, 600});
        engine::Object* canvas = Make("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::Object* o = Make("News", &canvas->transform());
        auto* rect = o->AddComponent<engine::UIRect>();
        // Anchor and pivot in the same corner put the label's corner at the screen's origin, so
        // mouse positions can be worked out from character cells alone.
        rect->anchor = {0, 0};
        rect->pivot = {0, 0};
        rect->size = {300, 20};
        label = o->AddComponent<engine::RichTextLabel>();
        label->fontSize = 10;  // cells 6 wide from x 0, one line from y 8 to 20
        label->color = engine::Color::FromBytes(200, 200, 200);
        label->text = "Visit " + RichTextLinkSupport::MakeLink("https://a.example", "A") + " or " +
                      RichTextLinkSupport::MakeLink("https://b.example/x", "BB") + " or " +
                      RichTextLinkSupport::MakeLink("file:///etc/passwd", "C");
        support = o->AddComponent<RichTextLinkSupport>();
        // The opener captures this fixture and is kept globally, so the destructor must clear it
        // before the fixture is gone.
        platform::ExternalLink::SetOpener([this](const std::string& url) { opened.push_back(url); });
    }
    ~LinkTest() override { platform::ExternalLink::SetOpener(nullptr); }

    // The middle of a character cell.
    static engine::Vec2 At(int character) { return {6.0f * static_cast<float>(character) + 3, 14}; }
    void PointAt(engine::Vec2 p) {
        engine::Input::SetMousePosition(p);
        RunFrames(1);
    }
    // Characters are counted as displayed, without tags. The first vertex speaks for the whole
    // character.
    Color32 ColourOf(int character) { return label->drawnVertexColors()[static_cast<std::size_t>(character)][0]; }

    engine::RichTextLabel* label = nullptr;
    RichTextLinkSupport* support = nullptr;
    std::vector<std::string> opened;
};

TEST_F(LinkTest, ALinkLightsUpUnderThePointerAndGetsItsColoursBack) {
    // "Visit A or BB or C": A is character 6, BB 11 and 12.
    const Color32 base{200, 200, 200, 255};
    const Color32 hover{60, 120, 255, 255};
    PointAt(At(2));
    EXPECT_FALSE(support->isLinkHighlighted());
    PointAt(At(6));
    EXPECT_TRUE(support->isLinkHighlighted());
    EXPECT_EQ(support->pCurrentLink, 0);
    EXPECT_EQ(ColourOf(6), hover);
    EXPECT_EQ(ColourOf(5), base);

    // No empty spot lies between the two positions, so one frame has to restore the old link and
    // light the new one.
    PointAt(At(12));  // straight onto the other link
    EXPECT_EQ(support->pCurrentLink, 1);
    EXPECT_EQ(ColourOf(6), base) << "the first link has its colours back";
    EXPECT_EQ(ColourOf(11), hover);
    EXPECT_EQ(ColourOf(12), hover);

    // Outside the label but still on the screen. Afterwards the saved colours must be empty, so
    // that they cannot be written back over a later text.
    PointAt({500, 500});
    EXPECT_FALSE(support->isLinkHighlighted());
    EXPECT_EQ(ColourOf(11), base);
    EXPECT_EQ(ColourOf(12), base);
    EXPECT_TRUE(support->pOriginalVertexColors.empty());
}

TEST_F(LinkTest, AClickOpensTheLinkUnderItAndOnlyWebAddresses) {
    const struct {
        int character;
        std::vector<std::string> opened;
    } clicks[] = {
        {11, {"https://b.example/x"}},
        {2, {}},
        {17, {}},  // file: is never opened
    };
    for (const auto& c : clicks) {
        opened.clear();
        engine::Input::SetMousePosition(At(c.character));
        engine::Input::PressMouseButton(0);
        RunFrames(1);
        engine::Input::ReleaseMouseButton(0);
        RunFrames(1);
        // Compares the whole list, so a link opened on the press and again on the release would
        // fail as well.
        EXPECT_EQ(opened, c.opened) << c.character;
    }
}

TEST_F(LinkTest, OutsideTextInALinkOpensNoMarkup) {
    // The address tries to close its tag early, and the label tries to end the link and start a
    // size tag.
    const std::string markup = RichTextLinkSupport::MakeLink("https://x.example\"><b>", "</link><size=90>big");
    label->text = markup;
    ASSERT_EQ(label->linkInfo().size(), 1u);
    // The count takes each character as text: 7 for "</link>", 9 for "<size=90>" and 3 for "big".
    EXPECT_EQ(label->linkInfo()[0].characterCount, 19) << "the whole label stays inside the link";
    for (const auto& c : label->characterInfo()) EXPECT_EQ(c.rect.height, 12) << "no size tag was read";
}

}  // namespace
