// The fighter's stamina, ki and power: ceilings, spending, regeneration ticks and the clocks that
// stand still in a menu during a fight and run on while game time is stopped.
#include <gtest/gtest.h>

#include "engine/SpriteRenderer.h"
#include "tests/fighters/CharacterFixture.h"

namespace fightertest {
namespace {

using engine::Decimal;

// Stamina is read in bands of the plain maximum of 100, and a value on a border belongs to the
// lower band: 65 gives 0.97 but exactly 60 already gives 0.95, and 35 gives 0.90 but 30 gives
// 0.87. SetStamina cuts the amount to the ceiling, so at half health 1000 becomes 50, which the
// factor reads as half of 100 and answers with 0.93.
TEST_F(CharacterTest, EffectivePowerFollowsStaminaShareAndTheWoundedCeiling) {
    struct Case {
        float health, stamina;
        const char* factor;
        float ceiling;
    };
    const Case cases[] = {
        {100, 80, "1", 100},    {100, 65, "0.97", 100}, {100, 55, "0.95", 100}, {100, 45, "0.93", 100},
        {100, 35, "0.90", 100}, {100, 30, "0.87", 100}, {100, 60, "0.95", 100},
        // Wounded: the ceiling falls with health, never below 30 %, while the factor still reads the
        // plain maximum. The 30 % ceiling is a hair above 30 as a float, so a fighter filled up to
        // it fights at 0.90.
        {50, 1000, "0.93", 50}, {0, 1000, "0.90", 30}, {20, 1000, "0.90", 30},
    };
    TestFighter* fighter = MakeFighter();
    fighter->powerLevel = Decimal(1000);
    for (const Case& c : cases) {
        // Health comes first because SetStamina cuts to the ceiling that health gives at that
        // moment. In the other order the row with health 50 would be filled under the full ceiling
        // of the row before it and fight at factor 1.
        fighter->health = c.health;
        fighter->SetStamina(c.stamina);
        EXPECT_FLOAT_EQ(fighter->GetEffectiveMaxStamina(), c.ceiling) << c.health;
        EXPECT_EQ(fighter->GetEffectivePowerLevel(), Decimal(1000) * Decimal::Parse(c.factor))
            << c.health << " health, " << c.stamina << " stamina";
    }
    fighter->health = 100;
    fighter->SetStamina(-5);
    EXPECT_EQ(fighter->stamina, 0);
}

// ReduceStamina keeps the longer of the running pause and its own, so 0.3 becomes 1 while 2 stays
// 2. AddNoStaminaRegenTime has two bounds: 6 plus 5 is 11, under the limit of 20, and yet ends at
// 8, whereas 16 plus 5 passes 20 and ends there. A single minimum with the limit would give 11 in
// the first case.
TEST_F(CharacterTest, SpendingStaminaHoldsRegenerationOffUpToItsLimits) {
    struct Case {
        const char* what;
        float before;
        bool reduce;  // ReduceStamina(10, a) or AddNoStaminaRegenTime(a, b)
        float a, b;
        float after;
    };
    const Case cases[] = {
        {"reduce without a pause", 2, true, 0, 0, 2},
        {"reduce lengthens a short pause", 0.3f, true, 1, 0, 1},
        {"reduce keeps a longer pause", 2, true, 1, 0, 2},
        {"add within the limit is capped", 6, false, 5, 20, 8},
        {"add beyond the limit stops at it", 16, false, 5, 20, 20},
        {"add at the limit changes nothing", 20, false, 5, 20, 20},
        {"add below the cap", 1, false, 2, 5, 3},
    };
    TestFighter* fighter = MakeFighter();
    for (const Case& c : cases) {
        fighter->stamina = 50;
        fighter->noStaminaRegenTime = c.before;
        if (c.reduce) {
            fighter->ReduceStamina(10, c.a);
            EXPECT_FLOAT_EQ(fighter->stamina, 40) << c.what;
        } else {
            fighter->AddNoStaminaRegenTime(c.a, c.b);
        }
        EXPECT_FLOAT_EQ(fighter->noStaminaRegenTime, c.after) << c.what;
    }
    fighter->stamina = 5;
    fighter->ReduceStamina(10, 0);
    EXPECT_EQ(fighter->stamina, 0);
    EXPECT_TRUE(fighter->HasSufficientStamina(0));
    EXPECT_FALSE(fighter->HasSufficientStamina(1));
}

// The frame step equals a tick, so two frames are two ticks: idle out of a fight goes from 50 to
// 57, puffing from 20 to 30. Being engaged takes 1 off the tick, resting or puffing. The higher
// rate hangs on the puffing animation, as low stamina alone still gives 3.5.
TEST_F(CharacterTest, StaminaTicksByStateAndEngagement) {
    struct Case {
        const char* state;
        const char* animation;
        float stamina;
        bool engaged;
        float perTick;  // a tick is 0.25 s
    };
    const Case cases[] = {
        {"IdleState", "Idle", 50, false, 3.5f},
        {"IdleState", "Idle", 50, true, 2.5f},
        {"IdleState", "Exhausted", 20, false, 5},
        {"IdleState", "ArmsIdle", 20, true, 4},
        {"IdleState", "Idle", 20, false, 3.5f},  // exhausted but not puffing
        {"Block", "Idle", 50, false, 0},
        {"ChargeGutBlender", "Idle", 50, false, 0},
        {"PoweringUp", "Idle", 50, false, 0},
        {"HurtState", "Idle", 50, false, 0},
    };
    host.SetFrameStep(0.25);
    TestFighter* fighter = MakeFighter();
    RunFrames(2);
    for (const Case& c : cases) {
        fighter->state = c.state;
        fighter->intendedAnimation = c.animation;
        player->engaged = c.engaged;
        fighter->stamina = c.stamina;
        RunFrames(2);
        EXPECT_FLOAT_EQ(fighter->stamina, c.stamina + 2 * c.perTick) << c.state << " " << c.animation;
    }
}

// A fighter low on stamina who is not puffing works the pause off at a quarter of real time: four
// frames are 1 s and take 0.25 from it, the next twelve are 3 s and take the remaining 0.75. Game
// time is stopped, so a countdown on the game clock would not move.
TEST_F(CharacterTest, ThePauseCountsDownOnRealTimeAndSlowerWhenFightingOnExhausted) {
    host.SetFrameStep(0.25);
    TestFighter* fighter = MakeFighter();
    RunFrames(1);
    engine::Time::SetTimeScale(0);
    fighter->stamina = 20;
    fighter->intendedAnimation = "Idle";
    fighter->noStaminaRegenTime = 1;
    RunFrames(4);
    EXPECT_FLOAT_EQ(fighter->noStaminaRegenTime, 0.75f);
    EXPECT_FLOAT_EQ(fighter->stamina, 20) << "no regeneration during the pause";
    RunFrames(12);
    EXPECT_EQ(fighter->noStaminaRegenTime, 0);

    fighter->intendedAnimation = "Exhausted";  // puffing: the pause runs at full speed
    fighter->noStaminaRegenTime = 1;
    RunFrames(4);
    EXPECT_EQ(fighter->noStaminaRegenTime, 0);
}

// At 3.5 a tick, 99 is full after one tick and stays silent, while 90 passes 93.5 and 97 before
// the third tick is cut to 100 and fires the event. The fourth frame shows that a full fighter
// does not fire it again.
TEST_F(CharacterTest, TheRefillEventFiresOnlyWhenARefillOfSeveralTicksCompletes) {
    host.SetFrameStep(0.25);
    TestFighter* fighter = MakeFighter();
    RunFrames(1);
    fighter->stamina = 99;  // one tick tops it up
    RunFrames(2);
    EXPECT_EQ(fighter->stamina, 100);
    EXPECT_EQ(fighter->staminaRefills, 0);
    fighter->stamina = 90;  // three ticks
    RunFrames(4);
    EXPECT_EQ(fighter->stamina, 100);
    EXPECT_EQ(fighter->staminaRefills, 1);
}

// At modifier 2 a point of ki takes 1.5 s, or six frames. One of them runs with game time moving
// and five with it stopped, and together they still give the first point, so the countdown must
// follow real time.
TEST_F(CharacterTest, KiRisesOnRealTimeByTheModifier) {
    host.SetFrameStep(0.25);
    TestFighter* fighter = MakeFighter();
    // The countdown is set when the fighter is enabled.
    fighter->object().SetActive(false);
    fighter->ki = 10;
    fighter->kiRegenMod = 2;
    fighter->object().SetActive(true);
    RunFrames(1);
    engine::Time::SetTimeScale(0);
    RunFrames(5);  // 1.5 s since it was enabled
    EXPECT_EQ(fighter->ki, 11);
    RunFrames(6);
    EXPECT_EQ(fighter->ki, 12);
    fighter->ki = fighter->maxKi;
    RunFrames(6);
    EXPECT_EQ(fighter->ki, fighter->maxKi);
}

TEST_F(CharacterTest, AClinchStopsRegenerationInAStageButNotInTraining) {
    host.SetFrameStep(0.25);
    TestFighter* fighter = MakeFighter();
    RunFrames(1);
    fighter->state = "Struggle";
    fighter->intendedAnimation = "Idle";
    bool& inStage = world.combatStageLoaded;
    inStage = true;
    fighter->stamina = 50;
    RunFrames(4);
    EXPECT_EQ(fighter->stamina, 50);
    inStage = false;
    RunFrames(4);
    EXPECT_GT(fighter->stamina, 50);
    // At the 3.5 of an idle tick the fighter has reached about 64, well below his ceiling, so a
    // value that stays put means he does not regenerate, not that he is full.
    const float atRest = fighter->stamina;
    fighter->intendedAnimation = "Struggle_Push";
    RunFrames(4);
    EXPECT_EQ(fighter->stamina, atRest) << "a training struggle rests only in its idle poses";
}

// Cooldowns and the hurt time are stored as moments on the game clock, so holding one means
// pushing its end along with Now(). With game time stopped the reverse is needed: Now() stands
// still and the end has to move back towards it. The checks therefore look at the distance between
// the two, not at the stored value.
TEST_F(CharacterTest, CooldownsStandStillInAMenuDuringAFightAndRunOnWhileTimeStops) {
    TestFighter* fighter = MakeFighter();
    RunFrames(1);
    const auto left = [&] { return fighter->blastCooldownEndTime - Now(); };

    // A menu open in a fight holds the cooldowns, the hurt time and regeneration.
    fighter->blastCooldownEndTime = Now() + 10;
    fighter->stopHurtinTime = Now() + 1;
    fighter->stamina = 50;
    player->engaged = true;
    menu->object().SetActive(true);
    ASSERT_TRUE(Menu::IsOpen());
    EXPECT_FALSE(Character::AllowRegeneration());
    RunSeconds(5);
    EXPECT_NEAR(left(), 10, 0.05);
    EXPECT_NEAR(fighter->stopHurtinTime - Now(), 1, 0.05);
    EXPECT_EQ(fighter->stamina, 50);

    // The social screen counts as a menu.
    menu->object().SetActive(false);
    bool& social = world.socialScreenOpen;
    social = true;
    RunSeconds(2);
    EXPECT_NEAR(left(), 10, 0.05);

    // Out of a fight the menu holds nothing.
    player->engaged = false;
    EXPECT_TRUE(Character::AllowRegeneration());
    RunSeconds(2);
    EXPECT_NEAR(left(), 8, 0.05);
    social = false;

    // With game time stopped the cooldown ends after its seconds of real time.
    engine::Time::SetTimeScale(0);
    const float stoppedAt = Now();
    RunSeconds(8.05);
    EXPECT_EQ(Now(), stoppedAt);
    EXPECT_LE(fighter->blastCooldownEndTime, Now());
}

TEST_F(CharacterTest, APowerOverrideBecomesTheBaseOnce) {
    TestFighter* fighter = MakeFighter();
    fighter->powerOverride = 1234.5;
    RunFrames(1);
    EXPECT_EQ(fighter->basePowerLevel, Decimal::Parse("1234.5"));
    EXPECT_EQ(fighter->powerLevel, Decimal::Parse("1234.5"));
    EXPECT_EQ(fighter->powerOverride, 0);
    fighter->powerLevel = Decimal(2000);
    RunFrames(1);
    EXPECT_EQ(fighter->powerLevel, Decimal(2000));
    EXPECT_FLOAT_EQ(fighter->GetPowerPercentage(), 2000 / 1234.5f * 100);
    fighter->basePowerLevel = Decimal(0);
    EXPECT_EQ(fighter->GetPowerPercentage(), 0) << "no base power, no share";
}

}  // namespace
}  // namespace fightertest

