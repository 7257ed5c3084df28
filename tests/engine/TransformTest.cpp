/*
 * Checks how transforms combine a parent's position, rotation and scale, and what a change of
 * parent does to an object's placement, active state and order among siblings. Objects are made in
 * the fixture's scene, changed through local or world setters and read back at once, with no frame
 * run in between. Positions are compared within 1e-4, because rotation and division leave rounding
 * errors.
 */
#include <gtest/gtest.h>

#include "tests/support/SceneFixture.h"

namespace {

using testsupport::SceneTest;
using engine::Vec3;

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(SceneTest, WorldPlacementFollowsParentPositionScaleAndRotation) {
    auto* p = Make("p");
    p->transform().SetLocalPosition({10, 5, 0});
    p->transform().SetLocalScale({2, 2, 1});
    auto* c = Make("c", &p->transform());
    c->transform().SetLocalPosition({1, 0, 0});
    ExpectNear(c->transform().position(), {12, 5, 0});
    // The child's offset is scaled, then rotated, then moved: (1,0) becomes (2,0), the quarter
    // turn makes it (0,2), and the parent's (10,5) brings it to (10,7).
    p->transform().SetLocalRotation(90);
    ExpectNear(c->transform().position(), {10, 7, 0});
    c->transform().SetPosition({0, 0, 0});
    ExpectNear(c->transform().position(), {0, 0, 0});
}

TEST_F(SceneTest, ReparentingKeepsWorldPlacementUnlessAskedNot) {
    auto* a = Make("a");
    a->transform().SetLocalPosition({3, 4, 0});
    auto* b = Make("b");
    b->transform().SetLocalPosition({-1, 1, 0});
    b->transform().SetLocalScale({0.5f, 0.5f, 1});
    auto* c = Make("c", &a->transform());
    c->transform().SetLocalPosition({1, 1, 0});

    // World (4,5) is a's (3,4) plus the local (1,1). As b has scale 0.5, c needs a local scale of
    // 2 under it to keep its world scale of 1.
    c->transform().SetParent(&b->transform());
    ExpectNear(c->transform().position(), {4, 5, 0});
    ExpectNear(c->transform().lossyScale(), {1, 1, 1});
    EXPECT_EQ(a->transform().childCount(), 0);
    EXPECT_EQ(b->transform().GetChild(0), &c->transform());

    c->transform().SetParent(&a->transform(), false);
    // Under b (at -1,1, scale 0.5) the local position of world (4,5) is (10,8); it is kept as is.
    ExpectNear(c->transform().localPosition(), {10, 8, 0});
    // The kept (10,8) now counts from a at (3,4) with scale 1.
    ExpectNear(c->transform().position(), {13, 12, 0});
}

TEST_F(SceneTest, ReparentingIntoOwnChildIsRefused) {
    auto* a = Make("a");
    auto* b = Make("b", &a->transform());
    EXPECT_THROW(a->transform().SetParent(&b->transform()), engine::CheckFailure);
}

TEST_F(SceneTest, ReparentingUnderInactiveParentDisablesComponents) {
    struct Flag : engine::Component {
        int disables = 0;
        void OnDisable() override { ++disables; }
    };
    auto* hidden = Make("hidden");
    hidden->SetActive(false);
    auto* o = Make("o");
    auto* f = o->AddComponent<Flag>();
    // o itself is not switched off here; the inactive parent takes it out of the active hierarchy,
    // and its component must hear of that exactly once.
    o->transform().SetParent(&hidden->transform());
    EXPECT_EQ(f->disables, 1);
    EXPECT_FALSE(o->activeInHierarchy());
}

TEST_F(SceneTest, FindByPathAndSiblingOrder) {
    auto* root = Make("root");
    auto* options = Make("Options", &root->transform());
    auto* button = Make("Button", &options->transform());
    auto* second = Make("Second", &root->transform());
    EXPECT_EQ(root->transform().Find("Options/Button"), &button->transform());
    EXPECT_EQ(root->transform().Find("Options/Nothing"), nullptr);
    second->transform().SetAsFirstSibling();
    EXPECT_EQ(root->transform().GetChild(0), &second->transform());
    EXPECT_EQ(scene.FindObject("Button"), button);
}

}  // namespace
