// The balancing exercise on the gym's spot: the beam's tilt, the lean by held keys, the knocks,
// the endings (the jump off and the flight back, the fall, the spikes) and the shortened session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "fighters/Animation.h"
#include "tests/training/GymFixture.h"
#include "training/BalancingTraining.h"

namespace trainingtest {
namespace {

using engine::Input;
using engine::KeyCode;

// Builds the exercise from plain objects, with the balance panel outside it, and plays it by
// setting keys before each frame. The exercise is wired while switched off, and the master gets a
// link to it so that a lesson can bring it up.
class BalancingTrainingTest : public GymTest {
protected:
    BalancingTrainingTest() {
        // The side of a knock can vary, so a fixed seed makes each run repeat the same one. Tests
        // still compare sizes or work out the side instead of assuming it.
        engine::Random::Seed(7);
        master->rendered = false;  // his reaction is then kept, where the test can read it
        player->gymMeta.expTick = 1;
        player->gymMeta.startingPowerLevelMax = engine::Decimal(0);
        player->gymMeta.targetPowerLevelMax = engine::Decimal(10);
        player->maxStamina = player->stamina = 1000;
        // The player stands in the world under a holder of his own, which he must get back.
        holder = Make("Player holder");
        playerObject->transform().SetParent(&holder->transform(), true);

        engine::Object* exercise = Make("Balancing");
        exercise->SetActive(false);
        balancing = exercise->AddComponent<BalancingTraining>();
        engine::Object* pivot = Make("Beam pivot", &exercise->transform());
        pivot->transform().SetLocalPosition({0, -12, 0});
        balancing->rotator = pivot;
        engine::Object* anchor = Make("Beam anchor", &pivot->transform());
        // The pivot lies 12 below the exercise and the anchor 25 above the pivot, so he stands 13
        // above the exercise and swings around a point 25 under his feet.
        anchor->transform().SetLocalPosition({0, 25, 0});
        balancing->playerAnchor = anchor;
        weights = Make("Arm weights", &anchor->transform())->AddComponent<engine::SpriteRenderer>();
        balancing->armWeights = weights;
        balancing->armWeightSprites = {engine::MakeSprite("middle"), engine::MakeSprite("left"),
                                       engine::MakeSprite("right")};
        balancing->spikeStripSprites = {engine::MakeSprite("clean"), engine::MakeSprite("used"),
                                        engine::MakeSprite("worn")};
        // Goes through the addresses of the two members, so that assigning to *strip fills the
        // exercise's own fields. Each strip gets two spikes to show that a look is applied to
        // both.
        for (auto* strip : {&balancing->spikesLeft, &balancing->spikesRight}) {
            engine::Object* o = Make("Spikes", &exercise->transform());
            for (int i = 0; i < 2; ++i) Make("Spike", &o->transform())->AddComponent<engine::SpriteRenderer>();
            *strip = o;
        }
        ui = Make("Balance panel");
        balancing->balanceUi = ui;
        balancing->secondsRemainingText = Make("Seconds", &ui->transform())->AddComponent<engine::Text>();
        balancing->bonusText = Make("Bonus", &ui->transform())->AddComponent<engine::Text>();
        master->balancingTraining = balancing;
    }
    // The frame hook holds a pointer to this fixture and must go before the fixture does. The keys
    // are shared state and would stay down for the next test.
    ~BalancingTrainingTest() override {
        host.beforeFrame = nullptr;
        Input::ReleaseKey(KeyCode::J);
        Input::ReleaseKey(KeyCode::K);
    }

    void Progress(double p) { player->powerLevel = engine::Decimal(p * 10); }

    // Onto the spot of a balancing lesson, and the start button pressed.
    void Begin(TrainingMethod::Mode mode = TrainingMethod::Mode::BALANCING_1) {
        Lesson(mode);
        Enter();
        mat->ManuallyStartTraining();
        RunFrames(1);
        // A failed assertion here leaves this helper but not the test that called it.
        ASSERT_TRUE(balancing->IsBalancing()) << "the session did not start";
    }

