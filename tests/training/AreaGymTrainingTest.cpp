/*
 * Drives three area exercises, the boulder, the underwater walk and tomato picking, through
 * simulated frames and checks what they pay the player. A shared base sets his power, from which
 * the gym derives progress, and reads each success from the master's held-back reaction. Fixtures
 * build the scene objects, set the lesson and let frames pass; tests then hit, hold keys or tap,
 * advance time, and compare experience, stamina, health, looks and positions. Experience is set
 * back to zero before most payments, so that a check sees one payment alone. Key and finger state
 * outlives a single call, so tests release what they press before relying on it again.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Collider2D.h"
#include "engine/Input.h"
#include "engine/SpriteRenderer.h"
#include "tests/training/GymFixture.h"
#include "engine/Physics2D.h"
#include "kit/TapHandler.h"
#include "tests/support/TestFighterWorld.h"
#include "training/BoulderTraining.h"
#include "training/Tomato.h"
#include "training/TomatoPickingManager.h"
#include "training/WalkTraining.h"

namespace {

using trainingtest::GymTest;
using Mode = TrainingMethod::Mode;

// An area gym's lesson with no level in reach, the master out of sight (so each success shows as a
// held-back reaction) and the player's power progress set by his power between 0 and 10.
class AreaGymTest : public GymTest {
protected:
    // The bounds 0 and 10 make progress easy to read: a power of 5 is halfway, and a power of 20
    // is a progress of 2.
    AreaGymTest() {
        player->gymMeta.expTick = 10;
        // Set far above anything paid here, so that the few ticks a test earns stay small beside
        // it and can be compared directly.
        player->expRequired = 1e9;
        player->exp = 0;
        player->gymMeta.startingPowerLevelMax = engine::Decimal(0);
        player->gymMeta.targetPowerLevelMax = engine::Decimal(10);
        master->rendered = false;
    }
    // Goes through the player's own formula, so the expected sums follow the experience tick set
    // above instead of repeating a number.
    double Ticks(double ticks) const { return player->CalculateExp(engine::Decimal(ticks)); }
    // Both levels are set together so that they agree. A progress of 1.25 gives 12.5, which is
    // above the lesson's target.
    void SetProgress(double progress) { player->basePowerLevel = player->powerLevel = engine::Decimal(progress * 10); }
    // True once for each success since the last call.
    bool TookSuccess() {
        // Reading also clears the reaction, so one success cannot satisfy two checks. A reaction
        // of another kind is cleared as well and gives false.
        const bool got = master->delayedSpeech == GymSensei::DelayedSpeech::SUCCESS;
        master->delayedSpeech = GymSensei::DelayedSpeech::NONE;
        return got;
    }
};

// A boulder with four lives of 100 health, each life with five looks. Lives are numbered from 1
// and looks from 0, so "life2-0" is the second life untouched and "life2-4" is its most cracked
// look.
class BoulderTest : public AreaGymTest {
protected:
    BoulderTest() {
        engine::Object* o = Make("Snow boulder");
        box = o->AddComponent<engine::BoxCollider2D>();
        o->AddComponent<engine::AudioSource>();
        engine::Object* look = Make("Look", &o->transform());
        rock = o->AddComponent<BoulderTraining>();
        rock->boulderSprite = look->AddComponent<engine::SpriteRenderer>();
        // Pointers to the four separate members let one loop fill them; index 0 stands for life 1,
        // hence the l + 1 in the names.
        BoulderTraining::Life* lives[] = {&rock->life1, &rock->life2, &rock->life3, &rock->life4};
        for (int l = 0; l < 4; ++l) {
            for (int s = 0; s < 5; ++s) {
                (*lives[l])[static_cast<std::size_t>(s)] =
                    engine::MakeSprite("life" + std::to_string(l + 1) + "-" + std::to_string(s));
            }
        }
        rock->maxHealth = rock->health = 100;
        // The master hands the boulder its power level through this link, which the first test
        // reads back as 10.
        master->boulder = rock;
        RunFrames(1);
        Lesson(Mode::PUNCHING_BOULDERS);
        RunFrames(1);
    }
    std::string Look() const { return rock->boulderSprite->sprite ? rock->boulderSprite->sprite->name : ""; }

    engine::BoxCollider2D* box = nullptr;
    BoulderTraining* rock = nullptr;
};

// Up to the target the divisor falls by 0.0099 for each percent of progress: at 0.5 it is 1.45 -
// 0.0099 x 50 = 0.955. Above it a percent counts for less: 1.25 counts as 115, 1.5 as 126.25 and 2
// as 141.25. At 2.3 the line would fall below zero, so the expected value is the floor of 0.01,
// which 10 shares.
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
    // At progress 1 the divisor is 0.46, and damage is divided by it: 4.6 / 0.46 = 10.
    EXPECT_NEAR(rock->CalculateDamageToMe(player, 4.6f), 10, 1e-4f);
    EXPECT_EQ(master->boulder->powerLevel, engine::Decimal(10)) << "the master gives it the lesson's target power";
}

// Each life goes 100, 70, 40, 10, 0. A hit that leaves health pays 0.05 ticks; the one that ends a
// life pays 0.5, or 1 for the fourth. Health is back at 100 as soon as a life ends, so the life
// number and the dead flag tell what happened, not the health.
TEST_F(BoulderTest, EachLifePaysItsTicksAndASuccessAndTheFourthShattersTheBoulderForAWhile) {
    for (int life = 1; life <= 4; ++life) {
        EXPECT_EQ(rock->currentLife, life);
        player->exp = 0;
        rock->TakeAbsoluteDamage(player, 30);
        EXPECT_DOUBLE_EQ(player->exp, Ticks(0.05)) << life;
        EXPECT_EQ(Look(), "life" + std::to_string(life) + "-1") << "70 health: the first crack";
        EXPECT_FALSE(TookSuccess());
        // Two more hits of 30 leave 10 health, which shows the last of the five looks.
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
    // The boulder already counts as life 1 with full health here, so this flag alone tells that it
    // is still shattered.
    EXPECT_TRUE(rock->isDead);
    EXPECT_FALSE(box->enabled());
    EXPECT_FALSE(rock->boulderSprite->enabled());
    EXPECT_EQ(Look(), "life1-0");
    RunSeconds(1);
    player->exp = 0;
    // One second into the wait a hit must change nothing: no health lost, no experience, no
    // success.
    rock->TakeAbsoluteDamage(player, 50);
    EXPECT_EQ(rock->health, 100);
    EXPECT_DOUBLE_EQ(player->exp, 0);
    EXPECT_FALSE(TookSuccess());
    // With the second before it this makes 2.6 s, just past the wait of 2.5 s.
    RunSeconds(1.6);
    EXPECT_FALSE(rock->isDead);
    EXPECT_TRUE(box->enabled());
    EXPECT_TRUE(rock->boulderSprite->enabled());
    rock->TakeAbsoluteDamage(player, 30);
    EXPECT_EQ(rock->health, 70);
}

// Two things must come together for a blow to take a whole life: it is unblockable, and its force
// is heavy. A force of 60 counts as heavy and 50 does not.
TEST_F(BoulderTest, AHeavyUnblockableBlowTakesExactlyOneLifeAndEveryHitRefillsItsStamina) {
    rock->health = 90;
    rock->stamina = 3;
    // The result is the full 100 of a life although 90 health was left, and the next life starts
    // whole instead of carrying anything over.
    EXPECT_EQ(rock->TakeDamage(player, 1, 60, true), 100);
    EXPECT_EQ(rock->currentLife, 2);
    EXPECT_EQ(rock->health, 100);
    EXPECT_EQ(rock->stamina, rock->maxStamina);
    EXPECT_TRUE(TookSuccess());
    // Not unblockable, or not heavy: an ordinary blow.
    rock->TakeDamage(nullptr, 10, 60, false);
    // Both ordinary blows come without an attacker, so the boulder has to accept null there. They
    // wear health down but leave the life number at 2.
    rock->TakeDamage(nullptr, 10, 50, true);
    EXPECT_EQ(rock->currentLife, 2);
    EXPECT_LT(rock->health, 100);
    // A life number the scene left out of range breaks like the first life.
    rock->currentLife = 0;
    // The number goes from 0 to 1 and the boulder stays up, so an unset life number does not lead
    // to the shattering that ends the fourth life.
    rock->TakeAbsoluteDamage(player, 100);
    EXPECT_EQ(rock->currentLife, 1);
    EXPECT_FALSE(rock->isDead);
}

TEST_F(BoulderTest, ABoulderStillShatteredWhenTheGymComesBackIsWholeAtOnce) {
    rock->currentLife = 4;
    rock->TakeAbsoluteDamage(player, 100);
    ASSERT_TRUE(rock->isDead);
    // No frame passes between off and on, so becoming whole has to happen in the switching itself
    // and not in a later update.
    rock->object().SetActive(false);
    rock->object().SetActive(true);
    EXPECT_FALSE(rock->isDead);
    EXPECT_TRUE(box->enabled());
    // Three seconds outlast the 2.5 s wait, so anything left over from it would have shown by now.
    RunSeconds(3);
    EXPECT_FALSE(rock->isDead);
}

// The walk object stays switched off until the lesson, the stamina and the starting place are set,
// because switching it on is what takes the player's controls.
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
    // Input is shared by the whole program, so a key still held at the end of one test would
    // otherwise walk the player in the next.
    ~WalkTest() override { engine::Input::Reset(); }
    void Hold(engine::KeyCode key) {
        engine::Input::PressKey(key);
        RunFrames(2);  // the first frame is a press, not yet held
    }
    float X() const { return playerObject->transform().position().x; }

    WalkTraining* walk = nullptr;
};

// Speed runs from 10 to 40 and the drain from 18.5 to 4.2 a second, both in a straight line up to
// progress 1. Halfway gives 10 + 15 = 25 and 18.5 - 7.15 = 11.35. A progress of 3 gives the same
// as 1.
TEST_F(WalkTest, TheWaterSlowsAndTiresTheWeakAndTheWalkTakesThePlayersControls) {
    EXPECT_TRUE(player->isPaused);
    const struct {
        double progress;
        float speed, drain;
    } cases[] = {{0, 10, 18.5f}, {0.5, 25, 11.35f}, {1, 40, 4.2f}, {3, 40, 4.2f}};
    for (const auto& c : cases) {
        SetProgress(c.progress);
        // The factor is a share of full speed, 0.25 at no progress and 1 at the target; 40 is the
        // speed at a factor of 1.
        EXPECT_FLOAT_EQ(WalkTraining::SpeedFactor(player->GetPowerProgressForGym().ToSingle()) * 40, c.speed);
        player->stamina = 100;
        Hold(engine::KeyCode::D);
        // Place and stamina are read after the key counts as held, so the measured second holds
        // nothing but walking.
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

// A tick needs five seconds of walking, so each idle stretch here lasts six: if time alone
// counted, it would have paid.
TEST_F(WalkTest, OnlyGroundReallyCoveredCountsTowardsTheTickAndStandingStillEarnsNothing) {
    SetProgress(1);
    RunSeconds(6);
    EXPECT_DOUBLE_EQ(player->exp, 0) << "standing still";
    // A wall just right of him: he pushes against it for six seconds.
    engine::Object* wall = Make("Rock wall");
    wall->SetLayer(engine::LayerMask::NameToLayer("Obstacle"));
    // The wall is 2 wide and its centre lies 1 beyond his right edge, so its near side just
    // touches him at the start.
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
    // Even with a quarter second carried over from the wall this makes 4.75 s, still short of a
    // tick. The next second takes it past five.
    RunSeconds(4.5);
    EXPECT_DOUBLE_EQ(player->exp, 0);
    RunSeconds(1);
    EXPECT_DOUBLE_EQ(player->exp, Ticks(1));
    EXPECT_TRUE(TookSuccess());
    EXPECT_LT(player->FacingSign(), 0);
}

// Right wins when both directions are held, and the walk needs at least half a point of stamina.
TEST_F(WalkTest, BothKeysWalkRightAndWithoutHalfAStaminaPointHeCannotWalkAtAll) {
    SetProgress(1);
    engine::Input::PressKey(engine::KeyCode::A);
    Hold(engine::KeyCode::D);
    float x = X();
    RunSeconds(0.5);
    EXPECT_GT(X(), x);
    EXPECT_GT(player->FacingSign(), 0);
    // Just under the limit. He must stay exactly where he is, with both keys still held.
    player->stamina = 0.4f;
    x = X();
    RunFrames(10);
    EXPECT_EQ(X(), x);
    EXPECT_EQ(player->intendedAnimation, "Exhausted");
}

// The quick first tick is set up with the upgrade bought, a later lesson already started, this one
// not marked as passed, and full progress.
TEST_F(WalkTest, TheEasierFlowGivesTheFirstTickAfterAQuarterSecondOncePerVisit) {
    SetProgress(1);
    player->flags.insert(Player::Flag::BOUGHT_EASIER_FLOW);
    player->highestTrainingModeStarted = static_cast<int>(Mode::UNDERWATER_1) + 1;
    player->trainingModePassed = false;
    Hold(engine::KeyCode::D);
    // Past the quarter second but far from five, so one tick can come from the short wait alone.
    RunSeconds(0.35);
    EXPECT_DOUBLE_EQ(player->exp, Ticks(1));
    RunSeconds(2);
    EXPECT_DOUBLE_EQ(player->exp, Ticks(1)) << "the next one takes the full five seconds";
    // Without the flag the first one takes five seconds too.
    engine::Input::ReleaseKey(engine::KeyCode::D);
    // Switching the object off and on makes a new visit, which would allow a quick first tick
    // again; the flag is removed in between to show that the visit alone does not bring it.
    walk->object().SetActive(false);
    player->flags.erase(Player::Flag::BOUGHT_EASIER_FLOW);
    walk->object().SetActive(true);
    player->exp = 0;
    Hold(engine::KeyCode::D);
    RunSeconds(1);
    EXPECT_DOUBLE_EQ(player->exp, 0);
}

// A field of tomatoes in a row (each a falling body at rest with its bar, sounds and jitter), a
// basket of four looks and a glass of four looks, on the tomato lesson at no progress.
class TomatoTest : public AreaGymTest {
protected:
    // The field stays off while the tomatoes, the bars and the manager are wired together, and is
    // switched on when the lesson is set. Stamina and experience are set last, so tests start from
    // 100 and 0 whatever came before.
    explicit TomatoTest(int count = 3) {
        engine::Physics2D::For(scene)->SetGravity({0, -9.81f});
        field = Make("Tomato field");
        field->SetActive(false);
        for (int i = 0; i < count; ++i) {
            engine::Object* o = Make("Tomato " + std::to_string(i + 1), &field->transform());
            // The places are 20 apart, at 1000, 1020 and 1040, so the sideways position tells
            // which tomato the player was moved to.
            o->transform().SetPosition({1000 + 20.0f * static_cast<float>(i), 40, 0});
            auto* body = o->AddComponent<engine::BoxCollider2D>();
            body->isTrigger = true;
            body->bodyType = engine::Collider2D::BodyType::DYNAMIC;
            auto* tomato = o->AddComponent<Tomato>();
            engine::Object* look = Make("Look", &o->transform());
            look->AddComponent<Shake>()->SetEnabled(false);
            tomato->healthBar = Make("Bar", &o->transform());
            auto* gauge = tomato->healthBar->AddComponent<engine::SpriteRenderer>();
            gauge->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
            // The full width of the bar is 10; a tomato at 75 health shows 7.5 of it.
            gauge->size = {10, 1};
            tomato->barSprites = {gauge};
            tomato->hitSound = Make("Hit", &o->transform())->AddComponent<engine::AudioSource>();
            tomato->popSound = Make("Pop", &o->transform())->AddComponent<engine::AudioSource>();
            tomatoes.push_back(tomato);
        }
        manager = field->AddComponent<TomatoPickingManager>();
        manager->basketSprite = Make("Basket", &field->transform())->AddComponent<engine::SpriteRenderer>();
        manager->wineSprite = Make("Glass", &field->transform())->AddComponent<engine::SpriteRenderer>();
        for (int i = 0; i < 4; ++i) {
            manager->allBasketSprites.push_back(engine::MakeSprite("basket" + std::to_string(i)));
            manager->allWineSprites.push_back(engine::MakeSprite("wine" + std::to_string(i)));
        }
        RunFrames(1);
        Lesson(Mode::PICKING_TOMATOES);
        field->SetActive(true);
        RunFrames(1);
        player->stamina = player->maxStamina = 100;
        player->exp = 0;
    }
    // Taps it n times, directly or not.
    void Tap(Tomato* tomato, int n, bool direct = true) {
        // With a finger held down a direct tap counts once, so n direct taps are n hits just while
        // no finger is held.
        for (int i = 0; i < n; ++i) tomato->OnTap(direct);
    }
    std::string Basket() const { return manager->basketSprite->sprite ? manager->basketSprite->sprite->name : ""; }
    // Holds a finger on the screen away from everything (its first frame, then held).
    void HoldFinger() {
        // LiftFinger has to name the same finger number, 7, or the touch would stay down.
        engine::Input::TouchDown(7, {5, 5});
        RunFrames(2);
    }
    void LiftFinger() {
        engine::Input::TouchUp(7);
        RunFrames(2);
    }

    engine::Object* field = nullptr;
    std::vector<Tomato*> tomatoes;
    TomatoPickingManager* manager = nullptr;
};

// Taps needed fall from 4 by 4.5 for each unit of progress: at 1/3 they are 4 - 1.5 = 2.5, so
// three real taps. From 2/3 to 2 they fall on from 1 to 0.323334 and then stay there. An automatic
// tap does a third of the damage: 2.5 becomes 7.5, so eight taps.
TEST_F(TomatoTest, TheTapsATomatoTakesFallFromFourToOneOverTwoThirdsOfTheLessonAndOnToMastery) {
    const struct {
        double progress;
        float tapsToKill;
        int directTaps, automaticTaps;
    } cases[] = {{0, 4, 4, 12},          {1.0 / 3, 2.5f, 3, 8},     {2.0 / 3, 1, 1, 3},
                 {4.0 / 3, 0.661667f, 1, 2}, {2, 0.323334f, 1, 1}, {5, 0.323334f, 1, 1}};
    for (const auto& c : cases) {
        SetProgress(c.progress);
        EXPECT_NEAR(100 / Tomato::CalculateDamage(true), c.tapsToKill, 1e-4f) << c.progress;
        // The share is a hair over a third, so three automatic taps add up to slightly more than
        // one direct tap and a rounding loss does not call for a fourth.
        EXPECT_NEAR(Tomato::CalculateDamage(false), Tomato::CalculateDamage(true) * 0.333334f, 1e-4f);
        for (const bool direct : {true, false}) {
            Tomato* tomato = tomatoes[0];
            tomato->ResetTomate();
            player->stamina = 100;
            int taps = 0;
            // The bound of 20 ends the loop if the tomato does not pop; the highest expected count
            // is 12.
            while (!tomato->IsPopped() && taps < 20) {
                tomato->OnTap(direct);
                ++taps;
            }
            EXPECT_EQ(taps, direct ? c.directTaps : c.automaticTaps) << c.progress << (direct ? " direct" : " auto");
            // Lets the popped tomato come back after its five seconds before it is used again.
            RunSeconds(5.1);
        }
    }
}

// The price depends on how often this tomato was tapped: 10 for the first tap and 3.32 after that,
// with an automatic tap paying a third, about 1.11.
TEST_F(TomatoTest, TheFirstTapCostsTenLaterOnesLessAndATapWithoutTheStaminaDoesNothing) {
    Tomato* tomato = tomatoes[0];
    Tap(tomato, 1);
    EXPECT_FLOAT_EQ(player->stamina, 90);
    Tap(tomato, 1);
    EXPECT_FLOAT_EQ(player->stamina, 90 - 3.32f);
    Tap(tomato, 1, false);
    EXPECT_NEAR(player->stamina, 90 - 3.32f - 3.32f * 0.333334f, 1e-4f);
    EXPECT_EQ(tomato->timesTapped, 3);
    EXPECT_TRUE(tomato->healthBar->activeSelf());
    EXPECT_NEAR(tomato->barSprites[0]->size.x, 10 * tomato->health / 100, 1e-4f);
    // Too tired for the next one: nothing at all happens.
    player->stamina = 3;
    const float health = tomato->health;
    // The time the arm was last shown must stay too, so a refused tap does not even move the arm.
    const double armTime = manager->lastArmShowTime;
    Tap(tomato, 1);
    EXPECT_EQ(tomato->health, health);
    EXPECT_EQ(tomato->timesTapped, 3);
    EXPECT_FLOAT_EQ(player->stamina, 3);
    EXPECT_EQ(manager->lastArmShowTime, armTime);
    // A fresh tomato's first tap is the dear one again.
    player->stamina = 9.5f;
    // A stamina of 9.5 would pay for a later tap at 3.32 but not for a first one at 10.
    Tap(tomatoes[1], 1);
    EXPECT_EQ(tomatoes[1]->health, 100);
}

// Damage does not last across tomatoes, while the tap count that sets the price does. At 25 damage
// a tap, the four taps on the third tomato pop it, and the single tap on the second leaves 75.
TEST_F(TomatoTest, TappingAnotherTomatoHealsTheFirstButLeavesItsTapsAndThePoppedAlone) {
    Tap(tomatoes[0], 2);
    Tap(tomatoes[2], 4);
    ASSERT_TRUE(tomatoes[2]->IsPopped());
    Tap(tomatoes[1], 1);
    EXPECT_EQ(tomatoes[0]->health, 100);
    EXPECT_FALSE(tomatoes[0]->healthBar->activeSelf());
    EXPECT_EQ(tomatoes[0]->timesTapped, 2) << "its next tap costs the lower stamina";
    EXPECT_LE(tomatoes[2]->health, 0) << "a popped tomato is not made whole by another's tap";
    EXPECT_EQ(tomatoes[1]->health, 75);
    // The arm reaches for each tapped tomato in turn, left first, and rests after 0.2 s.
    EXPECT_NEAR(player->transform().position().x, tomatoes[1]->transform().position().x + 0.5f, 1e-4f);
    // Arms alternate from the left across all tomatoes, so odd taps are left ones: 2 + 4 + 1 = 7.
    EXPECT_EQ(controlsPlayer->played.back(), "ArmsLeft") << "seven taps: the seventh is a left one";
    RunSeconds(0.25);
    EXPECT_EQ(controlsPlayer->played.back(), "ArmsIdle");
}

// Popping pays once, at the fourth tap. The body then falls under its own gravity scale until the
// tomato is put back, when scale, speed, health and tap count all return to their resting values.
TEST_F(TomatoTest, APoppedTomatoPaysIntoTheBasketFliesOffAndIsBackWholeAtItsPlaceFiveSecondsLater) {
    Tomato* tomato = tomatoes[1];
    const engine::Vec3 place = tomato->transform().position();
    Tap(tomato, 4);
    EXPECT_TRUE(tomato->IsPopped());
    EXPECT_FALSE(tomato->healthBar->activeSelf());
    EXPECT_TRUE(TookSuccess());
    EXPECT_DOUBLE_EQ(player->exp, Ticks(0.128));
    EXPECT_EQ(manager->tomatoesInBasket, 1);
    EXPECT_EQ(tomato->rigidbody->gravityScale, 20);
    Tap(tomato, 1);
    EXPECT_EQ(manager->tomatoesInBasket, 1) << "a popped tomato takes no taps";
    RunSeconds(1);
    EXPECT_LT(tomato->transform().position().y, place.y) << "twenty times the gravity brings it down fast";
    EXPECT_NE(tomato->transform().position().x, place.x) << "pushed sideways as it pops";
    EXPECT_LT(tomato->rigidbody->velocity().y, 0) << "and falling a second later";
    // Together with the second before it this makes 5.1 s, just past the return.
    RunSeconds(4.1);
    EXPECT_EQ(tomato->transform().position(), place);
    EXPECT_EQ(tomato->health, 100);
    EXPECT_EQ(tomato->timesTapped, 0);
    EXPECT_EQ(tomato->rigidbody->gravityScale, 0);
    EXPECT_EQ(tomato->rigidbody->velocity(), (engine::Vec2{0, 0}));
    // The body is still a dynamic one, so with any gravity scale or speed left over it would have
    // drifted by now.
    RunSeconds(0.5);
    EXPECT_EQ(tomato->transform().position(), place) << "at rest again";
}

// The first tomato has taken two direct taps and has 50 health left when the auto-tapper starts,
// so it is the weakest. Each automatic tap takes about 8.3.
TEST_F(TomatoTest, AHeldFingerMakesOneDirectTapAndTheAutoTapperPicksTheWeakestWhileItIsHeld) {
    HoldFinger();
    ASSERT_TRUE(TapHandler::isHoldingFingerDown);
    Tap(tomatoes[0], 2);
    EXPECT_EQ(tomatoes[0]->timesTapped, 1) << "the second direct tap waits for the finger to lift";
    LiftFinger();
    Tap(tomatoes[0], 1);
    EXPECT_EQ(tomatoes[0]->timesTapped, 2);
    // Without the auto-tapper a held finger taps nothing by itself.
    HoldFinger();
    RunSeconds(1);
    EXPECT_EQ(tomatoes[0]->timesTapped, 2);
    LiftFinger();
    // With it: every 0.17 s from 0.17 s after the finger goes down, at the most damaged tomato.
    player->flags.insert(Player::Flag::BOUGHT_AUTO_TAPPER);
    RunFrames(1);
    HoldFinger();
    // Holding took two frames already, so this stops at about 0.13 s, before the first automatic
    // tap. The next waits end at about 0.23 s and 0.4 s, after one tap and after two.
    RunSeconds(0.1);
    EXPECT_EQ(tomatoes[0]->timesTapped, 2);
    RunSeconds(0.1);
    EXPECT_EQ(tomatoes[0]->timesTapped, 3);
    RunSeconds(0.17);
    EXPECT_EQ(tomatoes[0]->timesTapped, 4);
    EXPECT_EQ(tomatoes[1]->timesTapped, 0);
    // While the chat's screen is open it waits.
    testsupport::TestFighterWorld world;
    world.socialScreenOpen = true;
    RunSeconds(1);
    EXPECT_EQ(tomatoes[0]->timesTapped, 4);
    world.socialScreenOpen = false;
    // Four more automatic taps, about 0.7 s, finish the first tomato; the rest of the second goes
    // to the next one.
    RunSeconds(1);
    EXPECT_TRUE(tomatoes[0]->IsPopped());
    EXPECT_GT(tomatoes[1]->timesTapped, 0) << "then the next whole one, the first in the row";
    EXPECT_EQ(tomatoes[2]->timesTapped, 0);
    LiftFinger();
}

// The last look is kept for a full basket: with four looks 24 still shows the third, and 90 stays
// on the last. No looks at all gives 0. Emptying is refused below the full look, and a full basket
// pays 1.6 ticks.
TEST_F(TomatoTest, TheBasketFillsInRealNumbersAndOnlyAFullBasketPaysItsBonus) {
    // The looks by tomatoes in the basket, for one to five looks: the full look at 25 exactly.
    const struct {
        int looks;
        int in;
        int index;
    } cases[] = {{1, 0, 0},  {1, 30, 0},  {2, 0, 0},  {2, 24, 0},  {2, 25, 1},  {4, 0, 0},  {4, 3, 0},
                 {4, 4, 1},  {4, 23, 2},  {4, 24, 2},  {4, 25, 3}, {4, 90, 3}, {5, 25, 4}, {5, 24, 3},
                 {0, 10, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TomatoPickingManager::BasketSpriteIndex(c.in, c.looks), c.index) << c.looks << " " << c.in;
    }
    manager->tomatoesInBasket = 24;
    manager->UpdateBasketSprite();
    EXPECT_EQ(Basket(), "basket2");
    manager->OnBasketTapped();
    EXPECT_EQ(manager->tomatoesInBasket, 24) << "not full yet";
    EXPECT_DOUBLE_EQ(player->exp, 0);
    // Popping one tomato takes the basket from 24 to 25. Its own pay is cleared below, so the
    // bonus is seen alone.
    Tap(tomatoes[0], 4);
    EXPECT_EQ(Basket(), "basket3");
    player->exp = 0;
    manager->OnBasketTapped();
    EXPECT_EQ(manager->tomatoesInBasket, 0);
    EXPECT_EQ(Basket(), "basket0");
    EXPECT_DOUBLE_EQ(player->exp, Ticks(1.6));
    // A field with a single look never divides by zero: that look is both empty and full.
    manager->allBasketSprites.resize(1);
    manager->tomatoesInBasket = 3;
    player->exp = 0;
    manager->OnBasketTapped();
    EXPECT_EQ(manager->tomatoesInBasket, 0);
    EXPECT_DOUBLE_EQ(player->exp, Ticks(1.6));
}

// With four looks, a glass shows nothing below a quarter and the last look at exactly full: 0.99 x
// 4 = 3.96, cut to 3, less one is look 2. An index of -1 goes with a hidden glass.
TEST_F(TomatoTest, TheGlassFillsInThirtyFiveSecondsAndOnlyAFullGlassIsDrunk) {
    const struct {
        float fullness;
        int index;
    } cases[] = {{0, -1}, {0.24f, -1}, {0.25f, 0}, {0.5f, 1}, {0.99f, 2}, {1, 3}};
    for (const auto& c : cases) EXPECT_EQ(TomatoPickingManager::WineSpriteIndex(c.fullness, 4), c.index) << c.fullness;
    EXPECT_EQ(TomatoPickingManager::WineSpriteIndex(1, 0), -1);
    EXPECT_FALSE(manager->wineSprite->enabled());
    // 34 of 35 seconds is about 0.97 full, which still shows the third look and cannot be drunk.
    RunSeconds(34);
    player->stamina = 20;
    manager->OnWineTapped();
    EXPECT_FLOAT_EQ(player->stamina, 20) << "not full yet";
    EXPECT_GT(manager->wineFullness, 0.95f);
    EXPECT_EQ(manager->wineSprite->sprite->name, "wine2");
    RunSeconds(1.1);
    // The fill stops at exactly 1 although 35.1 s have passed, so the full look can be tested for
    // by equality.
    EXPECT_EQ(manager->wineFullness, 1);
    EXPECT_EQ(manager->wineSprite->sprite->name, "wine3");
    player->stamina = 20;
    manager->OnWineTapped();
    EXPECT_FLOAT_EQ(player->stamina, 90);
    // Filled by hand to skip another 35 s; 50 + 70 would be 120, so the maximum of 100 has to hold
    // it back.
    manager->wineFullness = 1;
    player->stamina = 50;
    manager->OnWineTapped();
    EXPECT_FLOAT_EQ(player->stamina, 100) << "70 more, up to his most";
    EXPECT_LT(manager->wineFullness, 0.01f);
    EXPECT_FALSE(manager->wineSprite->enabled());
}

// Leaving and returning has to work with a tomato still in the air: the first one was popped a
// second before.
TEST_F(TomatoTest, LeavingStepsThePlayerOutAndIgnoresTapsAndComingBackEmptiesTheFieldForAMoment) {
    Tap(tomatoes[0], 4);
    RunSeconds(1);
    manager->wineFullness = 0.5f;
    const float x = player->transform().position().x;
    manager->LeaveTomatoPicking();
    EXPECT_NEAR(player->transform().position().x, x + 250, 1e-3f);
    Tap(tomatoes[1], 1);
    EXPECT_EQ(tomatoes[1]->timesTapped, 0) << "taps are ignored once leaving";
    // Away and back: the basket and glass start empty, and each tomato is out of reach a moment.
    field->SetActive(false);
    EXPECT_EQ(tomatoes[0]->health, 100) << "taken back to its place when the field goes";
    field->SetActive(true);
    EXPECT_EQ(manager->tomatoesInBasket, 0);
    EXPECT_EQ(manager->wineFullness, 0);
    EXPECT_FALSE(manager->isLeaving);
    for (Tomato* tomato : tomatoes) {
        // On return the tomatoes count as popped and sit at the origin, which is what makes them
        // refuse taps for now.
        EXPECT_TRUE(tomato->IsPopped());
        EXPECT_EQ(tomato->transform().position(), (engine::Vec3{0, 0, 0}));
    }
    Tap(tomatoes[1], 1);
    EXPECT_EQ(tomatoes[1]->timesTapped, 0);
    RunSeconds(1.4);
    EXPECT_TRUE(tomatoes[1]->IsPopped());
    // The tomatoes come back between 1.4 s and 2.8 s after the field is switched on, sooner than
    // the five seconds after a normal pop.
    RunSeconds(1.4);
    for (Tomato* tomato : tomatoes) {
        EXPECT_EQ(tomato->health, 100);
        EXPECT_EQ(tomato->transform().position(), tomato->startPos);
    }
}

}  // namespace
