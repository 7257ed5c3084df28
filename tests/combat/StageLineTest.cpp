// A stage's line of enemies up to the boss, its names and its clamp.
#include <gtest/gtest.h>

#include <set>

#include "combat/CombatPrefabs.h"
#include "combat/CombatScreen.h"
#include "combat/CombatTemplates.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/RichText.h"
#include "fighters/Player.h"
#include "shell/AchievementEvents.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace {

using T = Enemy::Type;

// Runs CombatScreen against a real Player and the enemy templates. Most tests set combat->stage
// themselves and then step the line by calling GenerateEnemy, so a test decides when one enemy
// gives way to the next instead of waiting for a fight.
class StageLineTest : public testsupport::SceneTest {
protected:
    StageLineTest() {
        CombatTemplates::Register();
        Make("Prefabs")->AddComponent<CombatPrefabs>();
        player = Make("Player")->AddComponent<Player>();
        player->transform().SetPosition({10, 111, 0});
        combat = Make("Combat")->AddComponent<CombatScreen>();
        // The line's counter, its label and the corner title are the text parts GenerateEnemy
        // writes to or hides, so they are filled in before the first frame runs.
        for (engine::Ref<engine::Text>* text :
             {&combat->txtEnemiesRemaining, &combat->txtEnemiesRemainingLabel, &combat->txtTopRightStageDisplay}) {
            *text = Make("Text")->AddComponent<engine::Text>();
        }
        // The listener captures this fixture, so the destructor has to remove it by the id kept
        // here; left in place, the next achievement earned would be pushed into a destroyed
        // vector.
        earned = AchievementEvents::onEarned.Add([this](Achievement a) { achievements.push_back(a); });
        RunFrames(1);
        // Zone 2 is the plain case for these tests: zone 1 has the prologue and zone 6 the
        // patrol's shortened line, and tests of those set the zone themselves.
        combat->zoneNumber = 2;
    }
    ~StageLineTest() override { AchievementEvents::onEarned.Remove(earned); }

    // The count includes the boss: StageOf(3, ...) means two ordinary enemies and then the boss.
    // Ordinary enemies and boss get different powers, 40 and 90, so a test can tell whose power
    // was used.
    static CombatScreen::Stage StageOf(int count, std::vector<T> types, T boss) {
        CombatScreen::Stage stage;
        stage.displayName = "Beach";
        stage.enemyCount = count;
        stage.enemyTypes = std::move(types);
        stage.enemyPowers = {engine::Decimal(40)};
        stage.bossType = boss;
        stage.bossPower = engine::Decimal(90);
        stage.goldLevel = BigNumber(12);
        return stage;
    }
    bool Shown(const engine::Ref<engine::Text>& text) const { return text->object().activeSelf(); }

    testsupport::TestFighterWorld world;
    Player* player = nullptr;
    CombatScreen* combat = nullptr;
    std::vector<Achievement> achievements;
    engine::Event<Achievement>::Id earned = 0;
};

// The area's name is the server's text: the titles show it as written, never as markup.
TEST_F(StageLineTest, TheStageTitlesShowTheAreasNameAsWritten) {
    combat->areaTitle = Make("Area title")->AddComponent<engine::Text>();
    combat->stageTitle = Make("Stage title")->AddComponent<engine::Text>();
    CombatScreen::Stage stage = StageOf(3, {T::NASTY_MUGGER_1}, T::BEAR);
    stage.displayName = "<color=#ff0000>Red</color> <b>Alley";
    combat->stage = stage;
    // The name holds both a closed and an unclosed tag, so a title that let markup through would
    // lose characters from its visible text and fail the comparison.
    combat->StageStartFlash();
    EXPECT_EQ(combat->areaTitle->VisibleText(), engine::RichText::Escape(stage.displayName));
    combat->SetUpStage();
    const std::string corner = combat->txtTopRightStageDisplay->VisibleText();
    // A search backwards from position 0 can only match at the start, so this asks whether the
    // corner text begins with the name. The corner shows it in capitals, tags included, with the
    // act on the line below.
    EXPECT_EQ(corner.rfind(engine::RichText::Escape("<COLOR=#FF0000>RED</COLOR> <B>ALLEY\n"), 0), 0u) << corner;
}

