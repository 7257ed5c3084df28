// The tap exercises on the gym's mat: what a session asks for and pays, how the power-up glows, and
// how the brick stack breaks by points.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Material.h"
#include "fighters/Animation.h"
#include "fighters/Aura.h"
#include "statemachine/StruggleMeter.h"
#include "tests/training/GymFixture.h"
#include "training/TapTraining.h"

namespace trainingtest {
namespace {

class TapTrainingTest : public GymTest {
protected:
    TapTrainingTest() {
        engine::Object* meterObject = Make("Struggle meter");
        meter = meterObject->AddComponent<StruggleMeter>();
        meter->barFromMiddle = Make("Middle bar", &meterObject->transform())->AddComponent<engine::SpriteRenderer>();
        meter->barFromLeft = Make("Left bar", &meterObject->transform())->AddComponent<engine::SpriteRenderer>();
        meter->tapText = Make("Tap", &meterObject->transform());
        meter->secondsRemainingText = Make("Seconds", &meterObject->transform())->AddComponent<engine::Text>();
        meter->winText = Make("Win", &meterObject->transform())->AddComponent<engine::Text>();
        meter->loseText = Make("Lose", &meterObject->transform())->AddComponent<engine::Text>();
        prefabs->aura = [](engine::Scene& s, engine::Transform* parent) {
            engine::Object* o = s.CreateObject("Aura", parent);
            o->AddComponent<Aura>();
            return o;
        };
        player->powerUpOutlineMaterial = outline;
        master->rendered = false;  // his reaction is then kept, where the test can read it
        player->gymMeta.expTick = 1;

        engine::Object* powerUpObject = Make("Power up");
        powerUpObject->SetActive(false);
        powerUp = powerUpObject->AddComponent<PowerUpTraining>();
        master->powerUpTraining = powerUp;
        planks->brickSprites = {engine::MakeSprite("whole", {12, 3}), engine::MakeSprite("breaking", {11, 2}),
                                engine::MakeSprite("cracked", {10, 2}), engine::MakeSprite("crumbs", {6, 1})};
    }

    // One session on the mat, ended by the meter with these points.
    void Session(bool won, float points) {
        Enter();
        RunSeconds(3);
        ASSERT_TRUE(meter->IsShown()) << "the session did not open the meter";
        meter->points = points;
        RunFrames(2);
        meter->Finish(won);
        RunFrames(2);
    }

    int LiveBricks() const {
        int n = 0;
        for (const auto& b : planks->bricks) n += b ? 1 : 0;
        return n;
    }

    float Glow() const { return outline->GetColor("_Color").value_or(engine::Color{}).a; }

