// How an enemy shows its power against the player's when it starts, how masters start, and how
// GetEnemy makes an enemy from its template.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "combat/CombatPrefabs.h"
#include "combat/CombatScreen.h"
#include "combat/CombatTemplates.h"
#include "engine/AssetCatalog.h"
#include "tests/combat/EnemyWorld.h"
#include "tools/TrailerEnemy.h"
#include "tools/TrailerHelper.h"

namespace {

using enemyworld::EnemyWorldTest;
using enemyworld::ScriptedEnemy;
using Skill = Character::Skill;
using engine::Decimal;

class EnemySetUpTest : public EnemyWorldTest {
protected:
    EnemySetUpTest() { combat = Make("CombatScreen")->AddComponent<CombatScreen>(); }
    CombatScreen* combat = nullptr;
};

TEST_F(EnemySetUpTest, TheShownPowerFollowsHiddenPowerTheRainbowBossAndAKnownBossPoweredUp) {
    const struct {
        const char* what;
        std::set<Skill> skills;
        bool rainbow;
        int zone, area, stage;
        int playerPower, basePower, bestiaryStage;
        int shown;
    } rows[] = {
        {"hidden, the player near enough", {Skill::HIDE_POWER}, false, 2, 0, 3, 900, 1000, 0, 1000},
        {"hidden against a weaker player", {Skill::HIDE_POWER}, false, 2, 0, 3, 800, 1000, 0, 760},
        {"hidden on the first stage", {Skill::HIDE_POWER}, false, 1, 0, 0, 800, 1000, 0, 640},
        {"the rainbow boss", {}, true, 2, 0, 3, 100000, 1000, 0, 400},
        {"the rainbow boss on the patrol", {}, true, 2, 0, 99, 300, 1000, 0, 240},
        {"the rainbow boss on the patrol, capped by nothing", {}, true, 2, 0, 99, 1000, 1000, 0, 400},
        {"a known boss against a far stronger player", {Skill::POWER_UP}, false, 2, 0, 3, 301, 100, 1, 150},
        {"a known boss against a player of exactly three times", {Skill::POWER_UP}, false, 2, 0, 3, 300, 100, 1, 100},
        {"an unknown boss", {Skill::POWER_UP}, false, 2, 0, 3, 301, 100, 0, 100},
    };
    for (const auto& r : rows) {
        combat->zoneNumber = r.zone;
        combat->areaNumber = r.area;
        combat->stageNumber = r.stage;
        player->powerLevel = Decimal(r.playerPower);
        world.bestiaryStages[Enemy::Type::PUNK_1] = r.bestiaryStage;
        ScriptedEnemy* enemy = MakeEnemy([&](ScriptedEnemy& e) {
            e.enemyType = Enemy::Type::PUNK_1;
            e.skills = r.skills;
            e.isRainbowBoss = r.rainbow;
            e.basePowerLevel = e.powerLevel = Decimal(r.basePower);
        });
        EXPECT_EQ(enemy->powerLevel, Decimal(r.shown)) << r.what;
        EXPECT_EQ(enemy->basePowerLevel, Decimal(r.basePower)) << r.what << ": the base stays";
    }
}

TEST_F(EnemySetUpTest, TheRainbowBossFightsWithAFewSkillsAndKeepsItsOwnAndAPowerUpBossMayPowerUp) {
    ScriptedEnemy* rainbow = MakeEnemy([](ScriptedEnemy& e) {
        e.isRainbowBoss = true;
        e.skills = {Skill::BEAM, Skill::WAVE};
    });
    EXPECT_EQ(rainbow->rainbowBossRealSkills, (std::set<Skill>{Skill::BEAM, Skill::WAVE}));
    EXPECT_EQ(rainbow->skills, (std::set<Skill>{Skill::BLOCK, Skill::STANDARD_COMBO, Skill::BLAST, Skill::KIAI, Skill::DODGE}));
    ScriptedEnemy* booster = MakeEnemy([](ScriptedEnemy& e) { e.skills = {Skill::POWER_UP}; });
    EXPECT_EQ(booster->powerUpLimit, 1);
    ScriptedEnemy* higher = MakeEnemy([](ScriptedEnemy& e) {
        e.skills = {Skill::POWER_UP};
        e.powerUpLimit = 4;
    });
    EXPECT_EQ(higher->powerUpLimit, 4) << "only ever raised";
}

TEST_F(EnemySetUpTest, EachMasterHasItsOwnMoveUnlimitedAndOneHundredFiftyOfEverything) {
    const struct {
        Enemy::Type type;
        bool wave, gut, fang, shadow;
    } rows[] = {
        {Enemy::Type::MASTER_WAVE, true, false, false, false},
        {Enemy::Type::MASTER_GUT, false, true, false, false},
        {Enemy::Type::MASTER_FANG, false, false, true, false},
        {Enemy::Type::MASTER_SHADOW, false, false, false, true},
        {Enemy::Type::EXPERT_WAVE, false, false, false, false},
    };
    for (const auto& r : rows) {
        ScriptedEnemy* enemy = MakeEnemy([&](ScriptedEnemy& e) { e.enemyType = r.type; });
        const std::string name = Enemy::TypeName(r.type);
        EXPECT_EQ(enemy->unlimitedWaveFist, r.wave) << name;
        EXPECT_EQ(enemy->unlimitedGutBlender, r.gut) << name;
        EXPECT_EQ(enemy->unlimitedThousandFang, r.fang) << name;
        EXPECT_EQ(enemy->unlimitedShadowKick, r.shadow) << name;
        const float vitals = r.wave || r.gut || r.fang || r.shadow ? 150 : 100;
        for (float value : {enemy->health, enemy->maxHealth, enemy->stamina, enemy->maxStamina, enemy->ki, enemy->maxKi}) {
            EXPECT_FLOAT_EQ(value, vitals) << name;
        }
    }
}

TEST_F(EnemySetUpTest, AnEnemyStartsItsMachineInTheHubAndFacesTheOtherWayFromItsBody) {
    ScriptedEnemy* enemy = MakeEnemy();
    ASSERT_NE(enemy->fsm, nullptr);
    EXPECT_EQ(enemy->GetCurrentState(), enemy->decide);
    enemy->FaceRight();
    EXPECT_TRUE(enemy->IsFacingRight());
    EXPECT_LT(enemy->FacingSign(), 0) << "the body is drawn the other way";
    enemy->FaceLeft();
    EXPECT_FALSE(enemy->IsFacingRight());
    EXPECT_GT(enemy->FacingSign(), 0);
}

class GetEnemyTest : public EnemyWorldTest {
protected:
    GetEnemyTest() { engine::AssetCatalog::Reset(); }
    ~GetEnemyTest() override { engine::AssetCatalog::Reset(); }
};

TEST_F(GetEnemyTest, WithoutATemplateNothingIsMadeAndTheErrorSaysWhich) {
    Make("Prefabs")->AddComponent<CombatPrefabs>();
    RunFrames(1);
    EXPECT_EQ(Enemy::GetEnemy(Enemy::Type::BEAR), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR, "Enemy prefab doesn't exist: BEAR"), 1);
    EXPECT_TRUE(scene.FindComponents<Enemy>().empty());
}

