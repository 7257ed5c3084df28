#pragma once
// The device's screen as the game sees it: its size in pixels and its orientation, and the
// display settings the game asks for (vertical sync, target frame rate). Hosts write the size and
// orientation; game code reads them and may request an orientation. The screen's size is the one
// UI rectangles are laid out in.
namespace engine {

enum class ScreenOrientation {
    PORTRAIT = 1,
    PORTRAIT_UPSIDE_DOWN = 2,
    LANDSCAPE_LEFT = 3,
    LANDSCAPE_RIGHT = 4,
    AUTO_ROTATION = 5,
};

class Screen {
public:
    static int width();
    static int height();
    static ScreenOrientation orientation();
    // A request from the game; the device turns at once (hosts without a device just record it).
    static void SetOrientation(ScreenOrientation orientation);
    // How many orientation requests the game has made since the last Reset.
    static int orientationRequests();

    // Hosts and tests: the device's real state. Sizes below 1 pixel are refused (kept at 1).
    static void SetResolution(int width, int height);
    static void SetDeviceOrientation(ScreenOrientation orientation);
    // Back to a landscape 1920x1080 screen with no requests made.
    static void Reset();
};

// Display settings the game sets at start-up; the window host honours them, the headless host
// keeps its fixed step.
class Display {
public:
    static int vSyncCount();
    static void SetVSyncCount(int count);
    // -1 means "as fast as the platform likes".
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    static void Reset();
};

}  // namespace engine
