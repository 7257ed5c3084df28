/*
 * Exercises the struggle state twice over. First its Start, IsDone and CleanUp are called by hand
 * on an enemy that records what happens to its health bars. Then a StateMachine drives it for a
 * player, in a two-state graph whose only way out is a condition the test controls. Both rely on
 * the fixture for the fighters and the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "statemachine/LogicConditions.h"
#include "statemachine/PoseStates.h"
#include "statemachine/StateGraph.h"
#include "statemachine/StateMachine.h"
#include "statemachine/Struggle.h"
#include "tests/statemachine/StateTestFixture.h"

namespace {

using statetest::FighterStateTest;
using statetest::StandInEnemy;
using statetest::StandInPlayer;

// An enemy with health bars of its own, as the stage's enemies have.
class BarredEnemy : public StandInEnemy {
public:
    float health = 100;
    // Keeps each call in order, so a missing call and a repeated one both fail the comparison.
    std::vector<bool> barChanges;
    void SetHealthBarsActive(bool active) { barChanges.push_back(active); }
};

class StruggleStateTest : public FighterStateTest {
protected:
    StruggleStateTest() {
        barred = Make("Mugger")->AddComponent<BarredEnemy>();
        barred->BuildBody();
    }
    BarredEnemy* barred = nullptr;
};

TEST_F(StruggleStateTest, EnteringPlaysTheClinchAndHidesAnEnemysBarsUntilItLeavesAlive) {
    struct Case {
        float healthAtExit;
        std::vector<bool> bars;
    };
    for (const Case& c : {Case{100, {false, true}}, Case{0, {false}}, Case{-5, {false}}}) {
        SCOPED_TRACE(c.healthAtExit);
        // The fixture's one enemy serves all three cases, so without this the second would still
        // hold the first's {false, true}.
        barred->barChanges.clear();
        barred->health = 100;
        Struggle<BarredEnemy> state;
        state.Start(*barred);
        EXPECT_EQ(barred->intendedAnimation, "Atk_Struggle");
        EXPECT_EQ(barred->barChanges, std::vector<bool>{false});
        EXPECT_FALSE(state.IsDone(*barred));
        barred->health = c.healthAtExit;
        state.CleanUp(*barred);
        EXPECT_EQ(barred->barChanges, c.bars);
    }
    // The log is not cleared between cases: one entry per Start makes three.
    EXPECT_EQ(log.Count(engine::LogLevel::INFO, "Mugger enters struggle stance"), 3);
}

TEST_F(StruggleStateTest, TheFighterStaysUntilItsOwnTransitionsTakeItOut) {
    auto states = std::make_shared<StateGraph<StandInPlayer>>();
    auto& struggle = states->Add<Struggle<StandInPlayer>>();
    auto& idle = states->Add<IdleState<StandInPlayer>>();
    bool released = false;
    // Captures the flag by reference, so setting it further down reaches the condition already
    // stored in the graph.
    struggle.MovesTo(idle, std::make_shared<GenericCondition<StandInPlayer>>(
                               [&released](StandInPlayer&) { return released; }));
    StateMachine<StandInPlayer> machine(*player, struggle, states);
    EXPECT_EQ(machine.Update(), nullptr);
    EXPECT_EQ(struggle.ToString(), "Struggle");
    EXPECT_EQ(player->played, std::vector<std::string>{"Atk_Struggle"});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(machine.Update(), nullptr);
    EXPECT_EQ(&machine.GetState(), static_cast<State<StandInPlayer>*>(&struggle));
    released = true;
    EXPECT_EQ(machine.Update(), static_cast<State<StandInPlayer>*>(&idle));
}

}  // namespace
