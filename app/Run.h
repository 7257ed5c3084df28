#pragma once
// One run of the game: picks the host, builds the scene, runs its frames, saves and writes the
// screenshot. main() is this and the command line.
#include <functional>

#include "app/CommandLine.h"

namespace engine {
class WindowHost;
}

struct RunHooks {
    // Force the window host to draw offscreen (tests).
    bool offscreenWindow = false;
    // Seconds per frame on the window host instead of real time (tests); 0 keeps real time. The
    // backend's replies then come on the frame after their call, as on the headless host.
    double windowFixedStep = 0;
    // The window's size at the start (tests); 0 for the game's own size.
    int windowWidth = 0;
    int windowHeight = 0;
    // Called before every frame of the window host with the frame's number (tests).
    std::function<void(engine::WindowHost& host, long long frame)> beforeWindowFrame;
    // Shows why the game cannot start, in a window (tests catch it); empty: a message box of the
    // window host. Never on the headless host.
    std::function<bool(const std::string& text, std::string& error)> showStartError;
};

// Returns the program's exit code: 0 for a run that ended as asked (its frames ran, a quit was
// requested or the window was closed), 1 when the screenshot could not be written.
int RunGame(const CommandLine& line, const RunHooks& hooks = {});
