// The game's content as the running game reads it: every boss kind speaks on its story stage (and
// the bestiary finds those lines by the order of the kinds), every enemy kind has its lore, every
// upgrade the companion sells has its row, and the gym, the hallway masters, the healing tank and
// the meditation rug have the lines their code asks for. The world is the local backend's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "combat/Enemy.h"
#include "kit/Lang.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendRules.h"
#include "progression/BeastmasterHelper.h"
#include "progression/BeastmasterScreen.h"
#include "progression/RiraUpgradePanel.h"
#include "records/Lessons.h"
#include "records/Story.h"
#include "server/StageRecords.h"
#include "tests/support/SceneFixture.h"
#include "training/TrainingMethod.h"
#include "world/HallwayMaster.h"
#include "world/HealingTank.h"

namespace {

namespace lb = platform::local_backend;
using File = Lang::File;
using GameContentTest = testsupport::SceneTest;

struct StoryStage {
    std::string prefix;  // "1_0_5_"
    std::set<Character::Skill> bossSkills;
};

// Each boss kind's story stage: the first stage of the road it is the boss of, the opening aside.
std::map<Enemy::Type, StoryStage> StoryStages() {
    std::map<Enemy::Type, StoryStage> stages;
    for (const lb::ZoneLayout& zone : lb::Zones()) {
        for (std::size_t a = 0; a < zone.areas.size(); ++a) {
            const lb::AreaLayout& area = zone.areas[a];
            if (area.endless) continue;
            for (int s = 0; s < area.stageCount; ++s) {
                if (zone.id == lb::FIRST_ZONE && a == 0 && s == 0) continue;
                const auto stage = server::JsonToStage(lb::StageRecordJson(zone.id, static_cast<int>(a), s));
                if (!stage || stages.count(stage->bossType)) continue;
                stages[stage->bossType] = {std::to_string(zone.id) + "_" + std::to_string(a) + "_" + std::to_string(s) + "_",
                                           {stage->bossSkills.begin(), stage->bossSkills.end()}};
            }
        }
    }
    return stages;
}

TEST_F(GameContentTest, EveryBossKindSpeaksOnItsStoryStageAndTheBestiaryFindsItsLines) {
    const Lang& lang = Lang::GetInstance();
    const std::map<Enemy::Type, StoryStage> stages = StoryStages();
    const std::vector<Enemy::Type> listed = BeastmasterScreen::ListedTypes();
    const std::map<Enemy::Type, std::string> keys = BeastmasterScreen::BuildDialogueKeys(listed);
    int bosses = 0;
    for (Enemy::Type type : listed) {
        if (!BeastmasterHelper::IsBoss(type)) continue;
        ++bosses;
        const std::string name = Enemy::TypeName(type);
        SCOPED_TRACE(name);
        EXPECT_FALSE(lang.GetString(File::CODEX, name).empty()) << "its display name";
        const auto stage = stages.find(type);
        ASSERT_NE(stage, stages.end()) << "every boss kind is met on the road";
        const std::string& prefix = stage->second.prefix;
        for (const char* part : {"INTRO", "BACK", "VICTORY"}) {
            EXPECT_FALSE(lang.GetStrings(File::BOSSES, prefix + part).empty()) << prefix << part;
        }
        const auto has = [&](Character::Skill skill) { return stage->second.bossSkills.count(skill) > 0; };
        // The one lines spoken before the scenes, for the kinds that play them and no other.
        EXPECT_EQ(lang.DoesStringExist(File::BOSSES, prefix + "POWER_UP"), has(Character::Skill::POWER_UP)) << prefix;
        EXPECT_EQ(lang.DoesStringExist(File::BOSSES, prefix + "REVEAL_POWER"), has(Character::Skill::HIDE_POWER))
            << prefix;
        // The bestiary's dialogue is the lines this boss speaks in play.
        const auto key = keys.find(type);
        ASSERT_NE(key, keys.end());
        EXPECT_EQ(key->second + "_", prefix);
    }
    EXPECT_EQ(bosses, 37);
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING), 0) << "no boss kind without dialogue";
}

TEST_F(GameContentTest, TheFirstAreasShowEveryBossSceneAndTheOpeningBossHidesHisPower) {
    const Lang& lang = Lang::GetInstance();
    // The first area's bosses hide and reveal their power; a power-up (at least 10 more power, far
    // beyond the alley's) waits for the next area, when the player can power up too.
    const auto abilitiesOf = [](int area) {
        std::set<Character::Skill> abilities;
        for (int s = 0; s < lb::WORLD_RULES.areas[static_cast<std::size_t>(area)].stageCount; ++s) {
            const auto stage = server::JsonToStage(lb::StageRecordJson(1, area, s));
            EXPECT_TRUE(stage.has_value());
            if (stage) abilities.insert(stage->bossSkills.begin(), stage->bossSkills.end());
        }
        return abilities;
    };
    const std::set<Character::Skill> alley = abilitiesOf(0);
    EXPECT_TRUE(alley.count(Character::Skill::HIDE_POWER));
    EXPECT_FALSE(alley.count(Character::Skill::POWER_UP)) << "no alley boss out of a new fighter's reach";
    EXPECT_TRUE(abilitiesOf(1).count(Character::Skill::POWER_UP));
    const auto opening = server::JsonToStage(lb::StageRecordJson(1, 0, 0));
    ASSERT_TRUE(opening.has_value());
    EXPECT_EQ(opening->bossType, Enemy::Type::VOZADUZA);
    EXPECT_NE(std::find(opening->bossSkills.begin(), opening->bossSkills.end(), Character::Skill::HIDE_POWER),
              opening->bossSkills.end());
    for (const char* part : {"1_0_0_INTRO", "1_0_0_REVEAL_POWER", "1_0_0_VICTORY"}) {
        EXPECT_FALSE(lang.GetStrings(File::BOSSES, part).empty()) << part;
    }
    // The area's last boss carries the bestiary device.
    const auto last = server::JsonToStage(lb::StageRecordJson(1, 0, lb::WORLD_RULES.areas[0].stageCount - 1));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(static_cast<int>(last->bossType), lb::META_RULES.bestiaryDeviceBoss);
    // The planet patrol's hundredth stage brings the rainbow boss, who speaks once changed.
    EXPECT_FALSE(lang.GetStrings(File::BOSSES, "PP_100_INTRO").empty());
}

