/*
 * Runs an action after a delay, as a coroutine owned by the server client.
 */
#include "server/ServerWait.h"

#include "engine/Log.h"
#include "server/CloudHelper.h"

// Both parameters are taken by value, so the coroutine still holds them after the wait.
engine::Routine ServerWait::AfterRoutine(float seconds, engine::Callback<void()> fn) {
    co_await engine::Seconds(seconds);
    if (fn) fn();
}

engine::RoutineHandle ServerWait::After(float seconds, std::function<void()> fn) {
    if (!CloudHelper::instance) {
        engine::Log::Error("CloudHelper: No server client in the scene to wait on; the action will not run");
        return {};
    }
    return CloudHelper::instance->StartRoutine(AfterRoutine(seconds, std::move(fn)));
}
