/*
 * Runs the camera behaviours in a simulated scene, a few frames at a time: the follower, the
 * boundary points that take the camera from it, the shakes and the fitting of the viewport to the
 * screen. The tests move the player or another target, run frames and compare positions. The
 * follower moves only in frames with a physics step, so many tests run two frames after a move. A
 * boundary point switches the follower off while it holds the camera, and it works only after
 * SetUpBoundaries has measured the view around the player.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>
#include <vector>

#include "engine/MeshRenderer.h"
#include "shell/CameraShake.h"
#include "shell/EnforceAspectRatio.h"
#include "shell/ParallaxSprite.h"
#include "tests/shell/ShellFixture.h"

namespace {

using shelltest::ShellTest;

engine::Vec3 At(engine::Object* o) { return o->transform().position(); }
void MoveBy(engine::Object* o, engine::Vec3 d) { o->transform().Translate(d); }

// --- The follower

TEST_F(ShellTest, ChainedFollowersMoveTargetFirstWhateverTheCallOrder) {
    // A is made before B, so the engine calls A first; A follows B, B follows the player.
    auto* a = Make("A");
    // Each follower keeps the offset it starts with: B is 2 from the player and A is 7 behind B.
    // When the player moves 10, B goes to 12 and A to 12 - 7 = 5.
    a->transform().SetPosition({-5, 3, 0});
    auto* followA = a->AddComponent<Parallax>();
    auto* b = Make("B");
    b->transform().SetPosition({2, 1, 0});
    auto* followB = b->AddComponent<Parallax>();
    followA->parallaxTarget = b;
    followB->parallaxTarget = playerObject;
    RunFrames(2);
    MoveBy(playerObject, {10, 0, 0});
    RunFrames(1);
    EXPECT_FLOAT_EQ(At(b).x, 12);
    EXPECT_FLOAT_EQ(At(a).x, 5);  // moved with B in the same frame, not a step behind
}

// Followers that follow each other, or themselves, take one step each and keep their offsets
// instead of recursing for ever.
TEST_F(ShellTest, FollowersInACycleStepOnceEach) {
    auto* a = Make("A");
    a->transform().SetPosition({-5, 3, 0});
    auto* followA = a->AddComponent<Parallax>();
    auto* b = Make("B");
    b->transform().SetPosition({2, 1, 0});
    auto* followB = b->AddComponent<Parallax>();
    followA->parallaxTarget = b;
    followB->parallaxTarget = a;
    auto* self = Make("Self");
    self->transform().SetPosition({7, 7, 0});
    self->AddComponent<Parallax>()->parallaxTarget = self;
    RunFrames(2);
    MoveBy(a, {10, 0, 0});
    RunFrames(1);
    // A steps first: it lets B follow it, then keeps its offset to B, so both end 10 further on.
    EXPECT_FLOAT_EQ(At(a).x, 5);
    EXPECT_FLOAT_EQ(At(b).x, 12);
    // More frames must add nothing: a cycle that fed on its own movement would drift away from 5
    // and 12.
    RunFrames(3);
    EXPECT_FLOAT_EQ(At(a).x, 5);
    EXPECT_FLOAT_EQ(At(b).x, 12);
    EXPECT_EQ(At(self), (engine::Vec3{7, 7, 0}));
    EXPECT_TRUE(followA->hasUpdatedThisFrame && followB->hasUpdatedThisFrame);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
}

TEST_F(ShellTest, NoPhysicsStepNoMove) {
    // With 0.01 s frames, only every other frame has a physics step.
    host.SetFrameStep(0.01);
    RunFrames(4);
    std::vector<bool> moved;
    for (int i = 0; i < 6; ++i) {
        const float before = At(cameraObject).x;
        MoveBy(playerObject, {1, 0, 0});
        const double fixedBefore = scene.clock().fixedTime;
        RunFrames(1);
        // The fixed clock moves on only in a frame that had a physics step, so it tells which
        // frames should move the camera.
        const bool stepped = scene.clock().fixedTime > fixedBefore;
        EXPECT_EQ(At(cameraObject).x != before, stepped) << i;
        moved.push_back(At(cameraObject).x != before);
    }
    // Both kinds of frame must have occurred, or the comparison in the loop would prove only half
    // the rule.
    EXPECT_NE(std::count(moved.begin(), moved.end(), true), 0);
    EXPECT_NE(std::count(moved.begin(), moved.end(), false), 0);
}

TEST_F(ShellTest, StoppedClockHoldsTheFollower) {
    RunFrames(2);
    engine::Time::SetTimeScale(0);
    MoveBy(playerObject, {5, 0, 0});
    RunFrames(5);
    EXPECT_FLOAT_EQ(At(cameraObject).x, 0);
    // The player's 5 units are not lost while time stands still: the follower catches up once the
    // scale is back at 1.
    engine::Time::SetTimeScale(1);
    RunFrames(2);
    EXPECT_FLOAT_EQ(At(cameraObject).x, 5);
}

TEST_F(ShellTest, FollowerWithoutTargetLogsOnceAndGoes) {
    auto* bubble = Make("Bubble");
    auto* follow = bubble->AddComponent<Parallax>();
    auto* speaker = Make("Speaker");
    follow->parallaxTarget = speaker;
    RunFrames(2);
    scene.Destroy(speaker);
    RunFrames(3);
    // Only the component goes; the bubble itself stays. The message still names the destroyed
    // target, so the follower has to know that name from before.
    EXPECT_EQ(bubble->GetComponent<Parallax>(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::INFO,
                        "Destroying Parallax component on Bubble because it now has a null parallax target. "
                        "Previously its target was Speaker"),
              1);
}

TEST_F(ShellTest, MaintainYFollowsSidewaysOnly) {
    auto* bubble = Make("Bubble");
    bubble->transform().SetPosition({0, 8, 0});
    auto* follow = bubble->AddComponent<Parallax>();
    follow->parallaxTarget = playerObject;
    follow->maintainY = true;
    RunFrames(2);
    for (int i = 0; i < 5; ++i) {
        const float bob = 8 + 0.1f * static_cast<float>(i);
        // The test sets y itself, from 8 up to 8.4, while the player climbs 3 each pass. The
        // follower must leave that y alone and match x only.
        bubble->transform().SetPosition({At(bubble).x, bob, 0});
        MoveBy(playerObject, {2, 3, 0});
        // With frames of 1/60 s and physics steps of 0.02 s, two frames are sure to include a
        // step.
        RunFrames(2);
        EXPECT_FLOAT_EQ(At(bubble).y, bob);
        EXPECT_FLOAT_EQ(At(bubble).x, At(playerObject).x);
    }
}

TEST_F(ShellTest, FollowerScrollsTheBackgroundTexture) {
    auto* background = Make("Background");
    background->transform().SetLocalScale({32, 1, 1});
    auto* mesh = background->AddComponent<engine::MeshRenderer>();
    mesh->sharedMaterial = std::make_shared<engine::Material>("sky");
    auto* follow = background->AddComponent<Parallax>();
    follow->parallaxTarget = playerObject;
    follow->parallaxAmount = 0.5f;
    RunFrames(2);
    MoveBy(playerObject, {10, 0, 0});
    RunFrames(2);
    // 64 over the background's x scale is 2; times 0.00156, times the 10 moved, times the amount
    // 0.5 gives an offset of 0.0156.
    const float expected = (64.0f / 32.0f) * 0.00156f * 10 * 0.5f;
    EXPECT_NEAR(mesh->sharedMaterial->GetTextureOffset("_MainTex").x, expected, 1e-6);
    // The offset lives in the shared material, so the follower puts it back to zero when it is
    // switched off.
    follow->SetEnabled(false);
    EXPECT_EQ(mesh->sharedMaterial->GetTextureOffset("_MainTex"), (engine::Vec2{0, 0}));
}

TEST_F(ShellTest, ResetReturnsToTheFirstPlaceAndTakesANewOffset) {
    RunFrames(2);
    ASSERT_EQ(follower->myInitialPosition, (engine::Vec3{0, 0, -10}));
    MoveBy(playerObject, {20, 0, 0});
    RunFrames(2);
    // The camera goes to its first place, x 0, and not to the player at 3. The new offset is
    // target minus camera: 3 - 0 in x and 0 - (-10) in z.
    playerObject->transform().SetPosition({3, 0, 0});
    follower->reset = true;
    RunFrames(1);
    EXPECT_FALSE(follower->reset);
    EXPECT_EQ(At(cameraObject), (engine::Vec3{0, 0, -10}));
    EXPECT_EQ(follower->targetOffset, (engine::Vec3{3, 0, 10}));
}

TEST_F(ShellTest, ParallaxSpriteMovesByAFractionOfTheCamera) {
    struct Case {
        float amount;
        float expectedX;
    };
    std::vector<engine::Object*> sprites;
    // A sprite starting at 100 moves by its amount times the camera's 10, so an amount of 0.25
    // adds 2.5.
    const std::vector<Case> cases = {{1, 110}, {0, 100}, {0.25f, 102.5f}};
    for (const Case& c : cases) {
        auto* s = Make("Hills");
        s->transform().SetPosition({100, 0, 0});
        s->AddComponent<ParallaxSprite>()->parallaxAmount = c.amount;
        sprites.push_back(s);
    }
    RunFrames(2);
    MoveBy(playerObject, {10, 0, 0});
    RunFrames(3);
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_FLOAT_EQ(At(sprites[i]).x, cases[i].expectedX) << i;
}

// --- Boundary points

class BoundaryTest : public ShellTest {
protected:
    static constexpr float HALF_WIDTH = CAMERA_SIZE * 16.0f / 9.0f;

    CameraBoundaryPoint* MakePoint(engine::Vec3 at) {
        auto* o = Make("Boundary");
        o->transform().SetPosition(at);
        o->AddComponent<engine::SpriteRenderer>();
        return o->AddComponent<CameraBoundaryPoint>();
    }
    // The frames let the scene start before the boundaries are measured from the player and the
    // view.
    void SetUp() override {
        RunFrames(2);
        CameraBoundaryPoint::SetUpBoundaries();
    }
    // Walks the player in steps, a physics step and a frame each.
    std::vector<float> Walk(float to, float step) {
        // Collects the camera's x after each step and stays empty if the player is already there.
        // The step must be above zero or the loop never ends; the last one is cut short so that
        // the player lands on the target.
        std::vector<float> camera;
        float x = At(playerObject).x;
        const float dir = to > x ? 1.0f : -1.0f;
        while ((to - x) * dir > 1e-4f) {
            x += dir * std::min(step, std::fabs(to - x));
            playerObject->transform().SetPosition({x, At(playerObject).y, 0});
            RunFrames(2);
            camera.push_back(At(cameraObject).x);
        }
        return camera;
    }
};

TEST_F(BoundaryTest, EdgeDistancesAreMeasuredOnce) {
    EXPECT_NEAR(CameraBoundaryPoint::leftEdgeDistance, HALF_WIDTH + 4.7f, 1e-3);
    EXPECT_NEAR(CameraBoundaryPoint::GetDistanceFromPlayerToRightEdge(), HALF_WIDTH - 4.7f, 1e-3);
    EXPECT_EQ(CameraBoundaryPoint::mainParallax, follower);
    playerObject->transform().SetPosition({50, 0, 0});
    // The player is now at 50 and the camera has not moved, so a second measurement would give
    // another distance. The call must keep the first one and log nothing new.
    CameraBoundaryPoint::SetUpBoundaries();
    EXPECT_NEAR(CameraBoundaryPoint::GetDistanceFromPlayerToRightEdge(), HALF_WIDTH - 4.7f, 1e-3);
    EXPECT_EQ(log.Count(engine::LogLevel::INFO, "Setting up CameraBoundaryPoints"), 1);
}

TEST_F(BoundaryTest, CameraStopsWithThePointInsideTheRightEdgeAndResumesWithoutAJump) {
    auto* point = MakePoint({60, 0, 0});
    RunFrames(1);
    EXPECT_FALSE(point->GetComponent<engine::SpriteRenderer>()->enabled());  // the marker is hidden
    // By the measured distance the point is reached when x + HALF_WIDTH - 4.7 = 60. The camera is
    // centred on the player at that moment, so the view's right edge, x + HALF_WIDTH, stands at
    // 64.7.
    Walk(50, 0.5f);
    EXPECT_TRUE(point->currentlyActive);
    EXPECT_EQ(CameraBoundaryPoint::activeBoundaryPoint, point);
    EXPECT_FALSE(follower->enabled());
    // The view's right edge stands 4.7 inside the point, however far the player walks on.
    const float rightEdge = game->GetRightEdgeWorldPoint().x;
    EXPECT_NEAR(rightEdge, 60 + 4.7f, 1e-3);
    Walk(58, 0.5f);
    EXPECT_NEAR(game->GetRightEdgeWorldPoint().x, rightEdge, 1e-4);
    // Walking back over the threshold hands the camera back to the follower.
    const auto back = Walk(20, 0.5f);
    EXPECT_TRUE(follower->enabled());
    EXPECT_FALSE(point->currentlyActive);
    EXPECT_FALSE(CameraBoundaryPoint::activeBoundaryPoint);
    float previous = At(cameraObject).x;
    for (std::size_t i = 0; i < back.size(); ++i) {
        // The camera may not move further than the player's step of 0.5. The first entry is
        // compared with the place where the camera was held, which is the edge less half a width.
        EXPECT_LE(std::fabs(back[i] - (i ? back[i - 1] : rightEdge - HALF_WIDTH)), 0.5f + 1e-3f) << i;
        previous = back[i];
    }
    EXPECT_FLOAT_EQ(previous, 20);
}

TEST_F(BoundaryTest, PointBehindHoldsOnceTheEdgeIsPassed) {
    MakePoint({-60, 0, 0});
    // Going left, the left distance counts: x - HALF_WIDTH - 4.7 = -60, which puts the view's left
    // edge, x - HALF_WIDTH, at -55.3.
    Walk(-45, 0.5f);
    // Held with the point 4.7 beyond the view's left edge.
    EXPECT_FALSE(follower->enabled());
    EXPECT_NEAR(game->GetLeftEdgeWorldPoint().x, -60 + 4.7f, 1e-3);
}

TEST_F(BoundaryTest, PointAtAnotherHeightNeverHolds) {
    struct Case {
        float dy;
        bool holds;
    };
    for (const Case& c : {Case{100, false}, Case{-100, false}, Case{30, true}, Case{-30.5f, false}}) {
        auto* point = MakePoint({40, c.dy, 0});
        playerObject->transform().SetPosition({0, 0, 0});
        Walk(35, 1);
        EXPECT_EQ(point->currentlyActive, c.holds) << c.dy;
        // Clears up for the next case. The old point must not hold the camera again, and a hold
        // leaves the follower off. Cancelling does not switch it back on, so EnableParallax is
        // needed as well.
        scene.Destroy(&point->object());
        Walk(0, 5);
        game->EnableParallax();
        CameraBoundaryPoint::CancelActiveBoundaryPoint();
    }
}

TEST_F(BoundaryTest, CancellingLeavesTheFollowerAlone) {
    auto* point = MakePoint({30, 0, 0});
    Walk(25, 1);
    ASSERT_TRUE(point->currentlyActive);
    // Cancelling only lets the point go. Whoever cancels must enable the follower separately if
    // the camera is to follow again.
    CameraBoundaryPoint::CancelActiveBoundaryPoint();
    EXPECT_FALSE(point->currentlyActive);
    EXPECT_FALSE(CameraBoundaryPoint::activeBoundaryPoint);
    EXPECT_FALSE(follower->enabled());
}

// Before the boundaries are set up a point holds nothing; the first set-up needs the player.
class BoundaryBeforeSetUpTest : public BoundaryTest {
protected:
    // Only the frames are run, so each test chooses when the boundaries are set up.
    void SetUp() override { RunFrames(2); }
};

TEST_F(BoundaryBeforeSetUpTest, APointHoldsNothingUntilTheBoundariesAreSetUp) {
    auto* point = MakePoint({30, 0, 0});
    const auto camera = Walk(28, 1);
    EXPECT_FALSE(point->currentlyActive);
    EXPECT_FALSE(CameraBoundaryPoint::activeBoundaryPoint);
    EXPECT_TRUE(follower->enabled());
    EXPECT_FLOAT_EQ(camera.back(), 28) << "the camera went on with the player";
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);

    // Back to the start, so that the player crosses the same threshold again, this time with the
    // distances measured.
    Walk(0, 5);
    CameraBoundaryPoint::SetUpBoundaries();
    Walk(28, 1);
    EXPECT_TRUE(point->currentlyActive) << "held once set up";
}

TEST_F(BoundaryBeforeSetUpTest, SettingUpWithoutThePlayerIsLoggedAndSetsNothing) {
    scene.Destroy(playerObject);
    RunFrames(1);
    ASSERT_EQ(Player::instance, nullptr);
    CameraBoundaryPoint::SetUpBoundaries();
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "CameraBoundaryPoint: cannot set up boundaries"));
    EXPECT_FALSE(CameraBoundaryPoint::mainParallax);
    EXPECT_EQ(CameraBoundaryPoint::leftEdgeDistance, 0);
    EXPECT_EQ(CameraBoundaryPoint::rightEdgeDistance, 0);
}

// --- Shake

TEST_F(ShellTest, ShakeEndsByItsDampingAndPutsTheObjectBack) {
    struct Case {
        float duration, damping, expectedLength;
    };
    // The length is the duration divided by the damping: 1 / 2 and 0.5 / 1 both give 0.5 s.
    for (const Case& c : {Case{1, 2, 0.5f}, Case{0.5f, 1, 0.5f}, Case{1, 1, 1}}) {
        auto* o = Make("Shaken");
        o->transform().SetLocalPosition({4, 5, 6});
        auto* shake = o->AddComponent<Shake>();
        // Switched off while its values are set; the shake starts when it is enabled below.
        shake->SetEnabled(false);
        RunFrames(1);
        shake->shakeMagnitude = 0.5f;
        shake->shakeDuration = c.duration;
        shake->dampingSpeed = c.damping;
        shake->SetEnabled(true);
        const double t0 = Now();
        float farthest = 0;
        // The component switches itself off at the end, which ends the loop. The limit of 3 s
        // keeps a shake that never stops from hanging the test.
        while (shake->enabled() && Now() - t0 < 3) {
            RunFrames(1);
            const engine::Vec3 d = o->transform().localPosition() - engine::Vec3{4, 5, 6};
            farthest = std::max(farthest, d.Magnitude());
            EXPECT_FLOAT_EQ(d.z, 0);
        }
        EXPECT_NEAR(Now() - t0, c.expectedLength, 2.5 / 60) << c.duration << "/" << c.damping;
        EXPECT_GT(farthest, 0);
        EXPECT_LE(farthest, 0.5f + 1e-5f);
        EXPECT_EQ(o->transform().localPosition(), (engine::Vec3{4, 5, 6}));
        EXPECT_FALSE(shake->IsShaking());
    }
}

TEST_F(ShellTest, ShakeStopAndTrigger) {
    auto* o = Make("Button");
    auto* shake = o->AddComponent<Shake>();
    shake->disableOnFinish = false;
    RunFrames(1);
    shake->TriggerShake(0.2f);
    EXPECT_TRUE(shake->IsShaking());
    EXPECT_FLOAT_EQ(shake->shakeMagnitude, 0.2f);
    // Still shaking after a second, so it is Stop that ends it here.
    RunSeconds(1);
    EXPECT_TRUE(shake->IsShaking());
    shake->Stop();
    EXPECT_FALSE(shake->IsShaking());
    EXPECT_TRUE(shake->enabled());  // disableOnFinish off
    EXPECT_EQ(o->transform().localPosition(), (engine::Vec3{}));
}

TEST_F(ShellTest, CameraShakeAddsToTheFollowerAndRestoresWhenItIsOff) {
    auto* shake = cameraObject->AddComponent<CameraShake>();
    shake->SetEnabled(false);
    RunFrames(2);
    // Follower on: the camera keeps following while it shakes.
    game->Screenshake(0.5f, 0.3f);
    // The shake notes at its start whether the follower was on, because it adds to a moving camera
    // but works around a fixed place when the follower is off.
    EXPECT_TRUE(shake->wasParallaxEnabled);
    for (int i = 0; i < 10; ++i) {
        MoveBy(playerObject, {1, 0, 0});
        RunFrames(2);
    }
    // The player went 10 units and the tolerance is about 0.6, so a camera that stood still would
    // fail.
    EXPECT_NEAR(At(cameraObject).x, At(playerObject).x, 0.3f * 2 + 1e-3f);
    // Follower off: the shake works around where the camera was and puts it back.
    game->StopScreenshake();
    game->DisableParallax();
    // Taken after the shake has stopped and the follower is off, so that only the next shake can
    // move the camera from this place.
    const engine::Vec3 rest = cameraObject->transform().localPosition();
    game->Screenshake(0.3f, 0.3f);
    EXPECT_FALSE(shake->wasParallaxEnabled);
    RunFrames(3);
    EXPECT_NE(cameraObject->transform().localPosition(), rest);
    game->StopScreenshake();
    EXPECT_FALSE(shake->enabled());
    EXPECT_EQ(cameraObject->transform().localPosition(), rest);
    game->StopScreenshake();  // twice is harmless
}

// --- Aspect ratio

struct AspectCase {
    int width, height;
    engine::Rect viewport;
};
// GoogleTest prints parameters with this, so a failing case reads 1440x1080. It stands in the same
// namespace as AspectCase so that the lookup finds it.
std::ostream& operator<<(std::ostream& os, const AspectCase& c) { return os << c.width << "x" << c.height; }

class AspectTest : public ShellTest, public ::testing::WithParamInterface<AspectCase> {};

TEST_P(AspectTest, Letterboxes) {
    const AspectCase& c = GetParam();
    cameraObject->AddComponent<EnforceAspectRatio>();
    engine::Screen::SetResolution(c.width, c.height);
    RunFrames(1);
    EXPECT_NEAR(camera->rect.x, c.viewport.x, 1e-5);
    EXPECT_NEAR(camera->rect.y, c.viewport.y, 1e-5);
    EXPECT_NEAR(camera->rect.width, c.viewport.width, 1e-5);
    EXPECT_NEAR(camera->rect.height, c.viewport.height, 1e-5);
}

// A screen wider than 2.3333333 gets bars at the sides: 2560 / 1080 is about 2.3704, so the
// picture keeps 2.3333 / 2.3704, about 0.984 of the width.
constexpr float SIDE_2560 = 1.0f / ((2560.0f / 1080.0f) / 2.3333333f);
// A screen narrower than 16:9 gets bars above and below: 1440 / 1080 is 1.333, which is 0.75 of
// 1.778, and the 0.25 left over is split into 0.125 each. The widths from 1920 to 2520 fill the
// screen.
INSTANTIATE_TEST_SUITE_P(Screens, AspectTest,
                         ::testing::Values(AspectCase{1440, 1080, {0, 0.125f, 1, 0.75f}},
                                           AspectCase{1920, 1080, {0, 0, 1, 1}},
                                           AspectCase{2400, 1080, {0, 0, 1, 1}},
                                           AspectCase{2520, 1080, {0, 0, 1, 1}},
                                           AspectCase{2560, 1080, {(1 - SIDE_2560) / 2, 0, SIDE_2560, 1}}));

TEST_F(ShellTest, AspectIsFixedOnlyWhenTheScreenChanges) {
    cameraObject->AddComponent<EnforceAspectRatio>();
    RunFrames(1);
    // A rect set by hand survives while the screen stays the same, since the viewport is worked
    // out again only on a change.
    camera->rect = engine::Rect{0.3f, 0.3f, 0.1f, 0.1f};
    RunFrames(3);
    EXPECT_FLOAT_EQ(camera->rect.x, 0.3f);
    engine::Screen::SetResolution(1440, 1080);
    RunFrames(1);
    EXPECT_FLOAT_EQ(camera->rect.height, 0.75f);
}

TEST_F(ShellTest, PortraitIsAnsweredWithLandscapeLeft) {
    cameraObject->AddComponent<EnforceAspectRatio>();
    RunFrames(2);
    EXPECT_EQ(engine::Screen::orientationRequests(), 0);
    engine::Screen::SetDeviceOrientation(engine::ScreenOrientation::PORTRAIT);
    RunFrames(1);
    EXPECT_EQ(engine::Screen::orientationRequests(), 1);
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LANDSCAPE_LEFT);
    // The other landscape is accepted as it is, so the request count stays at 1.
    engine::Screen::SetDeviceOrientation(engine::ScreenOrientation::LANDSCAPE_RIGHT);
    RunFrames(1);
    EXPECT_EQ(engine::Screen::orientationRequests(), 1);
}

}  // namespace
