#pragma once
// A first-in first-out queue whose taker waits while it is empty, until the queue is marked
// complete: then the items still in it are taken and, once it is empty, every take returns none.
// Adding to a complete queue keeps the item, which nobody will take.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

template <typename T>
class BlockingQueue {
public:
    void Add(T item) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
        }
        changed_.notify_one();
    }

    // The oldest item, waiting while the queue is empty; none once it is complete and empty.
    std::optional<T> Take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !items_.empty() || complete_; });
        if (items_.empty()) return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

    void CompleteAdding() {
        {
            std::lock_guard lock(mutex_);
            complete_ = true;
        }
        changed_.notify_all();
    }
    bool IsAddingCompleted() const {
        std::lock_guard lock(mutex_);
        return complete_;
    }
    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> items_;
    bool complete_ = false;
};

}  // namespace platform