    // Holds the key that pushes the tilt back toward level, as a steady player would.
    void Balance() {
        // Runs before each frame. Set it before Begin so that the session's first frame is already
        // steered.
        host.beforeFrame = [this](long long) {
            // Steers by push and tilt together, with the tilt counting three times. A tilt of 0.1
            // to the right with a push of -0.2 gives 0.1, so he still leans left; at a push of
            // -0.4 he changes over, before the beam swings past level.
            const bool leanLeft = balancing->force + 3 * balancing->currentBalance > 0;
            if (leanLeft) {
                // The other key has to be let go first: with both held, left wins and he could not
                // lean right.
                Input::ReleaseKey(KeyCode::K);
                Input::PressKey(KeyCode::J);
            } else {
                Input::ReleaseKey(KeyCode::J);
                Input::PressKey(KeyCode::K);
            }
        };
    }

    // Runs until the session and its ending are over (at most the limit).
    void RunToEnd(double limitSeconds = 40) {
        // Counts 60 frames to the second, so the default 40 s allows 2400. Running out of frames
        // is not reported here; the caller's own checks have to notice it.
        for (int frame = 0; frame < limitSeconds * 60 && balancing->IsBalancing(); ++frame) RunFrames(1);
        host.beforeFrame = nullptr;
        Input::ReleaseKey(KeyCode::J);
        Input::ReleaseKey(KeyCode::K);
    }

    // Where Enter puts him.
    static constexpr engine::Vec3 SPOT{0, 0, 0};

    float BeamAngle() const { return balancing->rotator->transform().localRotation(); }