TEST_F(GameContentTest, EveryEnemyKindHasItsLore) {
    for (Enemy::Type type : Enemy::AllTypes()) {
        for (int part = 1; part <= 3; ++part) {
            EXPECT_FALSE(BeastmasterHelper::GetEnemyStory(type, part).empty()) << Enemy::TypeName(type) << " " << part;
        }
    }
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
}

TEST_F(GameContentTest, EveryUpgradeTheCompanionSellsHasItsRow) {
    std::set<int> sold;
    for (const lb::CompanionUpgrade& upgrade : lb::META_RULES.companionUpgrades) {
        SCOPED_TRACE(upgrade.flag);
        EXPECT_TRUE(sold.insert(upgrade.flag).second) << "sold once";
        const auto flag = PlayerFlagFromValue(upgrade.flag);
        ASSERT_TRUE(flag.has_value());
        const auto [description, line] = RiraUpgradePanel::GetDescriptionAndRiraChatForFlag(*flag);
        EXPECT_NE(description, "???");
        EXPECT_NE(line, "What just happened?");
    }
    // Every one-time upgrade of the companion's table is on sale: flags 100 to 116.
    for (int flag = 100; flag <= 116; ++flag) EXPECT_TRUE(sold.count(flag)) << flag;
    // The first is within reach of a player who has not meditated yet, and the gates only rise.
    EXPECT_EQ(lb::META_RULES.companionUpgrades.front().meditations, 0);
    EXPECT_EQ(lb::META_RULES.companionUpgrades.front().flag, static_cast<int>(PlayerFlag::BOUGHT_MEDITATION_RUG));
    for (std::size_t i = 1; i < lb::META_RULES.companionUpgrades.size(); ++i) {
        EXPECT_GE(lb::META_RULES.companionUpgrades[i].meditations, lb::META_RULES.companionUpgrades[i - 1].meditations);
    }
}

TEST_F(GameContentTest, TheGymTheHallAndTheRugHaveTheLinesTheirCodeAsksFor) {
    const Lang& lang = Lang::GetInstance();
    // Every lesson's welcome and finish; every master who stands in greets.
    for (int mode = 1; mode <= 19; ++mode) {
        const std::string m = std::to_string(mode);
        EXPECT_FALSE(lang.GetKeys(File::SENSEI_TRAINING, m + "_WELCOME").empty()) << mode;
        EXPECT_FALSE(lang.GetKeys(File::SENSEI_TRAINING, m + "_FINISHED").empty()) << mode;
    }
    for (const char* master : {"WAVE", "GUT", "FANG", "SHADOW"}) {
        for (const char* key : {"GREETING", "SUCCESS", "MASTERY", "FAILURE"}) {
            EXPECT_FALSE(lang.GetKeys(File::SENSEI_TRAINING, std::string(master) + "_GENERIC_" + key).empty())
                << master << " " << key;
        }
    }
    // The hallway masters counsel on every lesson and on every story state from their own on.
    const struct {
        HallwayMaster::MasterType type;
        StoryState from;
        const char* unlockCode;
    } masters[] = {{HallwayMaster::MasterType::WAVE_FIST, StoryState::WAVE_FIST, "WFM"},
                   {HallwayMaster::MasterType::GUT_BLENDER, StoryState::GUT_BLENDER, "GBM"},
                   {HallwayMaster::MasterType::THOUSAND_FANG, StoryState::THOUSAND_FANG, "TFM"},
                   {HallwayMaster::MasterType::SHADOW_KEEPER, StoryState::SHADOW_KICK, "SK"}};
    for (const auto& master : masters) {
        const std::string name = HallwayMaster::MasterTypeName(master.type);
        for (int mode = 1; mode <= 19; ++mode) {
            const std::string key = name + "_TRAINING_" + TrainingMethod::ModeName(static_cast<TrainingMode>(mode));
            EXPECT_FALSE(lang.GetKeys(File::HALLWAY_MASTERS, key).empty()) << key;
        }
        for (int state = static_cast<int>(master.from); state <= static_cast<int>(StoryState::FIND_GENERAL_1); ++state) {
            const std::string key = name + "_STORY_" + std::string(StoryStateName(static_cast<StoryState>(state)));
            EXPECT_FALSE(lang.GetKeys(File::HALLWAY_MASTERS, key).empty()) << key;
        }
        EXPECT_FALSE(lang.GetString(File::HALLWAY_MASTERS, std::string("PLAYER_UNLOCKED_") + master.unlockCode).empty());
    }
    // The healing tank's welcome tables, in full.
    EXPECT_EQ(HealingTank::WelcomeMessages().size(), 85u);
    EXPECT_EQ(HealingTank::PopularNameWelcomeMessages().size(), 16u);
    for (const std::string& suffix : HealingTank::WelcomeMessages()) EXPECT_EQ(suffix.front(), ' ') << suffix;
    // The first meditations since meeting the companion each bring a line.
    for (int n = 1; n <= 10; ++n) EXPECT_TRUE(lang.DoesStringExist(File::INTRO, "POST_PRESTIGE_" + std::to_string(n))) << n;
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
}

}  // namespace
