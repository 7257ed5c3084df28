/*
 * Checks how an Animator plays the states of its controller as the fixture's fixed-step clock
 * moves on. A test starts a state with Play, runs whole frames and reads normalizedTime, which
 * counts in lengths of the state and not in seconds. Speed, time scale, looping, restarts, unknown
 * names and blending each change that in their own way.
 */
#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/Time.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Animator;
using engine::AnimatorController;

class AnimatorTest : public testsupport::SceneTest {
protected:
    AnimatorTest() {
        // Steps of a quarter second add up exactly in floating point.
        host.SetFrameStep(0.25);
        animator = Make("Body")->AddComponent<Animator>();
        animator->controller = std::make_shared<const AnimatorController>(
            AnimatorController{"body", {{"Idle", 1.0f, true, {}}, {"Hurt", 0.5f, false, {}}}});
    }
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, NormalisedTimeFollowsGameTimeAndSpeed) {
    animator->Play("Idle");
    // Six frames are 1.5 seconds of the one-second Idle, and a looping state counts on past 1. At
    // speed 2 the next frame adds 0.5.
    RunFrames(6);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 1.5f);
    animator->speed = 2;
    RunFrames(1);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 2.0f);
    animator->speed = 0;
    RunFrames(3);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 2.0f);
    animator->speed = 1;
    engine::Time::SetTimeScale(0);
    RunFrames(3);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 2.0f);
}

TEST_F(AnimatorTest, AStateThatDoesNotLoopHoldsAtItsEnd) {
    animator->Play("Hurt");
    // Five frames are 1.25 seconds, well past Hurt's half second, so the time has to stop at 1.
    RunFrames(5);
    EXPECT_EQ(animator->currentState(), "Hurt");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 1.0f);
}

TEST_F(AnimatorTest, PlayingTheCurrentStateContinuesUnlessAskedToRestart) {
    animator->Play("Idle");
    RunFrames(1);
    animator->Play("Idle");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.25f);
    animator->Play("Idle", 0);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);
    animator->Play("Hurt");
    EXPECT_TRUE(animator->IsInState("Hurt"));
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);
}

TEST_F(AnimatorTest, AnUnknownStateIsLoggedAndChangesNothing) {
    animator->Play("Idle");
    animator->Play("Dance");
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "Dance"));
    // Without a controller, Play and the frame after it must pass quietly and keep the current
    // state.
    animator->controller = nullptr;
    animator->Play("Idle", 0);
    RunFrames(1);
    EXPECT_EQ(animator->currentState(), "Idle");
}

}  // namespace

namespace {

TEST_F(AnimatorTest, SwitchingStatesBlendsForTheControllersTransitionTime) {
    // The blend lasts 0.5 seconds, which is two frames, and the new state already counts as
    // current while it runs.
    auto controller = std::make_shared<AnimatorController>(AnimatorController{
        "body", {{"Idle", 1.0f, true, {}}, {"Hurt", 0.5f, false, {}}}, 0.5f});
    animator->controller = controller;
    animator->Play("Idle");
    EXPECT_FALSE(animator->IsInTransition()) << "the first state starts at once";
    animator->Play("Hurt");
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_TRUE(animator->IsInState("Hurt"));
    RunFrames(1);
    EXPECT_TRUE(animator->IsInTransition());
    RunFrames(1);
    EXPECT_FALSE(animator->IsInTransition());
    animator->Play("Idle", 0.5f);
    EXPECT_FALSE(animator->IsInTransition()) << "a restart at a given time does not blend";
}

}  // namespace
