/*
 * Checks the conditions that turn recorded key input into decisions for a fighter. The tests write
 * records straight into TapHandler's shared history, newest at the front, and then ask IsButton or
 * DidCombo for an answer. The other input is the fighter's set of active interactive zones, which
 * takes action buttons away from the player. Because the history is shared, tables clear it before
 * each row.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Time.h"
#include "kit/TapHandler.h"
#include "statemachine/InputConditions.h"
#include "tests/statemachine/TestFighters.h"
#include "tests/support/SceneFixture.h"

namespace {

using machinetest::TestEnemy;
using machinetest::TestFighter;
using K = KeyState;
using Getter = TapHandler::KeyGetter;

// TestFighter::instance decides which fighter counts as the player, so two fighters of the same
// type can get different answers.
class InputConditionsTest : public testsupport::SceneTest {
protected:
    InputConditionsTest() {
        TestFighter::instance = &player;
        RunFrames(3);
    }
    // The instance points at a member of this fixture, so it must not outlive it.
    ~InputConditionsTest() override { TestFighter::instance = nullptr; }

    // Puts a record at the head of the input history, `age` seconds before now.
    static void Record(InputState record, float age = 0) {
        // The record was passed by value, so stamping it leaves the caller's copy unchanged and
        // one record can be reused.
        record.frameTime = static_cast<float>(engine::Time::time()) - age;
        // Older records must be added first, since each call makes its record the newest.
        TapHandler::stateHistory.push_front(record);
    }

    TestFighter player;
    TestFighter bystander;  // a fighter of the player's type that is not the player
};

struct ButtonCase {
    std::string name;
    Getter getter;
    KeyState state;
    InputState newest;
    bool inZone;
    bool expected;
};

// Inside a zone, a press or hold of A, B or X is refused. A release or an untouched button still
// matches, and the direction pad is not affected.
TEST_F(InputConditionsTest, IsButtonReadsTheNewestFrameAndGivesActionButtonsToInteractives) {
    // Sets a single key and leaves the others untouched, which is why a record with only B pressed
    // matches A as NONE.
    const auto with = [](KeyState InputState::*field, KeyState s) {
        InputState r;
        r.*field = s;
        return r;
    };
    const std::vector<ButtonCase> cases = {
        {"A pressed", TapHandler::GET_A_STATE, K::PRESS, with(&InputState::a, K::PRESS), false, true},
        {"A held is not a press", TapHandler::GET_A_STATE, K::PRESS, with(&InputState::a, K::DOWN), false, false},
        {"B held", TapHandler::GET_B_STATE, K::DOWN, with(&InputState::b, K::DOWN), false, true},
        {"the enemy's A is another control", TapHandler::GET_A_STATE, K::PRESS, with(&InputState::enemyA, K::PRESS),
         false, false},
        {"at a door A's press belongs to the door", TapHandler::GET_A_STATE, K::PRESS, with(&InputState::a, K::PRESS),
         true, false},
        {"at a door B's hold belongs to the door", TapHandler::GET_B_STATE, K::DOWN, with(&InputState::b, K::DOWN),
         true, false},
        {"at a door X's press belongs to the door", TapHandler::GET_X_STATE, K::PRESS, with(&InputState::x, K::PRESS),
         true, false},
        {"at a door A's release still counts", TapHandler::GET_A_STATE, K::RELEASE,
         with(&InputState::a, K::RELEASE), true, true},
        {"at a door A untouched still counts", TapHandler::GET_A_STATE, K::NONE, with(&InputState::b, K::PRESS), true,
         true},
        {"at a door the pad still moves", TapHandler::GET_LEFT_STATE, K::PRESS, with(&InputState::left, K::PRESS),
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TapHandler::stateHistory.clear();
        Record(c.newest);
        player.activeInteractiveZones.clear();
        // Any entry will do: what matters is that the list is not empty.
        if (c.inZone) player.activeInteractiveZones = {1};
        IsButton<TestFighter> condition(c.getter, c.state);
        EXPECT_EQ(condition.IsMet(player), c.expected);
    }
}

TEST_F(InputConditionsTest, OnlyThePlayerGivesWayToInteractives) {
    InputState pressA;
    pressA.a = K::PRESS;
    Record(pressA);
    player.activeInteractiveZones = {1};
    // The bystander gets the same zone and reads the same record as the player, so only its not
    // being the instance explains the different answer.
    bystander.activeInteractiveZones = {1};

    EXPECT_FALSE(IsButton<TestFighter>(TapHandler::GET_A_STATE, K::PRESS).IsMet(player));
    EXPECT_TRUE(IsButton<TestFighter>(TapHandler::GET_A_STATE, K::PRESS).IsMet(bystander));
    // A fighter type without interactive zones (an enemy steered by keys) is never held back.
    auto* enemy = Make("Enemy")->AddComponent<TestEnemy>();
    EXPECT_TRUE(IsButton<TestEnemy>(TapHandler::GET_A_STATE, K::PRESS).IsMet(*enemy));
}

// The condition is held by pointer because rows build it through different constructors, with and
// without a window.
struct ComboCase {
    std::string name;
    std::shared_ptr<DidCombo<TestFighter>> condition;
    float gap;  // seconds between the A press and the B press (the newest frame)
    bool inZone;
    bool expected;
};

// The default window lies between 0.2 and 0.4 seconds, and a window of 0 selects it instead of
// demanding presses at the same instant.
TEST_F(InputConditionsTest, DidComboUsesItsWindowOrTheDefault) {
    // The keys are listed in the order they are pressed, oldest first, the reverse of the
    // history's own order.
    const std::vector<Getter> aThenB = {TapHandler::GET_A_STATE, TapHandler::GET_B_STATE};
    const auto combo = [&](float window) { return std::make_shared<DidCombo<TestFighter>>(window, aThenB); };
    const std::vector<ComboCase> cases = {
        {"default window, presses 0.2 s apart", std::make_shared<DidCombo<TestFighter>>(aThenB), 0.2f, false, true},
        {"default window, presses 0.4 s apart", std::make_shared<DidCombo<TestFighter>>(aThenB), 0.4f, false, false},
        {"a 0.5 s window, presses 0.4 s apart", combo(0.5f), 0.4f, false, true},
        {"a 0.1 s window, presses 0.2 s apart", combo(0.1f), 0.2f, false, false},
        {"a window of 0 means the default: 0.2 s apart", combo(0), 0.2f, false, true},
        {"a window of 0 means the default: 0.4 s apart", combo(0), 0.4f, false, false},
        {"at a door no combo counts", combo(0.5f), 0.2f, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TapHandler::stateHistory.clear();
        InputState a;
        a.a = K::PRESS;
        InputState b;
        b.b = K::PRESS;
        // A goes in first and is dated back by the gap, then B becomes the newest record at age 0,
        // so their distance is exactly the row's gap.
        Record(a, c.gap);
        Record(b);
        player.activeInteractiveZones.clear();
        // The row at a door has presses 0.2 s apart in a 0.5 s window, which would count
        // elsewhere, so only the zone can refuse it.
        if (c.inZone) player.activeInteractiveZones = {1};
        EXPECT_EQ(c.condition->IsMet(player), c.expected);
    }
}

}  // namespace
