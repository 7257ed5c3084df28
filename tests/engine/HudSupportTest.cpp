#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>

#include "engine/Color32.h"
#include "engine/SceneLocal.h"
#include "engine/ScrollView.h"
#include "engine/SpriteRenderer.h"
#include "tests/support/SceneFixture.h"

namespace {

TEST(Color32Test, FromColorClampsAndRoundsHalvesToEven) {
    struct Case {
        float channel;
        int expected;
    };
    const Case cases[] = {
        {0, 0},        {1, 255},          {-0.5f, 0},          {1.5f, 255},
        {0.5f, 128},   // 127.5, the one exact half a float channel can make
        {0.2f, 51},    {0.25f, 64},    {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        const engine::Color32 got = engine::Color32::FromColor({c.channel, 0, 0, 1});
        EXPECT_EQ(got.r, c.expected) << "channel " << c.channel;
        EXPECT_EQ(got.a, 255);
    }
    EXPECT_EQ(engine::Color32::FromColor(engine::Color32{12, 34, 56, 78}.ToColor()),
              (engine::Color32{12, 34, 56, 78}));
}

class HudSupportTest : public testsupport::SceneTest {};

TEST_F(HudSupportTest, DrawnWidthKeepsTheHeight) {
    auto* sliced = Make("Sliced")->AddComponent<engine::SpriteRenderer>();
    sliced->drawMode = engine::SpriteRenderer::DrawMode::TILED;
    sliced->size = {20, 3};
    sliced->SetDrawnWidth(5);
    EXPECT_EQ(sliced->DrawnSize(), (engine::Vec2{5, 3}));
    EXPECT_EQ(sliced->drawMode, engine::SpriteRenderer::DrawMode::TILED);

    // A simple sprite becomes sliced at its sprite's size first, so its height is the sprite's.
    auto* simple = Make("Simple")->AddComponent<engine::SpriteRenderer>();
    simple->sprite = engine::MakeSprite("gauge", {12, 2});
    simple->SetDrawnWidth(6);
    EXPECT_EQ(simple->drawMode, engine::SpriteRenderer::DrawMode::SLICED);
    EXPECT_EQ(simple->DrawnSize(), (engine::Vec2{6, 2}));
}

TEST_F(HudSupportTest, ScrollPositionIsClamped) {
    auto* view = Make("List")->AddComponent<engine::ScrollView>();
    EXPECT_EQ(view->verticalNormalizedPosition(), 1);
    view->SetVerticalNormalizedPosition(0.25f);
    EXPECT_EQ(view->verticalNormalizedPosition(), 0.25f);
    view->SetVerticalNormalizedPosition(3);
    EXPECT_EQ(view->verticalNormalizedPosition(), 1);
    view->SetVerticalNormalizedPosition(-1);
    EXPECT_EQ(view->verticalNormalizedPosition(), 0);
    view->SetHorizontalNormalizedPosition(std::nanf(""));
    EXPECT_EQ(view->horizontalNormalizedPosition(), 0);
}

engine::SceneLocal<std::deque<int>> queueOfTheScene;

TEST(SceneLocalTest, EachSceneStartsFresh) {
    {
        engine::Scene first;
        queueOfTheScene->push_back(1);
        queueOfTheScene->push_back(2);
        first.Step(1.0 / 60);
        EXPECT_EQ(queueOfTheScene->size(), 2u);  // kept through the scene's frames
    }
    // A scene made after the first is gone, quite possibly at the same address.
    auto second = std::make_unique<engine::Scene>();
    EXPECT_TRUE(queueOfTheScene->empty());
    queueOfTheScene->push_back(3);
    {
        // A newer scene has its own value; the older one's starts over when asked again.
        engine::Scene third;
        EXPECT_TRUE(queueOfTheScene->empty());
    }
    EXPECT_TRUE(queueOfTheScene->empty());
    second.reset();
    // Without a scene there is a value all the same.
    queueOfTheScene->push_back(4);
    EXPECT_EQ(queueOfTheScene->size(), 1u);
}

}  // namespace
