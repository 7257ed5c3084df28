// Laying out the UI: a grid of cells for a container's children, and where a sprite without a
// rectangle of its own (a body or an item shown in a screen) stands inside the nearest rectangle.
#include <gtest/gtest.h>

#include "engine/GridLayout.h"
#include "engine/Transform.h"
#include "engine/UIRect.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Rect;
using engine::Vec2;

void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_FLOAT_EQ(got.height, want.height);
}

class UILayoutTest : public testsupport::SceneTest {
protected:
    // A root rectangle at (100, 100) from the screen's corner, 200 by 100: its centre is (200, 150).
    engine::UIRect* Owner(engine::Transform* parent = nullptr) {
        auto* rect = Make("Owner", parent)->AddComponent<engine::UIRect>();
        rect->anchor = {0, 0};
        rect->pivot = {0, 0};
        rect->anchoredPosition = {100, 100};
        rect->size = {200, 100};
        return rect;
    }
};

TEST_F(UILayoutTest, ASpriteWithoutARectangleStandsByItsTransformInTheNearestOne) {
    const struct {
        const char* what;
        engine::Vec3 ownerScale;
        engine::Vec3 at;
        engine::Vec3 scale;
        Rect want;
    } cases[] = {
        // 2 x (1 by 3) world units at 12 UI units each, centred 10 right and 5 down of the centre.
        {"plain", {1, 1, 1}, {10, -5, 0}, {2, 2, 1}, {198, 109, 24, 72}},
        {"mirrored", {1, 1, 1}, {10, -5, 0}, {-2, 2, 1}, {198, 109, 24, 72}},
        // Scaling the owner scales what it holds, its place too.
        {"in a scaled owner", {4, 4, 1}, {10, 0, 0}, {1, 1, 1}, {216, 78, 48, 144}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::UIRect* owner = Owner();
        owner->transform().SetLocalScale(c.ownerScale);
        engine::Object* sprite = Make("Sprite", &owner->transform());
        sprite->transform().SetLocalPosition(c.at);
        sprite->transform().SetLocalScale(c.scale);
        ExpectRect(engine::UIRect::PlaceByTransform(sprite->transform(), *owner, {1, 3}, 12), c.want);
    }

    // A scale above the owner counts for neither its place nor its size.
    engine::Object* scaled = Make("Scaled");
    scaled->transform().SetLocalScale({2, 2, 1});
    engine::UIRect* owner = Owner(&scaled->transform());
    engine::Object* deep = Make("Holder", &owner->transform());
    engine::Object* sprite = Make("Sprite", &deep->transform());
    sprite->transform().SetLocalPosition({10, 0, 0});
    ExpectRect(engine::UIRect::PlaceByTransform(sprite->transform(), *owner, {1, 1}, 12),
               Rect{owner->ScreenRect().x + 100 + 10 - 6, owner->ScreenRect().y + 50 - 6, 12, 12});
}

TEST_F(UILayoutTest, AGridLaysItsChildrenOutInRowsFromTheTopLeft) {
    engine::Object* grid = Make("Grid");
    grid->AddComponent<engine::UIRect>()->size = {250, 400};
    auto* layout = grid->AddComponent<engine::GridLayout>();
    layout->cellSize = {100, 100};
    layout->spacing = {10, 10};
    const auto cell = [&](const char* name) {
        auto* rect = Make(name, &grid->transform())->AddComponent<engine::UIRect>();
        rect->size = {5, 5};
        return rect;
    };
    engine::UIRect* a = cell("A");
    Make("No rectangle", &grid->transform());
    engine::UIRect* hidden = cell("Hidden");
    hidden->object().SetActive(false);
    engine::UIRect* b = cell("B");
    engine::UIRect* c = cell("C");
    EXPECT_EQ(layout->Columns(), 2);
    RunFrames(1);
    for (engine::UIRect* r : {a, b, c}) {
        EXPECT_EQ(r->size, (Vec2{100, 100}));
        EXPECT_EQ(r->anchor, (Vec2{0, 1}));
        EXPECT_EQ(r->pivot, (Vec2{0, 1}));
    }
    EXPECT_EQ(a->anchoredPosition, (Vec2{0, 0}));
    EXPECT_EQ(b->anchoredPosition, (Vec2{110, 0}));
    EXPECT_EQ(c->anchoredPosition, (Vec2{0, -110}));
    EXPECT_EQ(hidden->size, (Vec2{5, 5})) << "an inactive child takes no cell";

    // A child moved to the front takes the first cell in the next frame.
    c->transform().SetAsFirstSibling();
    RunFrames(1);
    EXPECT_EQ(c->anchoredPosition, (Vec2{0, 0}));
    EXPECT_EQ(a->anchoredPosition, (Vec2{110, 0}));
    EXPECT_EQ(b->anchoredPosition, (Vec2{0, -110}));

    // A grid narrower than one cell still has a column.
    grid->GetComponent<engine::UIRect>()->size = {50, 400};
    EXPECT_EQ(layout->Columns(), 1);
}

}  // namespace
