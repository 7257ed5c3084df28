/*
 * Checks when a training spot starts, holds back and ends the sessions of its exercise, with the
 * fake exercise's calls and start times as evidence. TrainingSpotTest covers a spot that starts by
 * itself once the player stands on it, ManualSpotTest one that waits for ManuallyStartTraining.
 * The method is set before the player enters. Leaving cuts an automatic session short, while a
 * manual one runs to its end before the combat controls come back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/training/TrainingFixture.h"

namespace {

using Calls = std::vector<std::string>;

class TrainingSpotTest : public trainingtest::TrainingTest {
protected:
    void SetUp() override {
        TrainingTest::SetUp();
        spot = MakeSpot(&exercise);
        RunFrames(1);
    }
    BeginTrainingZone* spot = nullptr;
    trainingtest::FakeExercise* exercise = nullptr;
};

// The outgoing exercise gets CleanUp and the incoming one Reset. Setting the same exercise again
// counts as both, so it goes through CleanUp and then Reset.
TEST_F(TrainingSpotTest, SettingAMethodSwitchesTheOldOneOffAndTheNewOneOnAndSettingItAgainRunsBoth) {
    engine::Object* otherObject = Make("Other exercise");
    otherObject->SetActive(false);
    auto* other = otherObject->AddComponent<trainingtest::FakeExercise>();
    RunFrames(1);

    spot->SetTrainingMethod(exercise);
    EXPECT_EQ(exercise->calls, (Calls{"Reset"}));
    spot->SetTrainingMethod(exercise);
    EXPECT_EQ(exercise->calls, (Calls{"Reset", "CleanUp", "Reset"}));
    spot->SetTrainingMethod(other);
    EXPECT_EQ(exercise->calls, (Calls{"Reset", "CleanUp", "Reset", "CleanUp"}));
    EXPECT_EQ(other->calls, (Calls{"Reset"}));
    EXPECT_FALSE(exercise->object().activeSelf());
}

TEST_F(TrainingSpotTest, TheStaminaNeededIsCappedAtTheEffectiveMaximum) {
    const struct {
        float required, maxStamina, health, stamina;
        bool startsAtOnce;
    } cases[] = {
        {100, 100, 100, 100, true},
        {100, 100, 100, 99, false},
        // Half health: a ceiling of 50, which is all the exercise can ask for.
        {100, 100, 50, 50, true},
        {100, 100, 50, 49, false},
        // Below 30 % health the ceiling stays at 30 % (a hair above 30 in single precision).
        {100, 100, 10, 31, true},
        {100, 100, 10, 29, false},
        {20, 100, 100, 20, true},
    };
    for (const auto& c : cases) {
        controlsPlayer->maxStamina = c.maxStamina;
        controlsPlayer->maxHealth = 100;
        controlsPlayer->health = c.health;
        controlsPlayer->stamina = c.stamina;
        exercise->requiredStamina = c.required;
        exercise->sessionStarts.clear();
        // Setting the method again also clears the rest gap left by the previous case's session,
        // which could otherwise hold this one back.
        spot->SetTrainingMethod(exercise);
        Enter();
        // Keep his stamina where the case puts it while the spot waits.
        controlsPlayer->stamina = c.stamina;
        RunFrames(1);
        // The list was cleared above, so the count covers the frames of Enter and the one just
        // run. In the last row 20 is enough: the ceiling lowers a demand but does not raise it.
        EXPECT_EQ(exercise->sessionStarts.size(), c.startsAtOnce ? 1u : 0u) << c.required << " " << c.health;
        if (!c.startsAtOnce) {
            EXPECT_EQ(controlsPlayer->intendedAnimation, "Exhausted");
        }
        Leave();
    }
}

TEST_F(TrainingSpotTest, TheRestGapCountsFromTheEndOfTheSessionAndANewMethodClearsIt) {
    exercise->sessionSeconds = 1;
    exercise->gap = 2;
    spot->SetTrainingMethod(exercise);
    Enter();
    // Sessions begin at about 0 s and 3 s and a third is not due until 6 s, so 5.5 s is enough to
    // compare two starts.
    RunSeconds(5.5);
    ASSERT_GE(exercise->sessionStarts.size(), 2u);
    // One second of session, then two of rest that include the half-second pause.
    EXPECT_NEAR(exercise->sessionStarts[1] - exercise->sessionStarts[0], 3.0, 0.05);
    EXPECT_GT(spot->earliestStartTimeForNextSession, 0);
    Leave();
    RunSeconds(1.1);  // the last session ended now; its gap runs on
    const double afterSession = Now();
    spot->SetTrainingMethod(exercise);
    EXPECT_EQ(spot->earliestStartTimeForNextSession, 0);
    const std::size_t before = exercise->sessionStarts.size();
    Enter();
    EXPECT_EQ(exercise->sessionStarts.size(), before + 1);
    // A start within 0.1 s shows that the new method did not wait out a 2 s gap.
    EXPECT_LT(exercise->sessionStarts.back() - afterSession, 0.1);
}

TEST_F(TrainingSpotTest, LeavingAnAutoStartSpotEndsTheSessionAndGivesTheCombatControlsBack) {
    exercise->sessionSeconds = 3;
    spot->SetTrainingMethod(exercise);
    Enter();
    EXPECT_EQ(controlsPlayer->controls, (Calls{"mat"}));
    RunSeconds(1);
    // Clearing drops the Reset and Train made so far. What leaving adds is a Reset without
    // CleanUp, as the exercise stays the spot's method.
    exercise->calls.clear();
    Leave();
    EXPECT_EQ(controlsPlayer->controls, (Calls{"mat", "combat"}));
    EXPECT_EQ(exercise->calls, (Calls{"Reset"}));
    // Four more seconds go past the end of a 3 s session, so one still running would have been
    // counted.
    RunSeconds(4);
    EXPECT_EQ(exercise->sessionsFinished, 0);
    EXPECT_FALSE(spot->IsInSession());
}

TEST_F(TrainingSpotTest, AnExerciseThatTakesChargeOfThePlayerGetsNoTrainingMat) {
    exercise->overrides = true;
    spot->SetTrainingMethod(exercise);
    Enter();
    Leave();
    // No "mat" is recorded on entering, yet leaving still hands the combat controls back.
    EXPECT_EQ(controlsPlayer->controls, (Calls{"combat"}));
}

TEST_F(TrainingSpotTest, ASpotSwitchedOffWhileThePlayerIsOnItEndsTheStay) {
    exercise->sessionSeconds = 3;
    spot->SetTrainingMethod(exercise);
    Enter();
    RunSeconds(1);
    spot->object().SetActive(false);
    // No frame runs after SetActive, so the controls have to be returned within that call.
    EXPECT_EQ(controlsPlayer->controls, (Calls{"mat", "combat"}));
    RunSeconds(4);
    EXPECT_EQ(exercise->sessionsFinished, 0);
}

class ManualSpotTest : public trainingtest::TrainingTest {
protected:
    void SetUp() override {
        TrainingTest::SetUp();
        // autoStart is false before SetTrainingMethod is called, so the spot meets the exercise as
        // a manual one.
        spot = MakeSpot(&exercise, false);
        RunFrames(1);
        spot->SetTrainingMethod(exercise);
        interactive = spot->GetComponent<Interactive>();
    }
    BeginTrainingZone* spot = nullptr;
    trainingtest::FakeExercise* exercise = nullptr;
    Interactive* interactive = nullptr;
};

TEST_F(ManualSpotTest, OneSessionPerPressAndLeavingDoesNotStopIt) {
    EXPECT_TRUE(interactive->enabled());
    Enter();
    EXPECT_TRUE(exercise->sessionStarts.empty());
    controlsPlayer->Pause();
    spot->ManuallyStartTraining();
    // The session begins inside the call itself, as no frame has run since. The Interactive stays
    // off until the session is over.
    EXPECT_EQ(exercise->sessionStarts.size(), 1u);
    EXPECT_FALSE(interactive->enabled());
    Leave();
    RunSeconds(1.6);
    EXPECT_EQ(exercise->sessionsFinished, 1);
    EXPECT_EQ(controlsPlayer->controls, (Calls{"mat", "combat"}));
    EXPECT_FALSE(controlsPlayer->isPaused);
    EXPECT_TRUE(interactive->enabled());
    EXPECT_EQ(exercise->sessionStarts.size(), 1u);
}

TEST_F(ManualSpotTest, TheStartButtonIsAvailableOnceStaminaAndTheGapAllowIt) {
    exercise->requiredStamina = 50;
    exercise->gap = 2;
    controlsPlayer->maxStamina = controlsPlayer->maxHealth = controlsPlayer->health = 100;
    controlsPlayer->stamina = 100;
    Enter();
    // AEnabled follows stamina and the rest gap, whereas enabled(), read in the test above, goes
    // off while a session runs.
    EXPECT_TRUE(interactive->AEnabled);
    spot->ManuallyStartTraining();
    RunSeconds(1.6);  // the session ended at 1 s: its gap runs to 3 s
    EXPECT_FALSE(interactive->AEnabled);
    // This brings the time to 2.9 s, just short of the gap's end at 3 s; the next 0.2 s crosses
    // it.
    RunSeconds(1.3);
    EXPECT_FALSE(interactive->AEnabled);
    RunSeconds(0.2);
    EXPECT_TRUE(interactive->AEnabled);
    // With 10 of the 50 needed the button goes off on the next frame, so the spot keeps checking
    // while the player stands there.
    controlsPlayer->stamina = 10;
    RunFrames(1);
    EXPECT_FALSE(interactive->AEnabled);
}

}  // namespace
