/*
 * Drives a rapid-punch stance through simulated time and compares what the fighters recorded:
 * hits, stamina costs, steps, bleeding, sounds and hit lines. Most tests set up a puncher and a
 * target, let the stance run alone for a while and then read those records by punch index, so the
 * entries at one index belong to the same punch. The last two tests instead put the stance between
 * a ready and a recovery pose, to check how key presses keep it going and what carries over to a
 * second flurry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Color32.h"
#include "fighters/WornPiece.h"
#include "statemachine/LogicConditions.h"
#include "statemachine/FightConditions.h"
#include "statemachine/PoseStates.h"
#include "statemachine/ResourceConditions.h"
#include "statemachine/ThousandFang.h"
#include "statemachine/TimingConditions.h"
#include "tests/statemachine/SpecialMoveTestFixture.h"
#include "tests/statemachine/TestFighters.h"

namespace {

using specialtest::Kicker;
using Fang = ThousandFangStance<Kicker>;

// The cost of punch n from the first to the twelfth.
const std::vector<float> COSTS{3.0f, 3.471f, 3.947f, 4.43f, 4.919f, 5.076f, 5.241f, 5.413f, 5.592f, 5.78f, 5.975f, 6.18f};

// A bare body layer, as the item code makes one.
class Layer : public WornPiece {
public:
    EquipmentType PieceType() const override { return EquipmentType::BACK_ARM; }
    EquipmentQuality PieceQuality() const override { return EquipmentQuality::BASIC; }
    EquipmentReplaceType PieceReplaceType() const override { return EquipmentReplaceType::NONE; }
    const std::string& PieceAssetName() const override { return name_; }
    void SetSortOrder(int) override {}

private:
    std::string name_ = "BackArm";
};

// The fight is set up by a call and not in a constructor, because one test needs no opponents, one
// repeats the setup and one installs a body layer first.
class ThousandFangTest : public specialtest::SpecialMoveTest {
protected:
    // The puncher (the scene's player) at 0 facing right and a target within reach at 14.
    void SetUpFight() {
        puncher = MakeKicker("puncher", 0);
        Kicker::instance = puncher;
        target = MakeKicker("target", 14, -1);
        target->enemy = true;
        puncher->opponent = engine::Ref<Kicker>(target);
    }

    Kicker* puncher = nullptr;
    Kicker* target = nullptr;
};

TEST_F(ThousandFangTest, EveryPunchCostsMoreThanTheLastAndUnlimitedEnemiesPayHalf) {
    Kicker* fighter = MakeKicker("fighter", 0);
    Kicker* master = MakeKicker("master", 0);
    master->enemy = true;
    master->unlimitedMoves = true;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        // The counter names the punch being priced, counted from 1, so 1 must give COSTS[0] = 3.0
        // and 12 must give COSTS[11] = 6.18.
        fighter->thousandFangStrikeCounter = n;
        master->thousandFangStrikeCounter = n;
        EXPECT_NEAR(Fang::GetNextStaminaCost(*fighter), COSTS[static_cast<std::size_t>(n - 1)], 0.001);
        EXPECT_NEAR(Fang::GetNextStaminaCost(*master), COSTS[static_cast<std::size_t>(n - 1)] / 2, 0.001);
    }
    // Unlimited is an enemy's rule only.
    fighter->unlimitedMoves = true;
    // The counter is still 12 from the loop, so the full 6.18 is due; half would be 3.09.
    EXPECT_NEAR(Fang::GetNextStaminaCost(*fighter), 6.18f, 0.001);
}

TEST_F(ThousandFangTest, AFullFlurryThrowsTwelvePunchesWithEveryFourthCritical) {
    SetUpFight();
    Fang& fang = DriveAlone<Fang>(*puncher);
    // Eleven gaps of 1/12 s plus two freezes of 0.18 s come to about 1.28 s, so there is ample
    // time left in which a thirteenth punch would show.
    RunSeconds(2.5);

    ASSERT_EQ(puncher->hitsDealt.size(), 12u) << "at most twelve punches";
    EXPECT_TRUE(fang.IsDone(*puncher));
    EXPECT_EQ(puncher->thousandFangStrikeCounter, 12);
    const float normalGap = 1.0f / 12;
    // A gap may overrun by up to one fixed step; the small extra absorbs float rounding.
    const float slack = engine::Time::fixedDeltaTime() + 1e-4f;
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i + 1);
        const auto& hit = puncher->hitsDealt[i];
        // True for i = 3, 7 and 11, the fourth, eighth and twelfth punches.
        const bool critical = (i + 1) % 4 == 0;
        EXPECT_FLOAT_EQ(hit.damage, critical ? 16 : 2.4f);
        EXPECT_FALSE(hit.shouldBleed) << "the stance bleeds its target itself";
        if (critical) {
            EXPECT_TRUE(hit.hitSound == prefabs->hitHardSound1 || hit.hitSound == prefabs->hitHardSound2);
        } else {
            EXPECT_TRUE(hit.hitSound == prefabs->hitSound1 || hit.hitSound == prefabs->hitSound2);
        }
        EXPECT_NEAR(puncher->staminaCosts[i].first, COSTS[i], 0.001);
        EXPECT_FLOAT_EQ(puncher->staminaCosts[i].second, 0);
        EXPECT_EQ(puncher->regenPauses[i], (std::pair{0.5f, 8.0f}));
        EXPECT_FLOAT_EQ(puncher->moves[i], i == 0 ? 2 : 1) << "the first punch steps twice as far";
        EXPECT_FLOAT_EQ(target->moves[i], i == 0 ? 0.4f : 0.2f);
        if (i == 0) continue;
        const float gap = hit.time - puncher->hitsDealt[i - 1].time;
        // The freeze shows in the gap after a critical blow, so i = 4 and i = 8 expect about 0.263
        // s. The twelfth punch is critical too but has no successor to delay.
        const float expected = i % 4 == 0 ? normalGap + 0.18f : normalGap;
        EXPECT_GE(gap, expected - 1e-4f);
        EXPECT_LE(gap, expected + slack);
    }
    // Three critical blows: each stuns, shakes, schwings and draws a hit line.
    EXPECT_NEAR(target->stopHurtinTime, 3 * 0.19f, 1e-5);
    EXPECT_FLOAT_EQ(shake->shakeMagnitude, 0.45f);
    EXPECT_EQ(CountSounds(*target, prefabs->shinyAnimeSchwingSound), 3);
    ASSERT_EQ(hitLines.size(), 3u);
    EXPECT_EQ(hitLines[0]->sortingOrder, 100);
    EXPECT_EQ(engine::Color32::FromColor(hitLines[0]->color), (engine::Color32{255, 255, 255, 220}));
    // Every punch bleeds the target; punch frames 2 to 6 and then 1 give the heights.
    ASSERT_EQ(target->bleeds.size(), 12u);
    const std::vector<float> heights{-5, 0, 5, -5, 0, 5, -5, 0, 5, -5, 0, 5};
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(target->bleeds[i].y, heights[i]);
        EXPECT_FLOAT_EQ(target->bleeds[i].x, puncher->hitsDealt[i].hitPosition.x + 4);
    }
    // Index 3 is the fourth punch, the first critical one, and so the one that drew the first hit
    // line.
    EXPECT_FLOAT_EQ(hitLines[0]->transform().position().x, target->bleeds[3].x + 3.8f);
    // The cooldown starts with the first punch that lands and is not extended.
    EXPECT_FLOAT_EQ(puncher->thousandFangCooldownEndTime, puncher->hitsDealt[0].time + 30);
    // One use is counted for the whole flurry, not one per punch.
    EXPECT_EQ(thousandFangUses, 1);
}

TEST_F(ThousandFangTest, ABlockingOrDeadTargetTakesTheBlowsButNoneOfTheirEffects) {
    for (const std::string which : {"blocking", "dead"}) {
        SCOPED_TRACE(which);
        SetUpFight();
        target->blocking = which == "blocking";
        target->isDead = which == "dead";
        DriveAlone<Fang>(*puncher);
        // Without freezes the twelve punches need only about 0.92 s, so this is shorter than the
        // full flurry's run.
        RunSeconds(1.6);
        ASSERT_EQ(puncher->hitsDealt.size(), 12u);
        EXPECT_TRUE(target->bleeds.empty());
        EXPECT_TRUE(target->moves.empty());
        EXPECT_FLOAT_EQ(target->stopHurtinTime, 0);
        EXPECT_TRUE(hitLines.empty());
        EXPECT_EQ(CountSounds(*target, prefabs->shinyAnimeSchwingSound), 0);
        // No freeze: twelve punches about a twelfth of a second apart.
        EXPECT_LT(puncher->hitsDealt[11].time - puncher->hitsDealt[0].time,
                  11 * (1.0f / 12 + engine::Time::fixedDeltaTime()));
        // The cooldown runs from the first punch even when that punch had no effect on the target.
        EXPECT_FLOAT_EQ(puncher->thousandFangCooldownEndTime, puncher->hitsDealt[0].time + 30);
        // Drops the machine while its fighter still exists, then removes both fighters and runs a
        // frame, so that the next round starts with a fresh pair.
        puncher->fsm.reset();
        scene.Destroy(&puncher->object());
        scene.Destroy(&target->object());
        RunFrames(1);
    }
}

TEST_F(ThousandFangTest, AFighterShortOfStaminaStopsAfterThePunchItCouldStillAfford) {
    SetUpFight();
    // Enough for 3.0 + 3.471 + 3.947 with 1 left over, which cannot cover the 4.43 of the fourth
    // punch.
    puncher->stamina = COSTS[0] + COSTS[1] + COSTS[2] + 1;
    auto graph = std::make_shared<StateGraph<Kicker>>();
    Fang& fang = graph->Add<Fang>();
    auto& rest = graph->Add<NothingState<Kicker>>();
    // Gives the stance somewhere to go when it reports itself finished, so stopping early shows as
    // a change of state and not just as a lack of hits.
    fang.MovesTo(rest, std::make_shared<IsStateFinished<Kicker>>());
    Drive(*puncher, graph, fang);
    RunSeconds(1.5);
    EXPECT_EQ(puncher->GetStateName(), "NothingState");
    EXPECT_EQ(puncher->hitsDealt.size(), 3u);
    EXPECT_NEAR(puncher->stamina, 1, 1e-3);
}

TEST_F(ThousandFangTest, ASleeveOverTheBodyAndFadingSwooshesShowTheSpeedUntilCleanUp) {
    // Has to be in place before the stance is driven, as the sleeve is expected after a single
    // frame. The layer's animator knows both punch animations because the test watches the sleeve
    // change from one to the other.
    world.bodyLayer = [this](EquipmentType type) -> WornPiece* {
        EXPECT_EQ(type, EquipmentType::BACK_ARM);
        engine::Object* o = scene.CreateObject("Back arm");
        o->AddComponent<engine::SpriteRenderer>();
        auto* animator = o->AddComponent<engine::Animator>();
        auto controller = std::make_shared<engine::AnimatorController>();
        for (const std::string* name : {&Animation::ATK_THOUSANDFANGPUNCH1, &Animation::ATK_THOUSANDFANGPUNCH2}) {
            controller->states.push_back({*name, 1, true, {}});
        }
        animator->controller = controller;
        return o->AddComponent<Layer>();
    };
    SetUpFight();
    // Mirrors the usual fight: the target moves to -14 to stay in front of the puncher at the same
    // distance, and steps and sleeve scale must turn negative.
    puncher->Face(-1);
    target->transform().SetPosition({-14, 0, 0});
    puncher->Sprite->color = {0.5f, 0.25f, 0.75f, 1};
    Fang& fang = DriveAlone<Fang>(*puncher);
    RunFrames(1);

    WornPiece* sleeve = fang.sleeve.get();
    ASSERT_NE(sleeve, nullptr);
    EXPECT_EQ(sleeve->transform().parent(), &puncher->transform());
    EXPECT_EQ(sleeve->transform().localScale().x, -1) << "the sleeve faces as the body does";
    auto* sleeveSprite = sleeve->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(sleeveSprite->sortingOrder, 22);
    EXPECT_EQ(engine::Color32::FromColor(sleeveSprite->color), (engine::Color32{0, 0, 0, 32}));
    EXPECT_EQ(sleeve->GetComponent<engine::Animator>()->currentState(), Animation::ATK_THOUSANDFANGPUNCH1);

    while (puncher->hitsDealt.empty()) RunFrames(1);
    EXPECT_EQ(sleeve->GetComponent<engine::Animator>()->currentState(), Animation::ATK_THOUSANDFANGPUNCH2);
    EXPECT_FLOAT_EQ(puncher->moves[0], -2) << "a left-facing fighter steps left";
    ASSERT_EQ(fang.swooshEffects.size(), 1u);
    // Refers to an element of the stance's own collection, so it is read only before more frames
    // run. After that the renderer is followed through a separate Ref.
    const auto& swoosh = fang.swooshEffects[0];
    EXPECT_EQ(swoosh.initialSpriteIndex, 3) << "three frames per punch frame; the second frame shows";
    EXPECT_EQ(swoosh.spriteRenderer->sprite, prefabs->thousandFangEffects[3]);
    EXPECT_EQ(swoosh.spriteRenderer->sortingOrder, 9);
    // The tint is 1.2 times the body's colour: 0.5 becomes 0.6 in red and 0.75 becomes 0.9 in
    // blue.
    EXPECT_NEAR(swoosh.spriteRenderer->color.r, 0.6f, 1e-5);
    EXPECT_NEAR(swoosh.spriteRenderer->color.b, 0.9f, 1e-5);
    EXPECT_NEAR(swoosh.spriteRenderer->color.a, 0.2f, 1e-5);

    // Each swoosh shows three frames, a sixth of a second apart, fainter each time, then goes.
    engine::Ref<engine::SpriteRenderer> first = swoosh.spriteRenderer;
    const float swooshStep = fang.lastSwooshFrameChange;
    while (fang.lastSwooshFrameChange == swooshStep) RunFrames(1);
    EXPECT_EQ(first->sprite, prefabs->thousandFangEffects[4]);
    EXPECT_NEAR(first->color.a, 0.14f, 1e-5);
    // Two more frame changes, a sixth of a second each, take about 0.33 s, so the swoosh must be
    // gone by then.
    RunSeconds(0.4);
    EXPECT_FALSE(first) << "gone after its third frame";

    engine::Ref<WornPiece> sleeveRef(sleeve);
    std::vector<engine::Ref<engine::SpriteRenderer>> live;
    // Taken before CleanUp, because a Ref turns false once its object is gone and can still be
    // asked afterwards.
    for (const auto& s : fang.swooshEffects) live.push_back(s.spriteRenderer);
    ASSERT_FALSE(live.empty());
    fang.CleanUp(*puncher);
    puncher->fsm.reset();
    RunFrames(1);
    EXPECT_FALSE(sleeveRef);
    for (const auto& s : live) EXPECT_FALSE(s);
}

// The player's flurry as its machine wires it: A, A from the ready pose starts it (and resets the
// strike counter); it lasts while A keeps being pressed and ends 0.19 s after the last press; A, A
// from the recovery pose starts it again without the reset.
class FangFlurryTest : public ThousandFangTest {
protected:
    FangFlurryTest() {
        SetUpFight();
        auto graph = std::make_shared<StateGraph<Kicker>>();
        ready = &graph->Add<AnimationState<Kicker>>(Animation::ATK_THOUSANDFANGSTANCE);
        fang = &graph->Add<Fang>();
        recovery = &graph->Add<AnimationState<Kicker>>(Animation::ATK_THOUSANDFANGSTANCE);
        auto stamina = std::make_shared<HasStamina<Kicker>>(Fang::INITIAL_STAMINA_COST);
        // Used for its side effect: it clears the counter whenever it is asked and never refuses,
        // so it stands after the combo and stamina conditions. The recovery edge leaves it out,
        // which is what lets the counter go on.
        auto resetCounter = std::make_shared<GenericCondition<Kicker>>([](Kicker& k) {
            k.thousandFangStrikeCounter = 0;
            return true;
        });
        // Also moves lastAPress forward each time it is asked during the first 0.1 s in the state
        // or while A is down. With no taps, the last such moment is just under 0.1 s, so the
        // flurry ends at about 0.29 s at the latest, give or take a frame.
        auto window = std::make_shared<GenericCondition<Kicker>>([this](Kicker& k) {
            const float now = Now();
            if (now - k.lastStateChangeTime < 0.1f || aPressed) lastAPress = now;
            return k.IsCurrentStateDone() || now >= lastAPress + 0.19f;
        });
        ready->MovesTo(*fang, combo, stamina, resetCounter);
        fang->MovesTo(*recovery, window);
        recovery->MovesTo(*fang, combo, stamina, std::make_shared<InStateFor<Kicker>>(0.27f));
        Drive(*puncher, graph, *ready);
    }

    // The flag stays up for one whole frame so that the window condition sees it when the machine
    // updates.
    void PressA() {
        aPressed = true;
        RunFrames(1);
        aPressed = false;
    }
    void DoCombo() {
        combo->value = true;
        RunFrames(1);
        combo->value = false;
    }
    // Compares addresses, since the ready and recovery poses share a type and an animation and
    // only identity tells the states apart.
    bool InFlurry() const { return &puncher->fsm->GetState() == fang; }

    std::shared_ptr<machinetest::Switch<Kicker>> combo = std::make_shared<machinetest::Switch<Kicker>>();
    bool aPressed = false;
    float lastAPress = 0;
    State<Kicker>* ready = nullptr;
    Fang* fang = nullptr;
    State<Kicker>* recovery = nullptr;
};

TEST_F(FangFlurryTest, TheFlurryLastsWhileATapsComeAndEndsAFifthOfASecondAfterTheLast) {
    // Any value but 0 would do; it makes the reset visible.
    puncher->thousandFangStrikeCounter = 9;
    RunFrames(1);
    DoCombo();
    ASSERT_TRUE(InFlurry());
    EXPECT_EQ(puncher->thousandFangStrikeCounter, 0) << "the counter restarts with the flurry";
    for (int i = 0; i < 4; ++i) {
        // Shorter than the 0.19 s window, so each tap arrives before the flurry lapses.
        RunSeconds(0.15);
        ASSERT_TRUE(InFlurry());
        PressA();
    }
    const float lastPress = Now();
    while (InFlurry()) RunFrames(1);
    const float ended = Now();
    EXPECT_GE(ended - lastPress, 0.19f - 1e-4f);
    EXPECT_LE(ended - lastPress, 0.19f + 1.0f / 60 + 1e-4f);
    EXPECT_EQ(&puncher->fsm->GetState(), recovery);

    // Again from the recovery pose: the counter goes on, and so does the rising cost.
    const int thrown = puncher->thousandFangStrikeCounter;
    // Ensures that the next punch is priced from COSTS[5] or later, well away from the 3.0 a reset
    // counter would give.
    ASSERT_GT(thrown, 4);
    const std::size_t paid = puncher->staminaCosts.size();
    // Outlasts the 0.27 s that the recovery pose must be held before a combo is accepted.
    RunSeconds(0.3);
    DoCombo();
    ASSERT_TRUE(InFlurry());
    while (puncher->staminaCosts.size() == paid) RunFrames(1);
    EXPECT_EQ(puncher->thousandFangStrikeCounter, thrown + 1);
    EXPECT_NEAR(puncher->staminaCosts.back().first, COSTS[static_cast<std::size_t>(thrown)], 0.001);
}

TEST_F(FangFlurryTest, WithoutFurtherTapsTheFlurryEndsSoonAfterItStarts) {
    RunFrames(1);
    DoCombo();
    ASSERT_TRUE(InFlurry());
    const float started = Now();
    while (InFlurry()) RunFrames(1);
    // The first tenth of a second counts as pressing.
    EXPECT_LE(Now() - started, 0.1f + 0.19f + 1.0f / 60 + 1e-4f);
    // Even the earliest refresh, on entry, holds the flurry open for the full 0.19 s.
    EXPECT_GE(Now() - started, 0.19f);
}

}  // namespace