// Follows a line of three by its index: the counter reads 2, then 1, then BOSS, and a fourth call
// finds nobody left and closes the stage.
TEST_F(StageLineTest, ThreeEnemiesEndWithTheBossFurtherOutThenTheStageIsFinished) {
    combat->stage = StageOf(3, {T::NASTY_MUGGER_1}, T::BEAR);
    combat->GenerateEnemy();
    ASSERT_TRUE(combat->enemy);
    EXPECT_FALSE(combat->enemy->isBoss);
    // An ordinary enemy appears 270 to the right of the player, who stands at x 10, so at 280. The
    // boss below appears 378 away, at 388.
    EXPECT_FLOAT_EQ(combat->enemy->transform().position().x, 10 + 270);
    EXPECT_EQ(combat->currentEnemyIndex, 1);
    EXPECT_EQ(combat->txtEnemiesRemaining->text, "2");
    EXPECT_TRUE(Shown(combat->txtTopRightStageDisplay));
    combat->GenerateEnemy();
    EXPECT_EQ(combat->txtEnemiesRemaining->text, "1");
    // Nothing here marked the first enemy dead, yet one kill is counted: the number follows how
    // far the line has moved on.
    EXPECT_EQ(combat->GetEnemiesKilled(), 1);
    combat->GenerateEnemy();
    ASSERT_TRUE(combat->enemy);
    Enemy& boss = *combat->enemy;
    EXPECT_TRUE(boss.isBoss);
    EXPECT_EQ(boss.enemyType, T::BEAR);
    EXPECT_FLOAT_EQ(boss.transform().position().x, 10 + 378);
    EXPECT_EQ(boss.powerLevel, engine::Decimal(90));
    EXPECT_EQ(boss.goldMultiplier, BigNumber(10));
    // The prefix is zone, area and stage joined by underscores. The fixture sets zone 2 and leaves
    // area and stage at 0, which gives 2_0_0_.
    EXPECT_EQ(boss.messagePrefix, "2_0_0_");
    EXPECT_EQ(boss.preBattleMessages, "2_0_0_INTRO");
    EXPECT_EQ(combat->txtEnemiesRemaining->text, "BOSS");
    EXPECT_TRUE(Shown(combat->txtEnemiesRemaining));
    EXPECT_FALSE(Shown(combat->txtEnemiesRemainingLabel));
    EXPECT_FALSE(Shown(combat->txtTopRightStageDisplay));
    EXPECT_FALSE(combat->stageFinished);

    // The finish depends on the boss being dead when the next enemy is asked for. Only then are
    // his power and the bear's achievement recorded.
    boss.isDead = true;
    combat->GenerateEnemy();
    EXPECT_FALSE(combat->enemy);
    EXPECT_TRUE(combat->waitingToAdvance);
    EXPECT_TRUE(combat->stageFinished);
    EXPECT_EQ(combat->defeatedBossPower, engine::Decimal(90));
    EXPECT_EQ(achievements, std::vector<Achievement>{Achievement::KILL_BEAR});
}

TEST_F(StageLineTest, AKindWithoutATemplateIsSkippedAndNeverCountsAsTheBossesDeath) {
    // The value 9999 is cast in as a kind for which no template is registered. Two of the three
    // places hold it, so a single GenerateEnemy call has to pass both and stop at the boss.
    const auto missing = static_cast<T>(9999);
    combat->stage = StageOf(3, {missing}, T::BEAR);
    combat->GenerateEnemy();
    ASSERT_TRUE(combat->enemy) << "the two missing ordinary enemies are skipped";
    EXPECT_TRUE(combat->enemy->isBoss);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "CombatScreen: No template for enemy 1"));

    combat->stage = StageOf(2, {T::NASTY_MUGGER_1}, missing);
    // The first half left the index at the end of its line and the bear on the screen. Both are
    // cleared so that the second stage starts from its own first enemy.
    combat->currentEnemyIndex = 0;
    combat->enemy.Reset();
    combat->GenerateEnemy();
    ASSERT_TRUE(combat->enemy);
    // The last enemy really made is dead when the boss turns out to be missing. His death must not
    // be taken for the boss's, or the stage would advance unbeaten.
    combat->enemy->isDead = true;
    combat->GenerateEnemy();
    EXPECT_FALSE(combat->enemy);
    EXPECT_FALSE(combat->waitingToAdvance) << "a boss that was never there was not beaten";
    EXPECT_FALSE(combat->stageFinished);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "ended without its boss"));
}

TEST_F(StageLineTest, ThePatrolsRelicCutsTheLineButNeverBelowOne) {
    // On the patrol, zone 6, the reduction is subtracted and the result held at 1 or more: 5 - 7
    // is -2 and becomes 1, while 5 - 2 gives 3. Zone 2 ignores the relic and keeps all 5.
    const struct {
        int zone, count, reduction, expected;
    } cases[] = {{6, 5, 7, 1}, {6, 5, 2, 3}, {6, 5, 0, 5}, {2, 5, 7, 5}};
    for (const auto& c : cases) {
        combat->zoneNumber = c.zone;
        combat->stage = StageOf(c.count, {T::NASTY_MUGGER_1}, T::BEAR);
        player->bonusData.enemyCountReduction = c.reduction;
        EXPECT_EQ(combat->GetEnemyCount(), c.expected) << c.zone << " " << c.reduction;
    }
    // The stage of five from the last case is still set. Back in zone 6 with a reduction of 7 it
    // shrinks to one enemy, and the boss takes that place.
    combat->zoneNumber = 6;
    player->bonusData.enemyCountReduction = 7;
    combat->currentEnemyIndex = 0;
    combat->GenerateEnemy();
    ASSERT_TRUE(combat->enemy);
    EXPECT_TRUE(combat->enemy->isBoss) << "the one enemy left is the boss";
    EXPECT_EQ(combat->enemy->object().name(), world.randomBossName) << "the patrol's boss goes by a made-up name";
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "goes by the name " + world.randomBossName));
}

