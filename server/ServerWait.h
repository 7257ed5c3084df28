#pragma once
// Delayed actions of the server client: a retry waits in game time on the client's own routine,
// so it stands still while the game clock does (an alert is open) and ends with the client.
#include <functional>

#include "engine/Routine.h"

class ServerWait {
public:
    // Runs fn once after that many seconds of game time. Without a server client in the scene
    // nothing is scheduled: the error is logged and the handle is empty.
    static engine::RoutineHandle After(float seconds, std::function<void()> fn);

private:
    static engine::Routine AfterRoutine(float seconds, engine::Callback<void()> fn);
};
