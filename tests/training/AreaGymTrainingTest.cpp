#include <gtest/gtest.h>

#include <string>

#include "engine/Collider2D.h"
#include "engine/Input.h"
#include "engine/SpriteRenderer.h"
#include "tests/training/GymFixture.h"
#include "training/BoulderTraining.h"
#include "training/WalkTraining.h"

namespace {

using trainingtest::GymTest;
using Mode = TrainingMethod::Mode;

// An area gym's lesson with no level in reach, the master out of sight (so each success shows as a
// held-back reaction) and the player's power progress set by his power between 0 and 10.
class AreaGymTest : public GymTest {
protected:
    AreaGymTest() {
        player->gymMeta.expTick = 10;
        player->expRequired = 1e9;
        player->exp = 0;
        player->gymMeta.startingPowerLevelMax = engine::Decimal(0);
        player->gymMeta.targetPowerLevelMax = engine::Decimal(10);
        master->rendered = false;
    }
    double Ticks(double ticks) const { return player->CalculateExp(engine::Decimal(ticks)); }
    void SetProgress(double progress) { player->basePowerLevel = player->powerLevel = engine::Decimal(progress * 10); }
    // True once for each success since the last call.
    bool TookSuccess() {
        const bool got = master->delayedSpeech == GymSensei::DelayedSpeech::SUCCESS;
        master->delayedSpeech = GymSensei::DelayedSpeech::NONE;
        return got;
    }
};

class BoulderTest : public AreaGymTest {
protected:
    BoulderTest() {
        engine::Object* o = Make("Snow boulder");
        box = o->AddComponent<engine::BoxCollider2D>();
        o->AddComponent<engine::AudioSource>();
        engine::Object* look = Make("Look", &o->transform());
        rock = o->AddComponent<BoulderTraining>();
        rock->boulderSprite = look->AddComponent<engine::SpriteRenderer>();
        BoulderTraining::Life* lives[] = {&rock->life1, &rock->life2, &rock->life3, &rock->life4};
        for (int l = 0; l < 4; ++l) {
            for (int s = 0; s < 5; ++s) {
                (*lives[l])[static_cast<std::size_t>(s)] =
                    engine::MakeSprite("life" + std::to_string(l + 1) + "-" + std::to_string(s));
            }
        }
        rock->maxHealth = rock->health = 100;
        master->boulder = rock;
        RunFrames(1);
        Lesson(Mode::PUNCHING_BOULDERS);
        RunFrames(1);
    }
    std::string Look() const { return rock->boulderSprite->sprite ? rock->boulderSprite->sprite->name : ""; }

