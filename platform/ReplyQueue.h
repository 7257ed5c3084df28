#pragma once
// Replies worked out off the main thread and handed to the game on it, in the order their calls
// were made, each on a frame after the one of its call (never inside the call), through the
// main-thread queue. The callbacks never leave the main thread: they are kept here, and the other
// thread only says when the reply they read is ready. Replies not delivered when the queue goes
// are dropped.
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class ReplyQueue {
public:
    // When a reply that is due reaches the game.
    enum class Timing {
        // On the first frame at which it is ready: a slow call never holds a frame up. For a host
        // whose frames follow the wall clock (the game's window).
        WHEN_READY = 0,
        // On the frame after its call; that frame waits for it to be ready. For a host whose clock
        // does not follow the wall clock (headless runs and tests), so that a run is repeatable.
        NEXT_FRAME = 1,
    };
    using Ticket = std::uint64_t;

    explicit ReplyQueue(Timing timing);
    // Drops every reply not yet delivered, with its callbacks. Main thread.
    ~ReplyQueue();
    ReplyQueue(const ReplyQueue&) = delete;
    ReplyQueue& operator=(const ReplyQueue&) = delete;

    // Main thread: a place for the next reply. deliver runs on the main thread once the reply is
    // ready and due, after every reply reserved before it.
    Ticket Reserve(std::function<void()> deliver);
    // Any thread, once per ticket: what deliver reads has been written.
    void MarkReady(Ticket ticket);

private:
    struct Shared;
    struct Drain;
    std::shared_ptr<Shared> shared_;
};

}  // namespace platform
