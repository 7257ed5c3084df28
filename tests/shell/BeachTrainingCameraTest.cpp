/*
 * Checks the component that takes over the camera for the underwater training: while its object is
 * active, the normal follower is off, the camera is held between two edge markers and the player
 * wears a snorkel. Both tests build it inactive through MakeTracking and then switch its object
 * on, so SetActive marks the start and the end of the takeover. The player, the camera and its
 * follower come from the fixture.
 */
#include <gtest/gtest.h>

#include "engine/ParticleSystem.h"
#include "items/Equipment.h"
#include "shell/BeachTrainingCameraTracking.h"
#include "tests/shell/ShellFixture.h"

namespace {

using shelltest::ShellTest;

engine::Vec3 At(engine::Object* o) { return o->transform().position(); }

// --- The underwater training's camera

class BeachCameraTest : public ShellTest {
protected:
    // Half the view's width in world units: the camera size is half its height, scaled here for a
    // 16:9 screen.
    static constexpr float HALF_WIDTH = CAMERA_SIZE * 16.0f / 9.0f;

    BeachTrainingCameraTracking* MakeTracking() {
        auto* left = Make("Left edge");
        left->transform().SetPosition({-100, 0, 0});
        auto* right = Make("Right edge");
        right->transform().SetPosition({300, 0, 0});
        auto* o = Make("Beach camera");
        // Inactive before the component is added, so the edges and factories are set by the time a
        // test activates it.
        o->SetActive(false);
        auto* t = o->AddComponent<BeachTrainingCameraTracking>();
        t->leftEdge = left;
        t->rightEdge = right;
        t->makeSnorkel = [](int sortOrder) {
            Equipment::Data data;
            data.type = Equipment::Type::SNORKEL;
            Equipment* piece = Equipment::Create(data);
            piece->SetSortOrder(sortOrder);
            return piece;
        };
        t->bubblesPrefab = [](engine::Scene& s, engine::Transform* parent) {
            engine::Object* b = s.CreateObject("Bubbles", parent);
            auto* p = b->AddComponent<engine::ParticleSystem>();
            // Off at the start, so a playing system in a test shows that the tracking code started
            // it.
            p->playOnAwake = false;
            return b;
        };
        return t;
    }
};

TEST_F(BeachCameraTest, KeepsThePlayerFromTheRightEdgeWithinTheMarkers) {
    RunFrames(2);
    auto* tracking = MakeTracking();
    tracking->object().SetActive(true);
    EXPECT_FALSE(follower->enabled());
    RunFrames(1);
    EXPECT_NEAR(tracking->minX, -100 + HALF_WIDTH, 1e-3);
    EXPECT_NEAR(tracking->maxX, 300 - HALF_WIDTH, 1e-3);
    struct Case {
        float playerX, cameraX;
    };
    // The view's right edge is kept 40 past the player, then clamped. At 290 it would stand at
    // 330, so it stops at the marker at 300; at -150 the left edge stops at -100.
    for (const Case& c : {Case{50, 50 + 40 - HALF_WIDTH}, Case{-150, -100 + HALF_WIDTH}, Case{290, 300 - HALF_WIDTH}}) {
        playerObject->transform().SetPosition({c.playerX, 7, 0});
        RunFrames(1);
        EXPECT_NEAR(At(cameraObject).x, c.cameraX, 1e-3) << c.playerX;
        EXPECT_FLOAT_EQ(At(cameraObject).y, 0);
        EXPECT_FLOAT_EQ(At(cameraObject).z, -10);
    }
}

TEST_F(BeachCameraTest, PutsOnAndTakesOffTheSnorkel) {
    RunFrames(2);
    // The fighter rebuilds its animators once when it starts; count from there.
    const int refreshesAtStart = player->animatorRefreshes;
    auto* tracking = MakeTracking();
    tracking->object().SetActive(true);
    ASSERT_TRUE(tracking->snorkel);
    auto* snorkel = dynamic_cast<Equipment*>(tracking->snorkel.get());
    ASSERT_NE(snorkel, nullptr);
    EXPECT_EQ(snorkel->data.type, Equipment::Type::SNORKEL);
    EXPECT_EQ(snorkel->transform().parent(), &playerObject->transform());
    EXPECT_EQ(snorkel->transform().localPosition(), (engine::Vec3{}));
    EXPECT_EQ(snorkel->GetComponent<engine::SpriteRenderer>()->sortingOrder, 25);
    auto* bubbles = snorkel->object().GetComponentInChildren<engine::ParticleSystem>();
    ASSERT_NE(bubbles, nullptr);
    EXPECT_TRUE(bubbles->isPlaying());
    EXPECT_EQ(bubbles->object().GetComponent<engine::SpriteRenderer>(), nullptr);
    EXPECT_FALSE(player->IsFacingRight());
    EXPECT_EQ(player->animatorRefreshes, refreshesAtStart + 1);

    // The snorkel leaves the player at once but is destroyed later, so a Ref, which turns false on
    // destruction, is kept to check it after the next frame.
    engine::Ref<Equipment> worn(snorkel);
    tracking->object().SetActive(false);
    EXPECT_TRUE(follower->enabled());
    EXPECT_EQ(player->animatorRefreshes, refreshesAtStart + 2);
    EXPECT_EQ(playerObject->transform().childCount(), 0);
    RunFrames(1);
    EXPECT_FALSE(worn);
}

}  // namespace
