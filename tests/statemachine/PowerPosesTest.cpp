// The gut-blender wind-up, the soul fist, the aura toggle and the revert.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "statemachine/FightConditions.h"
#include "statemachine/GutBlenderCharge.h"
#include "statemachine/LogicConditions.h"
#include "statemachine/PoseStates.h"
#include "statemachine/Revert.h"
#include "statemachine/SoulFist.h"
#include "statemachine/ToggleAura.h"
#include "tests/statemachine/SpecialMoveTestFixture.h"
#include "tests/statemachine/TestFighters.h"

namespace {

using specialtest::Kicker;
using Charge = ChargeGutBlender<Kicker>;

// The fixture gives each test a ring template it can inspect and a fighter to pose. The template
// adds every ring it makes to a list, so a test can count them and see when one has gone. Some
// tests hand the state to a machine through Drive and let frames run it. Others call Start, Update
// and IsDone themselves and use frames only to move the clock.
class PowerPosesTest : public specialtest::SpecialMoveTest {
protected:
    PowerPosesTest() {
        // The ring plays its one-second growth from the moment it is made.
        prefabs->gutBlenderRing = engine::TemplateOf<engine::SpriteRenderer>(
            [this](engine::Scene& s, engine::Transform* parent) {
                engine::Object* o = s.CreateObject("Gut blender ring", parent);
                // The entry is a reference to the object, which tests as false once the ring is
                // destroyed. The list therefore still counts rings that have gone.
                rings.emplace_back(o);
                o->AddComponent<engine::SpriteRenderer>();
                auto* animator = o->AddComponent<engine::Animator>();
                auto controller = std::make_shared<engine::AnimatorController>();
                controller->states.push_back({"Grow", 1, false, {}});
                animator->controller = controller;
                animator->Play("Grow");
                return o;
            },
            "gut blender ring");
        fighter = MakeKicker("fighter", 0);
        // A depth other than zero lets the wind-up test tell whether the ring lands at the
        // fighter's own z.
        fighter->transform().SetPosition({0, 0, 3});
    }

