/*
 * Checks which colliders OverlapCircleAll returns for circles near, over and beyond a few boxes.
 * The Box helper places a collider on a layer, and Names runs the query and returns sorted object
 * names, so a test compares plain lists. The cases cover the reach of the circle, transforms moved
 * without a frame, filters, disabled colliders and unusable radii.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::BoxCollider2D;
using engine::Collider2D;
using engine::ContactFilter2D;
using engine::Physics2D;

class OverlapCircleTest : public testsupport::SceneTest {
protected:
    BoxCollider2D* Box(const std::string& name, engine::Vec3 at, engine::Vec2 size, int layer = 0) {
        engine::Object* o = Make(name);
        o->SetLayer(layer);
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->size = size;
        return box;
    }
    std::vector<std::string> Names(engine::Vec2 centre, float radius, const ContactFilter2D& filter = {}) {
        std::vector<std::string> names;
        for (Collider2D* c : Physics2D::For(scene)->OverlapCircleAll(centre, radius, filter)) {
            names.push_back(c->object().name());
        }
        // Sorted so that the tests do not depend on the order in which the query finds colliders.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(OverlapCircleTest, FindsTheBoxesTheCircleReachesAndNoneBeyond) {
    // Boxes 2 wide: their near edges lie 1 unit from their centres.
    Box("Touching", {3.9f, 0, 0}, {2, 2});
    // Its near edge is at -3.1, just outside a radius of 3, while Touching begins at 2.9, just
    // inside.
    Box("Beyond", {-4.1f, 0, 0}, {2, 2});
    // Lies wholly within the circle, so it must be found although the circle's line does not cross
    // it.
    Box("Around", {0, 0, 0}, {0.5f, 0.5f});
    // A corner out of reach although the box's bounds are within the circle's.
    Box("Corner", {3.2f, 3.2f, 0}, {2, 2});
    CloseBuild();
    // Corner is missing because its nearest point, (2.2, 2.2), is about 3.11 from the centre.
    EXPECT_EQ(Names({0, 0}, 3), (std::vector<std::string>{"Around", "Touching"}));
}

TEST_F(OverlapCircleTest, FollowsTransformsAndSkipsWhatTheFilterOrADisabledColliderLeavesOut) {
    BoxCollider2D* mover = Box("Mover", {50, 0, 0}, {2, 2});
    BoxCollider2D* off = Box("Off", {0, 0, 0}, {2, 2});
    Box("Player layer", {0, 1, 0}, {2, 2}, 8);
    CloseBuild();
    off->SetEnabled(false);
    // No frame runs before the query, so the query itself has to bring the body from x = 50 to the
    // transform's new place.
    mover->transform().SetPosition({1, 0, 0});
    EXPECT_EQ(Names({0, 0}, 1), (std::vector<std::string>{"Mover", "Player layer"}));

    ContactFilter2D onlyPlayers;
    onlyPlayers.SetLayerMask(engine::LayerMask::GetMask({"Player"}));
    EXPECT_EQ(Names({0, 0}, 1, onlyPlayers), (std::vector<std::string>{"Player layer"}));
}

TEST_F(OverlapCircleTest, ABadRadiusFindsNothing) {
    // Covers the centre, so the empty results below can only come from the radius.
    Box("Box", {0, 0, 0}, {2, 2});
    CloseBuild();
    EXPECT_TRUE(Names({0, 0}, -1).empty());
    EXPECT_TRUE(Names({0, 0}, std::numeric_limits<float>::quiet_NaN()).empty());
    // Zero is a valid radius and asks which colliders contain the point.
    EXPECT_EQ(Names({0, 0}, 0), (std::vector<std::string>{"Box"}));
}

}  // namespace
