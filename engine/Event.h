#pragma once
// A listener list that may be changed while it is being called: listeners added during a call
// are not called until the next one; listeners removed during a call are not called again.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id Add(Listener listener) {
        auto entry = std::make_shared<Entry>(Entry{++lastId_, std::move(listener), true});
        entries_.push_back(entry);
        return entry->id;
    }

    void Remove(Id id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->live = false;
                entries_.erase(it);
                return;
            }
        }
    }

    void Clear() {
        for (auto& e : entries_) e->live = false;
        entries_.clear();
    }

    void Invoke(Args... args) const {
        const auto snapshot = entries_;
        for (const auto& e : snapshot) {
            if (e->live) e->fn(args...);
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

    std::size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

private:
    struct Entry {
        Id id;
        Listener fn;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    Id lastId_ = 0;
};

}  // namespace engine