    engine::Object* holder = nullptr;
    engine::Object* ui = nullptr;
    engine::SpriteRenderer* weights = nullptr;
    BalancingTraining* balancing = nullptr;
};

// Difficulty picks a row, and a value on a bound still gets the milder one: 0.25 brings no knock,
// 0.26 a knock of 0.12 every 2 s. Above 1 nothing grows further, so 3 gives the same as 1.01.
TEST(BalancingRules, KnocksGrowInSizeAndComeFasterWithTheDifficulty) {
    struct Case {
        float difficulty, size, interval;
    };
    // Each bound belongs to the row below it.
    const Case cases[] = {{0, 0, 0},        {0.25f, 0, 0},     {0.26f, 0.12f, 2}, {0.5f, 0.12f, 2},
                          {0.51f, 1.1f, 2}, {0.75f, 1.1f, 2},  {0.76f, 4.9f, 1.5f}, {1, 4.9f, 1.5f},
                          {1.01f, 8, 0.75f}, {3, 8, 0.75f}};
    for (const Case& c : cases) {
        const BalancingTraining::Knock k = BalancingTraining::KnockFor(c.difficulty);
        EXPECT_FLOAT_EQ(k.size, c.size) << c.difficulty;
        EXPECT_FLOAT_EQ(k.interval, c.interval) << c.difficulty;
    }
}

// Damage falls by 14 for each unit of progress until halfway: at 0.25 it is 8 - 3.5 = 4.5. It
// stays at 1 from 0.5 on, and a progress below zero does not raise it over 8.
TEST(BalancingRules, TheSpikesHurtLessTheStrongerHeIs) {
    struct Case {
        float progress, damage;
    };
    const Case cases[] = {{-0.5f, 8}, {0, 8}, {0.25f, 4.5f}, {0.5f, 1}, {1, 1}, {2, 1}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(BalancingTraining::SpikeDamage(c.progress), c.damage) << c.progress;
}

// Each row with 20 s breaks one condition and keeps the others, so a failing row names the
// condition that was lost. The highest lesson started has to lie beyond the current one: 9 is
// enough for lesson 8, while 8 is not.
TEST_F(BalancingTrainingTest, TheSessionIsShortOnlyWhenAllFourEasierFlowConditionsHold) {
    struct Case {
        const char* name;
        bool flag, passed;
        double progress;
        int highest;
        float duration;
    };
    // The lesson is BALANCING_1 (8).
    const Case cases[] = {{"all hold", true, false, 1, 9, 3},          {"no upgrade", false, false, 1, 9, 20},
                          {"already passed", true, true, 1, 9, 20},    {"not strong enough", true, false, 0.99, 9, 20},
                          {"never been past it", true, false, 1, 8, 20}, {"stronger than needed", true, false, 1.5, 12, 3}};
    player->trainingMode = TrainingMethod::Mode::BALANCING_1;
    for (const Case& c : cases) {
        if (c.flag) {
            player->flags.insert(Player::Flag::BOUGHT_EASIER_FLOW);
        } else {
            // The same player serves all rows, so the flag from the row before has to be taken
            // away.
            player->flags.erase(Player::Flag::BOUGHT_EASIER_FLOW);
        }
        player->trainingModePassed = c.passed;
        Progress(c.progress);
        player->highestTrainingModeStarted = c.highest;
        EXPECT_FLOAT_EQ(BalancingTraining::SessionDuration(*player), c.duration) << c.name;
    }
}

TEST_F(BalancingTrainingTest, AStillPlayerAtFullProgressStaysLevelOnTheBeamUntilTheFirstKnock) {
    Progress(1);
    Begin();
    EXPECT_EQ(player->transform().parent(), &balancing->rotator->transform()) << "he stands on the beam";
    EXPECT_EQ(player->transform().position(), balancing->playerAnchor->transform().position());
    EXPECT_TRUE(player->IsPaused());
    EXPECT_TRUE(ui->activeSelf());
    EXPECT_EQ(player->intendedAnimation, Animation::BALANCEMIDDLE);
    EXPECT_EQ(balancing->playerStartPos, SPOT) << "where he stood on the spot";

    // Difficulty is elapsed / 20 at full progress: no knock until it passes 0.25, at 5 s.
    RunSeconds(4.9);
    // 4.9 / 20 = 0.245 is still under the bound of 0.25, while 5.1 / 20 = 0.255 is over it.
    // Without a push or a tilt to grow from, the beam stays at exactly 0.
    EXPECT_EQ(balancing->currentBalance, 0);
    EXPECT_EQ(BeamAngle(), 0);
    // Seconds left are rounded up: about 15.1 shows as 16.
    EXPECT_EQ(balancing->secondsRemainingText->text, "16");

    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(std::abs(balancing->force), 0.12f) << "the first knock is the smallest";
    ASSERT_NE(balancing->currentBalance, 0);
    // A tilt to the right is positive but turns the beam by a negative angle: 0.1 gives -5
    // degrees.
    EXPECT_FLOAT_EQ(BeamAngle(), -50 * balancing->currentBalance);
    EXPECT_FLOAT_EQ(player->transform().rotation(), BeamAngle()) << "he tilts with the beam";
    // The tilt feeds on itself: with the push unchanged it grows faster each frame.
    const float before = balancing->currentBalance;
    RunFrames(1);
    const float step1 = balancing->currentBalance - before;
    RunFrames(1);
    // Both steps start from the same saved value, so the first is taken off to leave the second
    // frame's growth.
    const float step2 = balancing->currentBalance - before - step1;
    EXPECT_GT(std::abs(step2), std::abs(step1));
}

// At progress 0.2 he starts with a push of at most 0.01 to either side, enough for the tilt to
// grow without any knock.
TEST_F(BalancingTrainingTest, AWeakPlayerGetsATinyPushAtTheStart) {
    Progress(0.2);
    Begin();
    EXPECT_NE(balancing->force, 0);
    EXPECT_LE(std::abs(balancing->force), 0.01f);
    RunFrames(1);
    EXPECT_NE(BeamAngle(), 0);
}

TEST_F(BalancingTrainingTest, HeldKeysLeanAKeyInItsFirstFrameDoesNotAndAWinsOverB) {
    Progress(1);
    Begin();
    RunSeconds(0.3);  // past the moment in which leaning does nothing
    ASSERT_EQ(balancing->force, 0);

    Input::PressKey(KeyCode::K);  // B
    RunFrames(1);
    EXPECT_EQ(balancing->force, 0) << "a key just pressed is not held yet";
    RunFrames(1);
    const float oneFrame = balancing->force;
    EXPECT_GT(oneFrame, 0) << "held B leans right";
    // rate = 0.5 + 15 x difficulty, twice that per second.
    const float difficulty = balancing->difficulty;
    // With a difficulty of 0.02 the rate is 0.5 + 0.3 = 0.8, so the push grows by 1.6 a second, or
    // about 0.027 in one frame.
    EXPECT_NEAR(oneFrame, 2 * (0.5f + 15 * difficulty) / 60, 1e-4);
    RunSeconds(0.5);
    EXPECT_GT(balancing->force, 0.1f);
    EXPECT_EQ(player->intendedAnimation, Animation::BALANCERIGHT);
    EXPECT_EQ(weights->sprite->name, "right");
    EXPECT_TRUE(weights->enabled());

    Input::PressKey(KeyCode::J);  // A as well
    const float held = balancing->force;
    // For this one frame A is pressed but not yet held, so B goes on alone. The frame after it is
    // the first in which both count.
    RunFrames(1);
    EXPECT_GT(balancing->force, held) << "A in its first frame: B still leans";
    const float both = balancing->force;
    RunFrames(1);
    EXPECT_LT(balancing->force, both) << "both held: A leans left";
    Input::ReleaseKey(KeyCode::K);
    // Long enough for A to undo the push built up to the right and carry it past -0.1 to the left,
    // which also changes the pose and the weights.
    RunSeconds(1.5);
    EXPECT_LT(balancing->force, -0.1f);
    EXPECT_EQ(player->intendedAnimation, Animation::BALANCELEFT);
    EXPECT_EQ(weights->sprite->name, "left");
}

TEST_F(BalancingTrainingTest, ATiltAtItsLimitThrowsHimOffTheBeamAndIsAFailure) {
    Progress(0);  // full difficulty after 1.5 s
    const engine::Vec3 start = SPOT;
    const float health = player->health;
    Begin();
    float lastTilt = 0;
    // He is off the beam once he is back under his own holder. The limit of 20 s keeps the loop
    // from running on if that does not happen.
    for (int frame = 0; frame < 60 * 20 && player->transform().parent() != &holder->transform(); ++frame) {
        // Read before the frame runs, because the frame that throws him off also levels the beam.
        lastTilt = balancing->currentBalance;
        RunFrames(1);
    }
    ASSERT_GE(std::abs(lastTilt), 0.9f) << "the beam ran away to its limit";
    EXPECT_EQ(BeamAngle(), 0) << "the beam is levelled at the end";
    EXPECT_FALSE(ui->activeSelf());
    RunToEnd();
    // The fall can go either way, so the distance is multiplied by its side: a move to -19 on the
    // left counts as 19.
    const float side = lastTilt > 0 ? 1.0f : -1.0f;
    EXPECT_EQ(player->transform().parent(), &holder->transform()) << "back under his own holder";
    EXPECT_GE((player->transform().position().x - start.x) * side, 15 + 4) << "he fell, slid and rolled that way";
    EXPECT_FLOAT_EQ(player->transform().position().y, start.y);
    EXPECT_FLOAT_EQ(player->transform().rotation(), 0) << "stood up again";
    EXPECT_EQ(master->delayedSpeech, GymSensei::DelayedSpeech::FAILURE);
    EXPECT_FALSE(player->IsPaused());
    EXPECT_FLOAT_EQ(player->health, health) << "no spikes in the first balancing lesson";
    EXPECT_EQ(balancing->spikeStripFallsLeft + balancing->spikeStripFallsRight, 0);
    const auto& played = controlsPlayer->played;
    ASSERT_FALSE(played.empty());
    // Lying down is a passing pose, so it is looked for anywhere in the list; the exhausted one
    // has to be the last.
    EXPECT_NE(std::find(played.begin(), played.end(), "Lying_Down"), played.end());
    EXPECT_EQ(played.back(), Animation::EXHAUSTED);
}

// Even steady steering cannot save him here: once the stamina is gone, the keys no longer set the
// push.
TEST_F(BalancingTrainingTest, WithNoStaminaLeftTheBeamRunsAwayEvenBeforeTheTimeIsUp) {
    Progress(1);
    player->stamina = 1;  // 2.5 a second at the least: gone in under half a second
    Balance();
    Begin();
    RunSeconds(0.6);
    EXPECT_LE(player->stamina, 0);
    const float tilt = balancing->currentBalance;
    RunFrames(1);
    // The push takes the tilt of the frame before, so a beam leaning right is pushed further right
    // and cannot settle.
    EXPECT_EQ(balancing->force, tilt) << "too tired to lean, he lets the beam run";
    EXPECT_GE(std::abs(balancing->currentBalance), 0.1f) << "pushed off level";
    EXPECT_EQ(balancing->secondsRemainingText->text, "");
    RunToEnd();
    EXPECT_EQ(master->delayedSpeech, GymSensei::DelayedSpeech::FAILURE);
}

TEST_F(BalancingTrainingTest, LastingTwentySecondsPaysEveryBonusAndHeJumpsOffAndFliesBack) {
    Progress(1);
    const engine::Vec3 start = SPOT;
    std::vector<std::string> words;
    Balance();
    Begin();
    // Two seconds more than the session, since the loop should end when he leaves the beam and not
    // at its bound.
    for (int frame = 0; frame < 60 * 22; ++frame) {
        RunFrames(1);
        const std::string& w = balancing->bonusText->text;
        // A word stays up for many frames, so it is noted when it differs from the last one noted.
        // This keeps the order and drops the repeats.
        if (!w.empty() && (words.empty() || words.back() != w)) words.push_back(w);
        if (player->transform().parent() == &holder->transform()) break;
    }
    host.beforeFrame = nullptr;
    EXPECT_EQ(balancing->secondsRemainingText->text, "0");
    EXPECT_EQ(balancing->bonusesGiven, 4) << "the last one is paid as he jumps off";
    EXPECT_EQ(words, (std::vector<std::string>{"OK!", "GREAT!", "EXCELLENT!", "PERFECT!!"}));
    RunToEnd();
    EXPECT_EQ(player->transform().parent(), &holder->transform());
    // Compared exactly: the flight has to end on the starting place itself, not near it.
    EXPECT_EQ(player->transform().position(), start) << "flown back to where he started";
    EXPECT_EQ(master->delayedSpeech, GymSensei::DelayedSpeech::SUCCESS);
    EXPECT_FALSE(ui->activeSelf());
    EXPECT_FALSE(player->IsPaused());
    EXPECT_EQ(controlsPlayer->played.back(), Animation::IDLE);
}

TEST_F(BalancingTrainingTest, TheEasierFlowShortensTheSessionToThreeSecondsWithNoBonus) {
    Progress(1);
    player->flags.insert(Player::Flag::BOUGHT_EASIER_FLOW);
    // Any lesson beyond BALANCING_1 would do; with full progress and the flag this completes the
    // conditions for the short session.
    player->highestTrainingModeStarted = 12;
    Balance();
    Begin();
    EXPECT_FLOAT_EQ(balancing->duration, 3);
    EXPECT_EQ(balancing->secondsRemainingText->text, "3");
    RunToEnd(10);
    // He still succeeds, but the three seconds end before a bonus is paid.
    EXPECT_EQ(balancing->bonusesGiven, 0);
    EXPECT_EQ(master->delayedSpeech, GymSensei::DelayedSpeech::SUCCESS);
}

// A fall must not bring him under 5 health. From 10, a loss of 8 would leave 2, so he is raised to
// 13 first; from 14 he simply drops to 6.
TEST_F(BalancingTrainingTest, InTheSecondLessonSpikesAndWeightsShowAndAFallHurtsButLeavesFiveHealth) {
    Lesson(TrainingMethod::Mode::BALANCING_1);
    EXPECT_FALSE(balancing->spikesLeft->activeSelf());
    EXPECT_FALSE(weights->object().activeSelf());
    Lesson(TrainingMethod::Mode::BOXING_BAG_1);
    Lesson(TrainingMethod::Mode::BALANCING_2);
    EXPECT_TRUE(balancing->spikesLeft->activeSelf());
    EXPECT_TRUE(balancing->spikesRight->activeSelf());
    EXPECT_TRUE(weights->object().activeSelf());

    struct Case {
        float health, left;
    };
    // At no progress a fall takes 8; a wounded player is first raised so that 5 are left.
    const Case cases[] = {{100, 92}, {10, 5}, {13, 5}, {14, 6}};
    int falls = 0;
    for (const Case& c : cases) {
        Progress(0);
        player->health = c.health;
        Begin(TrainingMethod::Mode::BALANCING_2);
        RunToEnd();
        ++falls;
        EXPECT_FLOAT_EQ(player->health, c.left) << "from " << c.health;
        // The side of each fall may differ, so the strips are added up. Their counts carry on from
        // session to session, which is why the expected number grows with the loop.
        EXPECT_EQ(balancing->spikeStripFallsLeft + balancing->spikeStripFallsRight, falls);
        RunSeconds(2);  // the spot's rest gap
    }
}

// The look is the number of falls divided by three, cut to a whole number and held at the last
// look: 5 gives 1, and 30 would give 10 but stays at 2.
TEST_F(BalancingTrainingTest, AStripWearsOneLookFurtherEveryThirdFall) {
    struct Case {
        int falls;
        const char* look;
    };
    const Case cases[] = {{0, "clean"}, {2, "clean"}, {3, "used"}, {5, "used"}, {6, "worn"}, {30, "worn"}};
    for (const Case& c : cases) {
        balancing->UpdateSpikeStrips(balancing->spikesLeft.get(), c.falls);
        for (auto* r : balancing->spikesLeft->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
            EXPECT_EQ(r->sprite->name, c.look) << c.falls << " falls";
        }
    }
}

// Switching the exercise off has to undo what starting it did: his parent, his controls and the
// panel. It counts as neither a fall nor a jump, so he must not move afterwards.
TEST_F(BalancingTrainingTest, SwitchedOffMidSessionTheExerciseGivesThePlayerBack) {
    Progress(0.2);
    Begin();
    RunSeconds(0.5);
    ASSERT_EQ(player->transform().parent(), &balancing->rotator->transform());
    Lesson(TrainingMethod::Mode::POWERING_UP);  // the gym rebuilt under him
    RunFrames(2);
    EXPECT_EQ(player->transform().parent(), &holder->transform());
    EXPECT_TRUE(player->object().activeInHierarchy());
    EXPECT_FALSE(player->IsPaused());
    EXPECT_FALSE(ui->activeSelf());
    EXPECT_FALSE(balancing->IsBalancing());
    const engine::Vec3 at = player->transform().position();
    RunSeconds(3);
    EXPECT_EQ(player->transform().position(), at) << "no ending routine plays after it";
}

TEST_F(BalancingTrainingTest, SwitchedOffDuringTheFallTheEndingStopsWhereItIs) {
    Progress(0);
    Begin();
    for (int frame = 0; frame < 60 * 20 && player->transform().parent() != &holder->transform(); ++frame) RunFrames(1);
    ASSERT_EQ(player->transform().parent(), &holder->transform()) << "he never fell";
    // Three frames into the ending he is off the beam but still on his way, with the slide and the
    // roll unfinished.
    RunFrames(3);  // sliding
    Lesson(TrainingMethod::Mode::POWERING_UP);
    RunFrames(1);
    EXPECT_FALSE(player->IsPaused());
    EXPECT_FLOAT_EQ(player->transform().rotation(), 0) << "stood up, not left lying";
    const engine::Vec3 at = player->transform().position();
    // Four seconds give a slide or roll that was still running time to move him, so an unchanged
    // place shows that it stopped.
    RunSeconds(4);
    EXPECT_EQ(player->transform().position(), at) << "the slide and the roll stopped with the exercise";
    EXPECT_EQ(master->delayedSpeech, GymSensei::DelayedSpeech::NONE) << "an unfinished fall is no failure";
}

}  // namespace
}  // namespace trainingtest
