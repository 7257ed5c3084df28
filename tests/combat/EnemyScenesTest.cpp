// The boss scenes of the enemy's machine: the walks into a scene's distance and back, the
// speeches from the bosses' text, the power-up the boss gains, the victory over a dead player and
// the pre-battle intro.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "statemachine/ManagePowerUp.h"
#include "statemachine/PlayAndSay.h"
#include "tests/combat/EnemyMachineWorld.h"

namespace {

using enemymachine::EnemyMachineTest;
using enemymachine::MachineEnemy;
using Skill = Character::Skill;
using engine::Decimal;

const std::string DEFAULT_LAUGH =
    "HA HA HA HA HA HA HA HA HA HA HA HA HA HA HA HA HA HA HA HA HA HA HA HA HA HA";

class EnemyScenesTest : public EnemyMachineTest {
protected:
    static const std::vector<std::string>& SpeechOf(const State<Enemy>* state) {
        return static_cast<const PlayAndSay<Enemy>*>(state)->speech;
    }
    // The boss of stage 1-0-0 with the skills.
    MachineEnemy* MakeBoss(std::set<Skill> skills, std::string preBattle = "") {
        return MakeMachineEnemy([&](MachineEnemy& e) {
            e.isBoss = true;
            e.messagePrefix = "1_0_0_";
            e.preBattleMessages = preBattle;
            e.skills = skills;
        });
    }
};

TEST_F(EnemyScenesTest, TheBossStopsInItsBandToSpeakAndBacksOffWhenNearer) {
    BossesText(R"(<s name="1_0_0_POWER_UP_B">second</s><s name="1_0_0_POWER_UP_A">first</s>
                  <s name="1_0_0_REVEAL_POWER">Look closely.</s>)");
    MachineEnemy* boss = MakeBoss({Skill::POWER_UP, Skill::HIDE_POWER});
    ASSERT_NE(boss->powerUpDialogue, nullptr);
    ASSERT_NE(boss->revealPowerDialogue, nullptr);
    // The lines in the order of their keys.
    EXPECT_EQ(SpeechOf(boss->powerUpDialogue), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(SpeechOf(boss->revealPowerDialogue), (std::vector<std::string>{"Look closely."}));

    const struct {
        MovingState<Enemy>* approach;
        State<Enemy>* scene;
        float band;
    } scenes[] = {{boss->moveIntoPowerUpRange, boss->powerUpDialogue, 65},
                  {boss->moveIntoRevealPowerRange, boss->revealPowerDialogue, 45}};
    for (const auto& s : scenes) {
        InStateFor(*boss, 0.02f);
        PlayerAt(40 - s.band);
        EXPECT_EQ(Next(*s.approach, *boss), s.scene) << s.band;
        PlayerAt(40 - (s.band + 0.5f));
        EXPECT_EQ(Next(*s.approach, *boss), nullptr) << s.band;
        // Not before its first moment in the walk.
        PlayerAt(40 - s.band);
        InStateFor(*boss, 0);
        EXPECT_EQ(Next(*s.approach, *boss), nullptr) << s.band;
        PlayerAt(40 - (s.band - 1));
        State<Enemy>* backOff = Next(*s.approach, *boss);
        ASSERT_NE(backOff, nullptr);
        EXPECT_EQ(backOff->ToString(), "MovingState");
        EXPECT_EQ(static_cast<MovingState<Enemy>*>(backOff)->moveType,
                  s.band == 65 ? Character::Move::BACK_FAST : Character::Move::BACK);
        PlayerAt(40 - s.band);
        EXPECT_EQ(Next(*backOff, *boss), nullptr);
        PlayerAt(40 - (s.band + 0.5f));
        EXPECT_EQ(Next(*backOff, *boss), s.approach);
    }
    // A speech leads into its scene, and the scene into the pause.
    ReportDone(*boss);
    EXPECT_EQ(Next(*boss->powerUpDialogue, *boss), boss->powerUp);
    EXPECT_EQ(Next(*boss->revealPowerDialogue, *boss), boss->revealPower);
    State<Enemy>* recover = Next(*boss->powerUp, *boss);
    ASSERT_NE(recover, nullptr);
    EXPECT_EQ(Next(*boss->revealPower, *boss), recover);
    boss->controlOverrideMachine.reset();
    InStateFor(*boss, 1.79f);
    EXPECT_EQ(Next(*recover, *boss), nullptr);
    InStateFor(*boss, 1.81f);
    EXPECT_EQ(Next(*recover, *boss), boss->decide);
}

TEST_F(EnemyScenesTest, MissingLinesLeaveOutTheSpeechesButNeverTheScenes) {
    BossesText(R"(<s name="1_0_0_POWER_UP">Behold!</s><s name="2_0_0_INTRO">Hello.</s>)");
    const struct {
        const char* what;
        std::set<Skill> skills;
        std::string prefix;
        bool powerUpSpeech, revealSpeech;
    } rows[] = {
        {"power-up lines without the skill", {Skill::HIDE_POWER}, "1_0_0_", false, false},
        {"the skill with its lines", {Skill::POWER_UP}, "1_0_0_", true, false},
        {"the skill without lines", {Skill::POWER_UP, Skill::HIDE_POWER}, "3_0_0_", false, false},
        {"an ordinary enemy", {Skill::POWER_UP, Skill::HIDE_POWER}, "", false, false},
    };
    for (const auto& r : rows) {
        MachineEnemy* enemy = MakeMachineEnemy([&](MachineEnemy& e) {
            e.messagePrefix = r.prefix;
            e.skills = r.skills;
        });
        EXPECT_EQ(enemy->powerUpDialogue != nullptr, r.powerUpSpeech) << r.what;
        EXPECT_EQ(enemy->revealPowerDialogue != nullptr, r.revealSpeech) << r.what;
        ASSERT_NE(enemy->powerUp, nullptr) << r.what;
        ASSERT_NE(enemy->revealPower, nullptr) << r.what;
        EXPECT_EQ(enemy->powerUp->ToString(), "ManagePowerUp");
        EXPECT_EQ(enemy->revealPower->ToString(), "RevealPower");
        InStateFor(*enemy, 0.02f);
        PlayerAt(40 - 65);
        EXPECT_EQ(Next(*enemy->moveIntoPowerUpRange, *enemy),
                  r.powerUpSpeech ? enemy->powerUpDialogue : enemy->powerUp) << r.what;
        PlayerAt(40 - 45);
        EXPECT_EQ(Next(*enemy->moveIntoRevealPowerRange, *enemy), enemy->revealPower) << r.what;
        // No victory lines: the default laugh.
        State<Enemy>& playerDown = Row(*enemy->decide, 1);
        const State<Enemy>& victory = Row(playerDown, 2);
        EXPECT_EQ(victory.ToString(), "PlayAndSay");
        EXPECT_EQ(SpeechOf(&victory), std::vector<std::string>{DEFAULT_LAUGH}) << r.what;
        EXPECT_TRUE(static_cast<const PlayAndSay<Enemy>&>(victory).isLaughter);
        EXPECT_EQ(enemy->fsm->GetState().ToString(), "IdleState");
        EXPECT_EQ(enemy->bossIntroWaitForPlayer, nullptr);
    }

    // Pre-battle lines: none found logs 0 and starts idle; found, the intro chain starts waiting.
    MachineEnemy* none = MakeBoss({}, "1_0_0_INTRO");
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO,
                             "Setting up pre-battle messages for boss. Messages found: 0 -- key was 1_0_0_INTRO"));
    EXPECT_EQ(&none->fsm->GetState(), &Row(*none->decide, 6));
    EXPECT_EQ(none->bossIntroDialogue, nullptr);
    MachineEnemy* intro = MakeBoss({}, "2_0_0_INTRO");
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO,
                             "Setting up pre-battle messages for boss. Messages found: 1 -- key was 2_0_0_INTRO"));
    ASSERT_NE(intro->bossIntroWaitForPlayer, nullptr);
    EXPECT_EQ(&intro->fsm->GetState(), intro->bossIntroWaitForPlayer);
    EXPECT_EQ(SpeechOf(intro->bossIntroDialogue), std::vector<std::string>{"Hello."});
}

