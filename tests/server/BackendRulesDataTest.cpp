// The local backend's rules data speaks the client's language: every enemy and boss kind its
// world lays out is one the game knows, every stage record it makes is one the client reads, and
// its collectible sets are the game's sets.
#include <gtest/gtest.h>

#include <algorithm>

#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
#include "progression/BeastmasterHelper.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendRules.h"
#include "server/StageRecords.h"

namespace {

namespace lb = platform::local_backend;

bool IsEnemyKind(int value) {
    const auto kinds = Enemy::AllTypes();
    return std::any_of(kinds.begin(), kinds.end(), [&](Enemy::Type t) { return static_cast<int>(t) == value; });
}

// The sets the game has: the areas' clothing sets 1 to 7 and the item sets 101 to 121.
bool IsCollectionSet(int value) { return (value >= 1 && value <= 7) || (value >= 101 && value <= 121); }

TEST(BackendRulesData, TheWorldIsLaidOutInKindsTheGameKnowsAndRecordsTheClientReads) {
    ASSERT_EQ(lb::Zones().size(), static_cast<std::size_t>(lb::LAST_ZONE - lb::FIRST_ZONE + 1));
    std::size_t areas = 0;
    for (const lb::ZoneLayout& zone : lb::Zones()) {
        SCOPED_TRACE(zone.name);
        ASSERT_FALSE(zone.areas.empty());
        for (std::size_t a = 0; a < zone.areas.size(); ++a, ++areas) {
            const lb::AreaLayout& area = zone.areas[a];
            SCOPED_TRACE(area.name);
            EXPECT_TRUE(area.endless || area.bossTypes.size() == static_cast<std::size_t>(area.stageCount))
                << "one boss a stage";
            for (int kind : area.enemyTypes) EXPECT_TRUE(IsEnemyKind(kind)) << kind;
            // An endless area's stages take its bosses in turn: each of them once.
            const int stages = area.endless ? static_cast<int>(area.bossTypes.size()) : area.stageCount;
            for (int s = 0; s < stages; ++s) {
                SCOPED_TRACE(s);
                const platform::Json record = lb::StageRecordJson(zone.id, static_cast<int>(a), s);
                const std::optional<CombatScreen::Stage> stage = server::JsonToStage(record);
                ASSERT_TRUE(stage.has_value());
                EXPECT_TRUE(IsEnemyKind(static_cast<int>(stage->bossType)));
                EXPECT_TRUE(lb::IsBossType(static_cast<int>(stage->bossType)));
                EXPECT_EQ(static_cast<int>(stage->bossType), area.BossOf(s));
                EXPECT_TRUE(BeastmasterHelper::IsBoss(stage->bossType)) << "the game takes it for a boss too";
                for (Enemy::Type kind : stage->enemyTypes) {
                    EXPECT_NE(std::find(area.enemyTypes.begin(), area.enemyTypes.end(), static_cast<int>(kind)),
                              area.enemyTypes.end());
                    EXPECT_FALSE(BeastmasterHelper::IsBoss(kind)) << static_cast<int>(kind);
                }
                // Every skill named is one the game reads, none dropped.
                EXPECT_EQ(stage->enemySkills.size(), record.at("enemySkills").size());
                EXPECT_EQ(stage->bossSkills.size(), record.at("bossSkills").size());
                EXPECT_FALSE(stage->enemySkills.empty());
                EXPECT_FALSE(stage->bossSkills.empty());
            }
        }
    }
    EXPECT_EQ(areas, lb::WORLD_RULES.areas.size()) << "every area of the rules is in the world";
    EXPECT_FALSE(lb::IsKnownEnemyType(3)) << "a kind no stage holds";
}

TEST(BackendRulesData, EveryCollectibleSetOfTheRulesIsOneOfTheGame) {
    for (int set : lb::PROGRESS_RULES.trashCanSets) EXPECT_TRUE(IsCollectionSet(set)) << set;
    for (int set : lb::PROGRESS_RULES.shopCollectibleSets) EXPECT_TRUE(IsCollectionSet(set)) << set;
}

}  // namespace
