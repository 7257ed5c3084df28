// Auras, the soul fist with its drain, transformations and the undo operations, and pausing.
#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "fighters/Hair.h"
#include "tests/fighters/CharacterFixture.h"

namespace fightertest {
namespace {

using engine::Decimal;

// Checks the boosts a fighter can stack on its power, and that each one can be undone. Entering a
// soul fist or a transformation saves the power held at that moment, so the order of entering and
// leaving decides which saved figure comes back. Running out of stamina must end both and return
// to the power from before either. Auras follow the boosts: one is alive at a time, and its object
// goes away a frame after the fighter lets go of it. Cases about stamina switch off regeneration
// so that the drain is the only thing moving the number.
class CharacterPowerUpTest : public CharacterTest {
protected:
    // Gives a plain word for a fighter without an aura, so a failed comparison prints a name
    // instead of reading through an empty reference.
    static std::string AuraName(const Character& fighter) {
        return fighter.aura ? fighter.aura->object().name() : "none";
    }
};

// Each level adds half of the power from before the first one: 1000 x (1 + 0.5 x level), so 1500
// up to 3000 at level 4. The fifth call changes nothing, because 4 is the highest level.
// Multiplying the current power instead would give 2250 at the second step.
TEST_F(CharacterPowerUpTest, TheSoulFistLadderMultipliesThePowerBeforeIt) {
    TestFighter* fighter = MakeFighter();
    fighter->basePowerLevel = Decimal(1000);
    fighter->powerLevel = Decimal(1000);
    for (int expected : {1500, 2000, 2500, 3000, 3000}) {
        fighter->IncreaseSoulFist();
        EXPECT_EQ(fighter->powerLevel, Decimal(expected));
    }
    EXPECT_EQ(fighter->activeSoulFistLevel, 4);
    EXPECT_EQ(AuraName(*fighter), "Soul fist aura");
    EXPECT_FLOAT_EQ(fighter->aura->object().GetComponentInChildren<engine::Light2D>()->intensity, 2);
    EXPECT_EQ(fighter->aura->source.get(), fighter);

    // Ending it after the power fell below the base gives back at least the base.
    fighter->powerBeforeSoulFistEnabled = Decimal(600);
    // A separate reference to the aura, since the fighter drops its own at once while the object
    // itself is gone only after the next frame.
    engine::Ref<Aura> lit = fighter->aura;
    fighter->DisableSoulFist();
    EXPECT_EQ(fighter->powerLevel, Decimal(1000));
    EXPECT_EQ(fighter->activeSoulFistLevel, 0);
    EXPECT_FALSE(fighter->IsAuraActive());
    RunFrames(1);
    EXPECT_FALSE(lit) << "the aura object is gone";
}

// The template is set for level 2 and counts its uses, so two increases must make exactly one
// text. The canvas is a child that the fighter finds during its first frame; the text has to be
// created under it.
TEST_F(CharacterPowerUpTest, EachLevelShowsItsTextOnTheFightersCanvas) {
    auto* prefabs = Prefabs::instance;
    int made = 0;
    prefabs->soulFistText2 = [&made](engine::Scene& scene, engine::Transform* parent) {
        ++made;
        return scene.CreateObject("Text 2", parent);
    };
    TestFighter* fighter = MakeFighter();
    auto* canvas = Make("Canvas", &fighter->transform())->AddComponent<engine::Canvas>();
    RunFrames(1);
    ASSERT_EQ(fighter->canvas.get(), canvas);
    fighter->IncreaseSoulFist();
    fighter->IncreaseSoulFist();
    EXPECT_EQ(made, 1);
    EXPECT_NE(canvas->transform().Find("Text 2"), nullptr);
}

// The drain is 7 per second for each level that still costs something, and rising base power makes
// levels free one by one. At 25000 one level is free, so level 2 pays for one: 7. At 30000 two are
// free and level 4 pays 14; by 50000 three are free, and from 80000 all four. The pairs such as
// 19999 and 20000 pin the exact threshold.
TEST_F(CharacterPowerUpTest, TheDrainFallsWithBasePowerThresholds) {
    struct Case {
        int basePower, level;
        float perSecond;
    };
    const Case cases[] = {
        {19999, 1, 7}, {19999, 4, 28}, {20000, 1, 0}, {25000, 2, 7}, {29999, 4, 21},
        {30000, 4, 14}, {50000, 4, 7},  {79999, 4, 7}, {80000, 4, 0},  {1000, 0, 0},
    };
    TestFighter* fighter = MakeFighter();
    for (const Case& c : cases) {
        fighter->basePowerLevel = Decimal(c.basePower);
        fighter->activeSoulFistLevel = c.level;
        EXPECT_FLOAT_EQ(fighter->SoulFistDrainPerSecond(), c.perSecond) << c.basePower << " level " << c.level;
    }
}

TEST_F(CharacterPowerUpTest, TheDrainTicksOnRealTimeAndEndsEveryBoostAtZeroStamina) {
    host.SetFrameStep(0.25);
    TestFighter* fighter = MakeFighter();
    fighter->regenerates = false;
    fighter->basePowerLevel = Decimal(1000);
    fighter->powerLevel = Decimal(1000);
    RunFrames(1);
    fighter->IncreaseSoulFist();
    fighter->IncreaseSoulFist();
    // Game time stands still from here to the end, so any stamina lost shows that the drain runs
    // on real time. The fixture's destructor sets the scale back to 1.
    engine::Time::SetTimeScale(0);
    RunFrames(4);  // 1 s: 14 stamina at level 2
    EXPECT_FLOAT_EQ(fighter->stamina, 86);

    // A menu in a fight holds the drain.
    player->engaged = true;
    menu->object().SetActive(true);
    RunFrames(4);
    EXPECT_FLOAT_EQ(fighter->stamina, 86);
    menu->object().SetActive(false);

    // Transformed on top; at zero stamina both end within one tick, and the power is the one from
    // before either.
    fighter->SetTransformation(1, Decimal(9000));
    // Level 2 costs 14 x 0.25 = 3.5 in a single frame, more than the 2 left, so one frame is
    // enough to reach zero.
    fighter->stamina = 2;
    RunFrames(1);
    EXPECT_EQ(fighter->activeSoulFistLevel, 0);
    EXPECT_EQ(fighter->activeTransformationLevel, 0);
    EXPECT_EQ(fighter->powerLevel, Decimal(1000));
}

// Soul fist first saves 1000 and the transformation then saves 1500; the other way round the saved
// figures are 1000 and 9000. Putting back the later one last would leave the fighter at 1500 or
// 9000, so both orders are run.
TEST_F(CharacterPowerUpTest, AtZeroStaminaBothBoostsEndAtTheBasePowerInEitherOrderOfEntering) {
    host.SetFrameStep(0.25);
    for (const bool soulFistFirst : {true, false}) {
        TestFighter* fighter = MakeFighter();
        fighter->regenerates = false;
        fighter->basePowerLevel = Decimal(1000);
        fighter->powerLevel = Decimal(1000);
        RunFrames(1);
        if (soulFistFirst) {
            fighter->IncreaseSoulFist();  // 1500
            fighter->SetTransformation(1, Decimal(9000));
        } else {
            fighter->SetTransformation(1, Decimal(9000));
            fighter->IncreaseSoulFist();  // 13500, over the transformed 9000
        }
        // One frame at level 1 costs 7 x 0.25 = 1.75, which uses up the last point.
        fighter->stamina = 1;
        RunFrames(1);
        EXPECT_EQ(fighter->activeSoulFistLevel, 0) << soulFistFirst;
        EXPECT_EQ(fighter->activeTransformationLevel, 0) << soulFistFirst;
        EXPECT_EQ(fighter->powerLevel, Decimal(1000)) << (soulFistFirst ? "soul fist first" : "transformed first");
        scene.Destroy(&fighter->object());
        RunFrames(1);
    }
}

// No soul fist is active, so no drain is at work: zero stamina by itself has to end the
// transformation. The 1000 comes from the power saved on transforming, as no base power is set
// here.
TEST_F(CharacterPowerUpTest, AnExhaustedTransformedFighterRevertsWithoutASoulFist) {
    host.SetFrameStep(0.25);
    TestFighter* fighter = MakeFighter();
    fighter->regenerates = false;
    fighter->powerLevel = Decimal(1000);
    RunFrames(1);
    fighter->SetTransformation(1, Decimal(5000));
    fighter->stamina = 0;
    RunFrames(1);
    EXPECT_EQ(fighter->activeTransformationLevel, 0);
    EXPECT_EQ(fighter->powerLevel, Decimal(1000));
}

TEST_F(CharacterPowerUpTest, TheFirstTransformationBringsTheSuperLookAndRevertingTakesItAway) {
    TestFighter* fighter = MakeFighter();
    // Distinct colours of the fighter's own, so that the super colours replacing them and their
    // return on reverting can both be seen.
    fighter->auraColourOuter = {10, 20, 30, 255};
    fighter->auraColourInner = {40, 50, 60, 255};
    fighter->SetHair(Hair::Generate("Spiky"));
    fighter->powerLevel = Decimal(1000);
    RunFrames(1);

    fighter->SetTransformation(1, Decimal(5000));
    EXPECT_EQ(fighter->activeTransformationLevel, 1);
    EXPECT_EQ(fighter->powerLevel, Decimal(5000));
    EXPECT_EQ(fighter->powerBeforeTransformation, Decimal(1000));
    EXPECT_FALSE(fighter->hair->isShowingNormal);
    EXPECT_EQ(AuraName(*fighter), "Super aura");
    EXPECT_EQ(fighter->auraColourOuter, (engine::Color32{253, 247, 130, 255}));
    EXPECT_EQ(fighter->auraColourInner, (engine::Color32{255, 254, 244, 255}));

    fighter->RevertTransformations();
    EXPECT_EQ(fighter->activeTransformationLevel, 0);
    EXPECT_EQ(fighter->powerLevel, Decimal(1000));
    EXPECT_TRUE(fighter->hair->isShowingNormal);
    EXPECT_FALSE(fighter->IsAuraActive());
    EXPECT_EQ(fighter->auraColourOuter, (engine::Color32{10, 20, 30, 255}));
    EXPECT_EQ(fighter->auraColourInner, (engine::Color32{40, 50, 60, 255}));

    // A higher level on an untransformed fighter changes only the level and the power.
    fighter->powerBeforeTransformation = Decimal(7);
    fighter->SetTransformation(2, Decimal(8000));
    EXPECT_EQ(fighter->activeTransformationLevel, 2);
    EXPECT_EQ(fighter->powerLevel, Decimal(8000));
    EXPECT_EQ(fighter->powerBeforeTransformation, Decimal(7));
    EXPECT_TRUE(fighter->hair->isShowingNormal);
    EXPECT_FALSE(fighter->IsAuraActive());
    EXPECT_EQ(fighter->auraColourOuter, (engine::Color32{10, 20, 30, 255}));

    // A power-up's revert leaves the other boosts alone.
    fighter->basePowerLevel = Decimal(900);
    fighter->RevertPowerUp();
    EXPECT_EQ(fighter->powerLevel, Decimal(900));
    EXPECT_EQ(fighter->activeTransformationLevel, 2);
}

// Lighting an aura takes the skill and either a power-up limit of 4 or the world's player aura
// switch; each refusal below lacks just one of these. When several boosts are active the soul fist
// wins over the transformation, and the regular aura is what remains without either.
TEST_F(CharacterPowerUpTest, ToggleAuraLightsTheAuraOfTheStrongestBoost) {
    TestFighter* fighter = MakeFighter();
    fighter->powerUpLimit = 4;
    fighter->ToggleAura();
    EXPECT_FALSE(fighter->IsAuraActive()) << "without the skill";

    fighter->skills.insert(Character::Skill::TOGGLE_AURA);
    fighter->powerUpLimit = 3;
    fighter->ToggleAura();
    EXPECT_FALSE(fighter->IsAuraActive()) << "not powered up far enough";
    // A reference into the fixture's world, so assigning to it changes what the fighter is told on
    // its next toggle.
    bool& dreamAura = world.playerAura;
    dreamAura = true;
    fighter->ToggleAura();
    EXPECT_EQ(AuraName(*fighter), "Regular aura");
    fighter->ToggleAura();
    EXPECT_FALSE(fighter->IsAuraActive()) << "a second toggle puts it out";
    dreamAura = false;

    fighter->powerUpLimit = 4;
    fighter->activeTransformationLevel = 1;
    fighter->ToggleAura();
    EXPECT_EQ(AuraName(*fighter), "Super aura");
    // Puts the super aura out first; a toggle with an aura lit would only extinguish it. The
    // transformation level stays at 1, so the next aura shows which boost takes precedence.
    fighter->ToggleAura();
    fighter->activeSoulFistLevel = 1;
    fighter->ToggleAura();
    EXPECT_EQ(AuraName(*fighter), "Soul fist aura");

    // Lighting another replaces it; only one aura object lives.
    fighter->ActivateAura(Character::AuraType::REGULAR);
    // The replaced aura's object needs a frame to go away before the count can be 1.
    RunFrames(1);
    EXPECT_EQ(scene.FindComponents<Aura>().size(), 1u);
}

TEST_F(CharacterPowerUpTest, DestroyingOrKnockingOverTheFighterRemovesItsAura) {
    TestFighter* fighter = MakeFighter();
    RunFrames(1);
    engine::Ref<Aura> lit(fighter->ActivateAura(Character::AuraType::REGULAR));
    // Starting the routine runs it up to its first wait, so the aura must be gone before any frame
    // passes. It is then stopped to keep the fall from interfering with the second half.
    auto routine = fighter->StartRoutine(fighter->DoKnockedOver(true, true, 10, 5));
    EXPECT_FALSE(fighter->IsAuraActive());
    routine.Stop();
    lit = engine::Ref<Aura>(fighter->ActivateAura(Character::AuraType::SUPER));
    RunFrames(1);
    ASSERT_TRUE(lit);
    scene.Destroy(&fighter->object());
    RunFrames(1);
    EXPECT_FALSE(lit);
}

// The fixture's fighter records the pause handler's argument instead of freezing anything, so the
// recorded list shows how often a pause really took effect. Calls made while already paused are
// dropped, whatever their argument.
TEST_F(CharacterPowerUpTest, PauseHappensOnceAndUnpauseWakesTheAnimators) {
    TestFighter* fighter = MakeFighter();
    engine::Object* body = Make("Body", &fighter->transform());
    body->SetTag(Paperdoll::BODY_PART_TAG);
    auto* animator = body->AddComponent<engine::Animator>();
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->states.push_back({"Idle", 1, true, {}});
    animator->controller = controller;
    // The body and its animator were added by hand, so the fighter's list of animators is
    // refreshed before unpausing relies on it.
    fighter->UpdateAnimators();
    RunFrames(1);
    fighter->Pause(true);
    // Stands in for the freeze that the recording handler leaves out; without it the speed check
    // after unpausing would pass by itself.
    animator->speed = 0;
    fighter->Pause(false);
    fighter->Pause();
    EXPECT_TRUE(fighter->IsPaused());
    EXPECT_EQ(fighter->pauses, (std::vector<bool>{true}));
    fighter->Unpause();
    EXPECT_FALSE(fighter->IsPaused());
    EXPECT_EQ(animator->speed, 1);
    animator->speed = 0;
    fighter->Unpause();
    EXPECT_EQ(animator->speed, 1) << "also when not paused";
    // After an unpause the next pause counts again, and its own argument is handed on.
    fighter->Pause(false);
    EXPECT_EQ(fighter->pauses, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace fightertest
