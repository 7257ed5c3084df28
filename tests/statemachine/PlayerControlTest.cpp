/*
 * Drives a ControlledPlayer with simulated key presses and stepped frames, then checks the
 * movement, machine states, resources and effects that result. Play feeds a key history to the
 * input one step at a time, letting frames pass after every change so that the player's own update
 * code reacts to it. Where the order of calls matters, real states give way to journal states that
 * append to a shared vector, which is compared with the expected sequence. The player and the
 * input keep their state from one case of a table to the next, so the loops have to put keys,
 * skills, enemy position or machines back before the next case counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/SpriteRenderer.h"
#include "kit/SaveFile.h"
#include "shell/Bar.h"
#include "statemachine/LogicConditions.h"
#include "tests/statemachine/PlayerMachineFixture.h"

namespace {

using playertest::A;
using playertest::Key;
using playertest::LEFT;
using playertest::PlayerMachineTest;
using playertest::RIGHT;
using Move = Character::Move;
using Skill = Character::Skill;

// One step of an input history: a key goes down or up, then that many frames pass.
struct Step {
    enum Kind { DOWN, UP } kind;
    Key key;
    int frames = 1;
};
// With the default of one frame, Down(RIGHT), Up(RIGHT) is a tap that takes two frames: one held
// and one released.
Step Down(Key key, int frames = 1) { return {Step::DOWN, key, frames}; }
Step Up(Key key, int frames = 1) { return {Step::UP, key, frames}; }

class PlayerControlTest : public PlayerMachineTest {
protected:
    // The base fixture has already built the player and run one frame by now, so this puts the
    // movement-only machine on a player that is already live.
    PlayerControlTest() { player->CreateMovementOnlyStateMachine(); }

    // Plays the history in order and leaves the keys as the last step put them: after {Down(RIGHT,
    // 10)} the key is still held when this returns. Checks that follow therefore see the held
    // state, and a caller that goes on to another history must let the keys go itself.
    void Play(const std::vector<Step>& history) {
        for (const Step& step : history) {
            if (step.kind == Step::DOWN) {
                Hold(step.key);
            } else {
                Let(step.key);
            }
            RunFrames(step.frames);
        }
    }
};

// The timing cases differ only in the gap between presses. Down, Up, Down at one frame each gives
// FAST, while the same presses with 30 frames of release between them give FORWARD. Skills and
// range then decide how far a combo counts: three taps give SUPER_FAST with both skills, FAST with
// the dash alone, and FORWARD when an enemy is in range.
TEST_F(PlayerControlTest, MovementFromTheKeys) {
    struct Case {
        std::string name;
        std::set<Skill> skills;
        bool enemyInRange;
        // The expected movement is read right after the last step's frames, so the frame count of
        // that last step decides the moment that is tested.
        std::vector<Step> history;
        Move expected;
    };
    const std::set<Skill> dash{Skill::DASH};
    const std::set<Skill> both{Skill::DASH, Skill::SUPER_DASH};
    const std::vector<Case> cases = {
        {"held right walks", dash, false, {Down(RIGHT, 10)}, Move::FORWARD},
        {"held left walks back", dash, false, {Down(LEFT, 10)}, Move::BACK},
        {"nothing held stands", dash, false, {Down(RIGHT, 5), Up(RIGHT)}, Move::NONE},
        {"both keys: right wins", dash, false, {Down(LEFT, 3), Down(RIGHT, 3)}, Move::FORWARD},
        {"a double tap dashes", dash, false, {Down(RIGHT), Up(RIGHT), Down(RIGHT)}, Move::FAST},
        {"held after a double tap the dash lasts", dash, false, {Down(RIGHT), Up(RIGHT), Down(RIGHT, 60)},
         Move::FAST},
        {"released after a dash it stops", dash, false, {Down(RIGHT), Up(RIGHT), Down(RIGHT, 20), Up(RIGHT)},
         Move::NONE},
        {"a double tap backwards", dash, false, {Down(LEFT), Up(LEFT), Down(LEFT, 20)}, Move::BACK_FAST},
        {"a double tap without the skill walks", {}, false, {Down(RIGHT), Up(RIGHT), Down(RIGHT)}, Move::FORWARD},
        {"taps too far apart walk", dash, false, {Down(RIGHT), Up(RIGHT, 30), Down(RIGHT)}, Move::FORWARD},
        {"a triple tap super-dashes", both, false,
         {Down(RIGHT), Up(RIGHT), Down(RIGHT), Up(RIGHT), Down(RIGHT, 30)}, Move::SUPER_FAST},
        {"a triple tap backwards", both, false, {Down(LEFT), Up(LEFT), Down(LEFT), Up(LEFT), Down(LEFT, 30)},
         Move::BACK_SUPER_FAST},
        {"a triple tap without the super dash is a dash", dash, false,
         {Down(RIGHT), Up(RIGHT), Down(RIGHT), Up(RIGHT), Down(RIGHT, 30)}, Move::FAST},
        {"engaged a double tap only walks", dash, true, {Down(RIGHT), Up(RIGHT), Down(RIGHT, 5)}, Move::FORWARD},
        {"engaged a triple tap only walks", both, true,
         {Down(RIGHT), Up(RIGHT), Down(RIGHT), Up(RIGHT), Down(RIGHT, 5)}, Move::FORWARD},
        {"another key between the taps breaks the combo", dash, false,
         {Down(RIGHT), Up(RIGHT), Down(A), Up(A), Down(RIGHT)}, Move::FORWARD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tap record belongs to the handler and not to the player, so resetting the player's
        // fields alone would leave old taps to join this case's combo.
        TapHandler::ClearCombo();
        player->skills = c.skills;
        // Starts from no movement so that a dash left over from the case before cannot carry on
        // into this one.
        player->movement = Move::NONE;
        // The enemy is placed relative to where the player stands now, so its spot is set again
        // for every case: 15 units away is in range, 400 is not.
        if (c.enemyInRange) {
            EnemyNear();
        } else {
            EnemyFar();
        }
        RunFrames(30);  // no press of the case before lies within a combo's reach
        Play(c.history);
        EXPECT_EQ(player->movement, c.expected);
        // Play leaves the last key down. Without this release a later Down of the same key would
        // be no new press, and the taps of the next case would be miscounted.
        for (Key key : {RIGHT, LEFT, A}) Let(key);
        RunFrames(2);
    }
}

// Range is tested when a dash begins and not while it runs: the first half brings the enemy close
// during a dash, the second half tries to start one with the enemy already there.
TEST_F(PlayerControlTest, ADashStartedOutOfRangeLastsWhenTheEnemyComesNear) {
    player->skills = {Skill::DASH};
    Play({Down(RIGHT), Up(RIGHT), Down(RIGHT, 5)});
    ASSERT_EQ(player->movement, Move::FAST);
    EnemyNear();
    RunFrames(1);
    // Makes sure the player really counts as engaged; otherwise the lasting dash below would prove
    // nothing about range.
    ASSERT_TRUE(player->IsEngagedWithEnemy());
    RunFrames(20);
    EXPECT_EQ(player->movement, Move::FAST);
    // Once let go, no new dash starts in range (the enemy keeps close all the while).
    for (const Step& step : {Up(RIGHT), Down(RIGHT), Up(RIGHT), Down(RIGHT)}) {
        // EnemyNear measures from the player's current position, so calling it once before the
        // loop would not keep the enemy close to a player who moves.
        EnemyNear();
        Play({step});
    }
    EXPECT_EQ(player->movement, Move::FORWARD);
}

TEST_F(PlayerControlTest, WithoutAMachineTheKeysMoveNothing) {
    // The fixture's player pointer must not be used after this. Play still works because it
    // touches only the keys and the frame stepping.
    scene.Destroy(&player->object());
    RunFrames(1);
    engine::Object* body = Make("Bare player");
    // A plain Player gets no machine here, so the held key has nothing that would turn it into
    // movement.
    auto* bare = body->AddComponent<Player>();
    RunFrames(1);
    Play({Down(RIGHT, 5)});
    EXPECT_EQ(bare->movement, Move::NONE);
    EXPECT_EQ(bare->GetStateName(), "No State");
}

// A state that writes its calls into a journal, and moves on when its switch is set.
class JournalState : public State<Player> {
public:
    // The journal is kept by reference, so the vector has to outlive every call made on the state,
    // including a CleanUp that comes with a later machine swap.
    JournalState(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    std::string ToString() const override { return name_; }
    void Start(Player&) override { journal_.push_back(name_ + ".Start"); }
    void CleanUp(Player&) override { journal_.push_back(name_ + ".CleanUp"); }
    bool IsDone(const Player&) const override { return done; }
    // Feeds IsDone and nothing else. The move to the second state that MakeJournalMachine sets up
    // reads the separate `leave` flag.
    bool done = false;

protected:
    void Perform(Player&) override { journal_.push_back(name_ + ".Perform"); }
    void FixedPerform(Player&) override { journal_.push_back(name_ + ".FixedPerform"); }

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

// A one- or two-state machine of journal states; the first moves to the second when `leave` is set.
struct JournalMachine {
    std::shared_ptr<ControlledPlayer::Machine> machine;
    // Both pointers refer to states inside the graph that was handed to the machine, so they are
    // good only while the machine lives.
    JournalState* first = nullptr;
    JournalState* second = nullptr;
    // Shared with the condition inside the graph, so setting it through any copy of this struct
    // reaches the machine.
    std::shared_ptr<bool> leave = std::make_shared<bool>(false);
};
// Builds the graph, wires first to second, and gives the graph to a machine that begins in the
// first state. The second state's journal entries carry the name with " after" added, so \"one\"
// is followed by \"one after\".
JournalMachine MakeJournalMachine(Player& player, const std::string& name, std::vector<std::string>& journal) {
    JournalMachine m;
    auto graph = std::make_shared<StateGraph<Player>>();
    m.first = &graph->Add<JournalState>(name, journal);
    m.second = &graph->Add<JournalState>(name + " after", journal);
    // The lambda captures this pointer by value, which keeps the flag alive after the returned
    // struct is gone and lets the condition read its current value on every check.
    const auto leave = m.leave;
    m.first->MovesTo(*m.second, std::make_shared<GenericCondition<Player>>([leave](Player&) { return *leave; }));
    m.machine = std::make_shared<ControlledPlayer::Machine>(player, *m.first, std::move(graph));
    return m;
}

// All the machines of a case write to the same journal. Comparing the whole journal therefore
// shows both that the expected machine ran and that the others were not stepped at all.
TEST_F(PlayerControlTest, TheMachineInChargeIsThePauseOneThenTheOverrideThenTheNormalOne) {
    struct Case {
        std::string name;
        bool paused, overridden;
        std::string stepped;
    };
    const std::vector<Case> cases = {
        {"plain", false, false, "normal"},
        {"overridden", false, true, "override"},
        {"paused", true, false, "pause"},
        {"paused while overridden", true, true, "pause"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        JournalMachine normal = MakeJournalMachine(*player, "normal", journal);
        JournalMachine over = MakeJournalMachine(*player, "override", journal);
        // Ends the pause of the case before. A pause that is already in place keeps its machine
        // when Pause is called again.
        player->Unpause();
        player->fsm = normal.machine;
        player->overrideMachine = c.overridden ? over.machine : nullptr;
        if (c.paused) {
            player->Pause(false);
            // The pause machine is the game's own; this one stands in for it so its steps show.
            player->pauseMachine = MakeJournalMachine(*player, "pause", journal).machine;
        }
        RunFrames(1);
        // The physics step comes first in a frame.
        EXPECT_EQ(journal, (std::vector<std::string>{c.stepped + ".Start", c.stepped + ".FixedPerform",
                                                      c.stepped + ".Perform"}))
            << ::testing::PrintToString(journal);
        // The state name is the normal machine's always, and none while paused.
        EXPECT_EQ(State(), c.paused ? "No State" : "normal");
        // Whether the state is done is the override's while there is one.
        normal.first->done = true;
        EXPECT_EQ(player->IsCurrentStateDone(), !c.overridden);
    }
    // Takes away the pause, the override and the normal machine, so that the two queries below
    // have to answer without any machine.
    player->Unpause();
    player->overrideMachine = nullptr;
    player->fsm = nullptr;
    EXPECT_FALSE(player->IsCurrentStateDone()) << "with no machine at all nothing is done";
    EXPECT_EQ(State(), "No State");
}

TEST_F(PlayerControlTest, TheStateChangeTimeIsStampedOnAChangeOnly) {
    std::vector<std::string> journal;
    JournalMachine m = MakeJournalMachine(*player, "one", journal);
    player->fsm = m.machine;
    // A value that no game time can equal, so any stamp at all would show.
    player->lastStateChangeTime = -1;
    RunFrames(10);
    EXPECT_EQ(player->lastStateChangeTime, -1) << "starting the first state is no change";
    *m.leave = true;
    // The change falls within this single frame, so the time read right after it is the time the
    // stamp should hold.
    RunFrames(1);
    const float changedAt = Now();
    EXPECT_FLOAT_EQ(player->lastStateChangeTime, changedAt);
    // Ten more frames in the second state must leave the stamp alone, which shows that it marks
    // the change and not the latest step.
    RunFrames(10);
    EXPECT_FLOAT_EQ(player->lastStateChangeTime, changedAt);
}

// SwapStateMachine receives two possible starting states: one for a player who is walking at the
// time of the swap, and a base for all others. The journal shows which one was started.
TEST_F(PlayerControlTest, ASwappedMachineKeepsAWalkerWalkingAndWaitsOutAPause) {
    struct Case {
        std::string name;
        bool walking;
        bool paused;
        std::vector<std::string> journal;
    };
    const std::vector<Case> cases = {
        {"standing", false, false, {"Base.Start", "Base.Perform"}},
        {"walking", true, false, {"Walk on.Start", "Walk on.Perform"}},
        // While paused the name reads "No State": the new machine starts at its base, and not
        // before the pause is over.
        {"walking while paused", true, true, {"Base.Start", "Base.Perform"}},
    };
    // Outlives the cases: the next case's swap cleans up this one's state.
    std::vector<std::string> journal;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the real movement states back, because the swap is meant to judge a player who is
        // truly in MovingState or IdleState and not in a journal state of the last case.
        player->CreateMovementOnlyStateMachine();
        if (c.walking) Hold(RIGHT);
        RunFrames(3);
        ASSERT_EQ(State(), c.walking ? "MovingState" : "IdleState");
        if (c.paused) player->Pause(false);

        // Has to follow the machine creation above, which makes the last case's state write its
        // CleanUp here.
        journal.clear();
        auto graph = std::make_shared<StateGraph<Player>>();
        auto& walkOn = graph->Add<JournalState>("Walk on", journal);
        auto& base = graph->Add<JournalState>("Base", journal);
        player->SwapStateMachine(graph, &walkOn, base);
        if (c.paused) {
            // Five frames pass with the new machine in place, and not even its Start may be called
            // before Unpause.
            RunFrames(5);
            EXPECT_TRUE(journal.empty()) << ::testing::PrintToString(journal);
            player->Unpause();
        }
        RunFrames(1);
        // Only the first frame's calls: the start and one perform (the physics step comes first).
        std::vector<std::string> firstCalls;
        for (const std::string& call : journal) {
            if (call.find("FixedPerform") == std::string::npos && firstCalls.size() < 2) firstCalls.push_back(call);
        }
        EXPECT_EQ(firstCalls, c.journal) << ::testing::PrintToString(journal);
        Let(RIGHT);
        RunFrames(2);
    }
}

// The journal is cleared after the first state has started and is read before another frame runs,
// so the CleanUp must come from the Create call itself and not from the next update.
TEST_F(PlayerControlTest, EverySwapCleansUpTheStateLeftBehindTheHealingOneToo) {
    std::vector<std::string> journal;
    JournalMachine old = MakeJournalMachine(*player, "old", journal);
    player->fsm = old.machine;
    RunFrames(1);
    journal.clear();
    player->CreateCombatStateMachine();
    EXPECT_EQ(journal, (std::vector<std::string>{"old.CleanUp"}));

    JournalMachine again = MakeJournalMachine(*player, "again", journal);
    player->fsm = again.machine;
    RunFrames(1);
    journal.clear();
    player->CreateHealingStateMachine();
    EXPECT_EQ(journal, (std::vector<std::string>{"again.CleanUp"}));
    // The cleanup is immediate, but the new state's name is checked only after a frame has passed.
    RunFrames(1);
    EXPECT_EQ(State(), "HealingState");
}

// With a maximum of 80, a saved 0.5 gives 40, 1.5 is cut to the full 80 and -0.2 is raised to 0.
// Not-a-number and infinity both come out as 80. The flag of DrinkSaveFile gives the direction:
// true takes ki from the data, false writes the share into it.
TEST_F(PlayerControlTest, TheSavedKiShareIsKeptWithinItsRange) {
    struct Case {
        float saved;
        float ki;
    };
    player->maxKi = 80;
    for (const Case& c : {Case{0.5f, 40}, Case{1.5f, 80}, Case{-0.2f, 0}, Case{1, 80},
                          Case{std::numeric_limits<float>::quiet_NaN(), 80},
                          Case{std::numeric_limits<float>::infinity(), 80}}) {
        SCOPED_TRACE(c.saved);
        SaveFile::Data data;
        data.kiPercent = c.saved;
        player->DrinkSaveFile(data, true);
        EXPECT_FLOAT_EQ(player->ki, c.ki);
    }
    SaveFile::Data data;
    player->ki = 20;
    player->DrinkSaveFile(data, false);
    // 20 of 80 is written as 0.25.
    EXPECT_FLOAT_EQ(data.kiPercent, 0.25f);
    // With a maximum of zero a plain division would be 20 / 0, which is not finite, so the written
    // share has to avoid it.
    player->maxKi = 0;
    player->DrinkSaveFile(data, false);
    EXPECT_TRUE(std::isfinite(data.kiPercent)) << "no maximum writes no share that is not a number";
}

// From a base of 10, the pill halves the cost to 5 and a 20 percent bonus brings it to 8. Together
// they multiply: 10 * 0.5 * 0.8 = 4. A negative bonus does not raise the cost, so -10 still gives
// 10.
TEST_F(PlayerControlTest, TheStaminaCostWithThePillAndTheScrollBonus) {
    struct Case {
        bool pill;
        float bonusPercent;
        float cost;
    };
    // The end times are set against the real-time clock and not the game time that the fixture's
    // Now returns. A margin of 60 seconds keeps an effect running for the whole test.
    const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
    for (const Case& c : {Case{false, 0, 10}, Case{true, 0, 5}, Case{false, 20, 8}, Case{true, 20, 4},
                          Case{false, -10, 10}}) {
        SCOPED_TRACE(std::to_string(c.pill) + " " + std::to_string(c.bonusPercent));
        player->staminaPillEndTime = c.pill ? now + 60 : now - 1;
        // Changes one field of the player's present bonus data and hands the rest back unchanged.
        RelicBonusData bonus = player->GetBonusData();
        bonus.staminaBonusPercent = c.bonusPercent;
        player->SetBonusData(bonus);
        EXPECT_FLOAT_EQ(player->ModStaminaReductionAmount(10), c.cost);
    }
}

TEST_F(PlayerControlTest, ThePillAndTheOrbSpeedUpTheRefillsWhileTheyRun) {
    const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
    // The plain amount is the yardstick, so the test fixes the ratio of 1.5 and not the refill
    // rate itself. The check that it is above zero matters, because 0 * 1.5 would match anything
    // that refills nothing.
    const float plain = player->GetStaminaRegenAmount(0.25f);
    ASSERT_GT(plain, 0);
    EXPECT_FLOAT_EQ(player->GetKiRegenMod(), 1);
    player->staminaPillEndTime = now + 60;
    player->soulOrbEndTime = now + 60;
    EXPECT_FLOAT_EQ(player->GetStaminaRegenAmount(0.25f), plain * 1.5f);
    EXPECT_FLOAT_EQ(player->GetKiRegenMod(), 2);
    // Moving the end times into the past is enough to switch both effects off; no frame has to
    // run.
    player->staminaPillEndTime = now - 1;
    player->soulOrbEndTime = now - 1;
    EXPECT_FLOAT_EQ(player->GetStaminaRegenAmount(0.25f), plain);
    EXPECT_FLOAT_EQ(player->GetKiRegenMod(), 1);
}

TEST_F(PlayerControlTest, AFullStaminaAgainSoundsAndFlashesTheGauge) {
    registry->staminaFullSound = engine::MakeAudioClip("stamina full", 0.5f);
    engine::Object* gauge = Make("Stamina gauge");
    gauge->AddComponent<engine::SpriteRenderer>()->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
    // A gauge that reports itself full whatever the player's stamina, so the test needs no real
    // refill.
    struct Gauge : Bar {
        float GetBarPercentage() override { return 1; }
    };
    player->staminaBar = engine::Ref<Bar>(gauge->AddComponent<Gauge>());
    player->audioSource = engine::Ref<engine::AudioSource>(player->object().AddComponent<engine::AudioSource>());
    RunFrames(1);
    player->OnStaminaFinishedRegenerating();
    // An end time still ahead of the game clock means that the flash is running.
    EXPECT_GT(player->staminaBar->endFlashTime, engine::Time::time());
    const auto sounding = player->audioSource->Sounding();
    // Stops the test unless exactly one sound is playing, since the next line reads the first
    // element.
    ASSERT_EQ(sounding.size(), 1u);
    EXPECT_EQ(sounding[0].clip, registry->staminaFullSound);
}

TEST_F(PlayerControlTest, APauseFreezesThePoseOrIdlesAndUnpausingLetsTheBodyMoveAgain) {
    // Reads the animators afresh on each call, so the same lambda serves before, during and after
    // a pause.
    const auto speeds = [this] {
        std::vector<float> all;
        player->DoForAllAnimators([&all](engine::Animator& animator) { all.push_back(animator.speed); });
        return all;
    };
    // Without an animator the loops below would check nothing and still pass.
    ASSERT_FALSE(speeds().empty());
    player->Pause(true);
    EXPECT_EQ(player->pauseMachine->GetState().ToString(), "NothingState");
    for (float speed : speeds()) EXPECT_EQ(speed, 0);
    // A second pause keeps the first.
    const auto frozen = player->pauseMachine;
    // Asks for the other kind of pause, so a replaced machine would show both as a different
    // pointer and as idling in place of the frozen pose.
    player->Pause(false);
    EXPECT_EQ(player->pauseMachine, frozen);
    player->Unpause();
    for (float speed : speeds()) EXPECT_EQ(speed, 1);
    player->Pause(false);
    EXPECT_EQ(player->pauseMachine->GetState().ToString(), "IdleState");
    // The key stays down through the end of the pause. It must not reach the pause machine, yet
    // after Unpause the normal machine picks it up without a new press.
    Hold(RIGHT);
    RunFrames(3);
    EXPECT_EQ(player->pauseMachine->GetState().ToString(), "IdleState") << "the pause machine only idles";
    player->Unpause();
    RunFrames(2);
    EXPECT_EQ(State(), "MovingState");
}

}  // namespace
