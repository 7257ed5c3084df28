/*
 * Steps the faders and the camera fades frame by frame and checks opacity, timing and reported
 * state. The faders are tried on plain sprites first; the camera tests then drive Game, whose
 * black overlay is darkened by fin and cleared by fout. They hold the routine handles to learn
 * when a fade ends, and ask IsFadedOut and IsFadingInOrOut what Game makes of the state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/shell/ShellFixture.h"

namespace {

using shelltest::ShellTest;

// --- The faders themselves

TEST_F(ShellTest, FaderShowsStartValueFirstAndEndValueTheFrameAfterFinishing) {
    auto* o = Make("Sprite");
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    sprite->color = engine::Color{0.2f, 0.4f, 0.6f, 0.5f};
    auto* fade = o->AddComponent<FadeOut>();
    fade->FadeTime = 0.1f;  // six frames
    // What the sprite showed at the end of each frame, before that frame's destroys.
    engine::Ref<engine::SpriteRenderer> ref(sprite);
    std::vector<float> shown;
    // Without recording here the final 0 would be missed, because the object is destroyed in the
    // same frame; the ref check skips the frames after that.
    scene.endOfFrame().Add([&] {
        if (ref) shown.push_back(ref->color.a);
    });
    RunFrames(1);
    // The fader replaces the sprite's own opacity of 0.5 and leaves the colour channels as they
    // were.
    EXPECT_FLOAT_EQ(sprite->color.a, 1);  // the start value, exactly
    EXPECT_FLOAT_EQ(sprite->color.r, 0.2f);
    EXPECT_FLOAT_EQ(sprite->color.b, 0.6f);
    host.RunUntil([&] { return !ref || ref->color.a == 0; }, 20);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_FLOAT_EQ(shown.back(), 0);
    EXPECT_GT(shown[shown.size() - 2], 0);  // the step that reached 1 still showed the value before it
    // With DestroyOnFinish the object goes in the frame that shows the end value.
    EXPECT_FALSE(ref);
    EXPECT_EQ(scene.FindObject("Sprite"), nullptr);
}

TEST_F(ShellTest, FaderSkipsSpritesThatAreGone) {
    auto* o = Make("Parent");
    auto* own = o->AddComponent<engine::SpriteRenderer>();
    auto* child = Make("Child", &o->transform());
    child->AddComponent<engine::SpriteRenderer>();
    auto* fade = o->AddComponent<FadeIn>();
    fade->DestroyOnFinish = false;
    RunFrames(1);
    ASSERT_EQ(fade->renderers.size(), 2u);
    scene.Destroy(child);
    RunFrames(1);
    // The child collected above is destroyed by now; setting the opacity must pass over it and
    // still reach the parent's sprite.
    fade->SetAllOpacity(0.3f);
    EXPECT_FLOAT_EQ(own->color.a, 0.3f);
}

// --- Camera fades

TEST_F(ShellTest, FadeOutTwiceMakesOneFade) {
    RunFrames(1);
    engine::RoutineHandle first = game->FadeCameraOut();
    RunFrames(6);
    engine::RoutineHandle second = game->FadeCameraOut();
    float last = OverlayAlpha();
    bool monotonic = true;
    double secondEnded = -1;
    while (first.IsRunning()) {
        RunFrames(1);
        if (!second.IsRunning() && secondEnded < 0) secondEnded = Now();
        // Darkening may only raise the opacity: a second fade that started over would drop it back
        // towards 0.
        if (OverlayAlpha() < last) monotonic = false;
        last = OverlayAlpha();
        ASSERT_LT(Now(), 2);
    }
    const double firstEnded = Now();
    // The second routine is allowed to end one frame after the first, so it gets one more frame
    // before its end time is taken.
    RunFrames(1);
    if (secondEnded < 0) secondEnded = Now();
    EXPECT_TRUE(monotonic) << "the fade restarted";
    // The fade was asked for at 1/60 s, after the first frame. Its length is the fader's time plus
    // the margin, counted from the first call and not from the second, six frames later.
    EXPECT_NEAR(firstEnded, 1.0 / 60 + fin->FadeTime + Game::FADE_MARGIN, 2.0 / 60);
    EXPECT_LE(secondEnded - firstEnded, 1.0 / 60 + 1e-9);
    EXPECT_TRUE(game->IsFadedOut());
}

// The mirror image: a second fade back in starts nothing new and ends with the first.
TEST_F(ShellTest, FadeInTwiceMakesOneFade) {
    RunFrames(1);
    game->FadeCameraOutInstantly();
    engine::RoutineHandle first = game->FadeCameraIn();
    RunFrames(6);
    engine::RoutineHandle second = game->FadeCameraIn();
    float last = OverlayAlpha();
    bool monotonic = true;
    while (first.IsRunning()) {
        RunFrames(1);
        if (OverlayAlpha() > last) monotonic = false;
        last = OverlayAlpha();
        ASSERT_LT(Now(), 2);
    }
    const double firstEnded = Now();
    RunUntilDone(second, 1);
    EXPECT_TRUE(monotonic) << "the fade restarted";
    // Clearing the screen fades the black overlay out, so the time is that of fout, where the fade
    // to black uses fin.
    EXPECT_NEAR(firstEnded, 1.0 / 60 + fout->FadeTime + Game::FADE_MARGIN, 2.0 / 60);
    EXPECT_LE(Now() - firstEnded, 1.0 / 60 + 1e-9);
    EXPECT_FALSE(game->IsFadingInOrOut());
}

TEST_F(ShellTest, FadeInDuringFadeOutAbandonsIt) {
    RunFrames(1);
    engine::RoutineHandle out = game->FadeCameraOut();
    RunSeconds(0.2);
    engine::RoutineHandle in = game->FadeCameraIn();
    EXPECT_FALSE(out.IsRunning());
    float highest = 0;
    bool everFadedOut = false;
    RunFrames(1);
    EXPECT_FLOAT_EQ(OverlayAlpha(), 1);  // the fade back in starts from fully black
    const double start = Now();
    while (in.IsRunning()) {
        highest = std::max(highest, OverlayAlpha());
        // An opacity of 1 alone must not count as faded out: the abandoned fade never completed.
        everFadedOut = everFadedOut || game->IsFadedOut();
        RunFrames(1);
        ASSERT_LT(Now() - start, 2);
    }
    EXPECT_LE(highest, 1);
    EXPECT_FALSE(everFadedOut);
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0);
    EXPECT_FALSE(game->IsFadingInOrOut());
    EXPECT_FALSE(fin->enabled());
    EXPECT_FALSE(fout->enabled());
}

TEST_F(ShellTest, FadedOutOnlyAfterACompletedFade) {
    RunFrames(1);
    EXPECT_FALSE(game->IsFadingInOrOut());
    engine::RoutineHandle out = game->FadeCameraOut();
    bool fadedOutEarly = false;
    RunFrames(2);
    EXPECT_TRUE(game->IsFadingInOrOut());
    while (out.IsRunning()) {
        fadedOutEarly = fadedOutEarly || game->IsFadedOut();
        EXPECT_LE(OverlayAlpha(), 1);
        RunFrames(1);
    }
    EXPECT_FALSE(fadedOutEarly);
    EXPECT_TRUE(game->IsFadedOut());
    EXPECT_FLOAT_EQ(OverlayAlpha(), Game::FADED_OUT_OPACITY);
    RunSeconds(3);  // black stays black
    // Black counts as fading in this check even when nothing moves; it is false again once the
    // screen is clear.
    EXPECT_TRUE(game->IsFadingInOrOut());
    EXPECT_TRUE(game->IsFadedOut());
}

TEST_F(ShellTest, InstantFades) {
    RunFrames(1);
    // No frame runs between the calls, so both states must be set inside them.
    game->FadeCameraOutInstantly();
    EXPECT_TRUE(game->IsFadedOut());
    game->FadeCameraInInstantly();
    EXPECT_FALSE(game->IsFadingInOrOut());
}

TEST_F(ShellTest, CameraCacheAndEdges) {
    RunFrames(1);
    EXPECT_EQ(game->GetMainCamera(), camera);
    EXPECT_EQ(game->GetParallax(), follower);
    // The camera's size is half its height, so half the width is that times 16/9; with the camera
    // at x 0 the edges lie at minus and plus this value.
    const float halfWidth = CAMERA_SIZE * 16.0f / 9.0f;
    EXPECT_NEAR(game->GetLeftEdgeWorldPoint().x, -halfWidth, 1e-3);
    EXPECT_NEAR(game->GetRightEdgeWorldPoint().x, halfWidth, 1e-3);
    // The edge points lie on the near plane, in front of the camera at z -10.
    EXPECT_NEAR(game->GetRightEdgeWorldPoint().z, -10 + camera->nearClipPlane, 1e-4);
    game->DisableParallax();
    EXPECT_FALSE(follower->enabled());
    game->EnableParallax();
    EXPECT_TRUE(follower->enabled());
}

TEST_F(ShellTest, StartSetsTheDisplay) {
    RunFrames(1);
    EXPECT_EQ(Game::instance, game);
    EXPECT_EQ(engine::Display::vSyncCount(), 0);
    EXPECT_EQ(engine::Display::targetFrameRate(), 60);
}

}  // namespace