TEST_F(GetEnemyTest, TheCopyIsActiveAtTheRootOfItsKindAndStartsWithWhatTheCallerFilledIn) {
    CombatTemplates::Register();
    auto* prefabs = Make("Prefabs")->AddComponent<CombatPrefabs>();
    RunFrames(1);
    player->powerLevel = Decimal(800);
    Enemy* enemy = Enemy::GetEnemy(Enemy::Type::BEAR);
    ASSERT_NE(enemy, nullptr);
    EXPECT_NE(enemy, prefabs->enemyCache.at(Enemy::Type::BEAR).get()) << "a copy, not the cached one";
    EXPECT_FALSE(prefabs->enemyCache.at(Enemy::Type::BEAR)->object().activeSelf()) << "the template stays inactive";
    EXPECT_TRUE(enemy->object().activeInHierarchy());
    EXPECT_EQ(enemy->transform().parent(), nullptr);
    EXPECT_EQ(enemy->enemyType, Enemy::Type::BEAR);
    enemy->skills = {Skill::HIDE_POWER};
    enemy->basePowerLevel = enemy->powerLevel = Decimal(1000);
    RunFrames(1);
    EXPECT_EQ(enemy->powerLevel, Decimal(760)) << "the start saw the stage's values";
}

TEST_F(GetEnemyTest, WithHandSteeredEnemiesTheCopyCarriesTheToolsEnemyInsteadOfItsOwn) {
    CombatTemplates::Register();
    Make("Prefabs")->AddComponent<CombatPrefabs>();
    auto* tools = Make("Tools")->AddComponent<TrailerHelper>();
    RunFrames(1);
    Enemy* ordinary = Enemy::GetEnemy(Enemy::Type::BEAR);
    ASSERT_NE(ordinary, nullptr);
    EXPECT_EQ(dynamic_cast<TrailerEnemy*>(ordinary), nullptr) << "off by default";
    tools->usePlayerControlledEnemies = true;
    Enemy* steered = Enemy::GetEnemy(Enemy::Type::BEAR);
    ASSERT_NE(dynamic_cast<TrailerEnemy*>(steered), nullptr);
    EXPECT_EQ(steered->enemyType, Enemy::Type::BEAR);
    engine::Object& object = steered->object();
    RunFrames(1);
    std::vector<Enemy*> on;
    for (Enemy* each : scene.FindComponents<Enemy>()) {
        if (&each->object() == &object) on.push_back(each);
    }
    ASSERT_EQ(on.size(), 1u) << "the template's own enemy is gone";
    EXPECT_EQ(on[0], steered);
}


