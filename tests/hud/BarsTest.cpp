/*
 * Checks how wide and in what colour the gauges that follow a fighter's figures are drawn. The
 * tests put a gauge on a sliced sprite, change the fighter's figures or report a hit, run frames
 * so that the gauge redraws, and read the result back from the sprite. Health is set after the
 * fighter's first frame, which would otherwise fill it again. The last test also stops the game
 * clock, to tell real time from game time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "fighters/Character.h"
#include "hud/ExperienceBar.h"
#include "hud/FighterBars.h"
#include "hud/StaminaDelayBar.h"
#include "tests/shell/ShellFixture.h"

namespace {

using shelltest::ShellTest;

constexpr float FULL = 50;
constexpr engine::Color GAUGE_COLOR{0.8f, 0.2f, 0.2f, 1};

class BarsTest : public ShellTest {
protected:
    // A gauge as the HUD places it: a sliced sprite 50 wide and 4 high.
    template <typename Gauge>
    Gauge* MakeGauge(engine::Transform* parent = nullptr) {
        // The sprite has its size and colour before the gauge is added, since the gauge is
        // expected to scale that width and to keep that colour as its own.
        auto* o = Make("Gauge", parent);
        auto* sprite = o->AddComponent<engine::SpriteRenderer>();
        sprite->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
        sprite->size = {FULL, 4};
        sprite->color = GAUGE_COLOR;
        return o->AddComponent<Gauge>();
    }
    // Reads the drawn size, not the size field, which MakeGauge set to the full width.
    static float Width(const engine::Component* gauge) {
        return gauge->GetComponent<engine::SpriteRenderer>()->DrawnSize().x;
    }
    static bool IsWhite(const engine::Component* gauge) {
        return gauge->GetComponent<engine::SpriteRenderer>()->color == engine::Color::White();
    }
};

TEST_F(BarsTest, FractionTable) {
    enum class Kind { HEALTH, KI, STAMINA, ZONE, EXPERIENCE };
    struct Case {
        Kind kind;
        double value, maximum;
        float fraction;
    };
    // The zone gauge covers the lowest quarter of the stamina: with a maximum of 100 it is full
    // from 25 up, and 10 gives 10 / 25 = 0.4. Values above the maximum stay at 1.
    const Case cases[] = {
        {Kind::HEALTH, 0, 100, 0},      {Kind::HEALTH, 120, 100, 1},    {Kind::HEALTH, 50, 100, 0.5f},
        {Kind::HEALTH, 0, 0, 0},  // no maximum: empty, not a width that is not a number
        {Kind::KI, 25, 100, 0.25f},     {Kind::STAMINA, 30, 100, 0.3f}, {Kind::ZONE, 30, 100, 1},
        {Kind::ZONE, 25, 100, 1},       {Kind::ZONE, 10, 100, 0.4f},    {Kind::ZONE, 0, 100, 0},
        {Kind::EXPERIENCE, 150, 100, 1}, {Kind::EXPERIENCE, 25, 100, 0.25f},
    };
    RunFrames(1);  // the player starts at full health; the table sets his figures after that
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + ": " + std::to_string(c.value) + " of " +
                     std::to_string(c.maximum));
        const auto v = static_cast<float>(c.value), m = static_cast<float>(c.maximum);
        engine::Component* gauge = nullptr;
        switch (c.kind) {
            case Kind::HEALTH:
                player->health = v;
                player->maxHealth = m;
                gauge = MakeGauge<HealthBar>();
                break;
            case Kind::KI:
                player->ki = v;
                player->maxKi = m;
                gauge = MakeGauge<KiBar>();
                break;
            case Kind::STAMINA:
            case Kind::ZONE:
                player->stamina = v;
                player->maxStamina = m;
                // The conditional operator needs one type for both branches, so the first is cast
                // to the base and the second converts to it.
                gauge = c.kind == Kind::ZONE ? static_cast<engine::Component*>(MakeGauge<StaminaExhaustionZoneBar>())
                                             : MakeGauge<StaminaBar>();
                break;
            case Kind::EXPERIENCE:
                player->exp = c.value;
                player->expRequired = c.maximum;
                gauge = MakeGauge<ExperienceBar>();
                break;
        }
        RunFrames(2);
        EXPECT_NEAR(Width(gauge), FULL * c.fraction, 1e-4);
        EXPECT_EQ(gauge->GetComponent<engine::SpriteRenderer>()->DrawnSize().y, 4);
        // The gauge goes before the next case sets its figures, and the extra frame lets the
        // removal take effect.
        scene.Destroy(&gauge->object());
        RunFrames(1);
    }
}

TEST_F(BarsTest, KiDropFlashesFromTheNextFrameForATenthOfASecond) {
    player->ki = 50;
    auto* gauge = MakeGauge<KiBar>();
    RunFrames(2);
    EXPECT_FALSE(IsWhite(gauge));
    EXPECT_EQ(gauge->baseColor, engine::Color32::FromColor(GAUGE_COLOR));

    player->ki = 40;
    RunFrames(1);
    EXPECT_FALSE(IsWhite(gauge));  // the drop is seen after this frame's redraw
    RunFrames(1);
    EXPECT_TRUE(IsWhite(gauge));
    // 40 of 100 ki gives 20 of the 50 units: the flash changes the colour and leaves the width
    // right.
    EXPECT_NEAR(Width(gauge), FULL * 0.4f, 1e-4);
    RunSeconds(0.05);
    EXPECT_TRUE(IsWhite(gauge));
    // 0.05 s and 0.1 s together are past the tenth of a second, so the colour must be back.
    RunSeconds(0.1);
    EXPECT_FALSE(IsWhite(gauge));
    // Compared after a trip through Color32, the form in which the gauge keeps its base colour, as
    // a direct comparison could differ by rounding.
    EXPECT_EQ(gauge->GetComponent<engine::SpriteRenderer>()->color, engine::Color32::FromColor(GAUGE_COLOR).ToColor());

    player->ki = 90;  // a rise does not flash
    RunFrames(3);
    EXPECT_FALSE(IsWhite(gauge));
}

TEST_F(BarsTest, OnlyASuccessfulBlockFlashesTheStaminaGauge) {
    auto* gauge = MakeGauge<StaminaBar>();
    RunFrames(1);
    struct Hit {
        bool wasBlocking, blockSuccessful, flashes;
    };
    for (const Hit& hit : {Hit{false, false, false}, Hit{true, false, false}, Hit{false, true, false},
                           Hit{true, true, true}}) {
        player->onHitListeners.Invoke(hit.wasBlocking, hit.blockSuccessful);
        RunFrames(1);
        EXPECT_EQ(IsWhite(gauge), hit.flashes) << hit.wasBlocking << hit.blockSuccessful;
        // Lets a flash run out, so that the cases do not depend on their order.
        RunSeconds(0.2);
    }
    // A gauge that goes stops listening; the fighter's hits go on.
    scene.Destroy(&gauge->object());
    RunFrames(1);
    // Zero shows that the gauge took its own listener off; otherwise the next call would reach a
    // destroyed gauge.
    EXPECT_EQ(player->onHitListeners.Count(), 0u);
    player->onHitListeners.Invoke(true, true);
}

TEST_F(BarsTest, AGaugeInsideAFighterFollowsThatFighter) {
    auto* enemyObject = Make("Enemy");
    auto* enemy = enemyObject->AddComponent<Character>();
    // The holder between fighter and gauge shows that the search goes further up than the direct
    // parent.
    auto* holder = Make("Gauges", &enemyObject->transform());
    auto* enemyGauge = MakeGauge<HealthBar>(&holder->transform());
    auto* hudGauge = MakeGauge<HealthBar>();
    RunFrames(1);  // the fighters start at full health
    enemy->health = 20;
    player->health = 70;
    RunFrames(1);
    EXPECT_EQ(enemyGauge->source.get(), enemy);
    EXPECT_EQ(hudGauge->source.get(), player);
    EXPECT_NEAR(Width(enemyGauge), FULL * 0.2f, 1e-4);
    EXPECT_NEAR(Width(hudGauge), FULL * 0.7f, 1e-4);
}

// The delay gauge follows a growing pause at once and a shrinking one every 0.25 s of real time,
// also while the game clock stands still.
TEST_F(BarsTest, DelayGaugeRefreshesOnRealTime) {
    auto* gauge = MakeGauge<StaminaDelayBar>();
    // The fighter's own countdown would move the pause under the gauge; this test sets it by hand.
    player->SetEnabled(false);
    RunFrames(1);
    EXPECT_EQ(Width(gauge), 0);
    engine::Time::SetTimeScale(0);
    RunSeconds(0.3);

    // The full width stands for 8 seconds: 4 / 8 gives 25 units, 2 / 8 gives 12.5 and 8 / 8 the
    // whole 50.
    player->noStaminaRegenTime = 4;
    RunFrames(1);
    EXPECT_NEAR(Width(gauge), FULL * 0.5f, 1e-4);  // grew: at once
    player->noStaminaRegenTime = 2;
    RunFrames(1);
    EXPECT_NEAR(Width(gauge), FULL * 0.5f, 1e-4);  // shrank: not yet
    RunSeconds(0.25);
    EXPECT_NEAR(Width(gauge), FULL * 0.25f, 1e-4);
    player->noStaminaRegenTime = 8;
    RunFrames(1);
    EXPECT_NEAR(Width(gauge), FULL, 1e-4);
    // The time scale is set through a static call, so it is put back before the test ends.
    engine::Time::SetTimeScale(1);
}

}  // namespace
