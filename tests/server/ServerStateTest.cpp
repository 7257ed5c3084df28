/*
 * Fills CloudHelper's static record while a scene is alive, destroys the scene and checks that the
 * fields are back at their starting values. Names such as isLoggedIn reach into the single
 * CloudHelper::state, so a write through either is seen through both.
 */
#include <gtest/gtest.h>

#include <memory>

#include "items/Equipment.h"
#include "engine/Scene.h"
#include "server/CloudHelper.h"

namespace {

// What the server told one run is gone once its last scene is: the next scene starts as a fresh
// start does, whichever field a later change adds to the record.
TEST(ServerStateTest, TheServersWordStartsOverWithTheNextScene) {
    // The scene has to exist before the fields are set, because its end is what clears them.
    auto scene = std::make_unique<engine::Scene>();
    CloudHelper::isLoggedIn = true;
    CloudHelper::accountId = "A1";
    CloudHelper::storyState = CloudHelper::StoryState::HEAVEN;
    CloudHelper::idealNextZoneId = 4;
    CloudHelper::idealNextAreaId = 2;
    CloudHelper::idealNextStageId = 7;
    CloudHelper::lastUnlistedCatalogFetchTime = 12;
    CloudHelper::adjustedGearGoldBonusForStage = 30;
    CloudHelper::goldAdRewardAmount = 500;
    CloudHelper::nextDrop = Equipment::Data{};
    CloudHelper::purchaseCosts.relicSlot = 9;
    CloudHelper::unlistedIapItemCache["Token"] = CloudHelper::IAPItem{};
    EXPECT_TRUE(CloudHelper::state.isLoggedIn) << "the names reach the one record";
    EXPECT_EQ(CloudHelper::state.purchaseCosts.relicSlot, 9);

    scene.reset();
    // A default-built State supplies the expected zone id, so this test need not repeat that
    // number.
    const CloudHelper::State fresh;
    EXPECT_FALSE(CloudHelper::isLoggedIn);
    EXPECT_TRUE(CloudHelper::accountId.empty());
    EXPECT_EQ(CloudHelper::storyState, CloudHelper::StoryState::NOT_LOADED);
    EXPECT_EQ(CloudHelper::idealNextZoneId, fresh.idealNextZoneId);
    EXPECT_EQ(CloudHelper::idealNextAreaId, 0);
    EXPECT_EQ(CloudHelper::idealNextStageId, 0);
    EXPECT_EQ(CloudHelper::lastUnlistedCatalogFetchTime, 0);
    EXPECT_EQ(CloudHelper::adjustedGearGoldBonusForStage, BigNumber(0));
    EXPECT_EQ(CloudHelper::goldAdRewardAmount, BigNumber(0));
    EXPECT_FALSE(CloudHelper::nextDrop.has_value());
    EXPECT_EQ(CloudHelper::purchaseCosts.relicSlot, 0);
    EXPECT_TRUE(CloudHelper::unlistedIapItemCache.empty());
}

}  // namespace
