// The menu's screens in the built scene: the menu holds the pause and the HUD from its opening to
// its closing, whichever tabs the player goes through; the shopkeeper is awake before the shop
// first opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "items/Shopkeeper.h"
#include "kit/Lang.h"
#include "kit/AlertMessage.h"
#include "server/CloudHelper.h"
#include "shell/Menu.h"
#include "shell/Speak.h"
#include "tests/scene/BuiltSceneFixture.h"

namespace {

class MenuScreens : public testsupport::BuiltSceneTest {
protected:
    void Press(const std::string& name) {
        engine::Object* o = scene.FindObject(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->GetComponent<engine::Button>()->Click()) << name;
        RunFrames(2);
    }
    // The scene has no account, so the shop's fetches fail and say so in an alert, which stops the
    // clock; the alert is closed as the player would.
    void RunSecondsClosingAlerts(double seconds) {
        for (double left = seconds; left > 0; left -= 0.25) {
            if (AlertMessage::instance && AlertMessage::instance->IsOpen()) AlertMessage::instance->Close();
            RunSeconds(std::min(left, 0.25));
        }
    }
    bool HudShown() const {
        const engine::Object* gauges = scene.FindObject("Fighter gauges");
        return gauges && gauges->activeInHierarchy();
    }
};

TEST_F(MenuScreens, GoingFromTheShopToAnotherTabKeepsThePlayerPausedAndTheHudHiddenUntilTheMenuCloses) {
    RunFrames(1);
    HandToTheWorld();
    Player* player = Player::instance;
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(HudShown());
    Press("Menu button");
    ASSERT_TRUE(Menu::IsOpen());
    for (const char* tab : {"Shop tab", "Inventory tab", "Shop tab", "Settings tab"}) {
        Press(tab);
        EXPECT_TRUE(player->IsPaused()) << tab;
        EXPECT_FALSE(HudShown()) << tab;
    }
    Press("Shop tab");
    Press("Close menu button");
    EXPECT_FALSE(Menu::IsOpen());
    EXPECT_FALSE(player->IsPaused());
    EXPECT_TRUE(HudShown());
}

TEST_F(MenuScreens, TheShopkeeperHearsOfAStoryChangeBeforeTheShopFirstOpensAndTalksOnItsScreen) {
    RunFrames(1);
    HandToTheWorld();
    Shopkeeper* keeper = Shopkeeper::instance;
    ASSERT_NE(keeper, nullptr) << "awake before the shop first opens";
    CloudHelper::UpdateStoryState(StoryState::EARLY);
    keeper->conversationIndex = 2;
    CloudHelper::UpdateStoryState(StoryState::WAVE_FIST);
    EXPECT_EQ(keeper->conversationIndex, 0) << "a new story starts his lines over";

    Press("Menu button");
    Press("Shop tab");
    Press("Shopkeeper");
    RunSecondsClosingAlerts(0.5);
    engine::Object* button = scene.FindObject("Shopkeeper");
    ASSERT_NE(button, nullptr);
    const Speak* bubble = button->GetComponentInChildren<Speak>();
    ASSERT_NE(bubble, nullptr) << "he talks over his button on the shop's screen";
    EXPECT_TRUE(bubble->object().activeInHierarchy());
    const std::string first = Lang::GetInstance().GetString(Lang::File::SHOPKEEPER, "STORY_WAVE_FIST_1");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.rfind(bubble->text->text, 0), 0u) << bubble->text->text;

    // Left for another tab mid-line, the talk goes on when the shop shows again.
    Press("Inventory tab");
    Press("Shop tab");
    RunSecondsClosingAlerts(15);
    EXPECT_EQ(button->GetComponentInChildren<Speak>(), nullptr) << "the line was said and its bubble went";
    EXPECT_EQ(keeper->conversationIndex, 1);
    Press("Shopkeeper");
    RunSecondsClosingAlerts(0.5);
    EXPECT_NE(button->GetComponentInChildren<Speak>(), nullptr) << "he takes the next talk";
}

}  // namespace