TEST_F(StageLineTest, TheFifthFirstEnemyOfOneRecordEarnsGrindingOnce) {
    combat->stage = StageOf(3, {T::NASTY_MUGGER_1}, T::BEAR);
    for (int i = 0; i < 6; ++i) {
        // Putting the index back to 0 makes each round meet the first enemy of the same stage
        // again, which is what the grind counter counts. It goes on to 6 without giving the
        // achievement a second time.
        combat->currentEnemyIndex = 0;
        combat->GenerateNextEnemy();
    }
    EXPECT_EQ(std::count(achievements.begin(), achievements.end(), Achievement::GRINDING), 1);
    EXPECT_EQ(combat->stageGrindCounter, 6);
}

TEST_F(StageLineTest, OrdinaryEnemiesTakeTheirStyleFromTheRollAndAGoldMultiplierInTenths) {
    // The rolls sit on both sides of each change of style, 60 and 61, then 85 and 86, with the
    // ends 0 and 99, so a limit moved by one is caught.
    const struct {
        int roll;
        Enemy::AiType type;
    } cases[] = {{0, Enemy::AiType::DUMB},       {60, Enemy::AiType::DUMB},       {61, Enemy::AiType::AGGRESSIVE},
                 {85, Enemy::AiType::AGGRESSIVE}, {86, Enemy::AiType::CUNNING}, {99, Enemy::AiType::CUNNING}};
    for (const auto& c : cases) EXPECT_EQ(CombatScreen::AiTypeForRoll(c.roll), c.type) << c.roll;

    // A line of 50 keeps the boss out of reach of the 30 enemies made below, since his multiplier
    // is 10 and not one of the tenths.
    combat->stage = StageOf(50, {T::NASTY_MUGGER_1}, T::BEAR);
    const std::set<double> allowed = {0.8, 0.9, 1.0, 1.1, 1.2};
    for (int i = 0; i < 30; ++i) {
        Enemy* made = combat->GenerateNextEnemy();
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(allowed.contains(static_cast<double>(made->goldMultiplier))) << static_cast<double>(made->goldMultiplier);
    }
}

TEST_F(StageLineTest, TheActsAreNamedByZoneAreaAndStage) {
    combat->stage = StageOf(3, {}, T::BEAR);
    // Zone 1 opens with the prologue, so its stage 1 is ACT I, while elsewhere the act is the
    // stage plus one: stage 11 gives XII, stage 12 gives 13, and 1233 gives 1,234 with its
    // separator.
    const struct {
        int zone, area, stage;
        const char* name;
    } cases[] = {{1, 0, 0, "PROLOGUE"}, {1, 0, 1, "ACT I"}, {1, 1, 0, "ACT I"}, {2, 0, 12, "ACT 13"},
                 {2, 1, 11, "ACT XII"}, {6, 0, 1233, "ACT 1,234"}};
    for (const auto& c : cases) {
        combat->zoneNumber = c.zone;
        combat->areaNumber = c.area;
        combat->stageNumber = c.stage;
        EXPECT_EQ(combat->GetActName(), c.name);
    }
    // Zone, area and stage still hold the last case's values, and the stage's name Beach is put in
    // capitals before the act.
    EXPECT_EQ(combat->GetPrettyStageName(), "BEACH ACT 1,234");
    EXPECT_FLOAT_EQ(CombatScreen::StartHeightFor(CombatScreen::LevelType::FOREST), 111.14f);
    EXPECT_FLOAT_EQ(CombatScreen::StartHeightFor(CombatScreen::LevelType::CAVES), 123.14f);
}

TEST_F(StageLineTest, ThePrologueHoldsThePlayerAtItsLeftEdgeAndWarnsOnce) {
    combat->zoneNumber = 1;
    combat->activeLevel = Make("Level copy");
    player->transform().SetPosition({150, 111, 0});
    RunFrames(1);
    // From x 150 the player is brought back to 203 within one frame. The second try, from 100, is
    // held too but adds no second warning.
    EXPECT_FLOAT_EQ(player->transform().position().x, 203);
    EXPECT_TRUE(combat->hasWarnedPlayerAboutGoingLeft);
    player->transform().SetPosition({100, 111, 0});
    RunFrames(1);
    EXPECT_FLOAT_EQ(player->transform().position().x, 203);
    EXPECT_EQ(log.Count(engine::LogLevel::INFO, "may not go left"), 1);
    // Another stage, or a player who has met the sensei, goes where he likes.
    player->senseiState = 1;
    player->transform().SetPosition({100, 111, 0});
    RunFrames(1);
    EXPECT_FLOAT_EQ(player->transform().position().x, 100);
    // The sensei is put back to unmet so that the stage number alone is what frees the player in
    // this last check.
    player->senseiState = 0;
    combat->stageNumber = 1;
    RunFrames(1);
    EXPECT_FLOAT_EQ(player->transform().position().x, 100);
}

}  // namespace
