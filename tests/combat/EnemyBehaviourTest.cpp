// What an enemy perceives of the player and what it decides to do: the two dice tables, the
// weighted choice, the cunning tree's first rules, the story's overrides and the menu.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "engine/Time.h"
#include "fighters/EnergyBlast.h"
#include "shell/Menu.h"
#include "tests/combat/EnemyWorld.h"

namespace {

using enemyworld::EnemyWorldTest;
using enemyworld::ScriptedEnemy;
using B = Enemy::BehaviourState;
using D = Enemy::Distance;
using S = Enemy::StatState;
using A = Enemy::PlayerAction;
using Skill = Character::Skill;

// Gives each test one scripted enemy whose dice are fields: roll, chance and draw are set by the
// test, which makes every decision repeatable.
class EnemyBehaviourTest : public EnemyWorldTest {
protected:
    EnemyBehaviourTest() { CloseBuild(); enemy = MakeEnemy(); }
    ScriptedEnemy* enemy = nullptr;
};

// One line of a dice table: the perceived distance, the roll, the skills held and the fixed answer
// to chance checks, followed by the behaviour they must lead to.
struct DiceRow {
    D distance;
    int roll;
    std::set<Skill> skills;
    bool chance;
    B wanted;
};

// The style under test is passed as a member pointer, so both tables share this loop. The distance
// is written straight into the known state, which keeps perception out of the result. One enemy
// serves all rows, so a new input to a style needs a column here, or its value would carry over
// from row to row.
void CheckDice(ScriptedEnemy& enemy, const std::vector<DiceRow>& rows, B (Enemy::*decide)(), const char* style) {
    for (const DiceRow& r : rows) {
        enemy.knownPlayerState.distance = r.distance;
        enemy.roll = r.roll;
        enemy.skills = r.skills;
        enemy.chance = r.chance;
        EXPECT_EQ((enemy.*decide)(), r.wanted) << style << " distance " << static_cast<int>(r.distance) << " roll "
                                               << r.roll << " skills " << r.skills.size() << " chance " << r.chance;
    }
}

// A uniform choice from a list takes its first element in these tables (the draw is its least).
TEST_F(EnemyBehaviourTest, TheDumbEnemyRollsOnItsTable) {
    const std::set<Skill> none;
    const std::set<Skill> dodge{Skill::DODGE};
    const std::set<Skill> gut{Skill::GUT_BLENDER};
    const std::set<Skill> blast{Skill::BLAST};
    const std::set<Skill> kiaiAndBlast{Skill::KIAI, Skill::BLAST};
    // Rows sit on both sides of the band limits. Up close, 0 to 11 backs off, 12 to 27 blocks, 28
    // to 67 attacks, 68 to 79 is for skills and 80 upwards waits. Farther out, 0 to 29 advances,
    // 30 to 44 backs off, 45 to 64 blocks, 65 to 79 is for ranged skills, 80 to 86 attacks and 87
    // upwards waits. A roll in a close skill band without the matching skill gives NONE: 79 with
    // only the gut blender does nothing.
    CheckDice(*enemy,
              {
                  {D::CLOSE, 0, none, true, B::RETREAT},
                  {D::CLOSE, 11, dodge, true, B::DODGE_AWAY},
                  {D::CLOSE, 11, dodge, false, B::RETREAT},
                  {D::CLOSE, 12, none, false, B::BLOCK},
                  {D::CLOSE, 27, none, false, B::BLOCK},
                  {D::CLOSE, 28, none, false, B::GENERIC_ATTACK},
                  {D::CLOSE, 67, none, false, B::GENERIC_ATTACK},
                  {D::CLOSE, 68, gut, false, B::GUT_BLENDER},
                  {D::CLOSE, 70, none, false, B::NONE},
                  {D::CLOSE, 76, blast, false, B::BLAST},
                  {D::CLOSE, 79, gut, false, B::NONE},
                  {D::CLOSE, 80, gut, false, B::WAIT},
                  {D::MEDIUM, 0, none, true, B::INCH_FORWARD},
                  {D::FAR, 29, none, false, B::FORWARD_COMBO},
                  {D::MEDIUM, 30, dodge, true, B::DODGE_AWAY},
                  {D::MEDIUM, 44, none, true, B::RETREAT},
                  {D::MEDIUM, 45, none, false, B::BLOCK},
                  {D::MEDIUM, 64, none, false, B::BLOCK},
                  {D::MEDIUM, 65, blast, true, B::BLAST},
                  {D::MEDIUM, 79, kiaiAndBlast, false, B::KIAI_COMBO},
                  {D::FAR, 79, none, true, B::INCH_FORWARD},
                  {D::MEDIUM, 80, none, false, B::GENERIC_ATTACK},
                  {D::MEDIUM, 86, none, false, B::GENERIC_ATTACK},
                  {D::FAR, 87, none, false, B::WAIT},
                  {D::FAR, 99, none, false, B::WAIT},
              },
              &Enemy::DetermineDumbBehaviour, "dumb");
}

TEST_F(EnemyBehaviourTest, TheAggressiveEnemyRollsOnItsTable) {
    const std::set<Skill> none;
    const std::set<Skill> dodge{Skill::DODGE};
    const std::set<Skill> fang{Skill::THOUSAND_FANG};
    // With both wave skills held the choice falls on WAVE, because the scripted draw takes the
    // first of the list.
    const std::set<Skill> wave{Skill::WAVE, Skill::WAVE_FIST};
    // This style blocks on fewer rolls up close, 3 to 11, and attacks from 12. A roll of 52
    // without skills still becomes an attack, while 80 without skills becomes NONE. Farther out,
    // 80 without skills turns into a forward combo, and 60 gives a plain retreat even to an enemy
    // that can dodge and whose chance holds.
    CheckDice(*enemy,
              {
                  {D::CLOSE, 2, dodge, true, B::DODGE_AWAY},
                  {D::CLOSE, 2, none, true, B::RETREAT},
                  {D::CLOSE, 3, none, false, B::BLOCK},
                  {D::CLOSE, 11, none, false, B::BLOCK},
                  {D::CLOSE, 12, none, false, B::GENERIC_ATTACK},
                  {D::CLOSE, 51, none, false, B::GENERIC_ATTACK},
                  {D::CLOSE, 52, none, false, B::GENERIC_ATTACK},
                  {D::CLOSE, 79, fang, false, B::THOUSAND_FANG},
                  {D::CLOSE, 80, none, false, B::NONE},
                  {D::CLOSE, 94, wave, false, B::WAVE},
                  {D::CLOSE, 95, wave, false, B::WAIT},
                  {D::MEDIUM, 0, none, false, B::INCH_FORWARD},
                  {D::MEDIUM, 34, none, false, B::INCH_FORWARD},
                  {D::FAR, 35, none, false, B::FORWARD_COMBO},
                  {D::FAR, 59, none, false, B::FORWARD_COMBO},
                  {D::MEDIUM, 60, dodge, true, B::RETREAT},
                  {D::MEDIUM, 65, none, false, B::BLOCK},
                  {D::MEDIUM, 72, none, false, B::BLOCK},
                  {D::MEDIUM, 80, none, false, B::FORWARD_COMBO},
                  {D::MEDIUM, 91, wave, false, B::WAVE},
                  {D::FAR, 92, none, false, B::GENERIC_ATTACK},
                  {D::FAR, 96, none, false, B::FORWARD_COMBO},
                  {D::FAR, 97, fang, false, B::THOUSAND_FANG},
                  {D::FAR, 98, fang, false, B::WAIT},
              },
              &Enemy::DetermineAggressiveBehaviour, "aggressive");
}

TEST_F(EnemyBehaviourTest, AWeightedChoiceTakesTheFirstStateTheDrawReachesAndTheLastWhenRoundingLeavesNone) {
    // Starts as a pair that the choice cannot ask for, so a first row that never drew would fail
    // the check of the bounds.
    std::pair<float, float> asked{-1, -1};
    // The weights 0, 30 and 15 add up to the limits 0, 30 and 45, and a state is taken when the
    // draw is at or below its limit. A draw of exactly 0 therefore picks RETREAT despite its zero
    // weight, 30 still picks WAIT and 30.01 moves on to INCH_FORWARD. The draw of 45.5 lies past
    // the total and stands for a rounding error, where the last state must be returned.
    const struct {
        float draw;
        B wanted;
    } rows[] = {{0, B::RETREAT}, {0.001f, B::WAIT}, {30, B::WAIT}, {30.01f, B::INCH_FORWARD}, {45, B::INCH_FORWARD},
                {45.5f, B::INCH_FORWARD}};
    for (const auto& r : rows) {
        enemy->draw = [&](float min, float max) {
            asked = {min, max};
            return r.draw;
        };
        EXPECT_EQ(enemy->WeightedBehaviour(B::RETREAT, 0, B::WAIT, 30, B::INCH_FORWARD, 15), r.wanted) << r.draw;
        EXPECT_EQ(asked, (std::pair<float, float>{0, 45})) << "from 0 to the total";
    }
}

TEST_F(EnemyBehaviourTest, PerceptionMeasuresInThePlaneAndClassesThePlayersVitalsAndDoings) {
    // Offsets are from the enemy. Both limits belong to the nearer class: 16 is still CLOSE and 55
    // is still MEDIUM, on either side of the enemy.
    const struct {
        engine::Vec3 at;
        D distance;
    } places[] = {{{16, 0, 0}, D::CLOSE}, {{16.1f, 0, 0}, D::MEDIUM}, {{-55, 0, 0}, D::MEDIUM},
                  {{55.1f, 0, 0}, D::FAR},  {{10, 10, 80}, D::CLOSE}};
    for (const auto& p : places) {
        player->transform().SetPosition(enemy->transform().position() + p.at);
        enemy->UpdateKnownPlayerState();
        EXPECT_EQ(enemy->knownPlayerState.distance, p.distance) << p.at.x << "," << p.at.y;
    }
    // Reads the last place above, {10, 10, 80}. In the plane that is the root of 200, about 14.1
    // and so CLOSE; with depth counted it would be about 81 and FAR.
    EXPECT_NEAR(enemy->knownPlayerState.distanceValue, std::sqrt(200.0f), 1e-4) << "depth ignored";

    // Each class includes its lower limit: 80 per cent is HIGH, 45 is MEDIUM, 25 is LOW, and
    // anything under 25 is CRITICAL.
    const struct {
        float value;
        S state;
    } classes[] = {{100, S::HIGH}, {80, S::HIGH}, {79.9f, S::MEDIUM}, {45, S::MEDIUM}, {44.9f, S::LOW},
                   {25, S::LOW},   {24.9f, S::CRITICAL}, {0, S::CRITICAL}};
    for (const auto& c : classes) {
        EXPECT_EQ(Enemy::GetStatState(c.value, 100), c.state) << c.value;
        player->health = c.value;
        // Stamina is set to the complement of health so that a mix-up of the two would show: at
        // health 80 the stamina is 20, which is HIGH against CRITICAL.
        player->stamina = 100 - c.value;
        enemy->UpdateKnownPlayerState();
        EXPECT_EQ(enemy->knownPlayerState.health, c.state) << c.value;
        EXPECT_EQ(enemy->knownPlayerState.stamina, Enemy::GetStatState(100 - c.value, 100));
    }

    // The action is read from the name of the player's current state, so renaming a state can
    // change what enemies perceive. Firing a wave still counts as charging a ranged attack, and
    // ManagePowerUp does not count as powering up.
    const struct {
        const char* state;
        A action;
    } doings[] = {{"Block", A::BLOCKING},           {"GenericAttackState", A::ATTACKING}, {"ShadowKick", A::ATTACKING},
                  {"ChargeGutBlender", A::CHARGING_MELEE}, {"ChargeBlast", A::CHARGING_RANGED},
                  {"FireWave", A::CHARGING_RANGED}, {"PoweringUp", A::POWERING_UP},   {"ManagePowerUp", A::NONE},
                  {"IdleState", A::NONE}};
    for (const auto& d : doings) {
        player->stateName = d.state;
        enemy->UpdateKnownPlayerState();
        EXPECT_EQ(enemy->knownPlayerState.action, d.action) << d.state;
    }
}

TEST_F(EnemyBehaviourTest, ACunningEnemyWithKiSendsBackEveryBlastOfAnotherAndTiresAWearyPlayerWithTheWaveFist) {
    enemy->aiType = Enemy::AiType::CUNNING;
    enemy->skills = {Skill::KIAI};
    // A distant, healthy and idle player leaves the blast as the reason to react. The 80 agrees
    // with FAR, which begins beyond 55.
    enemy->knownPlayerState = {D::FAR, S::HIGH, S::HIGH, A::NONE, 80};
    EnergyBlast* blast = Make("Blast")->AddComponent<EnergyBlast>();
    blast->owner = engine::Ref<Character>(player);
    // The decision reads this static list of blasts in flight, so the test has to put its blast
    // there and take it out again.
    EnergyBlast::CURRENT_BLASTS.emplace_back(blast);
    // Rolls 0 to 70 reflect early and 71 to 99 reflect perfectly, with no roll left over that
    // ignores the blast.
    const struct {
        int roll;
        B wanted;
    } rows[] = {{0, B::KIAI_REFLECT_EARLY}, {70, B::KIAI_REFLECT_EARLY}, {71, B::KIAI_REFLECT_PERFECT}, {99, B::KIAI_REFLECT_PERFECT}};
    for (const auto& r : rows) {
        enemy->roll = r.roll;
        EXPECT_EQ(enemy->DetermineCunningBehaviour(), r.wanted) << r.roll;
    }
    enemy->roll = 0;
    // Roll 0 gave the early reflection above, so a different answer here can only come from the
    // lack of ki.
    enemy->ki = 5;
    EXPECT_NE(enemy->DetermineCunningBehaviour(), B::KIAI_REFLECT_EARLY) << "not without the kiai's ki";
    // Ki is restored first, which leaves the change of owner as the one reason not to reflect.
    enemy->ki = 100;
    blast->owner = engine::Ref<Character>(enemy);
    EXPECT_NE(enemy->DetermineCunningBehaviour(), B::KIAI_REFLECT_EARLY) << "its own blast is not incoming";

    // The blast and the KIAI skill are both removed so that a reflection cannot come before the
    // wave fist rule.
    EnergyBlast::CURRENT_BLASTS.clear();
    enemy->skills = {Skill::WAVE_FIST};
    // The wave fist needs a player at LOW or CRITICAL stamina and a finished cooldown, plus either
    // a chance that holds or unlimitedWaveFist. The last two rows show that the unlimited flag
    // replaces the chance but not the cooldown.
    const struct {
        S playerStamina;
        bool unlimited, chance, cooledDown;
        bool waveFist;
    } weary[] = {{S::LOW, false, true, true, true},     {S::CRITICAL, false, true, true, true},
                 {S::MEDIUM, false, true, true, false}, {S::LOW, false, false, true, false},
                 {S::LOW, true, false, true, true},     {S::LOW, true, false, false, false}};
    for (const auto& w : weary) {
        enemy->knownPlayerState.stamina = w.playerStamina;
        enemy->unlimitedWaveFist = w.unlimited;
        enemy->chance = w.chance;
        // An end time of 0 is already past, while ten seconds from now is still running when the
        // decision is made.
        enemy->waveFistCooldownEndTime = w.cooledDown ? 0 : static_cast<float>(engine::Time::time()) + 10;
        EXPECT_EQ(enemy->DetermineCunningBehaviour() == B::WAVE_FIST, w.waveFist)
            << static_cast<int>(w.playerStamina) << w.unlimited << w.chance << w.cooledDown;
    }
}

TEST_F(EnemyBehaviourTest, TheStoryOverridesTheStyleWhenWoundedAndTheOpenMenuMakesAnyEnemyWait) {
    // BLOCK in these rows means that no override applied. Hidden power is revealed at 55 health
    // but not at 56, and not at all once the power is 100. A power-up is due at power 100 and no
    // longer at 150. Where a rainbow boss also hides its power, the transformation comes first.
    const struct {
        const char* what;
        std::set<Skill> skills;
        bool rainbow;
        int power;
        float health;
        B wanted;
    } rows[] = {
        {"hidden power, wounded", {Skill::HIDE_POWER}, false, 50, 55, B::REVEAL_POWER},
        {"hidden power, not yet wounded", {Skill::HIDE_POWER}, false, 50, 56, B::BLOCK},
        {"hidden power already shown", {Skill::HIDE_POWER}, false, 100, 10, B::BLOCK},
        {"power-up due", {Skill::POWER_UP}, false, 100, 40, B::POWER_UP},
        {"already powered up", {Skill::POWER_UP}, false, 150, 40, B::BLOCK},
        {"rainbow boss, wounded", {}, true, 40, 40, B::RAINBOW_TRANSFORM},
        {"rainbow boss beats hidden power", {Skill::HIDE_POWER}, true, 40, 40, B::RAINBOW_TRANSFORM},
    };
    enemy->aiType = Enemy::AiType::DUMB;
    enemy->roll = 12;  // the dumb style blocks at close range
    // Standing on the same spot makes the distance CLOSE, the range at which the fixed roll gives
    // BLOCK.
    player->transform().SetPosition(enemy->transform().position());
    for (const auto& r : rows) {
        enemy->skills = r.skills;
        enemy->isRainbowBoss = r.rainbow;
        enemy->powerLevel = engine::Decimal(r.power);
        enemy->health = r.health;
        enemy->React();
        EXPECT_EQ(enemy->desiredBehaviour, r.wanted) << r.what;
    }
    // The enemy still has the last row's values, so a transformation is due, and WAIT shows that
    // the open menu goes before the story as well.
    Make("Menu")->AddComponent<Menu>();
    ASSERT_TRUE(Menu::IsOpen());
    enemy->React();
    EXPECT_EQ(enemy->desiredBehaviour, B::WAIT) << "even with a scene due";
}

TEST_F(EnemyBehaviourTest, EachReactionSpeedDrawsItsOwnIntervalAndThePunchRangeIsRedrawnOverSeven) {
    std::pair<float, float> asked;
    // Returning the upper bound makes the result predictable and records both bounds that were
    // asked for.
    enemy->draw = [&](float min, float max) {
        asked = {min, max};
        return max;
    };
    const struct {
        Enemy::ReactionSpeed speed;
        float min, max;
    } rows[] = {{Enemy::ReactionSpeed::LIGHTNING, 0.05f, 0.18f},
                {Enemy::ReactionSpeed::FAST, 0.12f, 0.35f},
                {Enemy::ReactionSpeed::SLOW, 0.2f, 0.45f},
                {Enemy::ReactionSpeed::SLUG, 0.3f, 0.7f}};
    for (const auto& r : rows) {
        enemy->reactionSpeed = r.speed;
        enemy->UpdateReactionSpeed();
        EXPECT_FLOAT_EQ(asked.first, r.min);
        EXPECT_FLOAT_EQ(asked.second, r.max);
        EXPECT_FLOAT_EQ(enemy->currentReactionSpeed, r.max);
    }
    enemy->UpdatePunchRange();
    // The draw gave its maximum of 7, so the fixed part is 21.5 - 7 = 14.5 and the range varies
    // from 14.5 to 21.5.
    EXPECT_FLOAT_EQ(enemy->punchRange, 21.5f);
    EXPECT_EQ(asked, (std::pair<float, float>{0, 7}));
}

TEST_F(EnemyBehaviourTest, TheReactionLoopDecidesOncePerIntervalOfGameTime) {
    // A slug at its slowest: 0.7 s between decisions.
    enemy->reactionSpeed = Enemy::ReactionSpeed::SLUG;
    enemy->draw = [](float, float max) { return max; };
    enemy->UpdateReactionSpeed();
    RunSeconds(1);  // the running wait ends; the next ones are 0.7 s
    enemy->roll = 80;  // some intention at any range
    std::vector<int> decidedOn;
    for (int frame = 0; frame < 150; ++frame) {
        // Cleared before each frame, so any other value afterwards marks a decision made in that
        // frame. A decision for NONE would go unseen, which is why the roll has to yield an
        // intention.
        enemy->desiredBehaviour = B::NONE;
        RunFrames(1);
        if (enemy->desiredBehaviour != B::NONE) decidedOn.push_back(frame);
    }
    // 150 frames are 2.5 s, which holds at least three decisions 0.7 s apart and so at least two
    // gaps to measure.
    ASSERT_GE(decidedOn.size(), 3u);
    for (std::size_t i = 1; i < decidedOn.size(); ++i) {
        // 0.7 s of 1/60 s frames, the wait ending in the frame that reaches it.
        EXPECT_NEAR(decidedOn[i] - decidedOn[i - 1], 42, 1) << i;
    }
}

}  // namespace
