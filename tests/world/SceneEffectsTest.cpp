// The small scene effects: a mask's frames, repeating scenery, the pulsing scale, the frame-time
// readout on a stopped clock, and the levitation.
#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "tests/support/SceneFixture.h"
#include "world/SceneEffects.h"

namespace {

class SceneEffectsTest : public testsupport::SceneTest {
protected:
    // The readout test stops the clock with a scale of 0. Left like that, tests that run later in
    // the same process would find a clock that does not move.
    ~SceneEffectsTest() override { engine::Time::SetTimeScale(1); }
};

// At 10 frames a second each sprite has 0.1 seconds: a up to 0.1, b up to 0.2, then an empty mask.
// The checks fall at about 0.17 and 0.27 seconds, so b must get its full share before the mask
// empties.
TEST_F(SceneEffectsTest, AMaskShowsEveryFrameForItsShareAndEmptiesOnlyAfterTheLast) {
    engine::Object* o = Make("Mask");
    auto* mask = o->AddComponent<engine::SpriteMask>();
    auto* animate = o->AddComponent<AnimateSpriteMask>();
    const auto a = engine::MakeSprite("a");
    const auto b = engine::MakeSprite("b");
    animate->sprites = {a, b};
    animate->framesPerSecond = 10;
    RunFrames(1);
    EXPECT_EQ(mask->sprite, a);
    RunSeconds(0.15);
    EXPECT_EQ(mask->sprite, b) << "the last frame shows";
    EXPECT_FALSE(animate->IsDone());
    RunSeconds(0.1);
    EXPECT_EQ(mask->sprite, nullptr);
    EXPECT_TRUE(animate->IsDone());

    engine::Object* looping = Make("Looping mask");
    auto* loopMask = looping->AddComponent<engine::SpriteMask>();
    auto* loopAnimate = looping->AddComponent<AnimateSpriteMask>();
    loopAnimate->sprites = {a, b};
    loopAnimate->framesPerSecond = 10;
    loopAnimate->loop = true;
    loopAnimate->destroyOnFinish = true;
    // One pass lasts 0.2 seconds, so 0.25 falls in the second pass, on a again. Looping wins over
    // destroyOnFinish, because a loop has no finish.
    RunSeconds(0.25);
    EXPECT_EQ(loopMask->sprite, a) << "it starts over";
    EXPECT_FALSE(looping->IsBeingDestroyed());

    engine::Object* once = Make("Once");
    once->AddComponent<engine::SpriteMask>();
    auto* onceAnimate = once->AddComponent<AnimateSpriteMask>();
    onceAnimate->sprites = {a};
    onceAnimate->destroyOnFinish = true;
    RunSeconds(0.2);
    EXPECT_EQ(scene.FindObject("Once"), nullptr) << "destroyed when finished";
}

TEST_F(SceneEffectsTest, RepeatingSceneryCopiesItselfAheadOfThePlayerAndGoesOnceFarBehind) {
    engine::Object* playerObject = Make("Player");
    playerObject->AddComponent<Player>();
    engine::Object* tile = Make("Wall tile");
    tile->transform().SetPosition({100, 5, 0});
    auto* repeat = tile->AddComponent<RepeatLocation>();
    repeat->levelWidth = 300;
    repeat->repeatEveryXLoops = 2;
    // Gathers the positions sorted, so the checks do not depend on the order in which the tiles
    // are found. On the way it checks that copies keep the name and the height of the original.
    auto tiles = [this] {
        std::vector<float> xs;
        for (RepeatLocation* r : scene.FindComponents<RepeatLocation>()) {
            xs.push_back(r->transform().position().x);
            EXPECT_EQ(r->object().name(), "Wall tile");
            EXPECT_EQ(r->transform().position().y, 5);
        }
        std::sort(xs.begin(), xs.end());
        return xs;
    };
    RunFrames(2);
    // The copy stands at 100 + 2 * 300 = 700. It must not copy itself in turn while the player is
    // still near the start, or the row would go on growing.
    EXPECT_EQ(tiles(), (std::vector<float>{100, 700})) << "two widths on, one width's gap";
    // Beside the player at 700, the second tile now makes its own copy at 1300. The first, at 100,
    // is 600 behind, which is two widths, and is removed.
    playerObject->transform().SetPosition({700, 0, 0});
    RunFrames(3);
    EXPECT_EQ(tiles(), (std::vector<float>{700, 1300})) << "the first is two widths behind";
}

TEST_F(SceneEffectsTest, PulsateScaleShrinksFirstSwingsEverySecondAndPutsTheScaleBack) {
    engine::Object* o = Make("Pulse");
    o->transform().SetLocalScale({3, 3, 3});
    auto* pulse = o->AddComponent<PulsateScale>();
    pulse->minScale = {1, 1, 1};
    pulse->maxScale = {2, 2, 2};
    // The first frame starts the pulse, so the half second after it is measured from the largest
    // scale: 2 - 0.5 = 1.5, with the tolerance covering that extra frame.
    RunFrames(1);
    RunSeconds(0.5);
    const float half = o->transform().localScale().x;
    EXPECT_NEAR(half, 1.5f, 0.05f) << "shrinking from the largest";
    // About 1.1 seconds in all, just past the turn at one second, so the scale is a little above
    // its smallest and rising.
    RunSeconds(0.6);
    EXPECT_TRUE(pulse->goingUp);
    EXPECT_LT(o->transform().localScale().x, 1.2f);
    pulse->SetEnabled(false);
    EXPECT_EQ(o->transform().localScale().x, 3) << "back to the scale it found";

    engine::Object* still = Make("Still");
    auto* same = still->AddComponent<PulsateScale>();
    // With equal ends there is no distance to swing over, and the scale must simply stay at that
    // value through two turns.
    same->minScale = same->maxScale = {1.5f, 1.5f, 1.5f};
    RunSeconds(2);
    EXPECT_EQ(still->transform().localScale().y, 1.5f);
}

TEST_F(SceneEffectsTest, TheFrameTimeReadoutKeepsCountingWhileTheGameClockStands) {
    engine::Object* o = Make("FPS");
    auto* text = o->AddComponent<engine::Text>();
    o->AddComponent<FramesPerSecond>();
    // The readout has to measure real frame time, since the scaled time is 0 in each of these
    // frames. A frame of 1/60 second reads 16.7 ms.
    engine::Time::SetTimeScale(0);
    RunFrames(200);
    EXPECT_EQ(text->text, "16.7 ms (60 fps)");
    // A frame time of zero has no rate, so it is shown as 0 fps instead of being divided by.
    EXPECT_EQ(FramesPerSecond::Format(0), "0.0 ms (0 fps)");
}

TEST_F(SceneEffectsTest, ALevitatingItemLeavesItsParentAndFloatsAroundItsStartHeight) {
    engine::Object* parent = Make("Master");
    engine::Object* o = Make("Halo", &parent->transform());
    o->transform().SetPosition({0, 10, 0});
    o->AddComponent<ItemLevitate>();
    RunFrames(1);
    EXPECT_EQ(o->transform().parent(), nullptr);
    // Both extremes begin at the starting height and are widened after each single frame, so the
    // loop catches the turning points. At 60 frames a second it covers 10 seconds, and the swing
    // is 1.5 to each side of 10.
    float low = 10;
    float high = 10;
    for (int i = 0; i < 600; ++i) {
        RunFrames(1);
        low = std::min(low, o->transform().position().y);
        high = std::max(high, o->transform().position().y);
    }
    EXPECT_NEAR(low, 8.5f, 0.05f);
    EXPECT_NEAR(high, 11.5f, 0.05f);
}

}  // namespace