    std::vector<engine::Ref<engine::Object>> rings;
    Kicker* fighter = nullptr;
};

TEST_F(PowerPosesTest, TheWindUpShowsItsRingAfterAMomentAndIsReadyAtItsFlash) {
    auto graph = std::make_shared<StateGraph<Kicker>>();
    Charge& charge = graph->Add<Charge>();
    Drive(*fighter, graph, charge);
    RunFrames(1);
    EXPECT_EQ(fighter->intendedAnimation, "Atk_GutBlenderCharge");
    EXPECT_EQ(fighter->voiceSounds, std::vector<const Voice::Sound*>{&fighter->voice.chargeUpSmall});
    EXPECT_EQ(CountSounds(*fighter, prefabs->gutBlenderChargeSound), 1);

    // One frame plus 0.1 s is still short of the 0.15 s delay, while the next 0.1 s goes past it.
    // The two checks thus stand on either side of the moment the ring appears.
    RunSeconds(0.1);
    EXPECT_TRUE(rings.empty()) << "no ring in the first 0.15 s";
    RunSeconds(0.1);
    ASSERT_EQ(rings.size(), 1u);
    engine::Object& ring = *rings[0];
    EXPECT_EQ(ring.transform().parent(), &fighter->Sprite->transform());
    EXPECT_FLOAT_EQ(ring.transform().localPosition().x, -2.61f);
    EXPECT_FLOAT_EQ(ring.transform().localPosition().y, -4.17f);
    EXPECT_FLOAT_EQ(ring.transform().position().z, 3);
    EXPECT_EQ(ring.GetComponent<engine::SpriteRenderer>()->sortingOrder, 25);
    EXPECT_FLOAT_EQ(charge.ring->speed, 1.25f);
    EXPECT_FALSE(charge.IsDone(*fighter));
    EXPECT_TRUE(fighter->flashes.empty());

    // 0.7 of a one-second ring at speed 1.25: 0.56 s after it showed.
    while (!charge.IsDone(*fighter) && Now() < 2) RunFrames(1);
    // At speed 1.25 the tolerance of 0.03 equals 0.024 s of game time, which leaves room for the
    // flash to be noticed on the first frame past 0.7. The limit of 2 s on the loop keeps a
    // wind-up that never finishes from hanging the test.
    EXPECT_NEAR(charge.ring->normalizedTime(), 0.7f, 0.03f);
    EXPECT_EQ(fighter->flashes, std::vector<float>{0.1f});
    RunSeconds(0.5);
    EXPECT_EQ(rings.size(), 1u) << "one ring per wind-up";
    EXPECT_EQ(fighter->flashes.size(), 1u) << "one flash";
    EXPECT_TRUE(rings[0]) << "the ring stays until the state is cleaned up";
    charge.CleanUp(*fighter);
    // The frame after the clean-up lets the ring's removal take effect before the reference is
    // read.
    RunFrames(1);
    EXPECT_FALSE(rings[0]);
}

// Released before the flash the wind-up becomes the sucker punch, after it the gut blender.
TEST_F(PowerPosesTest, ReleasingAEarlyGivesTheSuckerPunch) {
    struct Row {
        std::string name;
        double holdFor;
        std::string becomes;
        bool ringShown;
    };
    // The ring shows at 0.15 s and the flash follows 0.56 s later, at about 0.71 s. Holding for
    // 0.1, 0.4 and 1.0 s therefore lands before the ring, between ring and flash, and after the
    // flash.
    for (const auto& row : {Row{"released before the ring", 0.1, "sucker", false},
                            Row{"released before the flash", 0.4, "sucker", true},
                            Row{"released after the flash", 1.0, "blow", true}}) {
        SCOPED_TRACE(row.name);
        rings.clear();
        auto graph = std::make_shared<StateGraph<Kicker>>();
        Charge& charge = graph->Add<Charge>();
        auto& sucker = graph->Add<AnimationState<Kicker>>("sucker");
        auto& blow = graph->Add<AnimationState<Kicker>>("blow");
        auto aUp = std::make_shared<machinetest::Switch<Kicker>>();
        auto finished = std::make_shared<IsStateFinished<Kicker>>();
        // Both moves wait for the same switch, and their other conditions are opposites, so once
        // the switch is on just one of them can be taken. While it is off neither can, even after
        // the wind-up has finished.
        charge.MovesTo(sucker, std::make_shared<Reverse<Kicker>>(finished), aUp);
        charge.MovesTo(blow, finished, aUp);
        Drive(*fighter, graph, charge);
        RunSeconds(row.holdFor);
        EXPECT_EQ(fighter->GetStateName(), "ChargeGutBlender") << "held, the wind-up goes on";
        aUp->value = true;
        RunFrames(1);
        EXPECT_EQ(fighter->intendedAnimation, row.becomes);
        EXPECT_EQ(rings.size(), row.ringShown ? 1u : 0u);
        RunFrames(1);
        for (const auto& ring : rings) EXPECT_FALSE(ring) << "leaving takes the ring away";
        // The fighter is shared by all rows, so its machine is dropped before the next row drives
        // it with a new graph.
        fighter->fsm.reset();
    }
}

struct SoulFistRow {
    int level;
    int voice;  // 1 to 4; 0: none
    int after;
};

TEST_F(PowerPosesTest, TheSoulFistPoseRaisesTheLevelOnceAfterASecond) {
    // At level 4 the pose has no voice and the level stays at 4, yet the raise is still asked for
    // once, as the count below expects in every row.
    for (const SoulFistRow& row : {SoulFistRow{0, 1, 1}, SoulFistRow{1, 2, 2}, SoulFistRow{2, 3, 3},
                                   SoulFistRow{3, 4, 4}, SoulFistRow{4, 0, 4}}) {
        SCOPED_TRACE(row.level);
        // A new fighter for each row starts with no recorded voices and no counted raises.
        Kicker& k = *MakeKicker("fist " + std::to_string(row.level), 0);
        k.activeSoulFistLevel = row.level;
        SoulFist<Kicker> fist;
        fist.Start(k);
        EXPECT_EQ(k.intendedAnimation, "Power_Up");
        const std::vector<const Voice::Sound*> voices{&k.voice.soulFist1, &k.voice.soulFist2, &k.voice.soulFist3,
                                                      &k.voice.soulFist4};
        // Voice numbers start at 1 and the list at 0. Zero has to be sorted out first, since 0 - 1
        // cast to an unsigned index would point far outside the list.
        EXPECT_EQ(k.voiceSounds, row.voice ? std::vector{voices[static_cast<std::size_t>(row.voice - 1)]}
                                           : std::vector<const Voice::Sound*>{});
        const float started = Now();
        // Each pass updates before it advances the clock, so no update in the loop sees more than
        // one second. The update after the loop is the first to see a later time, and it raises
        // the level.
        while (Now() <= started + 1) {
            fist.Update(k);
            EXPECT_FALSE(fist.IsDone(k));
            RunFrames(1);
        }
        fist.Update(k);
        EXPECT_TRUE(fist.IsDone(k));
        EXPECT_EQ(k.soulFistRaises, 1);
        EXPECT_EQ(k.activeSoulFistLevel, row.after);
        fist.Update(k);
        EXPECT_EQ(k.soulFistRaises, 1) << "one level per pose";
    }
}

TEST_F(PowerPosesTest, TheAuraToggleActsOnceAfterHalfASecond) {
    ToggleAura<Kicker> toggle;
    toggle.Start(*fighter);
    EXPECT_EQ(fighter->intendedAnimation, "Power_Up");
    const float started = Now();
    while (Now() <= started + 0.5f) {
        toggle.Update(*fighter);
        RunFrames(1);
    }
    // The clock is already past half a second here, but no update has seen it yet. Time alone
    // toggles nothing; the next Update does.
    EXPECT_EQ(fighter->auraToggles, 0);
    toggle.Update(*fighter);
    EXPECT_TRUE(toggle.IsDone(*fighter));
    toggle.Update(*fighter);
    EXPECT_EQ(fighter->auraToggles, 1);
    EXPECT_TRUE(fighter->auraActive);

    // A new activation toggles back.
    toggle.Start(*fighter);
    EXPECT_FALSE(toggle.IsDone(*fighter));
    // No update runs during these 0.6 s, so the single one that follows must find the half second
    // over and act at once.
    RunSeconds(0.6);
    toggle.Update(*fighter);
    EXPECT_FALSE(fighter->auraActive);
}

TEST_F(PowerPosesTest, RevertDropsTheStrongestBoostFirstOnePerActivation) {
    // Two boosts are active at different levels to show that the kind decides the order. One
    // activation deals with the soul fist whole, although it stands at level 2, because the second
    // already moves on to the transformation.
    fighter->activeSoulFistLevel = 2;
    fighter->activeTransformationLevel = 1;
    Revert<Kicker> revert;
    // This is asked before any Start: the state has nothing to wait for, and Start alone does the
    // work.
    EXPECT_TRUE(revert.IsDone(*fighter)) << "done at once";
    revert.Start(*fighter);
    EXPECT_EQ(fighter->reverted, std::vector<std::string>{"soul fist"});
    revert.Start(*fighter);
    EXPECT_EQ(fighter->reverted, (std::vector<std::string>{"soul fist", "transformations"}));
    revert.Start(*fighter);
    EXPECT_EQ(fighter->reverted, (std::vector<std::string>{"soul fist", "transformations", "power-up"}));
}

}  // namespace
