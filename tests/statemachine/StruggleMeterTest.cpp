/*
 * Drives a full struggle meter through clinches, solo struggles and training, by direct taps and
 * by simulated input. StruggleMeterTest builds the meter, two fighters of equal power and the
 * game's controls; a test opens a struggle, lets frames run to a point in struggle time, often
 * sets the points by hand, and reads the meter or the outcome that Record stored. Points run from
 * 0 to 100: a clinch starts at 50 and is lost at 0, training starts at 0. Many checks fall between
 * two half-second decay steps, so the chosen times matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Character.h"
#include "fighters/Player.h"
#include "kit/TapHandler.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "shell/AchievementEvents.h"
#include "shell/Game.h"
#include "statemachine/StruggleMeter.h"
#include "tests/support/SceneFixture.h"

namespace {

// What one tap is worth in a clinch between equals, where the power factor is 1.
constexpr float CLINCH_TAP = StruggleMeter::MOBILE_BASE_POINT_GAIN * StruggleMeter::COMBAT_STRUGGLE_MULTI;

struct Outcome {
    bool success = false;
    float points = 0;
};

// The meter with its bars, texts and audio sources, the game's controls, the player and one
// enemy of the same power.
class StruggleMeterTest : public testsupport::SceneTest {
protected:
    StruggleMeterTest() {
        // Game asks the analytics service at start; a recorder keeps tests out of the data folder.
        platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
        Make("Input")->AddComponent<TapHandler>();
        Game* game = Make("Game")->AddComponent<Game>();
        controls = Make("A B X buttons");
        game->controllerButtons = controls;

        engine::Object* meterObject = Make("Struggle meter");
        meter = meterObject->AddComponent<StruggleMeter>();
        meter->barFromMiddle = Make("Middle bar", &meterObject->transform())->AddComponent<engine::SpriteRenderer>();
        meter->barFromLeft = Make("Left bar", &meterObject->transform())->AddComponent<engine::SpriteRenderer>();
        meter->tapText = Make("Tap", &meterObject->transform());
        meter->secondsRemainingText = Make("Seconds", &meterObject->transform())->AddComponent<engine::Text>();
        meter->winText = Make("Win", &meterObject->transform())->AddComponent<engine::Text>();
        meter->loseText = Make("Lose", &meterObject->transform())->AddComponent<engine::Text>();
        meter->audioSource1 = Make("Audio 1", &meterObject->transform())->AddComponent<engine::AudioSource>();
        meter->audioSource2 = Make("Audio 2", &meterObject->transform())->AddComponent<engine::AudioSource>();
        meter->startSound = startSound;
        meter->tapSound = tapSound;

        player = Make("Player")->AddComponent<Player>();
        enemy = Make("Enemy")->AddComponent<Character>();
        player->powerLevel = 1000;
        enemy->powerLevel = 1000;
        AchievementEvents::onEarned.Add([this](Player::Achievement a) { achievements.push_back(a); });
        // Past the first second: an auto-tap start time below 1 reads as "not begun".
        RunSeconds(1.5);
    }

    // Stores the last result and counts the calls, since a result reported twice would look the
    // same in outcome alone.
    StruggleMeter::OnFinish Record() {
        return [this](bool success, float points) {
            ++reports;
            outcome = Outcome{success, points};
        };
    }
    // A limit of 0 seconds means the clinch does not run out of time, which the tests of decay and
    // tapping rely on.
    void OpenClinch(int maxSeconds = 3, bool failOnTimeUp = false) {
        StruggleMeter::Struggle(player, enemy, Record(), maxSeconds, failOnTimeUp);
    }
    // Leaves the player at power 500, so a clinch between equals opened afterwards has to set the
    // power back to 1000.
    void OpenTraining(int maxSeconds = 5) {
        // Halfway into the lesson: expected points 5 + 50.
        player->gymMeta.startingPowerLevelMax = 0;
        player->gymMeta.targetPowerLevelMax = 1000;
        player->powerLevel = 500;
        StruggleMeter::TrainingStruggle(player, maxSeconds, Record());
    }
    static float Now() { return static_cast<float>(engine::Time::time()); }
    // Runs frames until that much game time has passed since the struggle began.
    void RunUntilStruggleTime(float seconds) {
        while (Now() < meter->startTime + seconds) RunFrames(1);
    }
    // Taps at a steady rate, one frame at a time, for the seconds given or until the end.
    void TapAt(float tapsPerSecond, float seconds) {
        // Carries the fraction of a tap from frame to frame. At 20 taps a second and a frame of
        // 0.02 s, each frame owes 0.4: the third reaches 1.2, taps once and keeps 0.2.
        double owed = 0;
        const float until = Now() + seconds;
        while (Now() < until && !meter->finished) {
            RunFrames(1);
            owed += tapsPerSecond * engine::Time::deltaTime();
            // A long frame can owe several taps, and any of them may end the struggle, so finished
            // is asked again before each one.
            while (owed >= 1 && !meter->finished) {
                meter->OnTap(1);
                owed -= 1;
            }
        }
    }

    engine::AudioClipPtr startSound = engine::MakeAudioClip("start", 0.5f);
    engine::AudioClipPtr tapSound = engine::MakeAudioClip("tap", 0.1f);
    engine::Object* controls = nullptr;
    StruggleMeter* meter = nullptr;
    Player* player = nullptr;
    Character* enemy = nullptr;
    std::vector<Player::Achievement> achievements;
    std::optional<Outcome> outcome;
    int reports = 0;
};

TEST_F(StruggleMeterTest, TheMeterHidesUntilAStruggleOpensAndHidesTheControlsWhileItRuns) {
    EXPECT_FALSE(meter->IsShown());
    OpenClinch();
    EXPECT_TRUE(meter->IsShown());
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_EQ(meter->points, 50);
    EXPECT_EQ(meter->difficultyPower, enemy->GetEffectivePowerLevel());
    EXPECT_TRUE(meter->barFromMiddle->object().activeSelf());
    EXPECT_TRUE(meter->winText->object().activeSelf());
    EXPECT_FALSE(meter->barFromLeft->object().activeSelf());
    ASSERT_EQ(meter->audioSource1->Sounding().size(), 1u);
    EXPECT_EQ(meter->audioSource1->Sounding()[0].clip, startSound);
}

TEST_F(StruggleMeterTest, AClinchTapIsWorthTheBaseGainTimesThePowerFactor) {
    struct Case {
        const char* name;
        int enemyPower;
        float expected;
    };
    // Equal: factor 1. Twice as strong an enemy: 1000 / (1000 + 4 x 1000) = 0.2.
    for (const Case& c : {Case{"equal", 1000, CLINCH_TAP}, Case{"weaker tapper", 2000, CLINCH_TAP * 0.2f}}) {
        SCOPED_TRACE(c.name);
        enemy->powerLevel = c.enemyPower;
        OpenClinch();
        meter->OnTap(1);
        EXPECT_NEAR(meter->points, 50 + c.expected, 1e-4);
        // The weight of a tap does not count in a clinch.
        meter->OnTap(0.6f);
        EXPECT_NEAR(meter->points, 50 + 2 * c.expected, 1e-4);
        EXPECT_EQ(meter->numberOfTaps, 2);
    }
}

TEST_F(StruggleMeterTest, AtEqualPowerFourteenAndAHalfTapsASecondHoldTheBar) {
    struct Case {
        float rate;
        std::optional<bool> won;  // none: still running
    };
    // Decay takes 10 points each half second, 20 a second, so 14.5 taps holding the bar makes a
    // tap worth about 1.38 points. At 20 taps the gain is near 27.6 - 20 = 7.6 a second, and the
    // missing 50 points take under 7 s; at 8 taps the loss is near 9 a second and takes under 6 s.
    // Both end within the 12 s.
    for (const Case& c : {Case{14.5f, std::nullopt}, Case{20, true}, Case{8, false}}) {
        SCOPED_TRACE(c.rate);
        outcome.reset();
        OpenClinch(0);
        TapAt(c.rate, 12);
        if (!c.won) {
            EXPECT_FALSE(meter->finished);
            EXPECT_NEAR(meter->points, 50, 12);
            StruggleMeter::EndStrugglePrematurely();
            continue;
        }
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->success, *c.won);
        if (*c.won) {
            EXPECT_GE(outcome->points, 100);
        } else {
            EXPECT_EQ(outcome->points, 0);
        }
        EXPECT_FALSE(meter->IsShown());
    }
}

TEST_F(StruggleMeterTest, ClinchDecayTakesTenPointsEveryHalfSecondAndZeroLosesAtOnce) {
    OpenClinch(0);
    RunUntilStruggleTime(0.6f);
    EXPECT_FLOAT_EQ(meter->points, 40);
    EXPECT_FLOAT_EQ(meter->degeneratedPoints, 10);
    // Steps at 0.5, 1, 1.5, 2 and 2.5 s take 5 x 10 = 50 points, so the bar is empty just before
    // this time.
    RunUntilStruggleTime(2.6f);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->success);
    EXPECT_EQ(outcome->points, 0);
    EXPECT_EQ(reports, 1);
    // The struggle is over: the routines have stopped with the meter.
    RunSeconds(1);
    EXPECT_EQ(reports, 1);
}

TEST_F(StruggleMeterTest, RunningOutOfTimeWinsOnlyAClinchAboveTheMiddle) {
    struct Case {
        const char* name;
        int kind;  // 0 clinch, 1 clinch that fails on time-up, 2 solo, 3 training
        float points;
        bool success;
    };
    const std::vector<Case> cases = {
        {"clinch at 60 wins", 0, 60, true},
        {"clinch at 50 loses", 0, 50, false},
        {"clinch failing on time-up", 1, 90, false},
        {"solo at 99 loses", 2, 99, false},
        {"training at 99 loses", 3, 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcome.reset();
        player->SetStamina(100);
        if (c.kind <= 1) OpenClinch(3, c.kind == 1);
        if (c.kind == 2) StruggleMeter::Struggle(player, engine::Decimal(1000), 3, Record());
        if (c.kind == 3) OpenTraining(3);
        // Kept up against the decay until after the last tick before the limit.
        RunUntilStruggleTime(1.75f);
        // A clinch stands at 50 - 3 x 10 = 20 here and would be lost at 2.5 s; from 90 it still
        // has 70 after that step.
        meter->points = 90;
        RunUntilStruggleTime(2.75f);
        ASSERT_FALSE(meter->finished);
        // Set after the step at 2.5 s, so the limit at 3 s finds exactly this value. The outcome
        // carries it although the meter itself is emptied.
        meter->points = c.points;
        RunUntilStruggleTime(3.05f);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->success, c.success);
        EXPECT_FLOAT_EQ(outcome->points, c.points);
        EXPECT_EQ(meter->points, 0);
        EXPECT_FALSE(meter->IsShown());
    }
}

TEST_F(StruggleMeterTest, ReachingAHundredWinsAtOnceAndASingleTapWinIsAnAchievement) {
    struct Case {
        const char* name;
        int taps;
        bool sourceIsPlayer;
        bool granted;
    };
    for (const Case& c : {Case{"one tap", 1, true, true}, Case{"two taps", 2, true, false},
                          Case{"not the player", 1, false, false}}) {
        SCOPED_TRACE(c.name);
        achievements.clear();
        outcome.reset();
        // In the third case the player is the target, not the source, so a win by one tap earns
        // nothing.
        if (c.sourceIsPlayer) OpenClinch();
        else StruggleMeter::Struggle(enemy, player, Record(), 3, false);
        // Half a tap of slack keeps rounding from deciding the case. With two taps the start is
        // 1.5 taps short of 100: the first tap leaves half a tap missing and the second wins.
        meter->points = 100 - CLINCH_TAP * (static_cast<float>(c.taps) - 0.5f);
        for (int i = 0; i < c.taps; ++i) meter->OnTap(1);
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->success);
        EXPECT_EQ(achievements.size(), c.granted ? 1u : 0u);
        if (c.granted) {
            EXPECT_EQ(achievements[0], Player::Achievement::ONE_TAP_STRUGGLE);
        }
    }
}

TEST_F(StruggleMeterTest, AfterAClinchTheControlsComeBackLaterAfterTrainingAtOnce) {
    OpenClinch();
    meter->Finish(true);
    EXPECT_FALSE(meter->IsShown());
    EXPECT_FALSE(controls->activeSelf());
    RunSeconds(0.8);
    EXPECT_TRUE(controls->activeSelf());

    OpenTraining();
    EXPECT_FALSE(controls->activeSelf());
    meter->Finish(false);
    EXPECT_TRUE(controls->activeSelf());
    // An ended struggle reports once.
    meter->Finish(true);
    EXPECT_EQ(reports, 2);
}

TEST_F(StruggleMeterTest, ANewClinchRightAfterOneEndsKeepsTheControlsHidden) {
    OpenClinch();
    meter->Finish(true);
    RunSeconds(0.3);
    OpenClinch();
    // This is 0.3 + 0.6 = 0.9 s after the first clinch ended, later than the 0.8 s after which the
    // controls are seen back in the test above. The pending return of the first clinch must
    // therefore not touch the second.
    RunSeconds(0.6);
    EXPECT_FALSE(controls->activeSelf());
}

TEST_F(StruggleMeterTest, EndingEarlyReportsNothingAndFreesBothFightersFromTheClinch) {
    player->Struggle();
    enemy->Struggle();
    OpenClinch();
    meter->points = 70;
    StruggleMeter::EndStrugglePrematurely();
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(meter->finished);
    EXPECT_EQ(meter->points, 0);
    EXPECT_EQ(meter->startTime, 0);
    EXPECT_FALSE(meter->IsShown());
    EXPECT_TRUE(controls->activeSelf());
    // No report will come to free them, so nobody is left locked in the clinch.
    EXPECT_FALSE(player->IsStruggleReady());
    EXPECT_FALSE(enemy->IsStruggleReady());
    // Nothing runs on afterwards: no decay, no time-up, no taps.
    meter->OnTap(1);
    // Longer than the 3 s limit and several decay steps, so anything left running would have shown
    // itself.
    RunSeconds(4);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(meter->numberOfTaps, 0);
}

TEST_F(StruggleMeterTest, OpeningWhileOneRunsReplacesItWithoutDoublingTheDecay) {
    OpenClinch(0);
    // The first decay is now 0.2 s ahead. Were it still running, it would step at 0.3 s of the
    // second clinch as well as the new one at 0.5 s, and the bar would show 30, not 40.
    RunSeconds(0.2);
    OpenClinch(0);
    EXPECT_EQ(meter->points, 50);
    RunUntilStruggleTime(0.6f);
    EXPECT_FLOAT_EQ(meter->points, 40);
}

TEST_F(StruggleMeterTest, AStruggleReopenedByATimeOutReportKeepsItsOwnPoints) {
    int opened = 0;
    StruggleMeter::Struggle(
        player, enemy,
        [&](bool won, float points) {
            // The report hears the points reached, not the emptied meter.
            EXPECT_TRUE(won);
            EXPECT_GT(points, 50);
            ++opened;
            // Opened from inside the finish of the old clinch, so that finish must be done with
            // the meter before it reports: clearing the points afterwards would wipe out the new
            // 50 and lose the clinch.
            StruggleMeter::Struggle(player, enemy, Record(), 3, false);
        },
        1, false);
    // High enough that the decay of one second still leaves more than 50, so the time-out counts
    // as a win.
    meter->points = 90;
    RunSeconds(1.1);
    ASSERT_EQ(opened, 1);
    EXPECT_TRUE(meter->IsShown());
    EXPECT_FALSE(meter->finished);
    // The new clinch starts in the middle and decays from there; it is not lost at once.
    EXPECT_GT(meter->points, 40);
    RunSeconds(0.6);
    EXPECT_FALSE(meter->finished);
    EXPECT_EQ(reports, 0);
}

TEST_F(StruggleMeterTest, AStruggleOpenedByTheLastOnesReportStaysShown) {
    StruggleMeter::Struggle(
        player, enemy, [this](bool, float) { StruggleMeter::Struggle(player, enemy, Record(), 3, false); }, 3, false);
    // Here the finish also hides the meter, which has to come before the report or the new clinch
    // would run unseen.
    meter->Finish(true);
    EXPECT_TRUE(meter->IsShown());
    EXPECT_FALSE(meter->finished);
    EXPECT_EQ(meter->points, 50);
    RunUntilStruggleTime(0.6f);
    EXPECT_FLOAT_EQ(meter->points, 40);
}

TEST_F(StruggleMeterTest, TrainingTapsShareTheExpectedPointsAndWinBackDecay) {
    OpenTraining();
    EXPECT_FLOAT_EQ(meter->expectedPoints, 55);
    EXPECT_EQ(meter->points, 0);
    EXPECT_TRUE(meter->barFromLeft->object().activeSelf());
    EXPECT_FALSE(meter->barFromMiddle->object().activeSelf());
    // What a training tap is worth: 55 expected points over 5 s are 11 a second, shared among one
    // and a half times the target number of taps.
    const float share = 55.0f / 5 / (StruggleMeter::TARGET_TAPS_PER_SECOND * 1.5f);

    struct Case {
        const char* name;
        float points;
        float degenerated;
        float multiplier;
        float expectedGain;
    };
    // A tap wins back lost points at one and a half shares on top of its own, up to what was lost:
    // 10 lost gives 2.5 shares, 0.1 lost gives 0.1 extra. Past the 55 expected the gain shrinks
    // evenly: 60 is 5 past and earns half, 65 is 10 past and earns nothing.
    const std::vector<Case> cases = {
        {"plain tap", 20, 0, 1, share},
        {"a second finger", 20, 0, 0.6f, share * 0.6f},
        {"winning back decay", 20, 10, 1, share * 2.5f},
        {"a little decay back", 20, 0.1f, 1, share + 0.1f},
        {"halfway past expected", 60, 0, 1, share * 0.5f},
        {"ten past expected", 65, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Training taps cost stamina, so it is refilled to keep a shortage out of the cases.
        player->SetStamina(100);
        meter->points = c.points;
        meter->degeneratedPoints = c.degenerated;
        meter->OnTap(c.multiplier);
        EXPECT_NEAR(meter->points - c.points, c.expectedGain, 1e-4);
    }
}

TEST_F(StruggleMeterTest, TrainingTapsCostStaminaAndGainNothingWithoutEnough) {
    OpenTraining();
    const float cost = 8 / StruggleMeter::TARGET_TAPS_PER_SECOND;
    player->SetStamina(50);
    meter->OnTap(1);
    EXPECT_NEAR(player->stamina, 50 - cost, 1e-4);
    EXPECT_GE(player->GetNoStaminaRegenTime(), 3);
    EXPECT_GT(meter->points, 0);

    // Less than one tap costs, so the tap is counted but neither paid for nor rewarded.
    player->SetStamina(0.5f);
    meter->points = 10;
    meter->OnTap(1);
    EXPECT_EQ(meter->points, 10);
    EXPECT_FLOAT_EQ(player->stamina, 0.5f);
    EXPECT_EQ(meter->numberOfTaps, 2);
}

TEST_F(StruggleMeterTest, TrainingDecayFollowsTheExpectedPaceAndIsRecorded) {
    OpenTraining();
    meter->points = 20;
    RunUntilStruggleTime(0.6f);
    // min(55, 100) / 5 s x 0.5 x 0.5 s.
    EXPECT_FLOAT_EQ(meter->points, 20 - 2.75f);
    EXPECT_FLOAT_EQ(meter->degeneratedPoints, 2.75f);
}

TEST_F(StruggleMeterTest, TheBarsTheSecondsAndTheTapPitchFollowThePoints) {
    struct Case {
        bool clinch;
        float points;
        float width;
        float pitch;
    };
    // A point is 0.24 wide: 75 in a clinch lies 25 right of the middle and gives 6, while 50 from
    // the left gives 12. The pitch rises with the share of the way from rest, so 25 of 50 and 50
    // of 100 both give 1.15.
    const std::vector<Case> cases = {
        {true, 25, -6, 1.15f}, {true, 50, 0, 0.8f}, {true, 75, 6, 1.15f},
        {false, 50, 12, 1.15f}, {false, 0, 0, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        if (c.clinch) OpenClinch();
        else StruggleMeter::Struggle(player, engine::Decimal(1000000), 3, Record());
        // A tap against a far stronger power moves the points by little.
        meter->points = c.points;
        RunFrames(1);
        EXPECT_NEAR(meter->points, c.points, 1e-3);
        const engine::SpriteRenderer& bar = c.clinch ? *meter->barFromMiddle : *meter->barFromLeft;
        EXPECT_NEAR(bar.DrawnSize().x, c.width, 1e-3);
        EXPECT_EQ(meter->secondsRemainingText->text, "3");
        // The pitch follows the points the tap leads to.
        meter->points = c.clinch ? c.points - CLINCH_TAP : c.points;
        meter->OnTap(1);
        EXPECT_NEAR(meter->audioSource2->pitch(), c.pitch, 0.02);
        StruggleMeter::EndStrugglePrematurely();
    }
}

// A fighter that notes which of its voice's sounds it was asked to play.
class ListeningFighter : public Character {
public:
    // Compares addresses, so it tells which member of this fighter's own voice was meant, and the
    // base is not called, so nothing is played.
    void PlayVoiceSound(const Voice::Sound& sound) override {
        heard.push_back(&sound == &voice.chargeUpMedium ? "chargeUpMedium" : "other");
    }
    std::vector<std::string> heard;
};

TEST_F(StruggleMeterTest, AQuarterSecondInBothSidesOfAClinchShoutOnceAndASoloTapperAlone) {
    auto* first = Make("First")->AddComponent<ListeningFighter>();
    auto* second = Make("Second")->AddComponent<ListeningFighter>();
    StruggleMeter::Struggle(first, second, Record(), 0, false);
    RunUntilStruggleTime(0.2f);
    EXPECT_TRUE(first->heard.empty());
    // Almost a second after the shout was due, so a single entry also shows that it is not
    // repeated.
    RunUntilStruggleTime(1.2f);
    EXPECT_EQ(first->heard, std::vector<std::string>{"chargeUpMedium"});
    EXPECT_EQ(second->heard, std::vector<std::string>{"chargeUpMedium"});

    first->heard.clear();
    second->heard.clear();
    StruggleMeter::Struggle(first, engine::Decimal(10), 0, Record());
    RunUntilStruggleTime(1);
    EXPECT_EQ(first->heard, std::vector<std::string>{"chargeUpMedium"});
    EXPECT_TRUE(second->heard.empty());
}

TEST_F(StruggleMeterTest, ThePromptBlinksWhileTheMeterIsShown) {
    OpenClinch(0);
    std::vector<bool> shown;
    // The times lie 0.15 s apart, near the middle of the stretches from 0 to 0.15, 0.3 and 0.45 s,
    // so the length of a frame does not decide what is seen.
    for (float t : {0.07f, 0.22f, 0.37f}) {
        RunUntilStruggleTime(t);
        shown.push_back(meter->tapText->activeSelf());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
}

// --- Taps from the screen and the buttons.

class StruggleMeterInputTest : public StruggleMeterTest {
protected:
    // Touches down in the next frame, runs it, and keeps them held.
    void TouchDown(std::initializer_list<int> fingers) {
        for (int f : fingers) engine::Input::TouchDown(f, {100, 100});
        RunFrames(1);
    }
    void TouchUp(std::initializer_list<int> fingers) {
        for (int f : fingers) engine::Input::TouchUp(f);
        RunFrames(1);
    }
};

TEST_F(StruggleMeterInputTest, ASecondFingerAddsAWeightedTapInTrainingAndAFullOneInAClinch) {
    const float share = 55.0f / 5 / (StruggleMeter::TARGET_TAPS_PER_SECOND * 1.5f);
    OpenTraining();
    // Well below the 55 expected and with nothing lost to decay, so the two fingers earn plain
    // shares: 1 + 0.6 = 1.6.
    meter->points = 10;
    TouchDown({1, 2});
    EXPECT_EQ(meter->numberOfTaps, 2);
    EXPECT_NEAR(meter->points, 10 + 1.6f * share, 1e-3);
    TouchUp({1, 2});
    StruggleMeter::EndStrugglePrematurely();

    // OpenTraining left the player at 500; equal power makes a clinch tap worth CLINCH_TAP again.
    player->powerLevel = 1000;
    OpenClinch();
    TouchDown({3, 4});
    EXPECT_EQ(meter->numberOfTaps, 2);
    EXPECT_NEAR(meter->points, 50 + 2 * CLINCH_TAP, 1e-3);
    // A held finger taps no more without the auto-tapper.
    RunFrames(10);
    EXPECT_EQ(meter->numberOfTaps, 2);
}

TEST_F(StruggleMeterInputTest, AButtonPressTaps) {
    OpenClinch();
    // Hiding the controls lets go of the on-screen buttons in the next frame.
    RunFrames(1);
    engine::Input::PressKey(engine::KeyCode::J);
    RunFrames(1);
    engine::Input::ReleaseKey(engine::KeyCode::J);
    RunFrames(1);
    EXPECT_EQ(meter->numberOfTaps, 1);
}

TEST_F(StruggleMeterInputTest, TheAutoTapperTapsAHeldFingerFasterThanTheTargetRate) {
    player->flags.insert(Player::Flag::BOUGHT_AUTO_TAPPER);
    // Against a far stronger power, so the taps do not end it.
    StruggleMeter::Struggle(player, engine::Decimal(1000000000), 0, Record());
    TouchDown({1});
    // The first frame is a tap; holding begins the auto-tapper.
    EXPECT_EQ(meter->numberOfTaps, 1);
    RunFrames(1);
    const float began = meter->autoTapStartTime;
    EXPECT_GE(began, 1);
    RunSeconds(1);
    // The taps owed are the rate times the time held, rounded down, and the meter has done them
    // all; numberOfTaps adds the first touch to them.
    const int due = static_cast<int>(std::floor(StruggleMeter::TARGET_TAPS_PER_SECOND * 1.23f * (Now() - began)));
    EXPECT_EQ(meter->autoTapsDoneSinceStartTime, due);
    EXPECT_EQ(meter->numberOfTaps, 1 + due);
    EXPECT_GE(due, 17);
    TouchUp({1});
    // Lifting the finger clears both, so the next hold counts from its own start.
    EXPECT_EQ(meter->autoTapStartTime, 0);
    EXPECT_EQ(meter->autoTapsDoneSinceStartTime, 0);
}

}  // namespace
