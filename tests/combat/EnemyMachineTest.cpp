// The enemy's machine: how its hub turns an intention into moves, the ranges and block time fixed
// when it is built, the priority of its rows, and the masters' variants.
#include <gtest/gtest.h>

#include <string>

#include "engine/Time.h"
#include "fighters/Animation.h"
#include "tests/combat/EnemyMachineWorld.h"

namespace {

using enemymachine::EnemyMachineTest;
using enemymachine::MachineEnemy;
using B = Enemy::BehaviourState;
using Skill = Character::Skill;

// Game time as a float, the type of the enemy's cooldown and end times, so that a time set to
// Now() compares as already reached.
float Now() { return static_cast<float>(engine::Time::time()); }

TEST_F(EnemyMachineTest, TheRangesAreFixedFromTheRightEdgeWhenTheMachineIsBuilt) {
    // With the enemy at 0, the player's x in the rows below is also the distance between them.
    MachineEnemy* enemy = MakeMachineEnemy({}, 0);
    EXPECT_EQ(enemy->engageRange, 10);
    EXPECT_EQ(enemy->pursuitRange, 20);
    EXPECT_EQ(enemy->rapidPursuitRange, 25);
    // A later edge changes nothing the machine asks.
    CameraBoundaryPoint::rightEdgeDistance = 300;
    State<Enemy>& idle = enemy->fsm->GetState();
    ASSERT_EQ(idle.ToString(), "IdleState");
    // An idle enemy engages at 10 or less, and an engaged one gives up only beyond 20. Between the
    // two, as at 10.5 and 20, neither state moves on, which keeps an enemy from flickering between
    // them at the edge.
    const struct {
        float playerX;
        bool engages;
        bool ordinaryGivesUp;
    } rows[] = {{10, true, false}, {10.5f, false, false}, {20, false, false}, {20.5f, false, true}};
    for (const auto& r : rows) {
        PlayerAt(r.playerX);
        // Next gives the state that the first firing row leads to, or null when no row fires.
        EXPECT_EQ(Next(idle, *enemy) == enemy->decide, r.engages) << r.playerX;
        EXPECT_EQ(Next(*enemy->decide, *enemy) == &idle, r.ordinaryGivesUp) << r.playerX;
    }

    // A boss dodges in only beyond e + 25, by the distance it perceived.
    CameraBoundaryPoint::rightEdgeDistance = 0;
    MachineEnemy* boss = MakeMachineEnemy([](MachineEnemy& e) {
        e.isBoss = true;
        e.skills = {Skill::DODGE};
    }, 0);
    // The player really stands 200 away, so the null at a perceived 25 shows that the dodge goes
    // by the perceived distance and not the true one.
    PlayerAt(200);
    State<Enemy>& pursuitIdle = Row(*boss->decide, 5);
    State<Enemy>& pursuit = Row(pursuitIdle, 5);
    ASSERT_EQ(pursuit.ToString(), "MovingState");
    boss->knownPlayerState.distanceValue = 25;
    EXPECT_EQ(Next(pursuit, *boss), nullptr);
    boss->knownPlayerState.distanceValue = 25.5f;
    EXPECT_EQ(Next(pursuit, *boss)->ToString(), "Dodge");
    // The perceived distance still allows the dodge, so it is the stamina of 49 that holds it
    // back.
    boss->stamina = 49;
    EXPECT_EQ(Next(pursuit, *boss), nullptr);
}

TEST_F(EnemyMachineTest, BothBlocksHoldForOneTimeDrawnOnceWhenBuilt) {
    // The third draw equals the upper limit, which the hold time must stay below, so the value
    // kept is the next smaller float.
    const struct {
        float draw, expected;
    } rows[] = {{1.2f, 1.2f}, {1.7f, 1.7f}, {2.3f, std::nextafter(2.3f, 0.0f)}};
    for (const auto& r : rows) {
        MachineEnemy* enemy = MakeMachineEnemy([&](MachineEnemy& e) { e.blockDraw = r.draw; });
        // Two block states are built but one draw is made, so both must use the stored time.
        EXPECT_EQ(enemy->blockDraws, 1);
        EXPECT_FLOAT_EQ(enemy->blockHoldTime, r.expected);
        // The float comparison above accepts neighbouring values and could not tell 2.3 from the
        // float just below it; this strict check does.
        EXPECT_LT(enemy->blockHoldTime, Enemy::BLOCK_HOLD_MAX);
        State<Enemy>& idle = enemy->fsm->GetState();
        // The hub and the idle state each have their own block, because each block returns to the
        // state it came from.
        State<Enemy>& block = Row(*enemy->decide, 4);
        State<Enemy>& idleBlock = Row(idle, 3);
        ASSERT_EQ(block.ToString(), "Block");
        ASSERT_EQ(idleBlock.ToString(), "Block");
        ASSERT_NE(&block, &idleBlock);
        // Puts the player far outside the engage range, so that nearness cannot be what ends a
        // block.
        PlayerAt(-100);
        // Just before the hold time nothing fires, and just after it both blocks end.
        InStateFor(*enemy, r.expected - 0.01f);
        EXPECT_EQ(Next(block, *enemy), nullptr);
        EXPECT_EQ(Next(idleBlock, *enemy), nullptr);
        InStateFor(*enemy, r.expected + 0.001f);
        EXPECT_EQ(Next(block, *enemy), enemy->decide);
        EXPECT_EQ(Next(idleBlock, *enemy), &idle);
    }
}

TEST_F(EnemyMachineTest, TheHubServesTheFirstRowThatHoldsWithADeadPlayerFirstOfAll) {
    MachineEnemy* enemy = MakeMachineEnemy();
    PlayerAt(30);
    // Rows are numbered from 1, and 0 means that none fires. The first three cases all want to
    // block, yet the dead player wins over the struggle, the struggle over the hurt state, and the
    // hurt state over the intention.
    const struct {
        bool playerDead, struggle, hurt;
        B desire;
        std::size_t row;
    } rows[] = {
        {true, true, true, B::BLOCK, 1},
        {false, true, true, B::BLOCK, 2},
        {false, false, true, B::BLOCK, 3},
        {false, false, false, B::BLOCK, 4},
        {false, false, false, B::GENERIC_ATTACK, 7},
        // Without the skill the wave fist is not served, and the enemy stands.
        {false, false, false, B::WAVE_FIST, 0},
        {false, false, false, B::BLAST, 12},
        {false, false, false, B::DODGE_AWAY, 15},
        {false, false, false, B::WAIT, 19},
        {false, false, false, B::KIAI_REFLECT_PERFECT, 22},
        {false, false, false, B::FORWARD_COMBO, 23},
        {false, false, false, B::POWER_UP, 24},
        {false, false, false, B::REVEAL_POWER, 25},
        // Only a rainbow boss has a way into its transformation.
        {false, false, false, B::RAINBOW_TRANSFORM, 0},
    };
    for (const auto& r : rows) {
        player->isDead = r.playerDead;
        enemy->isStruggleReady = r.struggle;
        // An end time one second ahead means still hurt, and 0 means long over.
        enemy->stopHurtinTime = r.hurt ? Now() + 1 : 0;
        enemy->desiredBehaviour = r.desire;
        EXPECT_EQ(FiringRow(*enemy->decide, *enemy), r.row) << static_cast<int>(r.desire) << " dead " << r.playerDead;
    }
    player->isDead = false;
    // Row numbers are positions in the hub's list of transitions. Inserting a row shifts the later
    // ones, so this test and the others that use Row(*enemy->decide, n) have to be renumbered with
    // it.
    EXPECT_EQ(Row(*enemy->decide, 3).ToString(), "HurtState");
    EXPECT_EQ(&Row(*enemy->decide, 3), enemy->hurtin);
    EXPECT_EQ(Row(*enemy->decide, 2).ToString(), "Struggle");
    EXPECT_EQ(Row(*enemy->decide, 1).ToString(), "Stance");
    EXPECT_EQ(&Row(*enemy->decide, 24), enemy->moveIntoPowerUpRange);
    EXPECT_EQ(&Row(*enemy->decide, 25), enemy->moveIntoRevealPowerRange);
    EXPECT_EQ(enemy->decide->transitions.size(), 25u);

    // Costs and cooldowns: the blast needs 15 ki, 7 stamina and its cooldown over.
    enemy->desiredBehaviour = B::BLAST;
    // The cost is inclusive: 14.9 ki is refused and 15 is enough.
    enemy->ki = 14.9f;
    EXPECT_EQ(FiringRow(*enemy->decide, *enemy), 0u);
    enemy->ki = 15;
    enemy->blastCooldownEndTime = Now() + 1;
    EXPECT_EQ(FiringRow(*enemy->decide, *enemy), 0u);
    // A cooldown that ends at this very moment counts as over.
    enemy->blastCooldownEndTime = Now();
    EXPECT_EQ(FiringRow(*enemy->decide, *enemy), 12u);
}

TEST_F(EnemyMachineTest, OutOfRangeABossGivesChaseAndAnOrdinaryEnemyGoesBackToIdle) {
    MachineEnemy* ordinary = MakeMachineEnemy();
    MachineEnemy* boss = MakeMachineEnemy([](MachineEnemy& e) {
        e.isBoss = true;
        e.maxStamina = e.stamina = 100;
    });
    // The enemy stands at 40, so the player is 21 away, one past the pursuit range of 20.
    PlayerAt(40 - 21);
    EXPECT_EQ(FiringRow(*ordinary->decide, *ordinary), 6u);
    EXPECT_EQ(Next(*ordinary->decide, *ordinary), &ordinary->fsm->GetState());
    EXPECT_EQ(FiringRow(*boss->decide, *boss), 5u);
    State<Enemy>& pursuitIdle = *Next(*boss->decide, *boss);
    EXPECT_EQ(pursuitIdle.ToString(), "IdleState");
    // The chase has an idle state of its own. Sharing the first one would send a resting boss back
    // to waiting to be engaged.
    EXPECT_NE(&pursuitIdle, &boss->fsm->GetState());
    // Rested it runs; exhausted it rests; near again, back to the hub.
    State<Enemy>& pursuit = *Next(pursuitIdle, *boss);
    EXPECT_EQ(pursuit.ToString(), "MovingState");
    // At 25 of 100 stamina the running boss stops, and the resting state does not send it off
    // again at that same value, so it has to recover first.
    boss->stamina = 25;
    EXPECT_EQ(Next(pursuit, *boss), &pursuitIdle);
    EXPECT_EQ(Next(pursuitIdle, *boss), nullptr);
    // Ten away is within the engage range, and both chase states lead back to the hub from there,
    // even with the boss still tired.
    PlayerAt(30);
    EXPECT_EQ(Next(pursuit, *boss), boss->decide);
    EXPECT_EQ(Next(pursuitIdle, *boss), boss->decide);
    // The two hubs differ in those two rows only.
    ASSERT_EQ(boss->decide->transitions.size(), ordinary->decide->transitions.size());
    for (std::size_t row = 1; row <= boss->decide->transitions.size(); ++row) {
        if (row == 5 || row == 6) continue;
        EXPECT_EQ(Row(*boss->decide, row).ToString(), Row(*ordinary->decide, row).ToString()) << row;
    }
}

TEST_F(EnemyMachineTest, ABlastIsFollowedByASecondOfWaitingAndABeamOrWaveGoesStraightBack) {
    MachineEnemy* enemy = MakeMachineEnemy();
    PlayerAt(30);
    State<Enemy>& charge = Row(*enemy->decide, 12);
    ASSERT_EQ(charge.ToString(), "ChargeBlast");
    // The charge lasts between 0.17 and 0.19 s, and the two probes bracket that limit.
    InStateFor(*enemy, 0.17f);
    EXPECT_EQ(Next(charge, *enemy), nullptr);
    InStateFor(*enemy, 0.19f);
    State<Enemy>& fire = *Next(charge, *enemy);
    EXPECT_EQ(fire.ToString(), "FireBlast");
    State<Enemy>& wait = Row(fire, 2);
    // The pause after a blast is the same state object that serves the WAIT intention, so changing
    // its length changes both.
    EXPECT_EQ(&wait, &Row(*enemy->decide, 19));
    InStateFor(*enemy, 0.99f);
    EXPECT_EQ(Next(wait, *enemy), nullptr);
    InStateFor(*enemy, 1.01f);
    EXPECT_EQ(Next(wait, *enemy), enemy->decide);

    // With the move reported as finished, the beam and the wave return to the hub without that
    // pause.
    ReportDone(*enemy);
    State<Enemy>& fireBeam = Row(Row(*enemy->decide, 13), 2);
    EXPECT_EQ(fireBeam.ToString(), "FireBeam");
    EXPECT_EQ(Next(fireBeam, *enemy), enemy->decide);
    State<Enemy>& fireWave = Row(*enemy->decide, 14);
    EXPECT_EQ(fireWave.ToString(), "FireWave");
    EXPECT_EQ(Next(fireWave, *enemy), enemy->decide);
}

TEST_F(EnemyMachineTest, TheComboDodgeOfAMasterAlwaysLeadsIntoTheFang) {
    // Row 1 leads into the fang and row 3 into the follow-up stance. A master needs 45 stamina and
    // has a chance of 100, so even a draw of 99 passes. Others need 65 stamina and have a chance
    // of 50, so a draw of 50 passes and 51 fails.
    const struct {
        bool master;
        float stamina;
        int draw;
        std::size_t row;
    } rows[] = {
        {true, 45, 99, 1},     // chance 100 holds whatever the draw
        {true, 44.9f, 99, 3},  // not enough stamina: the follow-up stance
        {false, 45, 1, 3},     // others need 65
        {false, 65, 50, 1},
        {false, 65, 51, 3},
    };
    for (const auto& r : rows) {
        MachineEnemy* enemy = MakeMachineEnemy([&](MachineEnemy& e) {
            e.enemyType = r.master ? Enemy::Type::MASTER_FANG : Enemy::Type::LLAMA_1;
            e.skills = {Skill::THOUSAND_FANG, Skill::DODGE};
        });
        enemy->stamina = r.stamina;
        enemy->chanceDraws = {r.draw};
        ReportDone(*enemy);
        // The forward combo's dodge.
        State<Enemy>& approach = Row(*enemy->decide, 23);
        State<Enemy>& comboDodge = Row(approach, 5);
        ASSERT_EQ(comboDodge.ToString(), "Dodge");
        EXPECT_EQ(FiringRow(comboDodge, *enemy), r.row) << r.master << " " << r.stamina << " " << r.draw;
        // The combo goes into the same wind-up state as the hub's own fang attack, not a copy of
        // it.
        EXPECT_EQ(&Row(comboDodge, 1), &Row(*enemy->decide, 9));
        // The draw is made only once everything before it holds.
        EXPECT_EQ(enemy->chanceAsked, r.stamina >= (r.master ? 45 : 65) ? 1 : 0);
    }
}

TEST_F(EnemyMachineTest, AMastersFlurryEndsBelow25StaminaButNotAt25) {
    // The limit is exclusive and meant for masters: 24.9 ends the flurry, 25 does not, and an
    // ordinary enemy fights on even at 10.
    const struct {
        bool master;
        float stamina;
        bool ends;
    } rows[] = {{true, 24.9f, true}, {true, 25, false}, {false, 10, false}};
    for (const auto& r : rows) {
        MachineEnemy* enemy = MakeMachineEnemy([&](MachineEnemy& e) {
            e.enemyType = r.master ? Enemy::Type::MASTER_FANG : Enemy::Type::LLAMA_1;
        });
        PlayerAt(30);
        // A perceived distance of 0 keeps the player in reach, which leaves stamina as the one
        // thing that differs between the rows.
        enemy->knownPlayerState.distanceValue = 0;
        State<Enemy>& windUp = Row(*enemy->decide, 9);
        State<Enemy>& flurry = Row(windUp, 2);
        ASSERT_EQ(flurry.ToString(), "ThousandFangStance");
        enemy->stamina = r.stamina;
        EXPECT_EQ(FiringRow(flurry, *enemy), r.ends ? 3u : 0u) << r.master << " " << r.stamina;
    }
    // Entering the flurry resets the strike counter.
    MachineEnemy* enemy = MakeMachineEnemy();
    enemy->thousandFangStrikeCounter = 7;
    State<Enemy>& windUp = Row(*enemy->decide, 9);
    // The wind-up lasts between 0.43 and 0.45 s. While it runs the old count of 7 must stay, and
    // it is 0 once the step to the flurry has been taken.
    InStateFor(*enemy, 0.43f);
    EXPECT_EQ(Next(windUp, *enemy), nullptr);
    EXPECT_EQ(enemy->thousandFangStrikeCounter, 7);
    InStateFor(*enemy, 0.45f);
    EXPECT_EQ(Next(windUp, *enemy)->ToString(), "ThousandFangStance");
    EXPECT_EQ(enemy->thousandFangStrikeCounter, 0);
}

TEST_F(EnemyMachineTest, TheSecondPunchDrawsForTheKickOnlyAfterTheOverheadDrawFailed) {
    // A chance holds when the draw is at or below it: 50 for the overhead blow and 80 for the
    // kick. A draw of 50 takes the overhead blow at once and leaves the second number unused; 51
    // fails and passes the decision to the kick, where 80 holds and 81 does not.
    const struct {
        int overheadDraw, kickDraw;
        const char* expected;
        int draws;
    } rows[] = {
        {50, 1, "GenericAttackState", 1},   // overhead (row 2)
        {51, 80, "GenericAttackState", 2},  // kick (row 3)
        {51, 81, "Stance", 2},              // back to the hub
    };
    for (const auto& r : rows) {
        MachineEnemy* enemy = MakeMachineEnemy();
        PlayerAt(30);
        enemy->knownPlayerState.distanceValue = 0;
        State<Enemy>& punch1 = Row(*enemy->decide, 7);
        State<Enemy>& punch2 = Row(punch1, 2);
        // The second punch is played out first, so that its follow-up rows are asked at the end of
        // the blow.
        enemy->Play(Animation::ATK_PUNCH2);
        RunSeconds(0.7);
        // The draws are used up in this order, one for each chance that is asked.
        enemy->chanceDraws = {r.overheadDraw, r.kickDraw};
        const std::size_t row = FiringRow(punch2, *enemy);
        EXPECT_EQ(row, r.draws == 1 ? 2u : (std::string(r.expected) == "Stance" ? 4u : 3u));
        EXPECT_EQ(Row(punch2, row).ToString(), r.expected);
        EXPECT_EQ(enemy->chanceAsked, r.draws);
        // Both blows are named GenericAttackState, so only their addresses show that they are
        // different states.
        EXPECT_NE(&Row(punch2, 2), &Row(punch2, 3));
    }
    // Out of the perceived punch range neither blow follows, whatever the draws.
    MachineEnemy* enemy = MakeMachineEnemy();
    // Draws of 1 would pass both chances, so the range alone rules the blows out. Both draws are
    // still made, which shows that the chance is asked before the range.
    enemy->knownPlayerState.distanceValue = 100;
    enemy->chanceDraws = {1, 1};
    State<Enemy>& punch2 = Row(Row(*enemy->decide, 7), 2);
    enemy->Play(Animation::ATK_PUNCH2);
    RunSeconds(0.7);
    EXPECT_EQ(FiringRow(punch2, *enemy), 4u);
    EXPECT_EQ(enemy->chanceAsked, 2);
}

TEST_F(EnemyMachineTest, StepByStepAPunchIsAStruggleEnabledAttackAndAWaveFistIsNot) {
    // Both attacks run under the same state name, so the struggle flag cannot be derived from the
    // name and must belong to the particular state.
    const struct {
        B desire;
        const char* state;
        bool struggleEnabled;
    } rows[] = {{B::GENERIC_ATTACK, "GenericAttackState", true}, {B::WAVE_FIST, "GenericAttackState", false}};
    for (const auto& r : rows) {
        MachineEnemy* enemy = MakeMachineEnemy([](MachineEnemy& e) { e.skills = {Skill::WAVE_FIST}; });
        PlayerAt(32);
        // Enabling the enemy lets frames step its machine, unlike the tests above, which ask the
        // rows directly. With the player within 10 the first frame takes it from idle to the hub.
        enemy->SetEnabled(true);
        RunFrames(1);
        EXPECT_EQ(enemy->GetCurrentState(), enemy->decide);
        EXPECT_FALSE(enemy->IsUsingStruggleEnabledAttack());
        // Set only after the machine has reached the hub, since it is the hub that turns an
        // intention into a move.
        enemy->desiredBehaviour = r.desire;
        RunFrames(1);
        EXPECT_EQ(enemy->GetStateName(), r.state);
        EXPECT_EQ(enemy->IsUsingStruggleEnabledAttack(), r.struggleEnabled) << static_cast<int>(r.desire);
        // The intention is used once.
        EXPECT_EQ(enemy->desiredBehaviour, B::NONE);
        // Stops this enemy so that it does not go on acting beside the one made for the next row.
        enemy->SetEnabled(false);
    }
}

}  // namespace
