#pragma once
// Weak handles to scene things. Every object and component carries a liveness token; a Ref reads
// empty once its target has been destroyed, so a delayed callback or a routine can check after
// every wait whether what it holds is still there. Using an empty Ref (-> or *) is a failed
// check, never a touch of freed memory; get() and the bool test are the ways to ask.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    virtual ~Lifetime() = default;

    const std::shared_ptr<char>& LifetimeToken() const { return token_; }
    bool IsAlive() const { return token_ != nullptr; }
    // True from the moment the thing's destruction is asked for (it may still be there).
    virtual bool IsEnding() const { return false; }

protected:
    // Called once, when the thing is destroyed; every Ref to it reads empty from then on.
    void EndLifetime() { token_.reset(); }

private:
    std::shared_ptr<char> token_;
};

// Reports a use of an empty Ref through the assert handler (targetDestroyed: it was set once).
[[noreturn]] void FailEmptyRef(bool targetDestroyed);

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) alive_ = target->LifetimeToken();
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    // The target, or nullptr once it has been destroyed (or when the ref was never set).
    T* get() const { return alive_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return get() != nullptr; }

    void Reset() {
        ptr_ = nullptr;
        alive_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* Checked() const {
        T* target = get();
        if (!target) FailEmptyRef(ptr_ != nullptr);
        return target;
    }

    T* ptr_ = nullptr;
    std::weak_ptr<char> alive_;
};

}  // namespace engine
