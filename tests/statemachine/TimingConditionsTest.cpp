/*
 * Checks time-based state conditions in two ways: with stamps set by hand around the current game
 * time, and with a component that runs a state machine and stamps its changes. The first test
 * needs a frame whose time rounds up as a float, so it runs frames before it builds a case. The
 * second depends on the machine and its owner sharing one fighter, since the owner writes the
 * stamp that the attack's exit condition measures from.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Time.h"
#include "statemachine/StateMachine.h"
#include "statemachine/TimingConditions.h"
#include "tests/statemachine/TestFighters.h"
#include "tests/support/SceneFixture.h"

namespace {

using machinetest::RecordingState;
using machinetest::Switch;
using machinetest::TestFighter;

float Now() { return static_cast<float>(engine::Time::time()); }

class TimingConditionsTest : public testsupport::SceneTest {
protected:
    // Runs frames until the game time, as a float, lies after the exact time: a test then catches
    // a stamp of this frame compared with the unrounded clock.
    void RunToARoundedUpTime() {
        // At the fixture's 1/60 s step this covers about one second of game time. If no frame
        // rounds up, the test fails instead of passing without the case it needs.
        for (int i = 0; i < 60; ++i) {
            RunFrames(1);
            const double now = engine::Time::time();
            // Widening a float to double is exact, so this sees just the rounding of the
            // narrowing. At such a time the double clock minus this frame's stamp is slightly
            // negative, and a limit of 0 would not count as reached.
            if (static_cast<double>(static_cast<float>(now)) > now) return;
        }
        FAIL() << "no frame time rounds up";
    }
};

struct TimingCase {
    std::string name;
    ConditionPtr<TestFighter> condition;
    float stampFromNow;  // lastStateChangeTime (or stopHurtinTime) = now + this
    bool expected;
};

TEST_F(TimingConditionsTest, TimeInStateAndHurtTimeAgainstTheGameClock) {
    // No frame runs after this, so the cases below share one rounded-up time.
    RunToARoundedUpTime();
    const auto inStateFor = [](float t) { return std::make_shared<InStateFor<TestFighter>>(t); };
    const auto timePassed = [](float t) { return std::make_shared<TimePassed<TestFighter>>(t); };
    const std::vector<TimingCase> stateTimes = {
        {"InStateFor 0 in the frame of the change", inStateFor(0), 0, true},
        {"InStateFor 0.5 after 0.4 s", inStateFor(0.5f), -0.4f, false},
        {"InStateFor 0.5 after 0.6 s", inStateFor(0.5f), -0.6f, true},
        {"TimePassed 0 in the frame of the change", timePassed(0), 0, true},
        {"TimePassed 1 after 0.9 s", timePassed(1), -0.9f, false},
        {"TimePassed 1 after 1.1 s", timePassed(1), -1.1f, true},
    };
    for (const auto& c : stateTimes) {
        SCOPED_TRACE(c.name);
        TestFighter fighter;
        fighter.lastStateChangeTime = Now() + c.stampFromNow;
        EXPECT_EQ(c.condition->IsMet(fighter), c.expected);
    }

    const auto hurt = [](bool ifHurting) { return std::make_shared<IsHurt<TestFighter>>(ifHurting); };
    // The end is exclusive: with the stop time equal to now, IsHurt(true) is already false and
    // IsHurt(false) already true, so the two stay opposites on the boundary.
    const std::vector<TimingCase> hurtTimes = {
        {"still hurting", hurt(true), 0.1f, true},
        {"hurt time over", hurt(true), -0.1f, false},
        {"hurt time ends right now: no longer hurting", hurt(true), 0, false},
        {"IsHurt(false) holds from the exact end", hurt(false), 0, true},
        {"IsHurt(false) while still hurting", hurt(false), 0.1f, false},
    };
    for (const auto& c : hurtTimes) {
        SCOPED_TRACE(c.name);
        TestFighter fighter;
        fighter.stopHurtinTime = Now() + c.stampFromNow;
        EXPECT_EQ(c.condition->IsMet(fighter), c.expected);
    }
    EXPECT_TRUE(IsHurt<TestFighter>().ifHurting);
}

// An owner as the fighters are: it steps the machine each frame and stamps the change time
// whenever the step reports a new state.
class MachineOwner : public engine::Component {
public:
    void Update() override {
        // The machine is built with a reference to the fighter in this component, so the component
        // has to exist first; until the machine is set, a frame does nothing.
        if (!machine) return;
        if (State<TestFighter>* changed = machine->Update()) {
            fighter.lastStateChangeTime = Now();
            changes.push_back({changed->ToString(), engine::Time::time()});
        }
    }

    struct Change {
        std::string state;
        double time;
    };
    // Declared before the machine, which is given this fighter, so that the machine is destroyed
    // first.
    TestFighter fighter;
    std::unique_ptr<StateMachine<TestFighter>> machine;
    std::vector<Change> changes;
};

TEST_F(TimingConditionsTest, TimeInStateCountsFromTheChangeTheOwnerStamps) {
    std::vector<std::string> journal;
    auto* owner = Make("Fighter")->AddComponent<MachineOwner>();
    auto states = std::make_shared<StateGraph<TestFighter>>();
    auto& idle = states->Add<RecordingState>("Idle", journal);
    auto& attack = states->Add<RecordingState>("Attack", journal);
    auto& recover = states->Add<RecordingState>("Recover", journal);
    // Shared with the transition, so the test can flip it after the machine is built.
    auto go = std::make_shared<Switch<>>(false);
    idle.MovesTo(attack, go);
    attack.MovesTo(recover, std::make_shared<InStateFor<TestFighter>>(0.5f));
    owner->machine = std::make_unique<StateMachine<TestFighter>>(owner->fighter, idle, states);

    RunSeconds(1);  // long enough that a stamp left at 0 would let the attack end at once
    EXPECT_TRUE(owner->changes.empty());
    go->value = true;
    RunSeconds(1);

    // Fatal on a mismatch, because the lines below index both entries.
    ASSERT_EQ(owner->changes.size(), 2u);
    EXPECT_EQ(owner->changes[0].state, "Attack");
    EXPECT_EQ(owner->changes[1].state, "Recover");
    const double inAttack = owner->changes[1].time - owner->changes[0].time;
    // The condition is tested once a frame, so the attack may overrun by up to one step: 30 frames
    // give 0.5 s, 31 about 0.517 s. The 1e-4 allows for the stamp's float rounding.
    EXPECT_GE(inAttack, 0.5 - 1e-4);
    EXPECT_LT(inAttack, 0.5 + 1.0 / 60 + 1e-4);
}

}  // namespace