    engine::BoxCollider2D* box = nullptr;
    BoulderTraining* rock = nullptr;
};

TEST_F(BoulderTest, TheDivisorShrinksWithPowerAndTheStrengthAboveTheTargetCountsLessAndLess) {
    const struct {
        double progress;
        float divisor;
    } cases[] = {{0, 1.45f},       {0.5, 0.955f},  {1, 0.46f},   {1.25, 1.45f - 0.0099f * 115},
                 {1.5, 0.200125f}, {2, 0.051625f}, {2.3, 0.01f}, {10, 0.01f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(BoulderTraining::DamageDivisor(c.progress), c.divisor, 1e-5f) << c.progress;
    }
    SetProgress(1);
    EXPECT_NEAR(rock->CalculateDamageToMe(player, 4.6f), 10, 1e-4f);
    EXPECT_EQ(master->boulder->powerLevel, engine::Decimal(10)) << "the master gives it the lesson's target power";
}

TEST_F(BoulderTest, EachLifePaysItsTicksAndASuccessAndTheFourthShattersTheBoulderForAWhile) {
    for (int life = 1; life <= 4; ++life) {
        EXPECT_EQ(rock->currentLife, life);
        player->exp = 0;
        rock->TakeAbsoluteDamage(player, 30);
        EXPECT_DOUBLE_EQ(player->exp, Ticks(0.05)) << life;
        EXPECT_EQ(Look(), "life" + std::to_string(life) + "-1") << "70 health: the first crack";
        EXPECT_FALSE(TookSuccess());
        rock->TakeAbsoluteDamage(player, 30);
        rock->TakeAbsoluteDamage(player, 30);
        EXPECT_EQ(Look(), "life" + std::to_string(life) + "-4");
        player->exp = 0;
        rock->TakeAbsoluteDamage(player, 10);  // exactly what is left: only the life's own ticks
        EXPECT_DOUBLE_EQ(player->exp, Ticks(life < 4 ? 0.5 : 1)) << life;
        EXPECT_TRUE(TookSuccess()) << life;
        EXPECT_EQ(rock->health, 100);
    }
    // Shattered: whole again inside, but gone and untouchable for 2.5 s.
    EXPECT_EQ(rock->currentLife, 1);
    EXPECT_TRUE(rock->isDead);
    EXPECT_FALSE(box->enabled());
    EXPECT_FALSE(rock->boulderSprite->enabled());
    EXPECT_EQ(Look(), "life1-0");
    RunSeconds(1);
    player->exp = 0;
    rock->TakeAbsoluteDamage(player, 50);
    EXPECT_EQ(rock->health, 100);
    EXPECT_DOUBLE_EQ(player->exp, 0);
    EXPECT_FALSE(TookSuccess());
    RunSeconds(1.6);
    EXPECT_FALSE(rock->isDead);
    EXPECT_TRUE(box->enabled());
    EXPECT_TRUE(rock->boulderSprite->enabled());
    rock->TakeAbsoluteDamage(player, 30);
    EXPECT_EQ(rock->health, 70);
}

TEST_F(BoulderTest, AHeavyUnblockableBlowTakesExactlyOneLifeAndEveryHitRefillsItsStamina) {
    rock->health = 90;
    rock->stamina = 3;
    EXPECT_EQ(rock->TakeDamage(player, 1, 60, true), 100);
    EXPECT_EQ(rock->currentLife, 2);
    EXPECT_EQ(rock->health, 100);
    EXPECT_EQ(rock->stamina, rock->maxStamina);
    EXPECT_TRUE(TookSuccess());
    // Not unblockable, or not heavy: an ordinary blow.
    rock->TakeDamage(nullptr, 10, 60, false);
    rock->TakeDamage(nullptr, 10, 50, true);
    EXPECT_EQ(rock->currentLife, 2);
    EXPECT_LT(rock->health, 100);
    // A life number the scene left out of range breaks like the first life.
    rock->currentLife = 0;
    rock->TakeAbsoluteDamage(player, 100);
    EXPECT_EQ(rock->currentLife, 1);
    EXPECT_FALSE(rock->isDead);
}

TEST_F(BoulderTest, ABoulderStillShatteredWhenTheGymComesBackIsWholeAtOnce) {
    rock->currentLife = 4;
    rock->TakeAbsoluteDamage(player, 100);
    ASSERT_TRUE(rock->isDead);
    rock->object().SetActive(false);
    rock->object().SetActive(true);
    EXPECT_FALSE(rock->isDead);
    EXPECT_TRUE(box->enabled());
    RunSeconds(3);
    EXPECT_FALSE(rock->isDead);
}

class WalkTest : public AreaGymTest {
protected:
    WalkTest() {
        engine::Object* o = Make("Sea floor");
        o->SetActive(false);
        walk = o->AddComponent<WalkTraining>();
        RunFrames(1);
        Lesson(Mode::UNDERWATER_1);
        player->maxStamina = 100;
        player->stamina = 100;
        playerObject->transform().SetPosition({0, 0, 0});
        o->SetActive(true);
        RunFrames(1);
    }
    ~WalkTest() override { engine::Input::Reset(); }
    void Hold(engine::KeyCode key) {
        engine::Input::PressKey(key);
        RunFrames(2);  // the first frame is a press, not yet held
    }
    float X() const { return playerObject->transform().position().x; }

    WalkTraining* walk = nullptr;
};

TEST_F(WalkTest, TheWaterSlowsAndTiresTheWeakAndTheWalkTakesThePlayersControls) {
    EXPECT_TRUE(player->isPaused);
    const struct {
        double progress;
        float speed, drain;
    } cases[] = {{0, 10, 18.5f}, {0.5, 25, 11.35f}, {1, 40, 4.2f}, {3, 40, 4.2f}};
    for (const auto& c : cases) {
        SetProgress(c.progress);
        EXPECT_FLOAT_EQ(WalkTraining::SpeedFactor(player->GetPowerProgressForGym().ToSingle()) * 40, c.speed);
        player->stamina = 100;
        Hold(engine::KeyCode::D);
        const float x = X();
        const float stamina = player->stamina;
        RunSeconds(1);
        engine::Input::ReleaseKey(engine::KeyCode::D);
        RunFrames(1);
        // Within a frame or two of a second's walk.
        EXPECT_NEAR(X() - x, c.speed, c.speed * 0.05f) << c.progress;
        EXPECT_NEAR(stamina - player->stamina, c.drain, c.drain * 0.05f) << c.progress;
        EXPECT_EQ(player->intendedAnimation, "Fly") << "standing, he floats";
    }
    walk->object().SetActive(false);
    EXPECT_FALSE(player->isPaused);
}

TEST_F(WalkTest, OnlyGroundReallyCoveredCountsTowardsTheTickAndStandingStillEarnsNothing) {
    SetProgress(1);
    RunSeconds(6);
    EXPECT_DOUBLE_EQ(player->exp, 0) << "standing still";
    // A wall just right of him: he pushes against it for six seconds.
    engine::Object* wall = Make("Rock wall");
    wall->SetLayer(engine::LayerMask::NameToLayer("Obstacle"));
    wall->transform().SetPosition({playerCollider->size.x / 2 + 1, 0, 0});
    wall->AddComponent<engine::BoxCollider2D>()->size = {2, 100};
    RunFrames(1);
    Hold(engine::KeyCode::D);
    RunSeconds(6);
    EXPECT_DOUBLE_EQ(player->exp, 0) << "against the wall";
    EXPECT_FALSE(TookSuccess());
    EXPECT_LT(walk->timeWalking, 0.25f) << "the first bit of ground before the wall only";
    // The other way is open: five seconds of walking pay one tick and one success.
    engine::Input::ReleaseKey(engine::KeyCode::D);
    Hold(engine::KeyCode::A);
    RunSeconds(4.5);
    EXPECT_DOUBLE_EQ(player->exp, 0);
    RunSeconds(1);
    EXPECT_DOUBLE_EQ(player->exp, Ticks(1));
    EXPECT_TRUE(TookSuccess());
    EXPECT_LT(player->FacingSign(), 0);
}

TEST_F(WalkTest, BothKeysWalkRightAndWithoutHalfAStaminaPointHeCannotWalkAtAll) {
    SetProgress(1);
    engine::Input::PressKey(engine::KeyCode::A);
    Hold(engine::KeyCode::D);
    float x = X();
    RunSeconds(0.5);
    EXPECT_GT(X(), x);
    EXPECT_GT(player->FacingSign(), 0);
    player->stamina = 0.4f;
    x = X();
    RunFrames(10);
    EXPECT_EQ(X(), x);
    EXPECT_EQ(player->intendedAnimation, "Exhausted");
}

TEST_F(WalkTest, TheEasierFlowGivesTheFirstTickAfterAQuarterSecondOncePerVisit) {
    SetProgress(1);
    player->flags.insert(Player::Flag::BOUGHT_EASIER_FLOW);
    player->highestTrainingModeStarted = static_cast<int>(Mode::UNDERWATER_1) + 1;
    player->trainingModePassed = false;
    Hold(engine::KeyCode::D);
    RunSeconds(0.35);
    EXPECT_DOUBLE_EQ(player->exp, Ticks(1));
    RunSeconds(2);
    EXPECT_DOUBLE_EQ(player->exp, Ticks(1)) << "the next one takes the full five seconds";
    // Without the flag the first one takes five seconds too.
    engine::Input::ReleaseKey(engine::KeyCode::D);
    walk->object().SetActive(false);
    player->flags.erase(Player::Flag::BOUGHT_EASIER_FLOW);
    walk->object().SetActive(true);
    player->exp = 0;
    Hold(engine::KeyCode::D);
    RunSeconds(1);
    EXPECT_DOUBLE_EQ(player->exp, 0);
}

}  // namespace
