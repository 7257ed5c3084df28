/*
 * Checks how the Prefabs registry fills its caches from the asset catalogue when it is created,
 * and how it answers for equipment it did not load in advance. The catalogue is global, so the
 * fixture resets it around each test, and a test that adds sprites must do so before MakeRegistry
 * for them to be found on loading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/CombatTemplates.h"
#include "engine/AssetCatalog.h"
#include "fighters/Player.h"
#include "shell/Prefabs.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::AssetCatalog;
using engine::LogLevel;

// The registry over the game's own catalogue and templates.
class PrefabsTest : public testsupport::SceneTest {
protected:
    PrefabsTest() {
        AssetCatalog::Reset();
        CombatTemplates::Register();
    }
    // Drops sprites a test has added, so they do not reach the next one.
    ~PrefabsTest() override { AssetCatalog::Reset(); }

    Prefabs* MakeRegistry() { return Make("Prefabs")->AddComponent<Prefabs>(); }
};

TEST_F(PrefabsTest, WakingLoadsEquipmentAndCollectibles) {
    Prefabs* prefabs = MakeRegistry();
    EXPECT_EQ(Prefabs::instance, prefabs);

    EXPECT_EQ(prefabs->equipmentCache.size(), 77u);
    for (const std::string& name : Prefabs::EquipmentAssetNames()) {
        const auto& data = prefabs->equipmentCache.at(name);
        EXPECT_TRUE(data.sprite && data.controller) << name;
    }
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "Prefabs: Loaded 77 equipment assets."));

    // 105 sprites fill the sets 101 to 121, five each, in path order.
    ASSERT_EQ(prefabs->spritesByCollection.size(), 21u);
    // The 21 sets with five slots each account for the 105 sprites. Set 101, slot 0 must hold
    // "Collectible_101_1": slots count from 0, file names from 1.
    for (int set = Player::FIRST_ITEM_SET; set <= Player::LAST_ITEM_SET; ++set) {
        const auto& sprites = prefabs->spritesByCollection.at(static_cast<Player::CollectionType>(set));
        for (int i = 0; i < Prefabs::SPRITES_PER_COLLECTION; ++i) {
            ASSERT_TRUE(sprites[i]) << set << " " << i;
            EXPECT_EQ(sprites[i]->name, "art/Collectibles/Collectible_" + std::to_string(set) + "_" + std::to_string(i + 1));
        }
    }
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "Prefabs: Loaded 105 Collectibles sprites"));
    EXPECT_EQ(log.Count(LogLevel::ERROR), 0);
}

TEST_F(PrefabsTest, AnIncompleteLastGroupLeavesItsSlotsEmpty) {
    // Passing false leaves the catalogue without collectibles, so only the seven sprites added
    // below are grouped.
    AssetCatalog::Reset(false);
    for (int i = 0; i < 7; ++i) AssetCatalog::AddSprite("art/Collectibles/c" + std::to_string(i), {1, 1});
    Prefabs* prefabs = MakeRegistry();
    ASSERT_EQ(prefabs->spritesByCollection.size(), 2u);
    // The first five sprites, c0 to c4, fill set 101; c5 and c6 start set 102 and leave its slots
    // 2 to 4 empty.
    const auto& second = prefabs->spritesByCollection.at(static_cast<Player::CollectionType>(102));
    EXPECT_EQ(second[0]->name, "art/Collectibles/c5");
    EXPECT_EQ(second[1]->name, "art/Collectibles/c6");
    EXPECT_FALSE(second[2] || second[3] || second[4]);
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "Prefabs: Loaded 7 Collectibles sprites"));
}

TEST_F(PrefabsTest, AnUnlistedEquipmentNameIsLoggedOnceThenCached) {
    // The sprite exists, but its name is not among those loaded in advance, so the first request
    // has to fetch it.
    AssetCatalog::AddSprite("art/Character/Hair_NewHat/_Spritesheet_0", {2, 2});
    Prefabs* prefabs = MakeRegistry();

    // A listed name is served from the cache without an error, which gives the count below a clean
    // start.
    EXPECT_TRUE(prefabs->GetEquipmentData("Pants_Long").controller);
    EXPECT_EQ(log.Count(LogLevel::ERROR), 0);

    const auto first = prefabs->GetEquipmentData("Hair_NewHat");
    const auto second = prefabs->GetEquipmentData("Hair_NewHat");
    // Two requests but one error: the first stores the record, and the second finds it.
    EXPECT_EQ(log.Count(LogLevel::ERROR, "Asset for asset type Hair_NewHat was not pre-cached!"), 1);
    ASSERT_TRUE(first.sprite);
    EXPECT_EQ(first.sprite, second.sprite);
    // Its controller file is missing: that reference stays empty, the record is kept all the same.
    EXPECT_FALSE(first.controller);
    EXPECT_EQ(prefabs->equipmentCache.count("Hair_NewHat"), 1u);
}

}  // namespace
