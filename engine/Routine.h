#pragma once
// Routines: long steps written as C++20 coroutines that wait in game time, real time, frames or
// for a condition.
//
//   engine::Routine Fade() { co_await engine::Seconds(0.2f); ... }
//   auto handle = StartRoutine(Fade());      // runs at once up to its first wait
//   co_await Other();                        // inside a routine: runs Other and waits for its end
//   co_await handle;                         // waits for a started routine to end
//
// A routine runs on a component and stops when that component's object is destroyed or
// deactivated, or when it is stopped through its handle. A wait is never over in the frame it
// began in, so a routine resumes at most once per frame.
//
// A routine also belongs to what it is written on: a member routine of a scene thing (an object
// or a component), or one whose first parameter is a scene thing or a Ref to one, ends, without
// running further, once that thing is destroyed (from the moment its destruction is asked for).
// Awaited inside another routine, it ends the same way and its caller goes on as if it had
// finished; started on its own, it ends its task. So a routine never checks its own owner after
// a wait; a Ref to anything else it holds still wants a check.
//
// This compiler destroys twice an aggregate temporary (a lambda's closure included) whose
// destructor does something, when it is made inside a co_await expression. So a routine takes
// its callbacks as engine::Callback, and Until and Callback refuse such a closure made in place:
// name it first (auto done = [shared] { ... }; co_await engine::Until(done);) or capture only
// plain values and pointers. A routine lambda captures nothing: it takes what it needs as
// parameters, which live in its frame. (A struct of plain fields that owns something, passed to
// a routine, is built before the co_await expression too.)
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/Ref.h"

