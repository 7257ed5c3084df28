// The save file's pause and resume hooks: stamina and ki given back for the time away.
#include <gtest/gtest.h>

#include "fighters/Player.h"
#include "kit/SaveFile.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/TempFolder.h"
#include "training/GymSensei.h"

namespace {

using engine::LogLevel;

// Lets a test put an enemy in range by setting a flag, with no second fighter in the scene.
class PlayerNearEnemy : public Player {
public:
    bool enemyInRange = false;
    bool IsEnemyInCombatRange() const override { return enemyInRange; }
};

class SaveFilePauseTest : public testsupport::CloudTest {
protected:
    SaveFilePauseTest() {
        saveFile = Make("SaveFile")->AddComponent<SaveFile>();
        RunFrames(1);
    }

    PlayerNearEnemy* MakePlayer(float stamina, float ki) {
        auto* player = Make("Player")->AddComponent<PlayerNearEnemy>();
        // No frame runs while the app is paused; the frames these tests run to pass the time must
        // not regenerate the fighter on their own.
        player->SetEnabled(false);
        player->stamina = stamina;
        player->ki = ki;
        return player;
    }
    // The give-back happens inside the resume call, so tests can check the fighter right after
    // this returns.
    void PauseFor(double seconds) {
        scene.SendApplicationPause(true);
        RunSeconds(seconds);
        scene.SendApplicationPause(false);
    }

    // Members are built before the constructor body runs, so the folder exists by the time the
    // save file component starts.
    testsupport::TempFolder folder{true};
    SaveFile* saveFile = nullptr;
};

TEST_F(SaveFilePauseTest, TimeAwayGivesBackStaminaAndKiWithinTheirLimits) {
    // Without the limits the second case would reach 50 + 90 = 140 stamina and 95 + 10 = 105 ki.
    const struct {
        float stamina, ki;
        float expectedStamina, expectedKi;
    } cases[] = {
        {0, 0, 90, 10},       // 30 s away: 3 stamina and a third ki per second
        {50, 95, 100, 100},   // both clamped at their maxima
    };
    for (const auto& c : cases) {
        auto* player = MakePlayer(c.stamina, c.ki);
        PauseFor(30);
        // The tolerances leave room for a little extra frame time: 0.5 stamina is about a sixth of
        // a second, 0.2 ki is 0.6 s.
        EXPECT_NEAR(player->stamina, c.expectedStamina, 0.5f) << c.stamina;
        EXPECT_NEAR(player->ki, c.expectedKi, 0.2f) << c.ki;
        // The old fighter goes before the next one is made, so a pause does not meet two players.
        scene.Destroy(&player->object());
        RunFrames(1);
    }
    EXPECT_EQ(saveFile->timesPaused, 2);
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "***** APPLICATION PAUSED. TOTAL PAUSES: 2"));
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "***** UNPAUSED. Time spent paused: "));
}

TEST_F(SaveFilePauseTest, AHurtFighterRefillsOnlyToHisShareOfStamina) {
    auto* player = MakePlayer(0, 0);
    player->health = 50;  // half health: at most half the stamina
    PauseFor(30);
    // Thirty seconds would give 90, so a result of 50 comes from the cap and not from the time
    // away.
    EXPECT_NEAR(player->stamina, 50, 0.01f);
}

TEST_F(SaveFilePauseTest, AnEnemyInRangeOrNoPlayerGivesNothing) {
    auto* player = MakePlayer(10, 10);
    player->enemyInRange = true;
    PauseFor(30);
    EXPECT_EQ(player->stamina, 10);
    EXPECT_EQ(player->ki, 10);

    scene.Destroy(&player->object());
    RunFrames(1);
    // Logged in and with a last active time, the state in which the next test does see a check-in;
    // here the player is what is missing.
    CloudHelper::isLoggedIn = true;
    saveFile->data.mostRecentActiveTime = 1000;
    PauseFor(5);
    RunFrames(3);
    EXPECT_TRUE(backend->functionCalls().empty()) << "no resume check-in without a player";
    CloudHelper::isLoggedIn = false;
}

TEST_F(SaveFilePauseTest, AResumeWhileLoggedInHoldsTheLastActiveTimeUntilItIsOver) {
    MakePlayer(0, 0);
    CloudHelper::isLoggedIn = true;
    // The scripted failure is delivered in later frames, which leaves a span after PauseFor in
    // which the resume is still running.
    backend->Answer("CheckIn", testsupport::ScriptedBackend::ScriptFailure("down"));
    saveFile->data.mostRecentActiveTime = 1000;
    PauseFor(2);
    EXPECT_TRUE(saveFile->isResumingGame) << "the resume check-in is under way";
    // Time offline is counted from this value. Moving it to the present before the check-in ends
    // would lose the time away.
    SaveFile::UpdateMostRecentActiveTime();
    EXPECT_EQ(saveFile->data.mostRecentActiveTime, 1000) << "held back while a resume runs";

    RunFrames(5);
    ASSERT_FALSE(backend->functionCalls().empty());
    EXPECT_EQ(backend->functionCalls()[0].request.functionName, "CheckIn");
    EXPECT_FALSE(saveFile->isResumingGame) << "a failed check-in ends the resume";
}

TEST_F(SaveFilePauseTest, PausingReportsTheLevelsGainedInTheGym) {
    auto* player = MakePlayer(0, 0);
    auto* gym = Make("GymSensei")->AddComponent<GymSensei>();
    // Going from 4 to 7 reports three levels and moves the mark up to 7, which is what keeps the
    // next pause from reporting them again.
    gym->levelOnEnteringGym = 4;
    player->level = 7;
    scene.SendApplicationPause(true);
    RunFrames(2);
    const auto events = EventsNamed("Level_Up");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["LevelsGained"], 3);
    EXPECT_EQ(events[0]["LevelNow"], 7);
    EXPECT_EQ(gym->levelOnEnteringGym, 7);

    // Resumes first so that the second pause is a real one. The event list still holds the first
    // report, hence one and not none.
    scene.SendApplicationPause(false);
    scene.SendApplicationPause(true);
    RunFrames(2);
    EXPECT_EQ(EventsNamed("Level_Up").size(), 1u) << "each level is reported once";
}

TEST_F(SaveFilePauseTest, OfflineKiGrowsByAThirdOfTheSecondsAndNeverShrinks) {
    auto* player = MakePlayer(0, 40);
    SaveFile::RegenerateOfflineKi(30);
    EXPECT_FLOAT_EQ(player->ki, 50);
    // Taken as it stands, -600 s would remove 200 ki; a negative time has to change nothing.
    SaveFile::RegenerateOfflineKi(-600);  // a clock set back
    EXPECT_FLOAT_EQ(player->ki, 50);
    SaveFile::RegenerateOfflineKi(1e6f);
    EXPECT_FLOAT_EQ(player->ki, player->maxKi);
}

}  // namespace
