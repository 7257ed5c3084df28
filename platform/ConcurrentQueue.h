#pragma once
// A first-in first-out queue that one thread fills and another drains without waiting: the
// drainer peeks and takes what is there and never blocks, unless it asks to wait (bounded) for
// the next item. The filler says when it has stopped for good, so a waiting drainer need not
// wait for what will never come.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

template <typename T>
class ConcurrentQueue {
public:
    void Enqueue(T item) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
        }
        changed_.notify_all();
    }

    // The oldest item, left in the queue; none when it is empty.
    std::optional<T> TryPeek() const {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        return items_.front();
    }

    // Takes the oldest item; none when it is empty.
    std::optional<T> TryDequeue() {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

    bool IsEmpty() const {
        std::lock_guard lock(mutex_);
        return items_.empty();
    }
    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

    // The filler will add nothing more.
    void MarkProducerDone() {
        {
            std::lock_guard lock(mutex_);
            producerDone_ = true;
        }
        changed_.notify_all();
    }
    bool IsProducerDone() const {
        std::lock_guard lock(mutex_);
        return producerDone_;
    }

    // Waits until an item is there (true), or the filler has stopped or the deadline passed
    // with the queue still empty (false).
    bool WaitForItem(std::chrono::steady_clock::time_point deadline) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_until(lock, deadline, [this] { return !items_.empty() || producerDone_; }) &&
               !items_.empty();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<T> items_;
    bool producerDone_ = false;
};

}  // namespace platform
