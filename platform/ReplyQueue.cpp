#include "platform/ReplyQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "engine/Scene.h"
#include "engine/Time.h"

namespace platform {

struct ReplyQueue::Drain {
    std::weak_ptr<Shared> weak;
    void operator()() const;
    void Repost(Shared& shared) const;
};

struct ReplyQueue::Shared {
    struct Entry {
        Ticket ticket = 0;
        long long dueFrame = 0;
        bool ready = false;
        std::function<void()> deliver;
    };

    explicit Shared(Timing t) : timing(t) {}

    const Timing timing;
    std::mutex mutex;
    std::condition_variable readied;
    // In ticket order; tickets in it follow each other without a gap.
    std::deque<Entry> entries;
    Ticket nextTicket = 0;
    bool drainPosted = false;
    long long drainFrame = 0;  // when the drain waiting in the main-thread queue was posted
    bool closed = false;

    // With the lock held. A new scene empties the main-thread queue; a drain that has not run for
    // longer than a frame (or was posted under another scene's clock) went with it.
    bool DrainLost() const {
        const long long frame = engine::Time::frameCount();
        return frame > drainFrame + 1 || frame < drainFrame;
    }
    void PostDrain(std::weak_ptr<Shared> self) {
        drainPosted = true;
        drainFrame = engine::Time::frameCount();
        engine::Scene::PostToMainThread(Drain{std::move(self)});
    }
};

// Runs on the main thread once a frame while replies wait: delivers the ones that are due (and
// ready), in order, and comes back next frame for the rest.
void ReplyQueue::Drain::operator()() const {
    const std::shared_ptr<Shared> shared = weak.lock();
    if (!shared) return;
    std::deque<Shared::Entry> due;
    {
        std::unique_lock lock(shared->mutex);
        const long long frame = engine::Time::frameCount();
        while (!shared->entries.empty() && shared->entries.front().dueFrame <= frame) {
            Shared::Entry& front = shared->entries.front();
            if (!front.ready) {
                if (shared->timing == Timing::WHEN_READY) break;
                shared->readied.wait(lock, [&] { return front.ready; });
            }
            due.push_back(std::move(front));
            shared->entries.pop_front();
        }
        Repost(*shared);
    }
    while (!due.empty()) {
        // A reply may end the client (and so this queue): then the rest are dropped.
        if (shared->closed) return;
        Shared::Entry entry = std::move(due.front());
        due.pop_front();
        try {
            entry.deliver();
        } catch (...) {
            // The failure goes on to the main-thread queue's handler; the replies after it are not
            // lost but delivered next frame.
            std::lock_guard lock(shared->mutex);
            if (!shared->closed) {
                for (auto it = due.rbegin(); it != due.rend(); ++it) shared->entries.push_front(std::move(*it));
                Repost(*shared);
            }
            throw;
        }
    }
}

// With the lock held: comes back next frame while replies wait.
void ReplyQueue::Drain::Repost(Shared& shared) const {
    if (shared.entries.empty()) {
        shared.drainPosted = false;
    } else {
        shared.PostDrain(weak);
    }
}

ReplyQueue::ReplyQueue(Timing timing) : shared_(std::make_shared<Shared>(timing)) {}

ReplyQueue::~ReplyQueue() {
    std::deque<Shared::Entry> dropped;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->closed = true;
        dropped.swap(shared_->entries);
    }
    // The callbacks go here, on the main thread, outside the lock.
}

ReplyQueue::Ticket ReplyQueue::Reserve(std::function<void()> deliver) {
    std::lock_guard lock(shared_->mutex);
    const Ticket ticket = shared_->nextTicket++;
    shared_->entries.push_back({ticket, engine::Time::frameCount() + 1, false, std::move(deliver)});
    if (!shared_->drainPosted || shared_->DrainLost()) shared_->PostDrain(shared_);
    return ticket;
}

void ReplyQueue::MarkReady(Ticket ticket) {
    {
        std::lock_guard lock(shared_->mutex);
        auto& entries = shared_->entries;
        if (entries.empty() || ticket < entries.front().ticket) return;
        const Ticket index = ticket - entries.front().ticket;
        if (index >= entries.size()) return;
        entries[index].ready = true;
    }
    shared_->readied.notify_all();
}

}  // namespace platform