TEST_F(GetEnemyTest, SettingUpAStageBringsItsFirstEnemyRightOfThePlayerWithTheStagesValues) {
    CombatTemplates::Register();
    Make("Prefabs")->AddComponent<CombatPrefabs>();
    auto* combat = Make("CombatScreen")->AddComponent<CombatScreen>();
    RunFrames(1);
    player->transform().SetPosition({5, 2, 0});
    CombatScreen::Stage stage;
    stage.enemyCount = 3;
    stage.enemyTypes = {Enemy::Type::BEAR};
    stage.enemyPowers = {engine::Decimal(50)};
    stage.enemySkills = {Skill::BLOCK};
    stage.goldLevel = BigNumber(7);
    combat->stage = stage;
    combat->zoneNumber = 0;
    combat->SetUpStage();
    EXPECT_FALSE(combat->enemy) << "none on the dream level";
    combat->zoneNumber = 2;
    combat->SetUpStage();
    ASSERT_TRUE(combat->enemy);
    Enemy& enemy = *combat->enemy;
    EXPECT_EQ(enemy.enemyType, Enemy::Type::BEAR);
    EXPECT_FALSE(enemy.isBoss);
    EXPECT_EQ(enemy.basePowerLevel, engine::Decimal(50));
    EXPECT_EQ(enemy.powerLevel, engine::Decimal(50));
    EXPECT_FLOAT_EQ(enemy.health, 100);
    EXPECT_EQ(enemy.skills, (std::set<Skill>{Skill::BLOCK}));
    EXPECT_EQ(enemy.gold.core, 7);
    EXPECT_FLOAT_EQ(enemy.transform().position().x, 5 + CombatScreen::ENEMY_SPAWN_DISTANCE);
    EXPECT_FLOAT_EQ(enemy.transform().position().y, 2);
    EXPECT_EQ(combat->currentEnemyIndex, 1);
    RunFrames(1);
    ASSERT_NE(enemy.GetCurrentState(), nullptr) << "started";
    // Far from the player it waits in its idle state, or in the block it may have chosen there
    // in its first decision.
    const std::string waiting = enemy.GetStateName();
    EXPECT_TRUE(waiting == "IdleState" || waiting == "Block") << waiting;
    EXPECT_NE(enemy.decide, nullptr);
}

}  // namespace
