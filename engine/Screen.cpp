/*
 * Screen's size passes straight through to UIRect, while orientation and the Display settings
 * share one process-wide ScreenState. The size, vSync and frame rate setters bring values into
 * range before storing them, so the getters only read. Both resets are registered with
 * SceneStatics and run together.
 */
#include "engine/Screen.h"

#include <algorithm>

#include "engine/SceneStatics.h"
#include "engine/UIRect.h"

namespace engine {
namespace {

struct ScreenState {
    ScreenOrientation orientation = ScreenOrientation::LANDSCAPE_LEFT;
    int orientationRequests = 0;
    int vSyncCount = 1;
    int targetFrameRate = -1;
};

// Built on first call, so static initialisers in other files may use it in any order.
ScreenState& State() {
    static ScreenState state;
    return state;
}

[[maybe_unused]] const bool STATICS_REGISTERED = SceneStatics::Register([] {
    Screen::Reset();
    Display::Reset();
});

}  // namespace

// The size lives with the UI layout, so the two can never disagree.
int Screen::width() { return static_cast<int>(UIRect::ScreenSize().x); }
int Screen::height() { return static_cast<int>(UIRect::ScreenSize().y); }
ScreenOrientation Screen::orientation() { return State().orientation; }

// Counts the request as well as turning; SetDeviceOrientation leaves the count alone, which keeps
// device turns apart from the game's requests.
void Screen::SetOrientation(ScreenOrientation orientation) {
    State().orientation = orientation;
    State().orientationRequests += 1;
}

int Screen::orientationRequests() { return State().orientationRequests; }

void Screen::SetResolution(int width, int height) {
    UIRect::SetScreenSize(Vec2{static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))});
}

void Screen::SetDeviceOrientation(ScreenOrientation orientation) { State().orientation = orientation; }

void Screen::Reset() {
    SetResolution(1920, 1080);
    State().orientation = ScreenOrientation::LANDSCAPE_LEFT;
    State().orientationRequests = 0;
}

int Display::vSyncCount() { return State().vSyncCount; }
void Display::SetVSyncCount(int count) { State().vSyncCount = std::max(count, 0); }
int Display::targetFrameRate() { return State().targetFrameRate; }
// Zero and every negative become -1; 60 stays 60.
void Display::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1; }
void Display::Reset() {
    State().vSyncCount = 1;
    State().targetFrameRate = -1;
}

}  // namespace engine
