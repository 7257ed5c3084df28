/*
 * Checks the shadow kick's cost, cooldowns, blow, clashes, achievement and after-images against
 * Kicker, a fighter that records what the move asks of it. Some tests call Start and then
 * FixedUpdate by hand, with no frame in between, so the clock stands still and the outcome of a
 * single step can be read; others let the scene drive the kick through DriveAlone. The opponent is
 * set before the kick starts, and a target 5 away is already within the fighter's reach of 10.
 * Kicker::instance says who the player is; it, the use counter and the achievement list outlive a
 * row, so the tests that depend on them set them again each time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Decimal.h"
#include "shell/FadeOut.h"
#include "statemachine/ShadowKick.h"
#include "tests/statemachine/SpecialMoveTestFixture.h"

namespace {

using specialtest::Kicker;
using Kick = ShadowKick<Kicker>;

class ShadowKickTest : public specialtest::SpecialMoveTest {};

struct CostRow {
    std::string name;
    bool enemy;
    bool unlimited;
    // The amount asked for, before any discount: Kicker records the cost first and applies
    // staminaDiscount afterwards.
    float cost;
    float startCooldown;  // seconds from now; 0: none
    // Counted from the same moment as startCooldown and replacing it on a hit: an ordinary enemy
    // goes from 3 s to 30 s, while an unlimited one stays at 3 s.
    float hitCooldown;
};

TEST_F(ShadowKickTest, CostsAndCooldownsByKindOfKicker) {
    const std::vector<CostRow> rows{
        {"player", false, false, 25, 0, 30},
        {"enemy", true, false, 25, 3, 30},
        {"unlimited enemy", true, true, 12.5f, 3, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Kicker* kicker = MakeKicker(row.name, 0);
        kicker->enemy = row.enemy;
        kicker->unlimitedMoves = row.unlimited;
        Kicker* target = MakeKicker(row.name + " target", 5);
        // Gets no opponent, so its range check finds nobody however far it dashes.
        Kicker* nobody = MakeKicker(row.name + " misses", 0);
        nobody->enemy = row.enemy;
        nobody->unlimitedMoves = row.unlimited;
        RunFrames(1);
        // No frame runs between here and the end of the row, so each cooldown can be compared with
        // this time plus whole seconds.
        const float now = Now();

        Kick kick;
        kicker->opponent = engine::Ref<Kicker>(target);
        kick.Start(*kicker);
        ASSERT_EQ(kicker->staminaCosts.size(), 1u);
        EXPECT_FLOAT_EQ(kicker->staminaCosts[0].first, row.cost);
        EXPECT_FLOAT_EQ(kicker->staminaCosts[0].second, 3);
        EXPECT_FLOAT_EQ(kicker->shadowKickCooldownEndTime, row.startCooldown > 0 ? now + row.startCooldown : 0);
        kick.FixedUpdate(*kicker);
        EXPECT_TRUE(kick.IsDone(*kicker));
        EXPECT_FLOAT_EQ(kicker->shadowKickCooldownEndTime, now + row.hitCooldown);

        // A dash that reaches no one leaves only the start's cooldown.
        Kick miss;
        miss.Start(*nobody);
        for (int i = 0; i < 10; ++i) miss.FixedUpdate(*nobody);
        EXPECT_FALSE(miss.IsDone(*nobody));
        EXPECT_FLOAT_EQ(nobody->shadowKickCooldownEndTime, row.startCooldown > 0 ? now + row.startCooldown : 0);
    }
}

// The speed fraction is (speed - 20) / 180, so 92 gives 0.4 and 146 gives 0.7. Up to 0.4 the blow
// stays at its lightest; from there both values grow evenly until full speed.
TEST_F(ShadowKickTest, TheFasterTheKickTheHarderTheBlow) {
    struct Row {
        float speed;
        float damage;
        float knockback;
    };
    // Speed fractions 0, 0.4, 0.7, 0.8 and 1.
    for (const Row& row : {Row{20, 4, 0.15f}, Row{92, 4, 0.15f}, Row{146, 18, 0.375f}, Row{164, (4 + 28 * 2 / 3.0f) * 1.5f, 0.45f},
                           Row{200, 48, 0.6f}}) {
        SCOPED_TRACE(row.speed);
        const Kick::Blow blow = Kick::BlowAtSpeed(row.speed);
        // At 146 the growth is (0.7 - 0.4) / 0.6 = 0.5, so the damage is 4 + 28 * 0.5 = 18. The
        // rows at 0.8 and 1 are also multiplied by 1.5, which makes full speed (4 + 28) * 1.5 =
        // 48; the row at 0.7 is not.
        EXPECT_NEAR(blow.damage, row.damage, 1e-4);
        // The knockback grows from 0.15 to 0.6 s without the extra factor: at 164 it is 0.15 +
        // 0.45 * 2/3 = 0.45.
        EXPECT_NEAR(blow.knockbackTime, row.knockback, 1e-5);
    }
}

TEST_F(ShadowKickTest, AKickThatConnectsAtOnceIsLightAndOneAtFullSpeedShakesTheCamera) {
    Kicker* close = MakeKicker("close", 0);
    Kicker* closeTarget = MakeKicker("close target", 5);
    close->opponent = engine::Ref<Kicker>(closeTarget);
    Kick& quick = DriveAlone<Kick>(*close);
    RunSeconds(0.1);
    ASSERT_EQ(close->hitsDealt.size(), 1u);
    // Refers into the fighter's own record, so it must not be used once the fighter is destroyed
    // below.
    const auto& light = close->hitsDealt[0];
    EXPECT_EQ(light.target, closeTarget);
    EXPECT_NEAR(light.damage, 4, 1e-5);
    EXPECT_NEAR(light.knockbackTime, 0.15f, 1e-5);
    EXPECT_EQ(light.hitSound, prefabs->hitHardSound1);
    EXPECT_FLOAT_EQ(light.hitSoundVol, 0.2f);
    EXPECT_TRUE(light.shouldBleed);
    EXPECT_TRUE(quick.IsDone(*close));
    EXPECT_EQ(CountSounds(*close, prefabs->gutBlenderHitSound), 0);
    EXPECT_FLOAT_EQ(shake->shakeMagnitude, 0.7f) << "a slow kick does not shake the camera";
    scene.Destroy(&close->object());
    scene.Destroy(&closeTarget->object());

    Kicker* far = MakeKicker("far", 0);
    Kicker* farTarget = MakeKicker("far target", 120);
    far->opponent = engine::Ref<Kicker>(farTarget);
    DriveAlone<Kick>(*far);
    RunSeconds(1.4);
    ASSERT_EQ(far->hitsDealt.size(), 1u) << "the kick resolves once";
    // The target stands 120 away, which gives the dash room to reach full speed and deal the
    // heaviest blow.
    EXPECT_NEAR(far->hitsDealt[0].damage, 48, 1e-3);
    EXPECT_NEAR(far->hitsDealt[0].knockbackTime, 0.6f, 1e-5);
    EXPECT_FLOAT_EQ(shake->shakeMagnitude, 0.9f);
    EXPECT_EQ(CountSounds(*far, prefabs->gutBlenderHitSound), 1);
    EXPECT_GT(far->transform().position().x, 100) << "the dash goes on after the hit";
}

TEST_F(ShadowKickTest, TwoShadowKicksAreDecidedByPower) {
    struct Row {
        std::string name;
        // Compared with the kicker's default power of 100, so 110 and 90 are exactly the 1.1 and
        // 0.9 limits. Neither limit counts as a clash.
        int targetPower;
        bool dealtDamage;
        bool clash;
        bool counted;
    };
    const std::vector<Row> rows{
        {"1.1 times stronger beats the kick", 110, false, false, false},
        {"just below 1.1 times: a clash", 109, false, true, true},
        {"just above 0.9 times: a clash", 91, false, true, true},
        {"0.9 times: a plain hit", 90, true, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Kicker* kicker = MakeKicker(row.name, 0);
        // Makes the kicker the player, whose kicks are counted; a kick beaten by a stronger one is
        // not.
        Kicker::instance = kicker;
        Kicker* target = MakeKicker(row.name + " target", 5, -1);
        // Stands in for a machine in the ShadowKick state, since this target has no machine.
        target->shadowKicking = true;
        target->power = row.targetPower;
        kicker->opponent = engine::Ref<Kicker>(target);
        shadowKickUses = 0;
        Kick kick;
        kick.Start(*kicker);
        kick.FixedUpdate(*kicker);
        EXPECT_TRUE(kick.IsDone(*kicker)) << "the kick is over either way";
        EXPECT_EQ(kicker->hitsDealt.size(), row.dealtDamage ? 1u : 0u);
        EXPECT_EQ(CountSounds(*kicker, prefabs->blockBreakSound), row.clash ? 1 : 0);
        EXPECT_EQ(shadowKickUses, row.counted ? 1 : 0);
        if (row.clash) {
            ASSERT_EQ(kicker->knockbacks.size(), 1u);
            ASSERT_EQ(target->knockbacks.size(), 1u);
            // Each fighter is pushed away from the other's position, and the target is still at 5.
            EXPECT_FLOAT_EQ(kicker->knockbacks[0].first.x, 5);
            EXPECT_FLOAT_EQ(kicker->knockbacks[0].second, 0.2f);
            EXPECT_FLOAT_EQ(target->knockbacks[0].first.x, kicker->transform().position().x) << "from where the kicker is";
            EXPECT_FLOAT_EQ(target->knockbacks[0].second, 0.2f);
            EXPECT_EQ(kicker->flashes, std::vector<float>{0.1f});
            EXPECT_EQ(target->flashes, std::vector<float>{0.1f});
        } else {
            EXPECT_TRUE(kicker->knockbacks.empty());
            EXPECT_TRUE(target->flashes.empty());
        }
        scene.Destroy(&kicker->object());
        scene.Destroy(&target->object());
        RunFrames(1);
    }
}

TEST_F(ShadowKickTest, APlayerTwiceAsStrongTakesTheKickWithoutKnockBack) {
    // The enemy has the default power of 100, so 200 is exactly twice as strong and 199 just
    // short. The hit is dealt in both cases; only the knockback time drops to 0.
    for (int playerPower : {200, 199}) {
        SCOPED_TRACE(playerPower);
        Kicker* enemy = MakeKicker("enemy", 0);
        enemy->enemy = true;
        Kicker* player = MakeKicker("player", 5, -1);
        Kicker::instance = player;
        player->power = playerPower;
        enemy->opponent = engine::Ref<Kicker>(player);
        Kick kick;
        kick.Start(*enemy);
        kick.FixedUpdate(*enemy);
        ASSERT_EQ(enemy->hitsDealt.size(), 1u);
        EXPECT_FLOAT_EQ(enemy->hitsDealt[0].knockbackTime, playerPower == 200 ? 0 : 0.15f);
        scene.Destroy(&enemy->object());
        scene.Destroy(&player->object());
        RunFrames(1);
    }
}

TEST_F(ShadowKickTest, OnlyThePlayersKickOnTheShadowMasterEarnsItsAchievement) {
    struct Row {
        std::string name;
        bool kickerIsPlayer;
        int targetType;
        bool earned;
    };
    for (const auto& row : {Row{"player on the master", true, static_cast<int>(EnemyType::MASTER_SHADOW), true},
                            Row{"player on another enemy", true, static_cast<int>(EnemyType::MASTER_FANG), false},
                            Row{"enemy on the master", false, static_cast<int>(EnemyType::MASTER_SHADOW), false}}) {
        SCOPED_TRACE(row.name);
        achievementsAdded.clear();
        Kicker* kicker = MakeKicker(row.name, 0);
        // The only thing that marks the kicker as the player or not: its enemy flag stays false in
        // all three rows.
        Kicker::instance = row.kickerIsPlayer ? kicker : nullptr;
        Kicker* target = MakeKicker(row.name + " target", 5, -1);
        // IsEnemyOfType needs this flag as well as the type number.
        target->enemy = true;
        target->enemyType = row.targetType;
        kicker->opponent = engine::Ref<Kicker>(target);
        Kick kick;
        kick.Start(*kicker);
        kick.FixedUpdate(*kicker);
        EXPECT_EQ(achievementsAdded, row.earned ? std::vector{Player::Achievement::SHADOW_VS_SHADOW}
                                                : std::vector<Player::Achievement>{});
        scene.Destroy(&kicker->object());
        scene.Destroy(&target->object());
        RunFrames(1);
    }
}

TEST_F(ShadowKickTest, ObstaclesStopTheDashWhileDarkAfterImagesKeepComing) {
    Kicker* kicker = MakeKicker("kicker", 0);
    // MoveTransform shortens any step that would pass this point, so the fighter ends exactly at
    // 20 and then moves by 0. With no opponent set, no hit can end the kick.
    kicker->obstacleX = 20;
    Kick& kick = DriveAlone<Kick>(*kicker);
    std::vector<float> shadowTimes;
    bool checkedImage = false;
    for (int frame = 0; frame < 60; ++frame) {
        const float before = kick.lastShadow;
        RunFrames(1);
        // A changed lastShadow is the sign that this frame left a new after-image.
        if (kick.lastShadow == before) continue;
        shadowTimes.push_back(kick.lastShadow);
        if (checkedImage) continue;
        // Only the first image is examined: images come faster than the 0.25 s fade, so later
        // frames would find several FadeOut components at once.
        checkedImage = true;
        const auto fades = scene.FindComponents<FadeOut>();
        ASSERT_EQ(fades.size(), 1u);
        EXPECT_FLOAT_EQ(fades[0]->FadeTime, 0.25f);
        EXPECT_TRUE(fades[0]->DestroyOnFinish);
        engine::Transform& image = fades[0]->transform();
        ASSERT_EQ(image.childCount(), 1) << "one copy per body animator";
        engine::Object& copy = image.children()[0]->object();
        EXPECT_EQ(copy.transform().childCount(), 0) << "the copy leaves the part's children behind";
        auto* renderer = copy.GetComponent<engine::SpriteRenderer>();
        ASSERT_NE(renderer, nullptr);
        // Two below the body's own order of 10, so the image is drawn behind the fighter.
        EXPECT_EQ(renderer->sortingOrder, 8);
        EXPECT_FLOAT_EQ(copy.transform().position().z, -10);
        // The fade owns the alpha from its first frame; the tint gives the colour.
        const engine::Color32 tint = engine::Color32::FromColor(renderer->color);
        EXPECT_EQ((engine::Color32{tint.r, tint.g, tint.b, 103}), (engine::Color32{71, 62, 87, 103}));
        EXPECT_EQ(copy.GetComponent<engine::Animator>()->currentState(), Animation::ATK_SHADOWKICK);
    }
    EXPECT_FLOAT_EQ(kicker->transform().position().x, 20);
    ASSERT_GE(shadowTimes.size(), 10u);
    for (std::size_t i = 1; i < shadowTimes.size(); ++i) {
        const float gap = shadowTimes[i] - shadowTimes[i - 1];
        EXPECT_GT(gap, Kick::SHADOW_INTERVAL);
        // An image can come only on a physics step, so it may be up to one step later than the
        // interval; the last term allows for float rounding.
        EXPECT_LE(gap, Kick::SHADOW_INTERVAL + engine::Time::fixedDeltaTime() + 1e-4f);
    }
}

}  // namespace