TEST_F(EnemyScenesTest, ThePreBattleIntroWalksUpSpeaksLaughsAndRecovers) {
    BossesText(R"(<s name="1_0_0_INTRO">So you came.</s><s name="1_0_0_VICTORY">Too easy.</s>)");
    MachineEnemy* boss = MakeBoss({}, "1_0_0_INTRO");
    PlayerAt(40 - 141);
    EXPECT_EQ(Next(*boss->bossIntroWaitForPlayer, *boss), nullptr);
    PlayerAt(40 - 140);
    EXPECT_EQ(Next(*boss->bossIntroWaitForPlayer, *boss), boss->bossIntroWalkToPlayer);
    PlayerAt(40 - 78);
    EXPECT_EQ(Next(*boss->bossIntroWalkToPlayer, *boss), nullptr);
    PlayerAt(40 - 77);
    EXPECT_EQ(Next(*boss->bossIntroWalkToPlayer, *boss), boss->bossIntroDialogue);
    ReportDone(*boss);
    EXPECT_EQ(Next(*boss->bossIntroDialogue, *boss), boss->bossIntroLaughing);
    boss->controlOverrideMachine.reset();
    // A hit during the laugh goes to the hurt state; the laugh lasts 1.8 s, then the pause.
    InStateFor(*boss, 1.0f);
    boss->stopHurtinTime = static_cast<float>(engine::Time::time()) + 1;
    EXPECT_EQ(Next(*boss->bossIntroLaughing, *boss), boss->hurtin);
    InStateFor(*boss, 1.81f);
    State<Enemy>* recover = Next(*boss->bossIntroLaughing, *boss);
    EXPECT_EQ(recover, &Row(*boss->powerUp, 1));

    // The victory: the boss's own lines; after a second it walks up if far, then laughs, then
    // walks away for good.
    State<Enemy>& playerDown = Row(*boss->decide, 1);
    State<Enemy>& victory = Row(playerDown, 2);
    EXPECT_EQ(SpeechOf(&victory), std::vector<std::string>{"Too easy."});
    PlayerAt(40 - 48);
    InStateFor(*boss, 0.99f);
    EXPECT_EQ(Next(playerDown, *boss), nullptr);
    InStateFor(*boss, 1.01f);
    State<Enemy>* approach = Next(playerDown, *boss);
    ASSERT_NE(approach, nullptr);
    EXPECT_EQ(approach->ToString(), "MovingState");
    PlayerAt(40 - 45);
    EXPECT_EQ(Next(*approach, *boss), nullptr);
    PlayerAt(40 - 44);
    EXPECT_EQ(Next(*approach, *boss), &playerDown);
    PlayerAt(40 - 47);
    EXPECT_EQ(Next(playerDown, *boss), &victory);
    ReportDone(*boss);
    EXPECT_EQ(Next(victory, *boss), boss->victoryWalkAway);
    EXPECT_TRUE(boss->victoryWalkAway->transitions.empty());
}