    std::shared_ptr<engine::Material> outline = std::make_shared<engine::Material>("Outline");
    StruggleMeter* meter = nullptr;
    PowerUpTraining* powerUp = nullptr;
};

TEST(TapTrainingScore, TheRatioTableIsReadInOnePrecisionAndAWonSessionTakesTheTopRow) {
    struct Case {
        float points, expected;
        double multiplier;
    };
    // Nine of ten is the "0.9 or more" row, as the table says, not the row below it.
    const Case cases[] = {{9, 10, 1.2},     {8, 10, 1.1},  {7.99f, 10, 1.0}, {7, 10, 1.0},   {6, 10, 0.9},
                          {5, 10, 0.8},     {3.5f, 10, 0.6}, {2.5f, 10, 0.5}, {1.5f, 10, 0.25}, {1.49f, 10, 0},
                          {0, 10, 0},       {45, 50, 1.2}};
    for (const Case& c : cases) {
        const double ratio = static_cast<double>(c.points) / static_cast<double>(c.expected);
        EXPECT_DOUBLE_EQ(TapTraining::Multiplier(false, ratio), c.multiplier) << c.points << " of " << c.expected;
    }
    EXPECT_DOUBLE_EQ(TapTraining::Multiplier(true, 0), 1.2);
}

TEST(TapTrainingScore, TicksAreThePointsBaseCappedAt1Point3TimesTheMultiplier) {
    struct Case {
        bool won;
        float points, expected;
        const char* ticks;
    };
    const Case cases[] = {
        {true, 0, 100, "0.84"},     // the least a won session pays: 0.7 x 1.2
        {true, 100, 100, "1.56"},   // the base is capped at 1.3
        {true, 250, 100, "1.56"},
        {false, 50, 100, "0.96"},   // 1.2 x 0.8
        {false, 9, 10, "0.948"},    // (0.09 + 0.7) x 1.2: nine of ten is the top row
        {false, 1, 10, "0"},        // below 0.15 of the expected points pays nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TapTraining::SessionTicks(c.won, c.points, c.expected), engine::Decimal::Parse(c.ticks))
            << c.points << " of " << c.expected << (c.won ? " won" : " lost");
    }
}

TEST_F(TapTrainingTest, TheFirstSessionAsksFor100AndEveryLaterOneForWhatTheLastCost) {
    EXPECT_FLOAT_EQ(powerUp->GetRequiredStamina(), 100);
    powerUp->staminaSpent = 500;  // more than he can ever hold: capped, and kept so
    EXPECT_FLOAT_EQ(powerUp->GetRequiredStamina(), player->GetEffectiveMaxStamina());
    EXPECT_FLOAT_EQ(powerUp->staminaSpent, player->GetEffectiveMaxStamina());
    powerUp->staminaSpent = -4;  // he regained more than the session cost
    EXPECT_FLOAT_EQ(powerUp->GetRequiredStamina(), 100);

    powerUp->staminaSpent = 0;
    Lesson(TrainingMethod::Mode::POWERING_UP);
    const double expBefore = player->exp;
    Session(true, 80);
    // No taps drained the meter's stamina: the session cost only the completion.
    EXPECT_FLOAT_EQ(powerUp->staminaSpent, TapTraining::COMPLETION_STAMINA_COST);
    EXPECT_FLOAT_EQ(powerUp->GetRequiredStamina(), TapTraining::COMPLETION_STAMINA_COST);
    EXPECT_NEAR(player->exp - expBefore, player->CalculateExp(engine::Decimal::Parse("1.56")), 1e-9);  // 1.3 (capped) x 1.2
    EXPECT_EQ(master->delayedSpeech, GymSensei::DelayedSpeech::SUCCESS);
}

TEST_F(TapTrainingTest, ALostSessionIsAFailureAndWinningTheStruggleGivesTheAura) {
    Lesson(TrainingMethod::Mode::POWERING_UP);
    Session(false, 10);
    EXPECT_EQ(master->delayedSpeech, GymSensei::DelayedSpeech::FAILURE);
    EXPECT_FALSE(player->IsAuraActive());
    RunSeconds(3);
    Session(true, 100);
    EXPECT_TRUE(player->IsAuraActive());
    Leave();
    EXPECT_FALSE(player->IsAuraActive()) << "switched off, the exercise takes its aura away";
}

TEST_F(TapTrainingTest, TheGlowStartsAbove35PointsAndTheHighPoseAbove65) {
    Lesson(TrainingMethod::Mode::POWERING_UP);
    Enter();
    RunSeconds(3);
    ASSERT_TRUE(meter->IsShown());
    const std::vector<std::pair<float, float>> glows = {{0, 0}, {35, 0}, {67.5f, 0.5f}, {100, 1}};
    for (const auto& [points, glow] : glows) {
        meter->points = points;
        RunFrames(1);
        EXPECT_NEAR(Glow(), glow, 1.0f / 255) << points;
    }
    for (const auto& [points, pose] : std::vector<std::pair<float, std::string>>{
             {65, Animation::POWER_UP}, {65.5f, Animation::HIGH_POWER_UP}, {20, Animation::POWER_UP}}) {
        meter->points = points;
        RunFrames(1);
        EXPECT_EQ(controlsPlayer->played.back(), pose) << points;
    }
    meter->Finish(false);
    RunFrames(1);
    EXPECT_EQ(Glow(), 0) << "the glow goes out with the session";
}

TEST_F(TapTrainingTest, PointsBreakTheStackFromTheTopAndTheRemainderCracksTheNextPiece) {
    struct Case {
        float points;
        int left;
        bool cracked;  // the top piece still standing shows the cracked sprite
    };
    const Case cases[] = {{32, 3, true}, {33, 2, false}, {34, 2, true}, {99, 0, false}, {0.5f, 3, false}};
    for (const Case& c : cases) {
        Lesson(TrainingMethod::Mode::BREAKING_PLANKS_1);
        ASSERT_EQ(LiveBricks(), 3) << "the stack stands before the session";
        EXPECT_EQ(planks->bricks[0]->color, BreakBricksTraining::PLANK_COLOR.ToColor());
        EXPECT_FLOAT_EQ(planks->bricks[2]->transform().position().y - planks->bricks[0]->transform().position().y,
                        2 * BreakBricksTraining::PIECE_HEIGHT);
        Session(false, c.points);
        RunSeconds(0.6);  // every step and every breaking frame is over
        EXPECT_EQ(LiveBricks(), c.left) << c.points;
        if (c.left > 0) {
            EXPECT_EQ(planks->bricks[c.left - 1]->sprite == planks->brickSprites[BreakBricksTraining::CRACKED_SPRITE],
                      c.cracked)
                << c.points;
        }
        RunSeconds(2);
        EXPECT_EQ(LiveBricks(), 3) << "a fresh stack stands after the break";
        Leave();
        RunSeconds(3);
    }
    // Another exercise on the mat switches this one off: its stack goes with it.
    Lesson(TrainingMethod::Mode::POWERING_UP);
    EXPECT_TRUE(planks->bricks.empty());
}

}  // namespace
}  // namespace trainingtest
