/*
 * Checks ray and circle queries against boxes on named layers. The Box helper places a collider on
 * a layer looked up by name, and Mask builds a filter that lets through just the given layers. The
 * ray tests cover order, distance, range, masks, a start inside a collider and degenerate input;
 * the circle test covers reach and disabled colliders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::BoxCollider2D;
using engine::ContactFilter2D;
using engine::LayerMask;
using engine::Physics2D;

class Physics2DQueriesTest : public testsupport::SceneTest {
protected:
    BoxCollider2D* Box(const std::string& name, engine::Vec3 at, engine::Vec2 size, const char* layer = "Default") {
        engine::Object* o = Make(name);
        o->SetLayer(LayerMask::NameToLayer(layer));
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->size = size;
        return box;
    }
    // Static because it needs nothing from the scene; it can be called inline as a query argument.
    static ContactFilter2D Mask(std::initializer_list<std::string_view> layers) {
        ContactFilter2D filter;
        filter.SetLayerMask(LayerMask::GetMask(layers));
        return filter;
    }
};

TEST_F(Physics2DQueriesTest, TheFightersLayersHaveNames) {
    // NameToLayer returns -1 for an unknown name, so a value of at least 0 means that the layer
    // exists.
    EXPECT_GE(LayerMask::NameToLayer("Obstacle"), 0);
    EXPECT_GE(LayerMask::NameToLayer("CantWalkThrough"), 0);
    EXPECT_NE(LayerMask::NameToLayer("Obstacle"), LayerMask::NameToLayer("CantWalkThrough"));
    EXPECT_NE(LayerMask::NameToLayer("Obstacle"), LayerMask::NameToLayer("Player"));
}

TEST_F(Physics2DQueriesTest, RaycastAllReturnsEveryHitNearestFirstWithinTheMask) {
    // Made far one first, so the order cannot come from creation order.
    Box("far", {20, 0}, {2, 2}, "Obstacle");
    Box("near", {10, 0}, {2, 2}, "CantWalkThrough");
    Box("other layer", {5, 0}, {2, 2}, "Player");
    Box("beyond", {40, 0}, {2, 2}, "Obstacle");
    Box("above", {15, 10}, {2, 2}, "Obstacle");

    // The ray runs from the origin along x for 30 units. "other layer" stands in its way from 4 to
    // 6 but is masked out and does not block it; "beyond" begins at 39, and "above" has its lower
    // edge at y = 9.
    const auto hits =
        Physics2D::For(scene)->RaycastAll({0, 0}, {1, 0}, 30, Mask({"Obstacle", "CantWalkThrough"}));
    // ASSERT guards the indexing below.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider->object().name(), "near");
    // Distance runs to the surface, not the centre: 10 - 1 = 9 here and 20 - 1 = 19 for the far
    // box.
    EXPECT_FLOAT_EQ(hits[0].distance, 9);
    EXPECT_FLOAT_EQ(hits[0].point.x, 9);
    EXPECT_EQ(hits[1].collider->object().name(), "far");
    EXPECT_FLOAT_EQ(hits[1].distance, 19);

    // Backwards along the same line meets nothing.
    EXPECT_TRUE(Physics2D::For(scene)->RaycastAll({0, 0}, {-1, 0}, 30, Mask({"Obstacle"})).empty());
}

TEST_F(Physics2DQueriesTest, ARayStartingInsideAColliderHitsItAtDistanceZero) {
    Box("around", {0, 0}, {4, 4});
    // The empty filter lets the default layer through, on which the box was made.
    const auto hits = Physics2D::For(scene)->RaycastAll({0, 0}, {1, 0}, 10, {});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].distance, 0);
}

TEST_F(Physics2DQueriesTest, ADegenerateRayMeetsNothing) {
    Box("around", {0, 0}, {4, 4});
    // The ray starts inside the box, where a valid one would report a hit at distance 0, so an
    // empty result shows that the zero direction was rejected. The negative length below works the
    // same way.
    EXPECT_TRUE(Physics2D::For(scene)->RaycastAll({0, 0}, {0, 0}, 10, {}).empty());
    EXPECT_TRUE(Physics2D::For(scene)->RaycastAll({0, 0}, {1, 0}, -1, {}).empty());
}

TEST_F(Physics2DQueriesTest, OverlapCircleAllFindsWhatTouchesTheCircle) {
    Box("inside", {1, 0}, {1, 1});
    Box("edge", {0, 2.2f}, {1, 1});  // its lower edge at 1.7, inside a radius of 2
    Box("outside", {5, 0}, {1, 1});
    // Spans y from -1.5 to -0.5, well within the circle, so only being disabled keeps it out.
    BoxCollider2D* off = Box("disabled", {0, -1}, {1, 1});
    off->SetEnabled(false);

    std::vector<std::string> names;
    for (auto* c : Physics2D::For(scene)->OverlapCircleAll({0, 0}, 2, {})) names.push_back(c->object().name());
    // The order of the results is not part of what is tested.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"edge", "inside"}));
}

}  // namespace
