/*
 * Pins down how a state machine steps its states: which of their calls run, in what order, and
 * which transition is taken. RecordingState objects write their calls into a shared Journal and
 * Switch conditions count how often they are asked, so a test sets the switches, steps the machine
 * with Update or FixedUpdate, and compares journal, counts and returned state. The states live in
 * a StateGraph that the machine shares, and the journal must outlive them because they write into
 * it. The later tests cover names, ownership, refused initial states and trace lines.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Assert.h"
#include "engine/Log.h"
#include "statemachine/StateMachine.h"
#include "tests/statemachine/TestFighters.h"

namespace {

using machinetest::RecordingState;
using machinetest::Switch;
using machinetest::TestFighter;
using Machine = StateMachine<TestFighter>;
using Journal = std::vector<std::string>;

// Machine::Update answers null when the state did not change, which the expectations write as a
// dash.
std::string NameOf(const State<TestFighter>* state) { return state ? state->ToString() : "-"; }

// --- The order of Start, Perform, FixedPerform and CleanUp

struct Step {
    char kind;       // 'U' frame step, 'F' physics step
    bool go = false;  // A -> B may fire
    bool self = false;  // A -> A may fire (asked before A -> B)
};

// One script of steps for a fresh machine that starts in A. The returned list has an entry per 'U'
// step alone, since the loop keeps no answer from FixedUpdate: F, U, F expects a single entry.
struct LifecycleCase {
    std::string name;
    std::vector<Step> steps;
    Journal expected;
    std::vector<std::string> returned;  // per frame step: the new state's name, "-" for none
    std::string finalState;
};

// The rules in one place: Start runs once before the first step of either kind, a frame that takes
// a transition skips Perform, and the target's Start comes in the same call but its Perform not
// before the next frame.
TEST(StateMachineTest, StepsRunTheStatesCallsInOrder) {
    const std::vector<LifecycleCase> cases = {
        {"a first frame without a transition starts and performs, and is no change",
         {{'U'}}, {"A.Start", "A.Perform"}, {"-"}, "A"},
        {"a transition on the very first step: start, clean-up and the target's start in one call",
         {{'U', true}}, {"A.Start", "A.CleanUp", "B.Start"}, {"B"}, "B"},
        {"the new state performs from the next frame on",
         {{'U', true}, {'U'}}, {"A.Start", "A.CleanUp", "B.Start", "B.Perform"}, {"B", "-"}, "B"},
        {"a transition to itself changes nothing but skips that frame's Perform",
         {{'U'}, {'U', false, true}, {'U'}}, {"A.Start", "A.Perform", "A.Perform"}, {"-", "-", "-"}, "A"},
        {"a physics step before the first frame starts the state, once",
         {{'F'}, {'U'}, {'F'}}, {"A.Start", "A.FixedPerform", "A.Perform", "A.FixedPerform"}, {"-"}, "A"},
        {"physics runs in a frame whose frame step then leaves the state",
         {{'U'}, {'F', true}, {'U', true}, {'F'}},
         {"A.Start", "A.Perform", "A.FixedPerform", "A.CleanUp", "B.Start", "B.FixedPerform"}, {"-", "B"}, "B"},
        {"physics steps never take a transition",
         {{'F', true}, {'F', true}}, {"A.Start", "A.FixedPerform", "A.FixedPerform"}, {}, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        auto states = std::make_shared<StateGraph<TestFighter>>();
        auto& a = states->Add<RecordingState>("A", journal);
        auto& b = states->Add<RecordingState>("B", journal);
        auto go = std::make_shared<Switch<>>();
        auto self = std::make_shared<Switch<>>();
        // The order of these calls is the order of asking, so the move to itself comes before the
        // move to B.
        a.MovesTo(a, self).MovesTo(b, go);
        TestFighter fighter;
        Machine machine(fighter, a, states);

        std::vector<std::string> returned;
        for (const Step& step : c.steps) {
            // Both switches are set anew for each step, so a flag holds for that step alone. In U,
            // F with go, U with go, the physics step leaves A in place and the frame step after it
            // moves to B.
            go->value = step.go;
            self->value = step.self;
            if (step.kind == 'U') {
                returned.push_back(NameOf(machine.Update()));
            } else {
                machine.FixedUpdate();
            }
        }
        EXPECT_EQ(journal, c.expected);
        EXPECT_EQ(returned, c.returned);
        EXPECT_EQ(machine.GetState().ToString(), c.finalState);
    }
}

// --- Which transition wins

TEST(StateMachineTest, TheFirstTransitionThatHoldsWinsAndLaterOnesAreNotAsked) {
    Journal journal;
    auto states = std::make_shared<StateGraph<TestFighter>>();
    auto& a = states->Add<RecordingState>("A", journal);
    auto& b = states->Add<RecordingState>("B", journal);
    auto& c = states->Add<RecordingState>("C", journal);
    auto& d = states->Add<RecordingState>("D", journal);
    auto toB = std::make_shared<Switch<>>(false);
    auto toC = std::make_shared<Switch<>>(true);
    auto toD = std::make_shared<Switch<>>(true);
    // B is asked and refuses, C is asked and wins, and the search ends there, so D is not asked
    // although it would hold.
    a.MovesTo(b, toB).MovesTo(c, toC).MovesTo(d, toD);
    TestFighter fighter;
    Machine machine(fighter, a, states);

    EXPECT_EQ(NameOf(machine.Update()), "C");
    EXPECT_EQ(toB->asks, 1);
    EXPECT_EQ(toC->asks, 1);
    EXPECT_EQ(toD->asks, 0);
    EXPECT_EQ(journal, (Journal{"A.Start", "A.CleanUp", "C.Start"}));
}

TEST(StateMachineTest, AnUnconditionalTransitionShadowsTheOnesAfterIt) {
    Journal journal;
    auto states = std::make_shared<StateGraph<TestFighter>>();
    auto& a = states->Add<RecordingState>("A", journal);
    auto& b = states->Add<RecordingState>("B", journal);
    auto& c = states->Add<RecordingState>("C", journal);
    auto later = std::make_shared<Switch<>>(true);
    a.MovesTo(b).MovesTo(c, later);
    TestFighter fighter;
    Machine machine(fighter, a, states);

    EXPECT_EQ(NameOf(machine.Update()), "B");
    EXPECT_EQ(later->asks, 0);
}

TEST(StateMachineTest, AddAppendsTransitionsAfterTheChainedOnesInArrayOrder) {
    Journal journal;
    auto states = std::make_shared<StateGraph<TestFighter>>();
    auto& a = states->Add<RecordingState>("A", journal);
    auto& b = states->Add<RecordingState>("B", journal);
    auto& c = states->Add<RecordingState>("C", journal);
    auto& d = states->Add<RecordingState>("D", journal);
    auto no = std::make_shared<Switch<>>(false);
    auto yes = std::make_shared<Switch<>>(true);
    // The list now reads B, C, D. B refuses, and C wins over D, which holds just as well, because
    // it stands first in the array.
    a.MovesTo(b, no).Add({Transition<TestFighter>(c, {yes}), Transition<TestFighter>(d, {yes})});
    TestFighter fighter;
    Machine machine(fighter, a, states);

    EXPECT_EQ(NameOf(machine.Update()), "C");
    EXPECT_EQ(no->asks, 1);
}

// --- All conditions of one transition

struct ConjunctionCase {
    std::string name;
    std::vector<bool> values;
    bool fires;
    // How often each condition was asked, in the order of values; 0 marks one that the check did
    // not reach.
    std::vector<int> asks;
};

TEST(StateMachineTest, ATransitionNeedsEveryConditionAndStopsAtTheFirstThatFails) {
    const std::vector<ConjunctionCase> cases = {
        {"all hold", {true, true, true}, true, {1, 1, 1}},
        {"the middle one fails: the last is not asked", {true, false, true}, false, {1, 1, 0}},
        {"the first fails", {false, true}, false, {1, 0}},
        {"no conditions always hold", {}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<Switch<>>> switches;
        std::vector<ConditionPtr<TestFighter>> conditions;
        for (bool value : c.values) {
            switches.push_back(std::make_shared<Switch<>>(value));
            conditions.push_back(switches.back());
        }
        Journal journal;
        // These states stand outside any graph or machine, so the calls below show what a
        // transition and a state do on their own.
        RecordingState a("A", journal);
        RecordingState b("B", journal);
        Transition<TestFighter> transition(b, conditions);
        TestFighter fighter;

        EXPECT_EQ(transition.ShouldTransition(fighter), c.fires);
        std::vector<int> asks;
        for (const auto& s : switches) asks.push_back(s->asks);
        EXPECT_EQ(asks, c.asks);

        // The state performs only when its way out does not hold.
        a.transitions.push_back(transition);
        for (auto& s : switches) s->asks = 0;
        // Called on the state itself, Update answers the state to be in next, so staying gives A
        // and not null. When the transition fires the journal stays empty: CleanUp and Start are
        // run by the machine, not by the state's Update.
        EXPECT_EQ(NameOf(a.Update(fighter)), c.fires ? "B" : "A");
        EXPECT_EQ(journal, c.fires ? Journal{} : Journal{"A.Perform"});
    }
}

// --- One condition object on several transitions

TEST(StateMachineTest, OneConditionObjectCanGuardSeveralTransitions) {
    Journal journal;
    auto states = std::make_shared<StateGraph<TestFighter>>();
    auto& a = states->Add<RecordingState>("A", journal);
    auto& b = states->Add<RecordingState>("B", journal);
    auto& c = states->Add<RecordingState>("C", journal);
    auto shared = std::make_shared<Switch<>>(false);
    a.MovesTo(b, shared);
    b.MovesTo(c, shared);
    TestFighter fighter;
    Machine machine(fighter, a, states);

    EXPECT_EQ(NameOf(machine.Update()), "-");
    shared->value = true;
    EXPECT_EQ(NameOf(machine.Update()), "B");
    EXPECT_EQ(NameOf(machine.Update()), "C");
    // One ask per frame: A is refused, then A is let go, then B is let go. A state just entered is
    // not asked about its own transitions in the same call, or B would have been skipped over in
    // the second frame.
    EXPECT_EQ(shared->asks, 3);
    EXPECT_EQ(journal, (Journal{"A.Start", "A.Perform", "A.CleanUp", "B.Start", "B.CleanUp", "C.Start"}));
}

// --- Names

TEST(StateMachineTest, NamesComeFromTheCurrentStateAndNoMachineIsNoState) {
    Journal journal;
    auto states = std::make_shared<StateGraph<TestFighter>>();
    auto& a = states->Add<RecordingState>("HurtState", journal);
    auto& b = states->Add<RecordingState>("Block", journal);
    auto go = std::make_shared<Switch<>>(true);
    a.MovesTo(b, go);
    TestFighter fighter;
    Machine machine(fighter, a, states);

    EXPECT_EQ(machine.ToString(), "FSM state: HurtState");
    EXPECT_EQ(Machine::StateNameOf(&machine), "HurtState");
    machine.Update();
    EXPECT_EQ(machine.ToString(), "FSM state: Block");
    EXPECT_EQ(Machine::StateNameOf(&machine), "Block");
    EXPECT_EQ(Machine::StateNameOf(nullptr), "No State");
}

// --- The machine keeps its states

std::unique_ptr<Machine> BuildLoop(TestFighter& fighter, Journal& journal) {
    // This handle goes away when the function returns, which leaves the machine as the holder of
    // the states.
    auto states = std::make_shared<StateGraph<TestFighter>>();
    auto& a = states->Add<RecordingState>("A", journal);
    auto& b = states->Add<RecordingState>("B", journal);
    // With no conditions each frame moves to the other state, so neither performs.
    a.MovesTo(b);
    b.MovesTo(a);
    return std::make_unique<Machine>(fighter, a, states);
}

TEST(StateMachineTest, AMachineKeepsTheStatesItWasBuiltWithAlive) {
    TestFighter fighter;
    Journal journal;
    auto machine = BuildLoop(fighter, journal);  // the builder's handle on the states is gone
    EXPECT_EQ(NameOf(machine->Update()), "B");
    EXPECT_EQ(NameOf(machine->Update()), "A");
    // Coming back to A starts it again: Start runs on each entry, not once per state object.
    EXPECT_EQ(journal, (Journal{"A.Start", "A.CleanUp", "B.Start", "B.CleanUp", "A.Start"}));
}

TEST(StateMachineTest, AnInitialStateOutsideTheMachinesGraphIsRefused) {
    // The handler throws so that the refusal can be seen as an exception; the previous one is put
    // back at the end for the tests that follow.
    const auto previous = engine::SetAssertHandler([](std::string_view m) { throw engine::CheckFailure(std::string(m)); });
    Journal journal;
    auto states = std::make_shared<StateGraph<TestFighter>>();
    states->Add<RecordingState>("A", journal);
    RecordingState stray("Stray", journal);
    TestFighter fighter;
    EXPECT_THROW(Machine(fighter, stray, states), engine::CheckFailure);
    EXPECT_THROW(Machine(fighter, stray, nullptr), engine::CheckFailure);
    engine::SetAssertHandler(previous);
}

// --- Trace lines

TEST(StateMachineTest, TraceLinesAppearOnlyWithTheDebugFlag) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "flag on" : "flag off");
        engine::LogCapture log;
        Journal journal;
        auto states = std::make_shared<StateGraph<TestFighter>>();
        auto& a = states->Add<RecordingState>("A", journal);
        auto& b = states->Add<RecordingState>("B", journal);
        // These names are what the trace line lists for the transition.
        auto go = std::make_shared<Switch<>>(true, "Go");
        auto ready = std::make_shared<Switch<>>(true, "Ready");
        a.MovesTo(b, go, ready);
        TestFighter fighter;
        Machine machine(fighter, a, states);
        machine.enableDebugLogging = debug;
        machine.Update();
        machine.FixedUpdate();

        if (!debug) {
            EXPECT_EQ(log.Count(engine::LogLevel::INFO, "StateMachine:"), 0);
            EXPECT_FALSE(b.enableDebugLogging);
            continue;
        }
        // The state's own copy of the flag writes the transition line.
        EXPECT_TRUE(b.enableDebugLogging);
        std::vector<std::string> lines;
        for (const auto& line : log.Lines()) lines.push_back(line.text);
        // The text is matched whole, so changing the wording of a trace, even the comma and space
        // after the last condition, means changing it here. A.Update is written before the
        // transitions are asked, which is why it appears although A is left without performing.
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "[0] StateMachine: A.Start",
                             "[0] StateMachine: A.Update",
                             "[0] StateMachine: A->B (Go, Ready, )",
                             "[0] StateMachine: A.CleanUp",
                             "[0] StateMachine: B.Start in after transition",
                             "[0] StateMachine: B.FixedUpdade",
                         }));
    }
}

}  // namespace