TEST_F(EnemyScenesTest, ThePowerUpGainsHalfTheBasePowerTheBossHadWhenBuilt) {
    MachineEnemy* boss = MakeMachineEnemy([](MachineEnemy& e) {
        e.isBoss = true;
        e.basePowerLevel = e.powerLevel = Decimal(800);
        e.skills = {Skill::POWER_UP};
    });
    boss->basePowerLevel = Decimal(5000);
    const auto& chain = *static_cast<ManagePowerUp<Enemy>*>(boss->powerUp)->chain;
    ASSERT_EQ(chain.size(), 1u);
    const PowerUpConfig& step = chain.front();
    EXPECT_EQ(step.flatPowerGain, Decimal(400));
    EXPECT_EQ(step.animation, "High_Power_Up");
    EXPECT_EQ(step.haaaText, "HAAAAA...");
    EXPECT_EQ(step.haaaColor, "#ffe27a");
    EXPECT_EQ(step.haaaSize, 30);
    EXPECT_FLOAT_EQ(step.haaaShake, 0.2f);
    EXPECT_FLOAT_EQ(step.rubbleSpeed, 0.5f);
    Voice voice;
    voice.powerUp1.volume = 0.25f;
    EXPECT_EQ(&step.haSoundGetter(voice), &voice.powerUp1);
    EXPECT_FALSE(step.isTransformation);
}

TEST_F(EnemyScenesTest, OnlyARainbowBossHasAWayIntoItsTransformation) {
    MachineEnemy* rainbow = MakeMachineEnemy([](MachineEnemy& e) {
        e.isBoss = true;
        e.isRainbowBoss = true;
    });
    ASSERT_NE(rainbow->moveIntoRainbowTransformRange, nullptr);
    EXPECT_EQ(rainbow->decide->transitions.size(), 26u);
    EXPECT_EQ(&Row(*rainbow->decide, 26), rainbow->moveIntoRainbowTransformRange);
    InStateFor(*rainbow, 0.02f);
    PlayerAt(40 - 65);
    EXPECT_EQ(Next(*rainbow->moveIntoRainbowTransformRange, *rainbow), rainbow->rainbowBossTransform);
    PlayerAt(40 - 64);
    EXPECT_EQ(Next(*rainbow->moveIntoRainbowTransformRange, *rainbow)->ToString(), "MovingState");
    ReportDone(*rainbow);
    EXPECT_EQ(Next(*rainbow->rainbowBossTransform, *rainbow), &Row(*rainbow->powerUp, 1));

    MachineEnemy* boss = MakeMachineEnemy([](MachineEnemy& e) { e.isBoss = true; });
    EXPECT_EQ(boss->moveIntoRainbowTransformRange, nullptr);
    ASSERT_NE(boss->rainbowBossTransform, nullptr);
    EXPECT_TRUE(boss->rainbowBossTransform->transitions.empty());
}

}  // namespace
