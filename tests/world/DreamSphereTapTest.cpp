// A dream sphere taken by a tap on it in the world: the touch goes through the pointer dispatcher
// to the sphere under it, which sends its cohort home.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Player.h"
#include "tests/support/SceneFixture.h"
#include "world/DreamSphere.h"

namespace {

// The fixture sets up a real camera and real touch input, so a test covers the whole path from a
// screen position to the sphere's click.
class DreamSphereTapTest : public testsupport::SceneTest {
protected:
    DreamSphereTapTest() {
        engine::Screen::SetResolution(1280, 720);
        engine::Object* cameraObject = Make("Main Camera");
        cameraObject->SetTag(engine::Camera::MAIN_CAMERA_TAG);
        // The camera is centred on the spheres' part of the world. At 1280 by 720 an orthographic
        // size of 10 shows about 17.8 units to either side, so spheres at 294, 300 and 306 are in
        // view.
        cameraObject->transform().SetPosition({300, 170, -10});
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->orthographicSize = 10;
        // The player stands some 300 units away, so walking into a sphere cannot be what collects
        // it.
        Make("Player")->AddComponent<Player>()->transform().SetPosition({0, 0, 0});
    }
    // Input state is static and outlives the scene, so it is reset before the next test.
    ~DreamSphereTapTest() override { engine::Input::Reset(); }

    DreamSphere* Sphere(engine::Vec3 at) {
        engine::Object* o = Make("Dream sphere");
        o->transform().SetPosition(at);
        auto* look = o->AddComponent<engine::SpriteRenderer>();
        look->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
        look->size = {2, 2};
        return o->AddComponent<DreamSphere>();
    }
    // The frame after the press lets the dispatcher see the finger down before it lifts. Both
    // calls must use the same finger id.
    void TapAt(engine::Vec3 world) {
        const engine::Vec3 p = camera->WorldToScreenPoint(world);
        engine::Input::TouchDown(7, {p.x, p.y});
        RunFrames(1);
        engine::Input::TouchUp(7);
        RunFrames(1);
    }

    engine::Camera* camera = nullptr;
};

TEST_F(DreamSphereTapTest, ATapOnASphereSendsItsCohortHomeAndATapBesideItDoesNothing) {
    DreamSphere* tapped = Sphere({300, 170, 0});
    DreamSphere* sameGroup = Sphere({306, 170, 0});
    DreamSphere* other = Sphere({294, 170, 0});
    const std::vector<engine::Ref<DreamSphere>> group{engine::Ref<DreamSphere>(tapped),
                                                      engine::Ref<DreamSphere>(sameGroup)};
    tapped->cohort = group;
    sameGroup->cohort = group;
    other->cohort = {engine::Ref<DreamSphere>(other)};
    RunFrames(1);

    // Beside the box of its look (2 units wide): nothing.
    TapAt({301.5f, 170, 0});
    EXPECT_FALSE(tapped->collected);
    TapAt({300.5f, 170.5f, 0});
    EXPECT_TRUE(tapped->collected);
    EXPECT_TRUE(sameGroup->collected);
    EXPECT_FALSE(other->collected) << "another group stays";
    // Tapping the third sphere last shows it could be tapped all along, so its earlier stay was
    // due to its cohort.
    TapAt({294, 170, 0});
    EXPECT_TRUE(other->collected);
}

}  // namespace
