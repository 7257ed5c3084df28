/*
 * Gives the time from the installed source when there is one, else from the system clock.
 */
#include "platform/WallClock.h"

#include <chrono>
#include <utility>

#include "engine/SceneStatics.h"

namespace platform {
namespace {

WallClock::Source& Installed() {
    // Local to the function, so it is constructed on first use, whatever order static initialisers
    // run in.
    static WallClock::Source source;
    return source;
}

[[maybe_unused]] const bool REGISTERED = engine::SceneStatics::Register([] { Installed() = nullptr; });

}  // namespace

std::int64_t WallClock::NowUnixMs() {
    if (Installed()) return Installed()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void WallClock::Set(Source source) { Installed() = std::move(source); }

}  // namespace platform
