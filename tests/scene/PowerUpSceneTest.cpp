// The built scene hands the power-ups' achievements to the achievement tracker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/DataFolder.h"
#include "combat/CombatScreen.h"
#include "progression/AchievementHelper.h"
#include "scene/SceneBuilder.h"
#include "shell/AchievementEvents.h"
#include "statemachine/PowerUpController.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "tests/support/SceneFixture.h"

namespace {

// Runs one frame of the built scene, confirms that AchievementHelper exists and that
// AchievementEvents::onEarned has a listener, then adds an achievement through the power-up code
// and looks for it in the helper's waitingToSend set.
class BuiltPowerUpScene : public testsupport::BuiltSceneTest {};

TEST_F(BuiltPowerUpScene, PowerUpAchievementsReachTheAchievementTracker) {
    RunFrames(1);
    // Fatal, because the last check reads through this instance.
    ASSERT_TRUE(AchievementHelper::instance);
    ASSERT_FALSE(AchievementEvents::onEarned.Empty()) << "the tracker listens for feats";
    // Out of the dream level, where nothing can be earned.
    CombatScreen::instance->zoneNumber = static_cast<int>(CombatScreen::Zone::MASH_CITY);
    PowerUpControllerBase::AddAchievement(Player::Achievement::UNLOCK_AURA);
    // Comparing the whole set, instead of searching it, also fails if waking the scene had already
    // queued some other achievement.
    EXPECT_EQ(AchievementHelper::instance->waitingToSend,
              std::set<Player::Achievement>{Player::Achievement::UNLOCK_AURA});
}

}  // namespace
