// Back in the built hall from a stage: the master's unlock line the player says keeps the
// developer quiet.
#include <gtest/gtest.h>

#include "combat/CombatScreen.h"
#include "combat/ExitZoneNew.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "records/Lessons.h"
#include "records/Story.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "world/PoorDeveloper.h"

namespace {

class HallReturnScene : public testsupport::BuiltSceneTest {};

TEST_F(HallReturnScene, TheMastersUnlockLineKeepsTheDeveloperQuietFor45Seconds) {
    RunFrames(1);
    Player* player = Player::instance;
    ASSERT_NE(player, nullptr);
    player->senseiState = static_cast<int>(SenseiState::STANDARD);
    player->trainingMode = TrainingMode::COMPRESS_KI_1;
    scene.FindObject("Hub")->SetActive(true);
    // The last stage of the beach's first area, before the wave master's lessons.
    SetUpStage(CombatScreen::LevelType::BEACH_TOWN, 2, 0, 4);
    CombatScreen* combat = CombatScreen::instance;
    ASSERT_EQ(combat->backToHallMasterKey, "PLAYER_UNLOCKED_WFM");
    PoorDeveloper* developer = PoorDeveloper::instance;
    ASSERT_NE(developer, nullptr);
    developer->nextGeneralSpeak = 0;

    // The area is done: no next stage, and the player leaves for the hall.
    combat->stage.reset();
    ASSERT_TRUE(combat->gymEntrance);
    combat->gymEntrance->onExit();
    RunSeconds(2);
    EXPECT_NEAR(developer->nextGeneralSpeak, engine::Time::realtimeSinceStartup() + 45, 1)
        << "the developer does not talk over the master's line";
    developer->OnPlayerWalkPast();
    EXPECT_FALSE(developer->IsSpeaking());
}

}  // namespace
