#pragma once
// Quitting the application. The program installs what quitting means for its host (the headless
// host stops running frames); tests install a recorder. Without a handler a request is only noted.
#include <functional>

namespace platform {

class Quit {
public:
    // Asks the application to end once the current frame is over. Main thread only.
    static void Request();
    // True once a quit was requested in this run.
    static bool WasRequested();

    static void SetHandler(std::function<void()> handler);
    // Clears the handler and the request (tests).
    static void Reset();
};

}  // namespace platform
