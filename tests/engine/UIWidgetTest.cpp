#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/Input.h"
#include "engine/ParticleSystem.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "tests/support/SceneFixture.h"

namespace {

class UIWidgetTest : public testsupport::SceneTest {
protected:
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
    t->richText = false;
    EXPECT_EQ(t->VisibleText(), "<b>Hi</b>");
}

TEST_F(UIWidgetTest, ParticlesPlayOnEnableAndOneShotsEnd) {
    auto* o = Make("Bubbles");
    o->SetActive(false);
    auto* p = o->AddComponent<engine::ParticleSystem>();
    p->loop = false;
    p->duration = 0.5f;
    EXPECT_FALSE(p->isPlaying());
    o->SetActive(true);
    EXPECT_TRUE(p->isPlaying());
    RunSeconds(0.4);
    EXPECT_TRUE(p->isPlaying());
    RunSeconds(0.2);
    EXPECT_FALSE(p->isPlaying());
    p->Play();
    p->Stop();
    EXPECT_FALSE(p->isPlaying());
}

}  // namespace
