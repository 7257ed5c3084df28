/*
 * Feeds key presses to the player's state machines frame by frame and checks which state they lead
 * to. Play turns a list of steps into held keys and passing time, the machine reacts during the
 * frames that run, and Where puts a name to the current state. The constructor starts each test on
 * a fresh combat machine; within a test, Reset comes before a new sequence that must not inherit
 * keys, combo history or cooldowns.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "statemachine/GenericAttackState.h"
#include "tests/statemachine/PlayerMachineFixture.h"

namespace {

using playertest::A;
using playertest::B;
using playertest::Key;
using playertest::LEFT;
using playertest::PlayerMachineTest;
using playertest::RIGHT;
using playertest::X;
using Skill = Character::Skill;
using Attack = GenericAttackState<Player>;

// The blows, told apart by their animation and damage.
struct Blow {
    std::string label;
    std::unique_ptr<Attack> preset;
};
const std::vector<Blow>& Blows() {
    // Built on the first call and then kept. The vector is filled with push_back because a Blow
    // holds a unique_ptr and cannot be copied, which an initializer list would require.
    static const std::vector<Blow> blows = [] {
        std::vector<Blow> all;
        all.push_back({"Punch1", Attack::Punch1()});
        all.push_back({"Punch2", Attack::Punch2()});
        all.push_back({"Overhead", Attack::Overhead()});
        all.push_back({"Kick", Attack::Kick()});
        all.push_back({"CounterKick", Attack::CounterKick()});
        all.push_back({"SuckerPunch", Attack::SuckerPunch()});
        all.push_back({"GutBlender", Attack::GutBlender(false)});
        all.push_back({"WaveFist1", Attack::WaveFist1(false)});
        return all;
    }();
    return blows;
}

// One step of input: a key goes down or up, or time passes.
struct Step {
    // Decides which other field counts: key for DOWN and UP, seconds for WAIT. Play does not read
    // the rest, so the A in Wait is filler.
    enum Kind { DOWN, UP, WAIT } kind;
    Key key = A;
    double seconds = 0;
};
Step Down(Key key) { return {Step::DOWN, key, 0}; }
Step Up(Key key) { return {Step::UP, key, 0}; }
Step Wait(double seconds) { return {Step::WAIT, A, seconds}; }

class PlayerCombatMachineTest : public PlayerMachineTest {
protected:
    PlayerCombatMachineTest() {
        player->CreateCombatStateMachine();
        RunFrames(1);
    }

    // Where the player is: the state's name, and for a blow which one.
    std::string Where() const {
        const ::State<Player>& state = player->fsm->GetState();
        if (const auto* attack = dynamic_cast<const Attack*>(&state)) {
            for (const Blow& blow : Blows()) {
                // The blows share one class, so its name cannot tell them apart. All four values
                // must match, and the first hit wins: a new blow with the same four values as an
                // earlier one would be reported under the earlier label.
                if (blow.preset->animation == attack->animation && blow.preset->damage == attack->damage &&
                    blow.preset->staminaCost == attack->staminaCost && blow.preset->ignoreBlock == attack->ignoreBlock) {
                    return blow.label;
                }
            }
            return "an unknown blow";
        }
        return state.ToString();
    }

    // Every key goes down or up before the next frame; a wait runs the frames of that time.
    void Play(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            switch (step.kind) {
                // Each key change gets a frame of its own, so a press and its release arrive as
                // two events. A tap therefore takes two frames, on top of the waits around it.
                case Step::DOWN: Hold(step.key); RunFrames(1); break;
                case Step::UP: Let(step.key); RunFrames(1); break;
                case Step::WAIT: RunSeconds(step.seconds); break;
            }
        }
    }

    // Skills are not restored here, so a test that needs particular ones has to set them after
    // this call.
    void Reset() {
        for (Key key : {RIGHT, LEFT, A, B, X}) Let(key);
        // The releases get their frames before the combo history is cleared; in the other order
        // they could end up in the next case's input.
        RunFrames(2);
        TapHandler::ClearCombo();
        player->stamina = player->maxStamina = 100;
        player->ki = player->maxKi = 100;
        player->stopHurtinTime = 0;
        player->isStruggleReady = player->isCounterReady = false;
        for (float* endTime : {&player->blastCooldownEndTime, &player->beamCooldownEndTime, &player->waveCooldownEndTime,
                               &player->waveFistCooldownEndTime, &player->gutBlenderCooldownEndTime,
                               &player->thousandFangCooldownEndTime, &player->shadowKickCooldownEndTime}) {
            *endTime = 0;
        }
        player->transform().SetPosition({0, 0, 0});
        EnemyFar();
        player->CreateCombatStateMachine();
        RunFrames(1);
    }
};

TEST_F(PlayerCombatMachineTest, InputSequencesLeadToTheirMoves) {
    struct Case {
        std::string name;
        std::set<Skill> skills;
        // Runs right before the steps, after Reset. The hurt case needs this: a Now() + 2 taken
        // while the table is built could have passed by the time its turn comes.
        std::function<void()> setUp;
        std::vector<Step> steps;
        std::string expected;
    };
    const auto nothing = [] {};
    const auto enemyNear = [this] { EnemyNear(); };
    const auto noStamina = [this] { player->stamina = 0; };
    // Waits add up over a held key: X for 0.25 s gives the beam, 0.25 + 0.4 = 0.65 s the wave.
    // Some rows repeat the same keys with other skills or another enemy distance, which shows that
    // the situation and not the input changes the result.
    const std::vector<Case> cases = {
        {"A punches", {}, nothing, {Down(A), Up(A)}, "Punch1"},
        {"A late in the first punch throws the second", {}, nothing,
         {Down(A), Up(A), Wait(0.2), Down(A), Up(A)}, "Punch2"},
        {"A early in the first punch is not taken", {}, nothing, {Down(A), Up(A), Down(A), Up(A)}, "Punch1"},
        {"A without the stamina for a punch readies the stance", {}, noStamina, {Down(A), Up(A)}, "Stance"},
        {"A held with the gut blender ready winds it up", {Skill::GUT_BLENDER}, nothing, {Down(A), Wait(0.25)},
         "ChargeGutBlender"},
        {"let go early the wind-up is a sucker punch", {Skill::GUT_BLENDER}, nothing, {Down(A), Wait(0.25), Up(A)},
         "SuckerPunch"},
        {"A held without the gut blender still punches", {}, nothing, {Down(A), Wait(0.25)}, "Punch1"},
        {"left, right, A is the shadow kick", {Skill::SHADOW_KICK}, nothing,
         {Down(LEFT), Up(LEFT), Down(RIGHT), Up(RIGHT), Down(A)}, "ShadowKick"},
        {"left, left in range dodges back", {Skill::DODGE}, enemyNear, {Down(LEFT), Up(LEFT), Down(LEFT)}, "Dodge"},
        {"left, left out of range walks", {Skill::DODGE}, nothing, {Down(LEFT), Up(LEFT), Down(LEFT)},
         "MovingState"},
        {"X charges a blast", {Skill::BLAST, Skill::BEAM, Skill::WAVE}, nothing, {Down(X)}, "ChargeBlast"},
        {"X let go fires it", {Skill::BLAST}, nothing, {Down(X), Up(X)}, "FireBlast"},
        {"X held longer charges a beam", {Skill::BLAST, Skill::BEAM, Skill::WAVE}, nothing, {Down(X), Wait(0.25)},
         "ChargeBeam"},
        {"X held longer still fires a wave", {Skill::BLAST, Skill::BEAM, Skill::WAVE}, nothing,
         {Down(X), Wait(0.25), Wait(0.4)}, "FireWave"},
        {"X without the beam keeps charging the blast", {Skill::BLAST}, nothing, {Down(X), Wait(0.5)}, "ChargeBlast"},
        {"B blocks", {}, nothing, {Down(B)}, "Block"},
        {"B then left, left reverts", {}, nothing, {Down(B), Down(LEFT), Up(LEFT), Down(LEFT)}, "Revert"},
        {"B then right, right lights the soul fist", {Skill::SOUL_FIST}, nothing,
         {Down(B), Down(RIGHT), Up(RIGHT), Down(RIGHT)}, "SoulFist"},
        {"left held and X is the kiai", {Skill::KIAI, Skill::BLAST}, nothing, {Down(LEFT), Down(X)}, "Kiai"},
        {"a hurt fighter's B is not a block", {}, [this] { player->stopHurtinTime = Now() + 2; }, {Down(B)}, "HurtState"},
        {"a struggle goes before a block", {}, [this] { player->isStruggleReady = true; },
         {Down(B)}, "Struggle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        player->skills = c.skills;
        c.setUp();
        Play(c.steps);
        EXPECT_EQ(Where(), c.expected);
    }
}

TEST_F(PlayerCombatMachineTest, TheFangFlurryLastsWhileATapsOnAndEndsAFifthOfASecondAfterTheLast) {
    player->skills = {Skill::THOUSAND_FANG};
    Play({Down(A), Up(A), Wait(0.2), Down(A), Up(A)});
    ASSERT_EQ(Where(), "Punch2");
    ASSERT_TRUE(RunUntilState("AnimationState", 1)) << "the fang stance late in the second punch";
    // 7 is a marker that the start of a flurry would overwrite, so finding it unchanged after one
    // press shows that no flurry has begun.
    player->thousandFangStrikeCounter = 7;
    Play({Down(A), Up(A)});
    EXPECT_EQ(player->thousandFangStrikeCounter, 7) << "one press is no combo: the counter stays";
    Play({Down(A), Up(A), Down(A)});
    ASSERT_EQ(Where(), "ThousandFangStance");
    EXPECT_LE(player->thousandFangStrikeCounter, 1) << "the flurry starts its count afresh";
    // Tapping every 0.15 s keeps it going (short of the flurry's last punch).
    Let(A);
    for (int tap = 0; tap < 2; ++tap) {
        RunSeconds(0.12);
        Play({Down(A), Up(A)});
        ASSERT_EQ(Where(), "ThousandFangStance") << "tap " << tap;
    }
    // The last tap ran one frame for the press and one for the release, so the press lies one
    // frame back. The taps themselves were 0.12 s plus two frames apart, about 0.153 s, which is
    // inside the 0.19 s limit.
    const float lastPress = Now() - 1.0f / 60;
    ASSERT_TRUE(RunUntilState("AnimationState", 1));
    EXPECT_NEAR(Now() - lastPress, 0.19f, 1.5f / 60);
}

TEST_F(PlayerCombatMachineTest, TheStanceFallsBackToIdleAfterASecondAndAHalfOnlyOutOfRange) {
    for (bool inRange : {false, true}) {
        SCOPED_TRACE(inRange ? "in range" : "out of range");
        Reset();
        player->stamina = 0;
        if (inRange) EnemyNear();
        Play({Down(A), Up(A)});
        ASSERT_EQ(Where(), "Stance");
        // Stamina was emptied just so that A would ready the stance instead of punching. The first
        // wait of 1.4 s stays short of the limit of 1.5 s, and 0.2 s more goes past it.
        player->stamina = 100;
        RunSeconds(1.4);
        EXPECT_EQ(Where(), "Stance");
        RunSeconds(0.2);
        EXPECT_EQ(Where(), inRange ? "Stance" : "IdleState");
        EnemyFar();
    }
}

TEST_F(PlayerCombatMachineTest, TheCounterKickPlaysToItsEndWhateverHits) {
    Play({Down(B)});
    ASSERT_EQ(Where(), "Block");
    player->isCounterReady = true;
    RunFrames(1);
    ASSERT_EQ(Where(), "CounterKick");
    // Five seconds outlast the rest of the test, so the hurt condition holds throughout the kick
    // and its way back to the stance.
    player->stopHurtinTime = Now() + 5;
    RunSeconds(0.3);
    EXPECT_EQ(Where(), "CounterKick") << "no hurt way out";
    ASSERT_TRUE(RunUntilState("Stance", 1)) << "its animation's end leads to the stance";
}

TEST_F(PlayerCombatMachineTest, TheTrainingMatIsLeftForGoodWithAPressOfLeft) {
    player->CreateTrainingMatStateMachine();
    RunFrames(2);
    ASSERT_EQ(Where(), "Struggle");
    Play({Down(RIGHT), Up(RIGHT), Down(A), Up(A), Down(B), Up(B)});
    EXPECT_EQ(Where(), "Struggle") << "only left leaves the mat";
    // Two seconds after left is released the state has not changed back, and the next sequence
    // shows that neither another left nor A leads out of it.
    Play({Down(LEFT), Wait(0.2), Up(LEFT), Wait(2)});
    EXPECT_EQ(Where(), "MovingState");
    Play({Down(LEFT), Up(LEFT), Down(A), Up(A), Wait(1)});
    EXPECT_EQ(Where(), "MovingState");
}

TEST_F(PlayerCombatMachineTest, EachBuildHasItsOwnStatesAndTheFirstPersonViewHoldsTheArms) {
    const auto first = player->fsm;
    player->CreateCombatStateMachine();
    EXPECT_NE(&first->GetState(), &player->fsm->GetState()) << "a fresh graph every build";
    player->CreateFirstPersonStateMachine();
    RunFrames(1);
    // AnimationState is a general name, also seen in the fang combo, so the animation is checked
    // too to pin down which one it is.
    EXPECT_EQ(Where(), "AnimationState");
    EXPECT_EQ(player->intendedAnimation, Animation::ARMS_IDLE);
    player->CreatePunchingBagStateMachine();
    RunFrames(1);
    EXPECT_EQ(Where(), "IdleState");
    Play({Down(A), Up(A)});
    EXPECT_EQ(Where(), "Punch1") << "the punching bag scheme is the combat machine";
}

TEST_F(PlayerCombatMachineTest, APunchMayEndInAStruggleAndTheWaveFistMayNot) {
    EXPECT_FALSE(player->IsUsingStruggleEnabledAttack()) << "standing";
    Play({Down(A), Up(A)});
    ASSERT_EQ(Where(), "Punch1");
    EXPECT_TRUE(player->IsUsingStruggleEnabledAttack());
    // The punch is still under way, so the machine is rebuilt before the wave fist's keys are
    // played.
    Reset();
    player->skills = {Skill::WAVE_FIST};
    Play({Down(RIGHT), Up(RIGHT), Down(RIGHT), Up(RIGHT), Down(A)});
    ASSERT_EQ(Where(), "WaveFist1");
    EXPECT_FALSE(player->IsUsingStruggleEnabledAttack());
}

}  // namespace
