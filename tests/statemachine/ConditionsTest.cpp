/*
 * Tests fighter conditions by setting the fields a condition reads on a TestFighter, asking IsMet
 * and comparing the answer with the expected one. Several tests are tables: a row holds a
 * condition or a way to build one, the inputs and the result, and a loop runs the rows with the
 * row's name in the failure trace. Combinators are given Switch conditions that count how often
 * they are asked, so the order of evaluation is checked along with the answer. The chance tests
 * draw from the engine's shared random generator and seed it first, which makes their results
 * repeatable.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "statemachine/Conditions.h"
#include "tests/statemachine/TestFighters.h"

namespace {

using machinetest::Switch;
using machinetest::TestFighter;
using Move = TestFighter::Move;
using Skill = TestFighter::Skill;
using Ptr = ConditionPtr<TestFighter>;

// --- Combinators

struct CombinatorCase {
    std::string name;
    // A factory rather than a finished condition, since the parts it combines are created from
    // values inside the test loop.
    std::function<Ptr(const std::vector<Ptr>&)> make;
    std::vector<bool> values;
    bool expected;
    // Expected number of asks for each part, in the order of values: {1, 1, 0} means the second
    // part settled the answer and the third was not asked.
    std::vector<int> asks;
};

TEST(ConditionsTest, CombinatorsDecideAndStopEarly) {
    const auto aggregate = [](const std::vector<Ptr>& c) { return std::make_shared<Aggregate<TestFighter>>(c); };
    const auto any = [](const std::vector<Ptr>& c) { return std::make_shared<Any<TestFighter>>(c); };
    // Reverse wraps a single condition, so it takes c[0] and its rows must list at least one
    // value; an empty list would index past the end.
    const auto reverse = [](const std::vector<Ptr>& c) { return std::make_shared<Reverse<TestFighter>>(c[0]); };
    const std::vector<CombinatorCase> cases = {
        {"Aggregate over nothing holds", aggregate, {}, true, {}},
        {"Any over nothing does not", any, {}, false, {}},
        {"Aggregate: all hold", aggregate, {true, true}, true, {1, 1}},
        {"Aggregate stops at the first that fails", aggregate, {true, false, true}, false, {1, 1, 0}},
        {"Any stops at the first that holds", any, {false, true, false}, true, {1, 1, 0}},
        {"Any: none holds", any, {false, false}, false, {1, 1}},
        {"Reverse of a holding condition", reverse, {true}, false, {1}},
        {"Reverse of a failing condition", reverse, {false}, true, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The parts are also kept as Switch pointers so that their asks counters can be read after
        // the combinator has run. Both vectors point to the same objects.
        std::vector<std::shared_ptr<Switch<>>> switches;
        std::vector<Ptr> parts;
        for (bool v : c.values) {
            switches.push_back(std::make_shared<Switch<>>(v));
            parts.push_back(switches.back());
        }
        TestFighter fighter;
        // IsMet runs once per row. A second call here would add to the counters and break the
        // comparison with c.asks.
        EXPECT_EQ(c.make(parts)->IsMet(fighter), c.expected);
        std::vector<int> asks;
        for (const auto& s : switches) asks.push_back(s->asks);
        EXPECT_EQ(asks, c.asks);
    }
}

TEST(ConditionsTest, GenericConditionRunsItsFunctionOnTheFighter) {
    TestFighter fighter;
    fighter.ki = 40;
    int calls = 0;
    // Comparing addresses proves that the function gets the caller's fighter and not a copy. The
    // first ask sees 40 ki and fails; the second sees 50 and holds, so the function has to run
    // again on each ask, which the final count of 2 confirms.
    GenericCondition<TestFighter> enoughKi([&](TestFighter& f) {
        ++calls;
        return &f == &fighter && f.ki >= 50;
    });
    EXPECT_FALSE(enoughKi.IsMet(fighter));
    fighter.ki = 50;
    EXPECT_TRUE(enoughKi.IsMet(fighter));
    EXPECT_EQ(calls, 2);
}

// --- What the fighter has and does

struct FighterCase {
    std::string name;
    Ptr condition;
    // Runs on a newly made fighter just before the ask, so fields that a row does not set keep
    // their defaults.
    std::function<void(TestFighter&)> setUp;
    bool expected;
};

TEST(ConditionsTest, ConditionsOnTheFightersOwnState) {
    // The declared return type turns a shared pointer to any concrete condition into Ptr, the type
    // of the condition column.
    const auto make = [](auto condition) -> Ptr { return condition; };
    const std::vector<FighterCase> cases = {
        {"HasKi at exactly the amount", make(std::make_shared<HasKi<TestFighter>>(10)), [](auto& f) { f.ki = 10; }, true},
        {"HasKi just short", make(std::make_shared<HasKi<TestFighter>>(10)), [](auto& f) { f.ki = 9.9f; }, false},
        {"HasStamina at exactly the cost", make(std::make_shared<HasStamina<TestFighter>>(10)),
         [](auto& f) { f.stamina = 10; }, true},
        {"HasStamina below the cost", make(std::make_shared<HasStamina<TestFighter>>(10)),
         [](auto& f) { f.stamina = 9; }, false},
        {"HasStamina counts the fighter's discount", make(std::make_shared<HasStamina<TestFighter>>(10)),
         [](auto& f) {
             // The discount of 2 lowers the cost of 10 to 8, and having exactly 8 is enough.
             f.stamina = 8;
             f.staminaDiscount = 2;
         },
         true},
        {"HasStamina below the discounted cost", make(std::make_shared<HasStamina<TestFighter>>(10)),
         [](auto& f) {
             // Just under the discounted cost of 10 - 2 = 8.
             f.stamina = 7.9f;
             f.staminaDiscount = 2;
         },
         false},
        {"HasSkill known", make(std::make_shared<HasSkill<TestFighter>>(Skill::DODGE)),
         [](auto& f) { f.skills = {Skill::BLOCK, Skill::DODGE}; }, true},
        {"HasSkill unknown", make(std::make_shared<HasSkill<TestFighter>>(Skill::DODGE)),
         [](auto& f) { f.skills = {Skill::BLOCK}; }, false},
        {"IsMovePressed the same movement", make(std::make_shared<IsMovePressed<TestFighter>>(Move::FAST)),
         [](auto& f) { f.movement = Move::FAST; }, true},
        {"IsMovePressed another movement", make(std::make_shared<IsMovePressed<TestFighter>>(Move::FAST)),
         [](auto& f) { f.movement = Move::SUPER_FAST; }, false},
        {"ShouldMove standing", make(std::make_shared<ShouldMove<TestFighter>>()),
         [](auto& f) { f.movement = Move::NONE; }, false},
        {"ShouldMove walking back", make(std::make_shared<ShouldMove<TestFighter>>()),
         [](auto& f) { f.movement = Move::BACK; }, true},
        {"IsStruggleReady", make(std::make_shared<IsStruggleReady<TestFighter>>()),
         [](auto& f) { f.isStruggleReady = true; }, true},
        {"IsStruggleReady does not read the counter flag", make(std::make_shared<IsStruggleReady<TestFighter>>()),
         [](auto& f) { f.isCounterReady = true; }, false},
        {"IsCounterReady", make(std::make_shared<IsCounterReady<TestFighter>>()),
         [](auto& f) { f.isCounterReady = true; }, true},
        {"IsCounterReady does not read the struggle flag", make(std::make_shared<IsCounterReady<TestFighter>>()),
         [](auto& f) { f.isStruggleReady = true; }, false},
        {"IsStateFinished when the state reports done", make(std::make_shared<IsStateFinished<TestFighter>>()),
         [](auto& f) { f.currentStateDone = true; }, true},
        {"IsStateFinished while it does not", make(std::make_shared<IsStateFinished<TestFighter>>()),
         [](auto&) {}, false},
        {"AnimTime reached", make(std::make_shared<AnimTime<TestFighter>>(0.6f)), [](auto& f) { f.animTime = 0.6f; },
         true},
        {"AnimTime not yet", make(std::make_shared<AnimTime<TestFighter>>(0.6f)), [](auto& f) { f.animTime = 0.59f; },
         false},
        {"AnimFinito waits for the end of the first play", make(std::make_shared<AnimFinito<TestFighter>>()),
         [](auto& f) { f.animTime = 0.99f; }, false},
        {"AnimFinito at the end", make(std::make_shared<AnimFinito<TestFighter>>()), [](auto& f) { f.animTime = 1; },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fighter for each row, so a flag set by one row, such as isCounterReady, cannot
        // decide the answer of a later one.
        TestFighter fighter;
        c.setUp(fighter);
        EXPECT_EQ(c.condition->IsMet(fighter), c.expected);
    }
}

// The expected names carry no template argument. The conditions are only named and not asked here,
// so empty part and key lists will do.
TEST(ConditionsTest, EachConditionIsNamedByItsClass) {
    const std::vector<std::pair<Ptr, std::string>> cases = {
        {std::make_shared<Aggregate<TestFighter>>(std::vector<Ptr>{}), "Aggregate"},
        {std::make_shared<AnimFinito<TestFighter>>(), "AnimFinito"},
        {std::make_shared<DidCombo<TestFighter>>(std::vector<TapHandler::KeyGetter>{}), "DidCombo"},
        {std::make_shared<IsButton<TestFighter>>(TapHandler::GET_A_STATE, KeyState::PRESS), "IsButton"},
        {std::make_shared<InStateFor<TestFighter>>(1), "InStateFor"},
        {std::make_shared<TimePassed<TestFighter>>(1), "TimePassed"},
        {std::make_shared<IsHurt<TestFighter>>(), "IsHurt"},
        {std::make_shared<RandomChance<TestFighter>>(50), "RandomChance"},
    };
    for (const auto& [condition, name] : cases) EXPECT_EQ(condition->ToString(), name);
}

// --- Chance

TEST(ConditionsTest, RandomChanceDrawsFromOneTo99OnEveryAsk) {
    struct Case {
        float chance;
        // Both bounds are inclusive and count the holds among ASKS asks. For a chance of 50 about
        // 2000 * 50 / 99 = 1010 holds are expected, the middle of 900 to 1120; the margin of 110
        // is nearly five standard deviations of about 22.
        int minHolds;
        int maxHolds;
    };
    constexpr int ASKS = 2000;
    const std::vector<Case> cases = {
        {0, 0, 0},            // a draw of 0 never comes
        {1, 1, ASKS - 1},     // a draw of 1 does come, not always
        {50, 900, 1120},      // 50 of 99
        {99, ASKS, ASKS},     // a draw of 100 never comes
        {100, ASKS, ASKS},
    };
    // Seeded once for the whole table. The rows share one sequence of draws, so adding or
    // reordering rows changes the numbers that later rows see.
    engine::Random::Seed(7);
    TestFighter fighter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chance);
        RandomChance<TestFighter> chance(c.chance);
        int holds = 0;
        for (int i = 0; i < ASKS; ++i) holds += chance.IsMet(fighter) ? 1 : 0;
        EXPECT_GE(holds, c.minHolds);
        EXPECT_LE(holds, c.maxHolds);
    }
}

TEST(ConditionsTest, RandomChanceBehindAFailingConditionDoesNotDraw) {
    TestFighter fighter;
    auto fails = std::make_shared<Switch<>>(false);
    auto chance = std::make_shared<RandomChance<TestFighter>>(50);
    // The failing switch has to come first: Aggregate asks in order and stops there. With chance
    // in front, each ask would draw a number.
    Aggregate<TestFighter> guarded({fails, chance});

    engine::Random::Seed(11);
    // Records the first number after seed 11, then seeds again with 11 to rewind the generator. If
    // one of the ten asks drew a number, the next one taken would be further along the sequence
    // and the comparison at the end would show it.
    const auto expectedNext = engine::Random::Next();
    engine::Random::Seed(11);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(guarded.IsMet(fighter));
    EXPECT_EQ(engine::Random::Next(), expectedNext);
}

}  // namespace