namespace fightertest {
namespace {

// The sprite's name carries the frame number, and frame 61 triggers the puff. Three frames spent
// on 61 give one puff; moving to 62 rearms it, so the return to 61 gives the second.
TEST_F(CharacterTest, ThePuffingVoicePlaysOncePerPassOverItsFrame) {
    TestFighter* fighter = MakeFighter();
    auto* body = Make("Sprite", &fighter->transform())->AddComponent<engine::SpriteRenderer>();
    fighter->Sprite = body;
    fighter->regenerates = false;
    RunFrames(1);  // the fighter takes its voice from the registry when it starts
    // The clip has to outlast the five frames run below, because the count looks at what is
    // sounding at that moment, not at what has been played.
    fighter->voice.puffing.variants = {engine::MakeAudioClip("huff", 0.2f)};
    fighter->stamina = 20;
    fighter->intendedAnimation = "Exhausted";
    const auto puffs = [&] {
        int n = 0;
        for (const auto& s : fighter->audioSource->Sounding()) n += s.clip->name == "huff";
        // Pitched voices play on copies; count those too.
        for (auto* copy : scene.FindComponents<engine::AudioSource>()) {
            if (copy == fighter->audioSource.get()) continue;
            for (const auto& s : copy->Sounding()) n += s.clip->name == "huff";
        }
        return n;
    };
    body->sprite = engine::MakeSprite("Exhausted_61");
    RunFrames(3);
    EXPECT_EQ(puffs(), 1);
    body->sprite = engine::MakeSprite("Exhausted_62");
    RunFrames(1);
    body->sprite = engine::MakeSprite("Exhausted_61");
    RunFrames(1);
    EXPECT_EQ(puffs(), 2);
    body->sprite = engine::MakeSprite("Exhausted");
    EXPECT_EQ(fighter->GetCurrentFrameNumber(), -1) << "a sprite without a frame number";
}

TEST_F(CharacterTest, BloodOverlaysFollowHealth) {
    // The templates must be in place before the fighter is made, since he gets his own overlays
    // from them.
    Prefabs::instance->bloody1 = engine::TemplateOf<engine::SpriteRenderer>(
        [](engine::Scene& s, engine::Transform* parent) {
            engine::Object* o = s.CreateObject("Bloody 1", parent);
            o->AddComponent<engine::SpriteRenderer>();
            return o;
        });
    Prefabs::instance->bloody2 = engine::TemplateOf<engine::SpriteRenderer>(
        [](engine::Scene& s, engine::Transform* parent) {
            engine::Object* o = s.CreateObject("Bloody 2", parent);
            o->AddComponent<engine::SpriteRenderer>();
            return o;
        });
    TestFighter* fighter = MakeFighter();
    RunFrames(1);
    ASSERT_TRUE(fighter->bloody1 && fighter->bloody2);
    EXPECT_FALSE(fighter->bloody1->enabled());
    EXPECT_FALSE(fighter->bloody2->enabled());
    struct Case {
        float health;
        bool light, heavy;
    };
    // The overlays replace each other instead of adding up, and a border belongs to the milder
    // side: 60 shows nothing, 59 and 30 the light one, 29 the heavy one alone.
    for (const Case& c : {Case{100, false, false}, Case{60, false, false}, Case{59, true, false}, Case{30, true, false},
                          Case{29, false, true}}) {
        fighter->health = c.health;
        fighter->UpdateBloodiness();
        EXPECT_EQ(fighter->bloody1->enabled(), c.light) << c.health;
        EXPECT_EQ(fighter->bloody2->enabled(), c.heavy) << c.health;
    }
    // Health is still 29 from the last row, which showed the heavy overlay, so it is the switch
    // that hides it here.
    fighter->allowBloodOverlays = false;
    fighter->UpdateBloodiness();
    EXPECT_FALSE(fighter->bloody2->enabled());
}

}  // namespace
}  // namespace fightertest
