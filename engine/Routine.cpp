/*
 * Runs coroutines as tasks that wait on clocks, conditions or other tasks. Each awaiter fills in a
 * RoutineWait, and Suspend stores it on the task together with the routine that is waiting, the
 * leaf. Resume continues that leaf directly, and when a nested routine finishes, FinalAwaiter
 * makes its caller the leaf again. Destruction goes through RoutineTask::Destroy, which puts it
 * off while the task is running.
 */
#include "engine/Routine.h"

#include <string>

#include "engine/Assert.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {
namespace {
// The clock a wait is measured on: the scene of the routine's component (another scene may be
// current), or the current scene's for a routine that runs on none.
const Clock& ClockOf(std::coroutine_handle<Routine::promise_type> h) {
    // Static because the function returns a reference, which must outlive the call when there is
    // neither an owner nor a current scene.
    static const Clock none;
    if (const RoutineTask* t = h.promise().task; t && t->owner) return t->owner->scene().clock();
    Scene* s = Scene::Current();
    return s ? s->clock() : none;
}
}  // namespace

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        // The leaf moves back to the caller before the owner test, so a caller that is not
        // continued is still where EndRoutinesOfGoneOwners starts its walk.
        if (p.task) p.task->leaf = p.continuation;
        // A caller whose owner went meanwhile takes no further step: it is ended instead.
        if (p.continuation.promise().OwnerGone()) return std::noop_coroutine();
        // Returning the handle continues the caller at once, within the same Resume.
        return p.continuation;
    }
    return std::noop_coroutine();
}

RoutineTask::~RoutineTask() { Destroy(); }

void RoutineTask::Resume() {
    if (done || !root || !leaf) return;
    running = true;
    leaf.resume();
    running = false;
    if (root.done()) {
        if (root.promise().error) {
            try {
                std::rethrow_exception(root.promise().error);
            } catch (const CheckFailure&) {
                // A failed check is passed on to whoever resumed the task, so the frame has to be
                // destroyed before the throw; other errors are logged and end only this routine.
                Destroy();
                throw;
            } catch (const std::exception& e) {
                Log::Error(std::string("Routine ended with an error: ") + e.what());
            } catch (...) {
                Log::Error("Routine ended with an unknown error");
            }
        }
        Destroy();
    } else if (stopRequested) {
        Destroy();
    }
}

RoutineTask::Unwound RoutineTask::EndRoutinesOfGoneOwners(long long frame) {
    if (done || running || !root) return Unwound::NOTHING;
    Routine::Handle gone;
    // The walk goes from the innermost routine outwards and keeps the last match, so the outermost
    // gone routine is chosen. If A awaits B, B awaits C, and the owners of B and C are gone, B is
    // destroyed and A becomes the leaf.
    for (Routine::Handle h = leaf; h; h = h.promise().continuation) {
        if (h.promise().OwnerGone()) gone = h;
    }
    if (!gone) return Unwound::NOTHING;
    if (gone == root) {
        Destroy();
        return Unwound::TASK_ENDED;
    }
    const Routine::Handle caller = gone.promise().continuation;
    // The Routine in the caller's frame owns the gone one: it lets go, so it is destroyed once.
    if (Routine* holder = gone.promise().holder) holder->handle_ = {};
    gone.destroy();
    leaf = caller;
    wait = {};
    wait.setInFrame = frame;
    return Unwound::CALLER_RESUMES;
}

void RoutineTask::Destroy() {
    done = true;
    // A coroutine frame must not be destroyed while it executes. Setting done already makes
    // IsRunning false, and Resume finishes the job once control is back.
    if (running) {
        stopRequested = true;
        return;
    }
    if (root) {
        // The handles are cleared before the frame goes, so a destructor in it that stops this
        // same task finds no root and does not destroy it twice.
        auto r = root;
        root = {};
        leaf = {};
        r.destroy();
    }
}

bool RoutineHandle::IsRunning() const {
    auto t = task_.lock();
    return t && !t->done;
}

void RoutineHandle::Stop() {
    if (auto t = task_.lock()) t->Destroy();
}

bool RoutineHandle::Awaiter::await_ready() const noexcept {
    auto t = task.lock();
    // A task that has ended or no longer exists counts as finished, so the awaiting routine goes
    // on without suspending.
    return !t || t->done;
}

void RoutineHandle::Awaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::TASK;
    w.task = task;
    WaitAwaiterBase{}.Suspend(h, std::move(w));
}

void WaitAwaiterBase::Suspend(std::coroutine_handle<Routine::promise_type> h, RoutineWait wait) const {
    RoutineTask* t = h.promise().task;
    wait.setInFrame = ClockOf(h).frameCount;
    if (!t) return;
    t->wait = std::move(wait);
    // h may be nested several calls deep; recording it lets Resume enter it without passing
    // through its callers.
    t->leaf = h;
}

void Seconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::GAME_TIME;
    // The wait is kept as an end time, not a remainder: 0.5 seconds asked for at time 10 gives
    // 10.5.
    w.until = ClockOf(h).time + seconds;
    Suspend(h, std::move(w));
}

void RealSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::REAL_TIME;
    w.until = ClockOf(h).realtimeSinceStartup + seconds;
    Suspend(h, std::move(w));
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::FRAME;
    w.frame = ClockOf(h).frameCount + 1;
    Suspend(h, std::move(w));
}

void Frames::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::FRAME;
    // Counted from the current frame: a count of 3 in frame 100 gives frame 103, and a count of 1
    // equals NextFrame.
    w.frame = ClockOf(h).frameCount + count;
    Suspend(h, std::move(w));
}

void Until::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::CONDITION;
    w.condition = predicate;
    Suspend(h, std::move(w));
}

}  // namespace engine
