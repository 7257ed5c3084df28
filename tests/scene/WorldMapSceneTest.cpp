// The built scene's world map: a dot per zone, each opening the zone menu, which starts hidden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "combat/CombatScreen.h"
#include "engine/Button.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/DataFolder.h"
#include "scene/SceneBuilder.h"
#include "shell/MapZoneButton.h"
#include "shell/MapZoneMenu.h"
#include "shell/Game.h"
#include "shell/StageTravel.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "tests/support/SceneFixture.h"

namespace {

// Works on the scene from BuiltSceneTest and clears the data folder override afterwards, because
// that override is static and would otherwise reach later tests.
class BuiltWorldMap : public testsupport::BuiltSceneTest {
protected:
    ~BuiltWorldMap() override {
        platform::DataFolder::SetOverride({});
    }
};

TEST_F(BuiltWorldMap, EachZoneHasADotThatOpensTheMenu) {
    // The frames let the scene's components start before their static instances are read.
    RunFrames(2);
    ASSERT_NE(MapZoneMenu::instance, nullptr);
    EXPECT_FALSE(MapZoneMenu::instance->IsOpen());
    Game::instance->worldMap->SetActive(true);
    const auto dots = Game::instance->worldMap->GetComponentsInChildren<MapZoneButton>();
    ASSERT_EQ(dots.size(), 6u);
    // Dots come back in zone order, so zone 3 is dots[2], the one clicked below.
    for (int zone = 1; zone <= 6; ++zone) EXPECT_EQ(dots[static_cast<std::size_t>(zone - 1)]->zoneId, zone);
    ASSERT_TRUE(dots[2]->object().GetComponent<engine::Button>()->Click());
    EXPECT_TRUE(MapZoneMenu::instance->IsOpen());
    // Opening the menu also marks the clicked dot with the menu's active picture.
    EXPECT_EQ(dots[2]->dotImage->sprite, MapZoneMenu::instance->mapDotActiveImage);
    MapZoneMenu::instance->Close();
    EXPECT_FALSE(MapZoneMenu::instance->IsOpen());
}

// The menu's stage buttons move the player through the scene's combat screen.
TEST_F(BuiltWorldMap, TheMenuTravelsThroughTheScenesCombatScreen) {
    RunFrames(2);
    ASSERT_NE(CombatScreen::instance, nullptr);
    // The cast gives the screen's address as a StageTravel, which is the pointer type that current
    // holds, so this checks for the very same object and not merely for some travel handler.
    EXPECT_EQ(StageTravel::current, static_cast<StageTravel*>(CombatScreen::instance));
}

}  // namespace
