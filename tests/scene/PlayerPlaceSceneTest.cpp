// The player as the built scene holds him: the one with his machines, a drawn body, the HUD's
// gauges and the auras he can light.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Aura.h"
#include "hud/FighterBars.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/DataFolder.h"
#include "scene/SceneBuilder.h"
#include "statemachine/ControlledPlayer.h"
#include "tests/support/SceneFixture.h"

namespace {

class PlayerPlaceScene : public testsupport::SceneTest {
protected:
    PlayerPlaceScene() {
        char pattern[] = "/tmp/dojo-player-XXXXXX";
        dataDir = mkdtemp(pattern);
        platform::DataFolder::SetOverride(dataDir);
        platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
        BuildScene(scene);
        RunFrames(1);
    }
    ~PlayerPlaceScene() override {
        platform::Analytics::SetDefault(nullptr);
        std::filesystem::remove_all(dataDir);
    }
    std::filesystem::path dataDir;
};

TEST_F(PlayerPlaceScene, TheScenesPlayerHasHisMachinesBodyGaugesAndAuras) {
    auto* player = dynamic_cast<ControlledPlayer*>(Player::instance);
    ASSERT_NE(player, nullptr) << "the game's player steers his own machines";
    ASSERT_TRUE(player->Sprite);
    for (const char* layer : {"Sprite", "Outfit", "Hair", "Equipment"}) {
        EXPECT_NE(player->transform().Find(layer), nullptr) << layer;
    }
    player->CreateCombatStateMachine();
    RunFrames(1);
    ASSERT_TRUE(player->Sprite->sprite);
    EXPECT_EQ(player->Sprite->sprite->name.rfind("art/Body/Skin_idle_", 0), 0u) << player->Sprite->sprite->name;

    // The stamina gauge the player flashes is the HUD's.
    ASSERT_TRUE(player->staminaBar);
    EXPECT_NE(dynamic_cast<StaminaBar*>(player->staminaBar.get()), nullptr);
    EXPECT_EQ(player->staminaBar->transform().parent()->parent(), &engine::Camera::main()->transform());

    for (auto type : {Character::AuraType::REGULAR, Character::AuraType::SOUL_FIST, Character::AuraType::SUPER}) {
        Aura* aura = player->ActivateAura(type);
        ASSERT_NE(aura, nullptr);
        EXPECT_TRUE(aura->standard);
        EXPECT_TRUE(aura->superDash);
        EXPECT_EQ(aura->source.get(), player);
        player->DisableAura();
        RunFrames(1);
    }
}

}  // namespace
