#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "statemachine/Dodge.h"
#include "statemachine/HurtState.h"
#include "statemachine/LogicConditions.h"
#include "statemachine/MovingState.h"
#include "statemachine/PoseStates.h"
#include "statemachine/SlidingState.h"
#include "statemachine/StateMachine.h"
#include "tests/statemachine/StateTestFixture.h"
#include "tests/statemachine/TestFighters.h"

namespace {

using statetest::FighterStateTest;
using statetest::StandInPlayer;
using Fighter = StandInPlayer;
using Move = Fighter::Move;
using Strings = std::vector<std::string>;

class PoseStatesTest : public FighterStateTest {};

// Fighter code tests states by these names.
TEST_F(PoseStatesTest, EveryStateAnswersItsClassName) {
    // The constructor variants are listed too, such as IdleState with its flag and Dodge by
    // direction or by vector, because the name must not depend on how a state was built.
    const std::vector<std::pair<std::shared_ptr<State<Fighter>>, std::string>> cases = {
        {std::make_shared<NothingState<Fighter>>(), "NothingState"},
        {std::make_shared<AnimationState<Fighter>>("Point"), "AnimationState"},
        {std::make_shared<Block<Fighter>>(), "Block"},
        {std::make_shared<HealingState<Fighter>>(), "HealingState"},
        {std::make_shared<IdleState<Fighter>>(), "IdleState"},
        {std::make_shared<IdleState<Fighter>>(false), "IdleState"},
        {std::make_shared<Stance<Fighter>>(), "Stance"},
        {std::make_shared<HurtState<Fighter>>(), "HurtState"},
        {std::make_shared<MovingState<Fighter>>(Move::FAST), "MovingState"},
        {std::make_shared<SlidingState<Fighter>>(), "SlidingState"},
        {std::make_shared<Dodge<Fighter>>(true), "Dodge"},
        {std::make_shared<Dodge<Fighter>>(engine::Vec3{1, 2, 0}), "Dodge"},
    };
    for (const auto& [state, name] : cases) EXPECT_EQ(state->ToString(), name);
    // The tests below compare with these literal strings, so a changed constant shows up here
    // first.
    EXPECT_EQ(IdleState<Fighter>::EXHAUSTED_ANIM, "Exhausted");
    EXPECT_EQ(IdleState<Fighter>::IDLE_ANIM, "Idle");
    EXPECT_EQ(IdleState<Fighter>::FLY_ANIM, "Fly");
    EXPECT_EQ(Stance<Fighter>::STANCE_ANIM, "Stance");
    EXPECT_EQ(HurtState<Fighter>::GUT_BLENDED_ANIM, "GutBlended");
}

struct PlayCase {
    std::string name;
    // Builds the state inside the loop, so every case begins with one that has not been started.
    std::function<std::shared_ptr<State<Fighter>>()> make;
    Strings afterStart;
    Strings afterTwoFrames;  // what the two frames' Performs added
};

TEST_F(PoseStatesTest, HeldPosesPlayOnEntryAndOnlyTheTankRepeatsIt) {
    const std::vector<PlayCase> cases = {
        {"nothing plays nothing", [] { return std::make_shared<NothingState<Fighter>>(); }, {}, {}},
        {"one given animation, once", [] { return std::make_shared<AnimationState<Fighter>>("Point"); }, {"Point"}, {}},
        {"the block", [] { return std::make_shared<Block<Fighter>>(); }, {"Block"}, {}},
        {"the healing tank flies every frame", [] { return std::make_shared<HealingState<Fighter>>(); }, {"Fly"},
         {"Fly", "Fly"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = c.make();
        player->played.clear();
        // Opened beforehand so that a state which closes the mouth would be caught; these states
        // must leave it as they found it.
        player->mouthOpen = true;
        state->Start(*player);
        EXPECT_EQ(player->played, c.afterStart);
        player->played.clear();
        // Update returns the state to run next. Getting the same pointer back means that the pose
        // stays in place.
        EXPECT_EQ(state->Update(*player), state.get());
        EXPECT_EQ(state->Update(*player), state.get());
        EXPECT_EQ(player->played, c.afterTwoFrames);
        state->CleanUp(*player);
        EXPECT_TRUE(player->mouthOpen) << "only the idle pose and the stance close the mouth";
        // A held pose does not end by itself; something outside it has to move the fighter on.
        EXPECT_FALSE(state->IsDone(*player));
    }
}

struct PoseCase {
    std::string name;
    bool stance;  // Stance, else IdleState
    float stamina;
    bool grounded;
    std::string animation;
    bool mouthOpen;
};

// Exhaustion begins at 25 stamina inclusive: 25.5 still idles, 25 does not. It outranks the other
// choices, so a fighter with 3 stamina in the air shows Exhausted and not Fly.
TEST_F(PoseStatesTest, IdleAndStanceShowExhaustionWithTheMouthOpen) {
    const std::vector<PoseCase> cases = {
        {"idle on the ground", false, 100, true, "Idle", false},
        {"idle in the air flies", false, 100, false, "Fly", false},
        {"idle just above exhaustion", false, 25.5f, true, "Idle", false},
        {"idle at exactly 25 stamina is exhausted", false, 25, true, "Exhausted", true},
        {"exhausted in the air is still exhausted", false, 3, false, "Exhausted", true},
        {"stance", true, 100, true, "Stance", false},
        {"stance in the air stays a stance", true, 100, false, "Stance", false},
        {"exhausted stance", true, 25, true, "Exhausted", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<State<Fighter>> state;
        if (c.stance) {
            state = std::make_unique<Stance<Fighter>>();
        } else {
            state = std::make_unique<IdleState<Fighter>>();
        }
        player->stamina = c.stamina;
        player->grounded = c.grounded;
        // Set to the opposite of what is expected, so the check passes only if Start wrote the
        // value itself. The same is done again before Update.
        player->mouthOpen = !c.mouthOpen;
        state->Start(*player);
        EXPECT_EQ(player->intendedAnimation, c.animation);
        EXPECT_EQ(player->mouthOpen, c.mouthOpen);
        player->mouthOpen = !c.mouthOpen;
        // Drops what Start played, leaving only the animation that Update adds.
        player->played.clear();
        state->Update(*player);
        EXPECT_EQ(player->played, Strings{c.animation}) << "the pose is renewed every frame";
        EXPECT_EQ(player->mouthOpen, c.mouthOpen);
        state->CleanUp(*player);
        // The mouth is closed on the way out even when the pose had it open.
        EXPECT_FALSE(player->mouthOpen);
    }
}

// Starts at 10 stamina, below the limit of 25, and jumps to 80 before a single Update. An
// IdleState built with false does not choose again, so it keeps both the Exhausted pose and the
// open mouth.
TEST_F(PoseStatesTest, RecoveredStaminaEndsTheExhaustedPoseOnTheNextFrame) {
    struct Case {
        std::string name;
        std::function<std::unique_ptr<State<Fighter>>()> make;
        std::string recovered;  // the pose once stamina is back
    };
    const std::vector<Case> cases = {
        {"idle", [] { return std::make_unique<IdleState<Fighter>>(); }, "Idle"},
        {"stance", [] { return std::make_unique<Stance<Fighter>>(); }, "Stance"},
        {"an idle that keeps its first pose", [] { return std::make_unique<IdleState<Fighter>>(false); }, "Exhausted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = c.make();
        player->stamina = 10;
        state->Start(*player);
        EXPECT_EQ(player->intendedAnimation, "Exhausted");
        EXPECT_TRUE(player->mouthOpen);
        player->stamina = 80;
        state->Update(*player);
        EXPECT_EQ(player->intendedAnimation, c.recovered);
        EXPECT_EQ(player->mouthOpen, c.recovered == "Exhausted");
    }
}

// The poses under a machine: Start on entry, CleanUp on the way out, as the builders wire them.
TEST_F(PoseStatesTest, AMachineGoesFromIdleToBlockAndBack) {
    auto states = std::make_shared<StateGraph<Fighter>>();
    auto& idle = states->Add<IdleState<Fighter>>();
    auto& block = states->Add<Block<Fighter>>();
    // One switch drives both directions: its value leads from idle to block, and the Reverse of
    // the same condition leads back, so the two can never hold at once.
    auto holdB = std::make_shared<machinetest::Switch<Fighter>>(false, "HoldB");
    idle.MovesTo(block, holdB);
    block.MovesTo(idle, std::make_shared<Reverse<Fighter>>(holdB));
    StateMachine<Fighter> machine(*player, idle, states);

    player->stamina = 20;
    // Update returns the state just moved to, or null when there was no move. This first call also
    // starts the idle state without counting that as a move.
    EXPECT_EQ(machine.Update(), nullptr);
    EXPECT_EQ(player->intendedAnimation, "Exhausted");
    EXPECT_TRUE(player->mouthOpen);
    holdB->value = true;
    EXPECT_EQ(machine.Update(), &block);
    EXPECT_EQ(player->intendedAnimation, "Block");
    // Block leaves the mouth alone, as the held-pose test shows, so the closing must come from the
    // CleanUp of the idle state.
    EXPECT_FALSE(player->mouthOpen) << "leaving the idle pose closes the mouth";
    EXPECT_EQ(StateMachine<Fighter>::StateNameOf(&machine), "Block");
    holdB->value = false;
    EXPECT_EQ(machine.Update(), &idle);
    // Stamina is still 20, so coming back to idle picks the exhausted pose again.
    EXPECT_EQ(player->intendedAnimation, "Exhausted");
}

// --- The hit reaction

class HurtStateTest : public FighterStateTest {
protected:
    // A seed whose first draw from 0 to 99 is the given number.
    static std::uint64_t SeedDrawing(int draw) {
        // Tries seeds upwards until one gives the wanted draw, so the draw must lie from 0 to 99
        // or the search never ends. The search leaves the generator one draw past the seed, which
        // is why callers pass the result to Seed again before running the state.
        for (std::uint64_t seed = 1;; ++seed) {
            engine::Random::Seed(seed);
            if (engine::Random::Range(0, 100) == draw) return seed;
        }
    }
    // Splits the hundred possible draws into 0 to 33, 34 to 66 and 67 to 99.
    static std::string PainFor(int draw) { return draw <= 33 ? "Hurt" : draw <= 66 ? "Hurt2" : "Hurt3"; }

    // Steps the state once a frame until the game time has passed the given seconds from now.
    void FramesFor(HurtState<Fighter>& state, float seconds) {
        // The frame runs before Update, so the state sees the advanced time. The loop stops at the
        // first frame beyond the end, and the real span is therefore slightly longer than asked
        // for.
        const float end = Now() + seconds;
        while (Now() <= end) {
            RunFrames(1);
            state.Update(*player);
        }
    }
};

TEST_F(HurtStateTest, APlainHitPlaysOneOfThreePainAnimationsByTheDraw) {
    // These are the two ends of each of the three ranges, where a limit that is off by one would
    // show.
    for (const int draw : {0, 33, 34, 66, 67, 99}) {
        SCOPED_TRACE(draw);
        HurtState<Fighter> hurt;
        engine::Random::Seed(SeedDrawing(draw));
        hurt.Start(*player);
        EXPECT_EQ(player->intendedAnimation, PainFor(draw));
        EXPECT_FALSE(player->mouthOpen);
    }
}

TEST_F(HurtStateTest, ALongerHurtTimeRedrawsThePainAnimationThirtyFiveTimesInAHundred) {
    HurtState<Fighter> hurt;
    // Set before Start so that the state takes this as its known hurt time; only later increases
    // then count as new hits.
    player->stopHurtinTime = 1;
    hurt.Start(*player);

    // Replays the draws the state will make: a draw up to 34 brings a new animation, drawn next.
    const std::uint64_t seed = 77;
    engine::Random::Seed(seed);
    Strings expected;
    for (int hit = 0; hit < 100; ++hit) {
        // The second number is drawn only when the first is at most 34, that is for 35 of the 100
        // values. The replay must use up numbers in the same pattern as the state, or every later
        // hit would be compared with the wrong draw.
        if (engine::Random::Range(0, 100) <= 34) expected.push_back(PainFor(engine::Random::Range(0, 100)));
    }
    engine::Random::Seed(seed);
    player->played.clear();
    for (int hit = 0; hit < 100; ++hit) {
        // A raised hurt time is how the state learns of another hit.
        player->stopHurtinTime += 0.1f;
        hurt.Update(*player);
        hurt.Update(*player);  // the same hurt time again: no draw
    }
    EXPECT_EQ(player->played, expected);
    // About 35 redraws are to be expected. These wide bounds check that the chosen seed gives a
    // mixed sequence, so that the comparison above is not made with a nearly empty list.
    EXPECT_GT(expected.size(), 20u);
    EXPECT_LT(expected.size(), 50u);
}

TEST_F(HurtStateTest, FramesWithoutANewHitDrawNothing) {
    HurtState<Fighter> hurt;
    player->stopHurtinTime = 3;
    hurt.Start(*player);
    engine::Random::Seed(5);
    // Looks at the first number of this seed and then seeds again. If the ten updates drew
    // anything, the last line would get a later number of the sequence.
    const int next = engine::Random::Range(0, 100);
    engine::Random::Seed(5);
    player->played.clear();
    for (int i = 0; i < 10; ++i) hurt.Update(*player);
    EXPECT_TRUE(player->played.empty());
    EXPECT_EQ(engine::Random::Range(0, 100), next) << "no random number was used up";
}

// Being winded means stamina below 1: 0.5 and 0 lead to a vomit, while exactly 1 and 40 do not.
TEST_F(HurtStateTest, AGutBlendedFighterVomitsOnceAfterTheBlowOnlyWhenWinded) {
    for (const float stamina : {0.5f, 0.0f, 1.0f, 40.0f}) {
        SCOPED_TRACE(stamina);
        HurtState<Fighter> hurt;
        player->vomits.clear();
        player->stamina = stamina;
        player->gutBlended = true;
        const float blow = Now();
        hurt.Start(*player);
        EXPECT_EQ(player->intendedAnimation, "GutBlended");
        EXPECT_TRUE(player->mouthOpen);
        EXPECT_TRUE(player->eyesOpen);

        FramesFor(hurt, 0.34f);
        EXPECT_TRUE(player->vomits.empty()) << "not before 0.35 s";
        // Allows one and a half frames at sixty a second beyond the 0.35 s, about 0.375 s in all,
        // because the state can act only when a frame comes round.
        const float vomitDeadline = blow + 0.35f + 1.5f / 60;
        while (Now() <= vomitDeadline) {
            RunFrames(1);
            hurt.Update(*player);
        }
        // The point in time is marked as passed even for a fighter with too much stamina to vomit,
        // so the decision is made once and not again later.
        EXPECT_TRUE(hurt.pastVomitPoint);
        EXPECT_EQ(player->vomits, stamina < 1 ? std::vector<bool>{true} : std::vector<bool>{});
        // Another second brings the total to roughly 1.4 s, still short of the two seconds after
        // which the stagger ends, so the animation must not have changed.
        FramesFor(hurt, 1);
        EXPECT_EQ(player->vomits.size(), stamina < 1 ? 1u : 0u) << "at most once";
        EXPECT_EQ(player->intendedAnimation, "GutBlended");
        hurt.CleanUp(*player);
    }
}

TEST_F(HurtStateTest, AfterTwoSecondsTheStaggerTurnsIntoAnOrdinaryHitReaction) {
    HurtState<Fighter> hurt;
    player->gutBlended = true;
    // The hurt time reaches well past the two seconds, so the stagger ends by its own clock while
    // the fighter is still hurt.
    player->stopHurtinTime = Now() + 3.5f;
    const float blow = Now();
    hurt.Start(*player);
    FramesFor(hurt, 1.9f);
    EXPECT_EQ(player->intendedAnimation, "GutBlended");
    EXPECT_TRUE(player->gutBlended);

    // Waits for the state to clear the fighter's flag by itself. The assertion in the loop turns a
    // flag that is never cleared into a failure in place of an endless loop.
    while (player->gutBlended) {
        RunFrames(1);
        hurt.Update(*player);
        ASSERT_LT(Now(), blow + 2.1f);
    }
    EXPECT_GT(Now(), blow + 2);
    EXPECT_EQ(player->intendedAnimation, "Exhausted");
    EXPECT_FALSE(player->mouthOpen);
    EXPECT_FALSE(player->eyesOpen);
    EXPECT_FALSE(hurt.currentlyGutBlended);

    // A later hit: a new pain animation on a low draw, as for any hurt fighter.
    engine::Random::Seed(SeedDrawing(0));
    player->stopHurtinTime += 0.65f;
    hurt.Update(*player);
    EXPECT_NE(player->intendedAnimation, "Exhausted");
    EXPECT_NE(player->intendedAnimation, "GutBlended");
}

TEST_F(HurtStateTest, ABlowWhileAlreadyReelingStartsTheStaggerThen) {
    HurtState<Fighter> hurt;
    player->stamina = 0;
    hurt.Start(*player);
    // Half a second is already past the 0.35 s mark. If the wait were counted from Start, the
    // fighter would vomit at once after the blow below.
    FramesFor(hurt, 0.5f);
    EXPECT_FALSE(player->mouthOpen);

    player->gutBlended = true;
    const float blow = Now();
    hurt.Update(*player);
    EXPECT_TRUE(hurt.currentlyGutBlended);
    EXPECT_EQ(player->intendedAnimation, "GutBlended");
    EXPECT_TRUE(player->eyesOpen);
    // The state moves its start time to the blow, and the later steps of the stagger are measured
    // from there.
    EXPECT_FLOAT_EQ(hurt.startTime, blow);
    FramesFor(hurt, 0.3f);
    EXPECT_TRUE(player->vomits.empty()) << "the vomit waits for 0.35 s after this blow, not after the start";
    // Together with the 0.3 s before, this makes at least 0.4 s since the blow, which passes the
    // mark. Stamina is 0, so the vomit follows.
    FramesFor(hurt, 0.1f);
    EXPECT_EQ(player->vomits.size(), 1u);
}

// The flag sits on the fighter and not just on the state, so if it stayed set after leaving, the
// next hit reaction would begin with a stagger that no blow had caused.
TEST_F(HurtStateTest, LeavingClearsTheGutBlendedFlagAndClosesTheFace) {
    HurtState<Fighter> hurt;
    player->gutBlended = true;
    hurt.Start(*player);
    hurt.CleanUp(*player);
    EXPECT_FALSE(player->gutBlended);
    EXPECT_FALSE(player->mouthOpen);
    EXPECT_FALSE(player->eyesOpen);
    EXPECT_FALSE(hurt.currentlyGutBlended);
    // Even after CleanUp the state does not report itself done, so leaving it has to rest on some
    // other condition.
    EXPECT_FALSE(hurt.IsDone(*player));
}

}  // namespace
