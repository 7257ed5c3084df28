#pragma once
// The local backend's clock in a test: it stands still until the test moves it, so the server's
// rules that count time (the least time a kill takes, the experience that time allows, waits and
// end times) give the same answer on any machine, however loaded.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/LocalBackend.h"

namespace testsupport {

class TestServerClock {
public:
    // A fixed moment in the past, far from a day's change (UTC).
    static constexpr std::int64_t START_MS = 1'700'000'000'000;

    explicit TestServerClock(std::int64_t startMs = START_MS) : now_(std::make_shared<std::atomic<std::int64_t>>(startMs)) {}

    // The backend's rules read this clock in every call made from now on.
    void AttachTo(platform::LocalBackend& backend) const {
        backend.SetClock([now = now_] { return now->load(); });
    }
    void Advance(double seconds) { now_->fetch_add(static_cast<std::int64_t>(seconds * 1000)); }
    std::int64_t NowMs() const { return now_->load(); }

private:
    std::shared_ptr<std::atomic<std::int64_t>> now_;
};

}  // namespace testsupport
