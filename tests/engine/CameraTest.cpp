/*
 * Checks how a camera maps viewport, screen and world points, which camera counts as the main one,
 * and how screen settings treat odd values. The mapping depends on the resolution held by Screen,
 * so those tests set it before they convert anything.
 */
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Screen.h"
#include "tests/support/SceneFixture.h"

namespace {

class CameraTest : public testsupport::SceneTest {
protected:
    // The tag lets Camera::main() find this camera. The size is half the height of the view, in
    // world units.
    engine::Camera* MakeCamera(engine::Vec3 at, float size) {
        auto* o = Make("Main Camera");
        o->SetTag(engine::Camera::MAIN_CAMERA_TAG);
        o->transform().SetPosition(at);
        auto* c = o->AddComponent<engine::Camera>();
        c->orthographicSize = size;
        return c;
    }
};

void ExpectNear(engine::Vec3 a, engine::Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(CameraTest, ViewportEdgesAtTheNearPlane) {
    engine::Screen::SetResolution(1600, 900);
    // Half the width is 9 * 16 / 9 = 16, so the edges lie at 10 - 16 = -6 and 10 + 16 = 26, and
    // the top at 20 + 9 = 29.
    auto* cam = MakeCamera({10, 20, -10}, 9);
    // 16:9 and a half height of 9: the view is 32 wide.
    ExpectNear(cam->ViewportToWorldPoint({0, 0.5f, cam->nearClipPlane}), {-6, 20, -10 + cam->nearClipPlane});
    ExpectNear(cam->ViewportToWorldPoint({1, 0.5f, cam->nearClipPlane}), {26, 20, -10 + cam->nearClipPlane});
    // The z passed in is a distance from the camera, so 0 gives the camera's own plane at -10.
    ExpectNear(cam->ViewportToWorldPoint({0.5f, 1, 0}), {10, 29, -10});
}

TEST_F(CameraTest, ConversionsRoundTrip) {
    engine::Screen::SetResolution(2400, 1080);
    auto* cam = MakeCamera({-3, 4, -10}, 50);
    // On 2400 pixels the view starts at 0.1 * 2400 = 240 and is 0.8 * 2400 = 1920 wide, which also
    // sets the aspect.
    cam->rect = engine::Rect{0.1f, 0, 0.8f, 1};
    const engine::Vec3 world{12.5f, -7, 3};
    ExpectNear(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(world)), world);
    ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(world)), world);
    // The viewport rectangle moves where the view sits on the screen and narrows it.
    ExpectNear(cam->ViewportToScreenPoint({0, 0, 0}), {240, 0, 0});
    EXPECT_NEAR(cam->aspect(), 1920.0f / 1080.0f, 1e-5);
}

TEST_F(CameraTest, MainIsTheEnabledTaggedCamera) {
    // An enabled camera without the tag is not taken as a fallback.
    auto* other = Make("Other")->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::main(), nullptr);
    auto* cam = MakeCamera({}, 5);
    EXPECT_EQ(engine::Camera::main(), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);
    (void)other;
}

TEST_F(CameraTest, ScreenRequestsAndDisplaySettings) {
    engine::Screen::SetDeviceOrientation(engine::ScreenOrientation::PORTRAIT);
    engine::Screen::SetOrientation(engine::ScreenOrientation::LANDSCAPE_LEFT);
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LANDSCAPE_LEFT);
    EXPECT_EQ(engine::Screen::orientationRequests(), 1);
    // Sizes below one pixel are raised to 1, so a division by width or height stays defined.
    engine::Screen::SetResolution(0, -5);
    EXPECT_EQ(engine::Screen::width(), 1);
    EXPECT_EQ(engine::Screen::height(), 1);
    // A rate of 0 is stored as -1.
    engine::Display::SetTargetFrameRate(0);
    EXPECT_EQ(engine::Display::targetFrameRate(), -1);
}

}  // namespace
