/*
 * Keeps the handler and the request flag in one function-local state; a handler installed after a
 * request is not called for it.
 */
#include "platform/Quit.h"

#include "engine/Log.h"

namespace platform {

namespace {
struct State {
    std::function<void()> handler;
    bool requested = false;
};
State& Shared() {
    static State state;
    return state;
}
}  // namespace

void Quit::Request() {
    engine::Log::Info("Quit: the application is quitting");
    // Set before the handler runs, so WasRequested() is already true inside it.
    Shared().requested = true;
    if (Shared().handler) Shared().handler();
}

bool Quit::WasRequested() { return Shared().requested; }

void Quit::SetHandler(std::function<void()> handler) { Shared().handler = std::move(handler); }

void Quit::Reset() { Shared() = State{}; }

}  // namespace platform