namespace engine {

class Component;
class Scene;
struct RoutineTask;
class Routine;

namespace routine_detail {
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {};
template <typename T>
struct IsStdFunction : std::false_type {};
template <typename S>
struct IsStdFunction<std::function<S>> : std::true_type {};
template <typename T>
concept HasCallOperator = requires { &T::operator(); };

}  // namespace routine_detail

// A callable that may be made inside a co_await expression: a named one (an lvalue), a
// std::function (not an aggregate), or one whose destruction does nothing.
template <typename F>
concept NamedOrOwnsNothing = std::is_lvalue_reference_v<F> ||
                             routine_detail::IsStdFunction<std::remove_cvref_t<F>>::value ||
                             std::is_trivially_destructible_v<std::remove_cvref_t<F>>;

// A callback handed to a routine or a wait. It refuses a closure that owns something made in
// place (NamedOrOwnsNothing), which this compiler would destroy twice inside a co_await
// expression: name the closure first.
template <typename Signature>
class Callback;

template <typename R, typename... Args>
class Callback<R(Args...)> {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}
    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Callback> && std::is_invocable_r_v<R, F&, Args...> &&
                 NamedOrOwnsNothing<F>)
    Callback(F&& f) : fn_(std::forward<F>(f)) {}

    R operator()(Args... args) const { return fn_(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    operator const std::function<R(Args...)>&() const& { return fn_; }
    operator std::function<R(Args...)>() && { return std::move(fn_); }

private:
    std::function<R(Args...)> fn_;
};

namespace routine_detail {
template <typename T>
struct IsCallback : std::false_type {};
template <typename S>
struct IsCallback<Callback<S>> : std::true_type {};

// A closure that captures something (C++20 leaves such a lambda without a default constructor
// and without assignment), or a std::function, which may hold one.
template <typename P>
constexpr bool IS_CAPTURING_CALLABLE =
    IsStdFunction<P>::value || (std::is_class_v<P> && HasCallOperator<P> && !std::is_default_constructible_v<P> &&
                                !std::is_copy_assignable_v<P> && !std::is_base_of_v<Lifetime, P>);

// What a routine may take as a parameter (or, for a lambda, be).
template <typename T>
constexpr void CheckParameter() {
    static_assert(!IS_CAPTURING_CALLABLE<std::remove_cvref_t<T>>,
                  "a routine lambda captures nothing (it takes what it needs as parameters), and a routine takes its "
                  "callbacks as engine::Callback");
}
}  // namespace routine_detail

// What the innermost running coroutine of a task is waiting for.
struct RoutineWait {
    enum class Kind { NONE, GAME_TIME, REAL_TIME, FRAME, CONDITION, TASK };
    Kind kind = Kind::NONE;
    double until = 0;         // GAME_TIME, REAL_TIME: resume at or after this clock value
    long long frame = 0;      // FRAME: resume at or after this frame number
    long long setInFrame = 0; // never resume in the frame the wait began
    std::function<bool()> condition;
    std::weak_ptr<RoutineTask> task;  // TASK: resume once that task has ended
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineTask* task = nullptr;
        Handle continuation;       // the routine awaiting this one, if any
        Routine* holder = nullptr;  // the Routine that owns this frame while it is awaited
        std::exception_ptr error;
        // What the routine belongs to (see the top of this file).
        bool bound = false;
        const Lifetime* owner = nullptr;
        std::weak_ptr<char> ownerToken;

        promise_type() = default;
        template <typename First, typename... Rest>
        explicit promise_type(First& first, Rest&...) {
            routine_detail::CheckParameter<First>();
            (routine_detail::CheckParameter<Rest>(), ...);
            using F = std::remove_cvref_t<First>;
            if constexpr (std::is_base_of_v<Lifetime, F>) {
                Bind(&static_cast<const Lifetime&>(first));
            } else if constexpr (routine_detail::IsRef<F>::value) {
                Bind(first.get());
            }
        }
        // True once what the routine belongs to is gone or on its way out.
        bool OwnerGone() const { return bound && (ownerToken.expired() || owner->IsEnding()); }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

    private:
        void Bind(const Lifetime* thing) {
            bound = true;
            owner = thing;
            if (thing) ownerToken = thing->LifetimeToken();
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) { Hold(); }
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
            Hold();
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine inside another runs it as part of the caller and waits for its end. A
    // routine whose owner is already gone is not run at all.
    struct NestedAwaiter {
        const Routine* routine;
        bool await_ready() const noexcept {
            const Handle child = routine->handle_;
            return !child || child.done() || child.promise().OwnerGone();
        }
        std::coroutine_handle<> await_suspend(Handle parent) const noexcept {
            const Handle child = routine->handle_;
            child.promise().task = parent.promise().task;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() const {
            // Empty when the routine was ended early because its owner went.
            const Handle child = routine->handle_;
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    NestedAwaiter operator co_await() const& noexcept { return {this}; }

private:
    friend struct RoutineTask;
    friend class Scene;
    explicit Routine(Handle h) : handle_(h) { Hold(); }
    Handle Release() {
        if (handle_) handle_.promise().holder = nullptr;
        return std::exchange(handle_, {});
    }
    void Hold() {
        if (handle_) handle_.promise().holder = this;
    }
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// A started routine. Empty when the routine could not be started.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineTask> task) : task_(std::move(task)) {}

    // True while the routine has neither finished nor been stopped.
    bool IsRunning() const;
    // Stops the routine (from anywhere, also from inside itself); nothing after its current wait runs.
    void Stop();

    struct Awaiter {
        std::weak_ptr<RoutineTask> task;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return {task_}; }

    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) {
        return !a.task_.owner_before(b.task_) && !b.task_.owner_before(a.task_);
    }

private:
    std::weak_ptr<RoutineTask> task_;
};

// Awaitables. Each records the wait on the running task and suspends.
struct WaitAwaiterBase {
    void Suspend(std::coroutine_handle<Routine::promise_type> h, RoutineWait wait) const;
};

// Seconds of game time (stands still at time scale 0).
struct Seconds : WaitAwaiterBase {
    explicit Seconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Seconds of real time since start-up.
struct RealSeconds : WaitAwaiterBase {
    explicit RealSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// The next frame.
struct NextFrame : WaitAwaiterBase {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// N frames; Frames(0) does not wait at all.
struct Frames : WaitAwaiterBase {
    explicit Frames(int n) : count(n) {}
    int count;
    bool await_ready() const noexcept { return count <= 0; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Until the predicate holds: tested at once, then once a frame. The predicate is never tested
// once the routine that waits has ended, so it may use what that routine belongs to.
struct Until : WaitAwaiterBase {
    template <typename F>
        requires(std::is_invocable_r_v<bool, F&> && NamedOrOwnsNothing<F>)
    explicit Until(F&& p) : predicate(std::forward<F>(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// The scheduler's entry for one started routine (internal to the engine and its tests).
struct RoutineTask {
    Routine::Handle root;
    Routine::Handle leaf;
    Component* owner = nullptr;
    RoutineWait wait;
    bool running = false;
    bool done = false;
    bool stopRequested = false;

    ~RoutineTask();
    // Resumes the innermost coroutine; logs an escaped exception and ends the task.
    void Resume();
    void Destroy();

    // Ends the routines of this task whose owner has gone: the whole task when that is the
    // outermost one, else the gone routine with everything it awaits. The routine that awaited it
    // is then the innermost, with nothing to wait for (frame: the frame this happens in).
    enum class Unwound { NOTHING, TASK_ENDED, CALLER_RESUMES };
    Unwound EndRoutinesOfGoneOwners(long long frame);
};

}  // namespace engine
