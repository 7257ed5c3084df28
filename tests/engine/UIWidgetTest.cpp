/*
 * Drives buttons, text, particle systems and scroll views in the fixture's scene with simulated
 * touches and mouse input. Input is set first and a frame is run before its effect is checked,
 * while Click, VisibleText, Play and Stop are checked straight after the call. The button tests
 * count clicks in an int of the test's own, which the listener reaches by pointer, so it has to
 * outlive the last click.
 */
#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/Input.h"
#include "engine/ParticleSystem.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "tests/support/SceneFixture.h"

namespace {

class UIWidgetTest : public testsupport::SceneTest {
protected:
    // The button covers x 100 to 300 and y 100 to 180, so touches at (150,120) and (160,130) fall
    // inside it and (900,900) outside.
    engine::Button* MakeButton(int* clicks) {
        auto* o = Make("Button");
        auto* rect = o->AddComponent<engine::UIRect>();
        rect->anchor = {0, 0};
        rect->pivot = {0, 0};
        rect->anchoredPosition = {100, 100};
        rect->size = {200, 80};
        auto* b = o->AddComponent<engine::Button>();
        b->onClick.Add([clicks] { ++*clicks; });
        return b;
    }
    // The press gets a frame of its own; the move and the release share the next one, so the
    // release is judged at the place moved to.
    void Tap(engine::Vec2 down, engine::Vec2 up) {
        engine::Input::TouchDown(0, down);
        RunFrames(1);
        engine::Input::TouchMove(0, up);
        engine::Input::TouchUp(0);
        RunFrames(1);
    }
};

TEST_F(UIWidgetTest, TapOnButtonClicksOnce) {
    int clicks = 0;
    MakeButton(&clicks);
    Tap({150, 120}, {160, 130});
    EXPECT_EQ(clicks, 1);
    // Released elsewhere: no click.
    Tap({150, 120}, {900, 900});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIWidgetTest, NotInteractableOrHiddenIgnoresClicks) {
    int clicks = 0;
    auto* b = MakeButton(&clicks);
    b->interactable = false;
    EXPECT_FALSE(b->Click());
    b->interactable = true;
    b->object().SetActive(false);
    EXPECT_FALSE(b->Click());
    b->object().SetActive(true);
    EXPECT_TRUE(b->Click());
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIWidgetTest, ReplacedClickEventDropsOldListeners) {
    int clicks = 0;
    int replaced = 0;
    auto* b = MakeButton(&clicks);
    // Assigning a fresh event throws away the counting listener that MakeButton added, which is
    // why clicks stays 0.
    b->onClick = engine::Event<>();
    b->onClick.Add([&] { ++replaced; });
    b->Click();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(replaced, 1);
}

TEST_F(UIWidgetTest, TextShowsMarkupOnlyWhenRich) {
    auto* t = Make("Text")->AddComponent<engine::Text>();
    t->text = "<b>Hi</b>";
    EXPECT_EQ(t->VisibleText(), "Hi");
    // The stored text is the same in both checks; the flag alone decides whether the tags are
    // stripped from what is shown.
    t->richText = false;
    EXPECT_EQ(t->VisibleText(), "<b>Hi</b>");
}

TEST_F(UIWidgetTest, ParticlesPlayOnEnableAndOneShotsEnd) {
    auto* o = Make("Bubbles");
    // The object is inactive before the component is added, so the settings below are in place
    // before enabling starts the particles.
    o->SetActive(false);
    auto* p = o->AddComponent<engine::ParticleSystem>();
    p->loop = false;
    p->duration = 0.5f;
    EXPECT_FALSE(p->isPlaying());
    o->SetActive(true);
    EXPECT_TRUE(p->isPlaying());
    RunSeconds(0.4);
    EXPECT_TRUE(p->isPlaying());
    // 0.4 s is within the 0.5 s duration and 0.6 s is past it, so the one-shot has ended without a
    // Stop.
    RunSeconds(0.2);
    EXPECT_FALSE(p->isPlaying());
    p->Play();
    p->Stop();
    EXPECT_FALSE(p->isPlaying());
}

// A scroll view of rows: the wheel over it scrolls it and elsewhere does not, and its handle
// shows the view's share and place, hidden while everything fits.
TEST_F(UIWidgetTest, AScrollViewOfRowsTurnsWithTheWheelOverItAndShowsItsShareOnItsHandle) {
    engine::Object* viewObject = Make("View");
    auto* viewRect = viewObject->AddComponent<engine::UIRect>();
    viewRect->size = {400, 200};
    auto* view = viewObject->AddComponent<engine::ScrollView>();
    view->layout = engine::ScrollView::Layout::ROWS;
    view->wheelStep = 50;
    engine::Object* content = Make("Content", &viewObject->transform());
    content->AddComponent<engine::UIRect>()->size = {400, 200};
    view->content = content;
    engine::Object* track = Make("Track");
    track->AddComponent<engine::UIRect>()->size = {8, 200};
    engine::Object* handle = Make("Handle", &track->transform());
    view->handle = handle->AddComponent<engine::UIRect>();
    const auto addRow = [&] { Make("Row", &content->transform())->AddComponent<engine::UIRect>()->size = {400, 50}; };
    for (int i = 0; i < 2; ++i) addRow();
    RunFrames(1);
    EXPECT_FALSE(view->IsScrollbarVisible());
    EXPECT_FALSE(handle->activeSelf()) << "everything fits";
    // Eight rows of 50 make 400, twice the view's height of 200; the first two made 100 and
    // fitted.
    for (int i = 0; i < 6; ++i) addRow();
    RunFrames(1);
    ASSERT_TRUE(view->IsScrollbarVisible());
    EXPECT_TRUE(handle->activeSelf());
    EXPECT_FLOAT_EQ(view->handle->size.y, 100) << "the view shows a quarter of the rows' 400";
    // A handle of 100 on a track of 200 has 100 of free travel, which runs from 50 at the top
    // through 0 to -50 at the bottom.
    EXPECT_FLOAT_EQ(view->handle->anchoredPosition.y, 50) << "at the top of the track";

    const engine::Rect area = viewRect->ScreenRect();
    engine::Input::SetMousePosition({area.x - 20, area.y + 100});
    engine::Input::ScrollMouseWheel(-1);
    RunFrames(1);
    EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1) << "the wheel turned away from the view";
    engine::Input::SetMousePosition({area.x + 200, area.y + 100});
    // Two notches of 50 move 100 of the hidden 200, so the position falls from 1 to 0.5. Rows 0
    // and 1 fill those first 100 units and are switched off; row 2 now begins at the view's top
    // edge.
    engine::Input::ScrollMouseWheel(-2);
    RunFrames(1);
    EXPECT_NEAR(view->verticalNormalizedPosition(), 0.5f, 1e-5) << "two notches down, 100 of the 200 to scroll";
    EXPECT_FALSE(content->transform().children()[1]->object().activeSelf()) << "scrolled out of the view";
    EXPECT_TRUE(content->transform().children()[2]->object().activeSelf());
    EXPECT_FLOAT_EQ(view->handle->anchoredPosition.y, 0) << "half way down the track";
    // Five notches ask for 250 with just 100 left above, so the position has to stop at 1.
    engine::Input::ScrollMouseWheel(5);
    RunFrames(1);
    EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1) << "no further than the top";
}

}  // namespace
