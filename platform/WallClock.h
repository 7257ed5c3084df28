#pragma once
// The device's wall clock: the date and time the player's device shows, as Unix milliseconds
// (UTC). It can be set back or forward by the player, so nothing that must be trusted reads it.
// Tests install a clock of their own; it goes back to the device's when the last scene goes.
#include <cstdint>
#include <functional>

namespace platform {

class WallClock {
public:
    using Source = std::function<std::int64_t()>;

    static std::int64_t NowUnixMs();
    // Reads the given source from now on; an empty one goes back to the device's clock.
    static void Set(Source source);
};

}  // namespace platform
