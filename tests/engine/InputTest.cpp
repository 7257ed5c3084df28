/*
 * Feeds key, mouse and touch events in between frames and checks what a frame then reads and which
 * object hears the pointer. Events are gathered until the next frame runs, so the tests send
 * first, call RunFrames and read afterwards. Several events in one gap must not cancel out, and
 * much of the code deals with that. Pointer tests record callbacks by name in a journal whose
 * order is the result. Rectangles are asked before world objects, which are reached through the
 * main camera.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/Input.h"
#include "engine/Pointer.h"
#include "engine/Screen.h"
#include "engine/UIRect.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vec2;

class InputTest : public testsupport::SceneTest {};

// What a key reads in each frame of a script: down, held, up.
struct KeyReading {
    // The defaulted comparison lets whole vectors of readings be compared at once.
    bool down, held, up;
    bool operator==(const KeyReading&) const = default;
};

struct KeyCase {
    std::string name;
    // Entry i runs before frame i, and entry i of the expected readings is what that frame must
    // show.
    std::vector<std::function<void()>> eventsBeforeFrame;
    std::vector<KeyReading> expected;
};

TEST_F(InputTest, KeyEdgesFollowTheEventsBetweenFrames) {
    const auto press = [] { Input::PressKey(KeyCode::J); };
    const auto release = [] { Input::ReleaseKey(KeyCode::J); };
    // Both edges fall into one gap, so a single frame reads down and up as true while held is
    // false.
    const auto tap = [] {
        Input::PressKey(KeyCode::J);
        Input::ReleaseKey(KeyCode::J);
    };
    const auto nothing = [] {};
    const std::vector<KeyCase> cases = {
        {"press, hold, release", {press, nothing, release, nothing},
         {{true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}}},
        {"press and release between two frames", {tap, nothing}, {{true, false, true}, {false, false, false}}},
        {"a second press while held is no new edge", {press, press}, {{true, true, false}, {false, true, false}}},
        {"release without a press", {release}, {{false, false, false}}},
    };
    for (const KeyCase& c : cases) {
        // Needed between cases: the one that presses twice ends with the key still down, and the
        // next case would see a release edge.
        engine::Input::Reset();
        std::vector<KeyReading> seen;
        for (const auto& events : c.eventsBeforeFrame) {
            events();
            RunFrames(1);
            seen.push_back({Input::GetKeyDown(KeyCode::J), Input::GetKey(KeyCode::J), Input::GetKeyUp(KeyCode::J)});
        }
        EXPECT_EQ(seen, c.expected) << c.name;
        EXPECT_FALSE(Input::GetKey(KeyCode::K)) << c.name;
    }
}

TEST_F(InputTest, TouchPhasesAcrossFramesAndAQuickTapIsNotLost) {
    std::vector<std::vector<TouchPhase>> seen;
    const auto record = [&] {
        RunFrames(1);
        std::vector<TouchPhase> phases;
        for (const auto& t : Input::touches()) phases.push_back(t.phase);
        seen.push_back(phases);
    };
    Input::TouchDown(1, {10, 10});
    record();
    record();
    Input::TouchMove(1, {12, 10});
    // The second finger goes down and up in one gap. It is reported as BEGAN in the next frame and
    // as ENDED only in the one after, together with the first finger's lift.
    Input::TouchDown(2, {50, 50});
    Input::TouchUp(2);
    record();
    Input::TouchUp(1);
    record();
    record();

    using P = TouchPhase;
    const std::vector<std::vector<TouchPhase>> expected = {
        {P::BEGAN}, {P::STATIONARY}, {P::MOVED, P::BEGAN}, {P::ENDED, P::ENDED}, {}};
    EXPECT_EQ(seen, expected);
}

TEST_F(InputTest, AFingerLiftedAndPutDownAgainBetweenFramesIsANewTouch) {
    // Two quick taps of one finger between two frames: the first lift ends the old touch, the
    // second ends the new one, so nothing stays down.
    Input::TouchDown(1, {10, 10});
    RunFrames(1);
    Input::TouchUp(1);
    Input::TouchDown(1, {20, 20});
    // This move comes before the new touch was reported, so it shows up as no MOVED phase: the
    // touch begins at (25, 20) instead of (20, 20).
    Input::TouchMove(1, {25, 20});
    Input::TouchUp(1);
    std::vector<std::vector<std::pair<TouchPhase, Vec2>>> seen;
    for (int i = 0; i < 3; ++i) {
        RunFrames(1);
        std::vector<std::pair<TouchPhase, Vec2>> frame;
        // The position is kept too, because the phases alone would not show which of the two
        // touches ended.
        for (const auto& t : Input::touches()) frame.emplace_back(t.phase, t.position);
        seen.push_back(frame);
    }
    using P = TouchPhase;
    const std::vector<std::vector<std::pair<TouchPhase, Vec2>>> expected = {
        {{P::ENDED, {10, 10}}, {P::BEGAN, {25, 20}}}, {{P::ENDED, {25, 20}}}, {}};
    EXPECT_EQ(seen, expected);
}

TEST_F(InputTest, OutOfRangeButtonsReadFalseAndAreIgnored) {
    // A button number out of range is ignored, and the valid press after it still registers.
    Input::PressMouseButton(7);
    Input::PressMouseButton(0);
    RunFrames(1);
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_FALSE(Input::GetMouseButton(-1));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

TEST_F(InputTest, AnchoredRectsFollowTheirParentAndPivot) {
    engine::Screen::SetResolution(800, 600);
    auto* canvas = Make("Canvas")->AddComponent<engine::UIRect>();
    canvas->size = {800, 600};
    canvas->pivot = {0, 0};
    // Without a parent the offset counts from the middle of the screen: (400, 300) + (-400, -300)
    // puts the canvas corner at (0, 0).
    canvas->anchoredPosition = {-400, -300};
    auto* pad = Make("Pad", &canvas->transform())->AddComponent<engine::UIRect>();
    pad->size = {100, 50};
    pad->anchor = {0, 0};
    // The corner is the parent's anchor point plus the position minus pivot times size: 60 - 50 =
    // 10 and 40 - 25 = 15.
    pad->anchoredPosition = {60, 40};

    EXPECT_EQ(canvas->ScreenRect(), (engine::Rect{0, 0, 800, 600}));
    // Pivot in the centre: the rect sits around (60, 40).
    EXPECT_EQ(pad->ScreenRect(), (engine::Rect{10, 15, 100, 50}));
    // Now counted from the parent's far corner: 800 - 60 - 50 = 690 and 600 - 40 - 25 = 535.
    pad->anchor = {1, 1};
    pad->anchoredPosition = {-60, -40};
    EXPECT_EQ(pad->ScreenRect(), (engine::Rect{690, 535, 100, 50}));
}

class PointerTest : public testsupport::SceneTest {
protected:
    // The position is the centre of the button, counted from the screen's origin. The name is
    // captured by value, as the callbacks run long after this call has returned.
    engine::PointerEvents* MakeButton(const std::string& name, Vec2 position, Vec2 size,
                                      engine::Transform* parent = nullptr) {
        auto* object = Make(name, parent);
        auto* rect = object->AddComponent<engine::UIRect>();
        rect->anchor = {0, 0};
        rect->anchoredPosition = position;
        rect->size = size;
        auto* events = object->AddComponent<engine::PointerEvents>();
        events->onPointerDown.Add([this, name](Vec2) { journal.push_back(name + " down"); });
        events->onPointerUp.Add([this, name](Vec2) { journal.push_back(name + " up"); });
        return events;
    }
    std::vector<std::string> journal;
};

TEST_F(PointerTest, TheTopmostRectGetsTheDownAndThePressedOneGetsTheUp) {
    MakeButton("back", {100, 100}, {100, 100});
    // Made later, so it lies on top. It covers x 100 to 140 and y 80 to 120, inside the 50 to 150
    // of "back"; the touch at (120, 100) hits both, the one at (60, 60) only "back".
    MakeButton("front", {120, 100}, {40, 40});
    Input::TouchDown(3, {120, 100});
    RunFrames(1);
    // The finger wanders off both buttons before it lifts: the up still goes to where it went down.
    Input::TouchMove(3, {500, 500});
    RunFrames(1);
    Input::TouchUp(3);
    RunFrames(1);
    Input::TouchDown(4, {60, 60});
    Input::TouchUp(4);
    // Two frames, as a down and up sent in one gap are delivered one after the other.
    RunFrames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"front down", "front up", "back down", "back up"}));
}

TEST_F(PointerTest, InactiveOrDisabledTargetsAreSkippedAndTheMouseCounts) {
    auto* hidden = MakeButton("hidden", {100, 100}, {100, 100});
    MakeButton("under", {100, 100}, {200, 200});
    auto* over = MakeButton("over", {100, 100}, {100, 100});
    // All three rectangles contain (100, 100). With "hidden" inactive and "over" disabled, the
    // press falls through to "under".
    hidden->object().SetActive(false);
    over->SetEnabled(false);
    Input::SetMousePosition({100, 100});
    Input::PressMouseButton(0);
    RunFrames(1);
    Input::ReleaseMouseButton(0);
    RunFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"under down", "under up"}));
}

TEST_F(PointerTest, AMouseReleasedAndPressedAgainBetweenFramesEndsHeld) {
    MakeButton("button", {100, 100}, {100, 100});
    Input::SetMousePosition({100, 100});
    Input::PressMouseButton(0);
    RunFrames(1);
    Input::ReleaseMouseButton(0);
    // The release and the new press share a gap, yet both must be heard in order. The button then
    // counts as held, so the last release still gives an up.
    Input::PressMouseButton(0);
    RunFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"button down", "button up", "button down"}));
    Input::ReleaseMouseButton(0);
    RunFrames(1);
    EXPECT_EQ(journal.back(), "button up");
    EXPECT_EQ(journal.size(), 4u);
}

// The main camera looks at the origin: 10 units high over the 600-pixel screen, so the screen's
// middle (400, 300) is world (0, 0) and 60 pixels are one unit.
TEST_F(PointerTest, APointerOnNoRectReachesTheNearestWorldObjectUnderIt) {
    engine::Screen::SetResolution(800, 600);
    auto* cameraObject = Make("Camera");
    cameraObject->SetTag(engine::Camera::MAIN_CAMERA_TAG);
    cameraObject->transform().SetPosition({0, 0, -10});
    cameraObject->AddComponent<engine::Camera>();
    // Builds a 2 by 2 box around a point. Without pointer events it is a collider that nobody
    // listens on.
    const auto worldTarget = [this](const std::string& name, engine::Vec3 at, bool listens) {
        auto* object = Make(name);
        object->transform().SetPosition(at);
        object->AddComponent<engine::BoxCollider2D>()->size = {2, 2};
        if (!listens) return;
        auto* events = object->AddComponent<engine::PointerEvents>();
        events->onPointerDown.Add([this, name](Vec2) { journal.push_back(name + " down"); });
        events->onPointerUp.Add([this, name](Vec2) { journal.push_back(name + " up"); });
    };
    worldTarget("far tomato", {0, 0, 5}, true);
    // The camera stands at z -10, so this one is 11 units away and the other 15.
    worldTarget("near tomato", {0, 0, 1}, true);
    worldTarget("deaf wall", {3, 0, 0}, false);
    worldTarget("covered sphere", {-3, 0, 0}, true);
    // 180 pixels left of the middle is x = -3, so the button lies over the sphere. It is one unit
    // wide there, the sphere's box two, which leaves a rim to tap.
    MakeButton("button", {400 - 180, 300}, {60, 60});
    const auto tap = [this](Vec2 at) {
        Input::TouchDown(1, at);
        Input::TouchUp(1);
        RunFrames(2);
    };
    tap({400 + 30, 300 + 30});  // (0.5, 0.5): both tomatoes hold it
    tap({400 + 180, 300});      // the wall has no pointer events
    tap({400 - 180, 300});      // the rectangle is drawn over the sphere
    tap({400 - 180, 300 + 45}); // (-3, 0.75): in the sphere, above the button
    EXPECT_EQ(journal, (std::vector<std::string>{"near tomato down", "near tomato up", "button down", "button up",
                                                 "covered sphere down", "covered sphere up"}));
    cameraObject->SetActive(false);
    // The middle of the screen would hit the near tomato if the camera were active; the journal
    // has to stay at the six entries from before.
    tap({400, 300});
    EXPECT_EQ(journal.size(), 6u) << "no camera, no world point";
}

}  // namespace
