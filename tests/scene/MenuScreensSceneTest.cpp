// The menu's screens in the built scene: the menu holds the pause and the HUD from its opening to
// its closing, whichever tabs the player goes through.
#include <gtest/gtest.h>

#include <string>

#include "engine/Button.h"
#include "engine/Object.h"
#include "fighters/Player.h"
#include "shell/Menu.h"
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
    bool HudShown() const {
        const engine::Object* gauges = scene.FindObject("Fighter gauges");
        return gauges && gauges->activeInHierarchy();
    }
};

TEST_F(MenuScreens, GoingFromTheShopToAnotherTabKeepsThePlayerPausedAndTheHudHiddenUntilTheMenuCloses) {
    RunFrames(1);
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

}  // namespace
