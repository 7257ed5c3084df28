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
// began in, so a routine resumes at most once per frame. After every co_await, re-check any
// Ref the routine holds: the target may have died meanwhile.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;
class Scene;
struct RoutineTask;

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
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine inside another runs it as part of the caller and waits for its end.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().task = parent.promise().task;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() const {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    NestedAwaiter operator co_await() const& noexcept { return {handle_}; }

private:
    friend struct RoutineTask;
    friend class Scene;
    explicit Routine(Handle h) : handle_(h) {}
    Handle Release() { return std::exchange(handle_, {}); }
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

// Until the predicate holds: tested at once, then once a frame.
struct Until : WaitAwaiterBase {
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// The scheduler's entry for one started routine (internal to the engine and its tests).
struct RoutineTask {
    Routine::Handle root;
    std::coroutine_handle<> leaf;
    Component* owner = nullptr;
    RoutineWait wait;
    bool running = false;
    bool done = false;
    bool stopRequested = false;

    ~RoutineTask();
    // Resumes the innermost coroutine; logs an escaped exception and ends the task.
    void Resume();
    void Destroy();
};

}  // namespace engine
