/*
 * Owns a scene's objects and drives their components one frame at a time. Step moves the clock,
 * then runs starts, input, fixed steps, updates, routines, late updates, posted tasks and the
 * end-of-frame event, and ends with the destroy flush. Objects own their components, while the
 * scene's lists hold plain pointers to them. So a destroy request only queues, and FlushDestroys
 * purges the lists before it frees what they point to. The list of live scenes and the queue of
 * posted tasks are shared by all scenes.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/Assert.h"
#include "engine/Guarded.h"
#include "engine/Log.h"
#include "engine/Pointer.h"
#include "engine/SceneStatics.h"

namespace engine {
namespace {

// Clock comparisons forgive rounding, so that 12 frames of 1/60 s make 0.2 s.
constexpr double CLOCK_EPSILON = 1e-9;

// Live scenes, oldest first. A scene removes itself when it goes, in whatever order scenes go.
std::vector<Scene*>& LiveScenes() {
    static std::vector<Scene*> live;
    return live;
}

// Destroy requests made by destroy callbacks are done in the same flush, up to this many rounds.
constexpr int MAX_DESTROY_ROUNDS = 8;

// One queue for all scenes, so a posted task runs in whichever scene steps next. The mutex guards
// the deque, because posts may come from other threads.
struct PostedTasks {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
};

PostedTasks& Posted() {
    static PostedTasks p;
    return p;
}

void ClearPosted() {
    std::lock_guard lock(Posted().mutex);
    Posted().tasks.clear();
}

}  // namespace

// The new scene goes to the back of the live list, which makes it the one Current returns until a
// newer one is made or it goes.
Scene::Scene() : pointers_(std::make_unique<PointerDispatcher>()) {
    // Tasks left from scenes that are all gone are not this scene's.
    if (LiveScenes().empty()) ClearPosted();
    LiveScenes().push_back(this);
}

// The scene stays in the live list until its objects are freed, so Current can still return it
// from the callbacks sent here. The shared tasks and statics are reset only when the last live
// scene goes.
Scene::~Scene() {
    // Routines first: they point into components.
    for (auto& t : routines_) t->Destroy();
    routines_.clear();
    // Give every component its disable and destroy callbacks, children first, so singletons clear.
    std::vector<Object*> order;
    // Post-order walk: an object is added after all its children, so a child's callbacks run while
    // its parent's components have not yet had theirs.
    std::function<void(Object*)> collect = [&](Object* o) {
        for (Transform* child : o->transform().children()) collect(&child->object());
        order.push_back(o);
    };
    for (Object* root : RootObjects()) collect(root);
    for (Object* o : order) {
        for (auto& c : o->components_) {
            if (c->removed_) continue;
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                Guarded("OnDisable", [&] { c->OnDisable(); });
            }
            // A component that never awoke gets no OnDestroy, so the two callbacks stay paired.
            if (c->awoken_) {
                Guarded("OnDestroy", [&] { c->OnDestroy(); });
                c->OnStage(Component::Stage::DESTROYED);
            }
            c->removed_ = true;
        }
    }
    // The disable and destroy callbacks above may have started new routines; these must end too
    // before the components they point into are freed.
    for (auto& t : routines_) t->Destroy();
    routines_.clear();
    components_.clear();
    for (auto* list : {&earlyComponents_, &fixedComponents_, &updateComponents_, &lateComponents_}) list->clear();
    for (auto& list : byKind_) list.clear();
    pendingWakes_.clear();
    // Every link is cut while all objects still exist, since objects_ is a flat list that is freed
    // without regard to parents and children.
    for (auto& o : objects_) o->transform_.DetachFromParent();
    objects_.clear();
    std::erase(LiveScenes(), this);
    if (LiveScenes().empty()) {
        ClearPosted();
        SceneStatics::ResetAll();
    }
}

Scene* Scene::Current() { return LiveScenes().empty() ? nullptr : LiveScenes().back(); }

// Scopes nest by a counter in the scene. The number of exceptions in flight is kept so the
// destructor can tell a new one from one already there: a scope opened during unwinding, say at
// count 1, still closes normally if the count is 1 at its end.
Scene::BuildScope::BuildScope(Scene& scene) : scene_(&scene), uncaughtAtOpen_(std::uncaught_exceptions()) {
    ++scene.buildDepth_;
}

Scene::BuildScope::~BuildScope() noexcept(false) {
    if (!scene_) return;
    if (std::uncaught_exceptions() > uncaughtAtOpen_) {
        // Unwinding: wake nothing, but leave the scene able to run.
        --scene_->buildDepth_;
        return;
    }
    Close();
}

// Clears scene_ before closing, so a second Close, or the destructor after an explicit Close, does
// nothing and the depth is lowered once per scope.
void Scene::BuildScope::Close() {
    if (!scene_) return;
    Scene* scene = std::exchange(scene_, nullptr);
    scene->CloseBuild();
}

void Scene::QueueWake(Component* c) {
    c->pendingWake_ = true;
    pendingWakes_.push_back(c);
}

// Only the outermost scope wakes anything: with two open, the inner close takes the depth from 2
// to 1 and returns. The list is swapped out first, so a wake that queues more does not change the
// list being walked.
void Scene::CloseBuild() {
    if (--buildDepth_ > 0) return;
    // Components added by these wakes wake at once, as at run time.
    std::vector<Component*> pending;
    pending.swap(pendingWakes_);
    for (Component* c : pending) WakeBuilt(c);
}

// Wakes the waiting components of the parent object first, and through them those further up, so a
// component finds its parents awake whatever order they were added in. The flag makes a second
// visit from the pending list do nothing.
void Scene::WakeBuilt(Component* c) {
    if (!c->pendingWake_) return;
    if (Transform* parent = c->object().transform().parent()) {
        const auto& above = parent->object().components_;
        // By index with the size read anew each time, since an Awake may add components to this
        // object and move the vector's storage.
        for (std::size_t i = 0; i < above.size(); ++i) WakeBuilt(above[i].get());
    }
    c->pendingWake_ = false;
    Guarded("Awake", [&] { c->RefreshEnabled(); });
}

// The object is held by unique_ptr, so the returned pointer stays good when objects_ grows. With a
// parent, both sides of the link are set before the active state is worked out, as that state
// depends on the parent.
Object* Scene::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<Object>(*this, std::move(name)));
    Object* o = objects_.back().get();
    if (parent) {
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
        o->RefreshActiveInHierarchy();
    }
    return o;
}

Object* Scene::Instantiate(const Object& original, Transform* parent) {
    Object* copy = CreateObject(original.name(), parent);
    // Built inactive, so the copied components wake together once their settings are in.
    copy->SetActive(false);
    copy->SetTag(original.tag());
    copy->SetLayer(original.layer());
    copy->transform().SetLocalPosition(original.transform().localPosition());
    copy->transform().SetLocalRotation(original.transform().localRotation());
    copy->transform().SetLocalScale(original.transform().localScale());
    for (const auto& component : original.components()) {
        if (Object::IsRemoved(*component)) continue;
        // CopyTo may give null, and that component is then left out of the copy.
        if (Component* copied = component->CopyTo(*copy)) copied->SetEnabled(component->enabled());
    }
    for (Transform* child : original.transform().children()) Instantiate(child->object(), &copy->transform());
    // Children were copied in the recursion above and already have their own active flag, but stay
    // inactive in the hierarchy while this copy is. Setting the flag of the outermost copy last
    // brings the whole tree to life at once.
    copy->SetActive(original.activeSelf());
    return copy;
}

// Asking twice, or for a child of an object already marked, does nothing. A child asked for before
// its parent is queued as well as the parent; FlushDestroys drops the repeat.
void Scene::Destroy(Object* object) {
    if (!object || object->destroying_) return;
    destroyQueue_.emplace_back(object);
    // Mark the whole subtree now, so no later phase of this frame calls into it.
    std::function<void(Object*)> mark = [&](Object* o) {
        o->destroying_ = true;
        o->RefreshComponentsRun();
        for (Transform* child : o->transform().children()) mark(&child->object());
    };
    mark(object);
}

// The delay counts in game time: 2 seconds asked for at time 10 falls due at 12, and does not run
// down while the time scale is 0. The Ref lets an object that goes earlier simply drop out of the
// list. A delay of zero or less is queued now.
void Scene::Destroy(Object* object, double delaySeconds) {
    if (!object) return;
    if (delaySeconds <= 0) {
        Destroy(object);
        return;
    }
    delayedDestroys_.push_back({Ref<Object>(object), clock_.time + delaySeconds});
}

// Unlike an object, the component is not marked here, so it can still get callbacks until the
// flush. Repeated requests are sorted out there by removed_.
void Scene::Destroy(Component* component) {
    if (!component || component->removed_) return;
    componentDestroyQueue_.emplace_back(component);
}

// Each component goes into the full list and only into the pass lists whose hook bits are set, so
// a pass does not visit components without that hook. Order within a list is order of
// registration.
void Scene::Register(Component* c, std::uint8_t hooks) {
    components_.push_back(c);
    if (hooks & EARLY_UPDATE_HOOK) earlyComponents_.push_back(c);
    if (hooks & FIXED_UPDATE_HOOK) fixedComponents_.push_back(c);
    if (hooks & UPDATE_HOOK) updateComponents_.push_back(c);
    if (hooks & LATE_UPDATE_HOOK) lateComponents_.push_back(c);
    if (c->kind_ != ComponentKind::NONE) byKind_[static_cast<std::size_t>(c->kind_)].push_back(c);
}

void Scene::PostToMainThread(std::function<void()> task) {
    std::lock_guard lock(Posted().mutex);
    Posted().tasks.push_back(std::move(task));
}

std::vector<Object*> Scene::RootObjects() const {
    std::vector<Object*> roots;
    for (const auto& o : objects_) {
        if (!o->transform_.parent()) roots.push_back(o.get());
    }
    return roots;
}

// Depth first, an object before its children, roots in the order of objects_. The first match wins
// when names repeat, and inactive objects are found too.
Object* Scene::FindObject(std::string_view name) const {
    std::function<Object*(Object*)> find = [&](Object* o) -> Object* {
        if (o->name() == name) return o;
        for (Transform* child : o->transform().children()) {
            if (Object* f = find(&child->object())) return f;
        }
        return nullptr;
    };
    for (Object* root : RootObjects()) {
        if (Object* f = find(root)) return f;
    }
    return nullptr;
}

std::vector<Component*> Scene::Snapshot() const { return components_; }

namespace {
// Does not ask whether Start has run: RunStarts uses it on components not yet started, and the
// application callbacks can reach those as well.
bool Runs(const Component* c) {
    return c->isActiveAndEnabled() && !c->object().IsBeingDestroyed();
}
}  // namespace

// Whether a component may run is tested just before its own call, so one disabled or marked for
// destruction earlier in the same pass is skipped.
template <typename Hook>
void Scene::RunPass(const std::vector<Component*>& list, const char* what, Hook hook) {
    // By index up to the length at the start, not over a copy: the lists only grow until the
    // destroy flush, so the ones added by a callback are left for the next pass.
    const std::size_t count = list.size();
    // Components lie apart on the heap: the ones a few places ahead are fetched while this one runs.
    constexpr std::size_t AHEAD = 8;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + AHEAD < count) __builtin_prefetch(list[i + AHEAD]);
        Component* c = list[i];
        // Runs(c), from the component's own fields alone.
        if (c->started_ && c->enabled_ && !c->removed_ && c->objectRuns_) Guarded(what, [&] { hook(c); });
    }
}

void Scene::Step(double realDelta) {
    Check(buildDepth_ == 0, "Scene::Step ran while a build scope is open: close the scope (BuildScope::Close) "
                            "before running frames");
    // A negative delta would move the clocks back and break waits that compare against them, so it
    // counts as a frame of no length.
    if (realDelta < 0) realDelta = 0;
    clock_.frameCount += 1;
    clock_.unscaledDeltaTime = realDelta;
    clock_.realtimeSinceStartup += realDelta;
    // Game time is scaled and real time is not: a real delta of 0.1 at scale 0.5 adds 0.05 to time
    // and 0.1 to realtimeSinceStartup.
    clock_.deltaTime = realDelta * clock_.EffectiveTimeScale();
    clock_.time += clock_.deltaTime;

    RunStarts();
    RunInput();
    RunFixedSteps();
    RunPass(updateComponents_, "Update", [](Component* c) { c->Update(); });
    RunRoutines();
    RunPass(lateComponents_, "LateUpdate", [](Component* c) { c->LateUpdate(); });
    RunPostedTasks();
    endOfFrame_.Invoke();
    FlushDestroys();
}

// The list is swapped out, so a component queued by a Start waits for the next frame. One that
// cannot run now leaves the list with started_ still false, and the passes keep skipping it until
// it is queued again and started.
void Scene::RunStarts() {
    std::vector<Component*> starts;
    starts.swap(pendingStarts_);
    for (Component* c : starts) {
        if (c->started_ || c->removed_ || !Runs(c)) continue;
        // Set before the call, so the component counts as started even if Start throws, and a
        // duplicate entry in the list does not start it again.
        c->started_ = true;
        Guarded("Start", [&] {
            c->OnStage(Component::Stage::STARTING);
            c->Start();
        });
    }
}

void Scene::RunInput() {
    pointers_->Dispatch(*this);
    RunPass(earlyComponents_, "EarlyUpdate", [](Component* c) { c->EarlyUpdate(); });
}

// Spends the frame's game time in whole fixed steps and carries the rest over: from an empty
// accumulator, a frame of 2.5 steps runs two and leaves half a step for the next. There is no
// upper limit, so a long frame runs all the steps it holds.
void Scene::RunFixedSteps() {
    clock_.fixedAccumulator += clock_.deltaTime;
    while (clock_.fixedAccumulator + CLOCK_EPSILON >= Clock::FIXED_DELTA) {
        clock_.fixedAccumulator -= Clock::FIXED_DELTA;
        clock_.fixedTime += Clock::FIXED_DELTA;
        clock_.inFixedStep = true;
        fixedStepSystems_.Invoke(Clock::FIXED_DELTA);
        RunPass(fixedComponents_, "FixedUpdate", [](Component* c) { c->FixedUpdate(); });
        clock_.inFixedStep = false;
    }
    // The epsilon lets a step run when the accumulator is a hair short, which leaves it slightly
    // below zero.
    if (clock_.fixedAccumulator < 0) clock_.fixedAccumulator = 0;
}

// Takes the coroutine over from the Routine, which must hold one, since its promise is read right
// away. The task is in the list before its first step, so code run by that step can already stop
// it through its component.
RoutineHandle Scene::AddRoutine(Component& owner, Routine routine) {
    auto task = std::make_shared<RoutineTask>();
    task->root = routine.Release();
    task->root.promise().task = task.get();
    task->leaf = task->root;
    task->owner = &owner;
    routines_.push_back(task);
    RoutineHandle handle{std::weak_ptr<RoutineTask>(task)};
    // A routine that belongs to something already gone never starts.
    if (task->EndRoutinesOfGoneOwners(clock_.frameCount) == RoutineTask::Unwound::NOTHING) task->Resume();
    return handle;
}

void Scene::StopRoutinesOf(const Component* owner) {
    for (auto& t : routines_) {
        if (t->owner == owner) t->Destroy();
    }
}

void Scene::RunRoutines() {
    // The copy keeps each task alive and the walk steady while a resumed routine starts or stops
    // others. A routine started here has already run to its first wait and is looked at next
    // frame.
    const auto snapshot = routines_;
    for (const auto& t : snapshot) {
        if (t->done) continue;
        // A routine whose object is on its way out gets no further steps.
        if (t->owner && t->owner->object().IsBeingDestroyed()) continue;
        const RoutineWait& w = t->wait;
        // A wait begun in frame 10, for instance from an Update that runs before this pass, is
        // first looked at in frame 11.
        if (clock_.frameCount <= w.setInFrame) continue;
        // A routine whose own owner has gone ends before its wait is looked at (a condition may
        // use that owner); a caller that awaited it goes on now.
        switch (t->EndRoutinesOfGoneOwners(clock_.frameCount)) {
            case RoutineTask::Unwound::NOTHING: break;
            case RoutineTask::Unwound::TASK_ENDED: continue;
            case RoutineTask::Unwound::CALLER_RESUMES: t->Resume(); continue;
        }
        bool ready = true;
        switch (w.kind) {
            case RoutineWait::Kind::NONE: break;
            case RoutineWait::Kind::GAME_TIME: ready = clock_.time + CLOCK_EPSILON >= w.until; break;
            case RoutineWait::Kind::REAL_TIME: ready = clock_.realtimeSinceStartup + CLOCK_EPSILON >= w.until; break;
            case RoutineWait::Kind::FRAME: ready = clock_.frameCount >= w.frame; break;
            case RoutineWait::Kind::CONDITION: {
                // Starts as false so that a condition that throws counts as not met. An empty
                // condition is never met.
                ready = false;
                Guarded("A routine's wait condition", [&] { ready = w.condition && w.condition(); });
                break;
            }
            case RoutineWait::Kind::TASK: {
                // A task that has ended is dropped from routines_, so an expired pointer also
                // means the wait is over.
                auto other = w.task.lock();
                ready = !other || other->done;
                break;
            }
        }
        if (ready) t->Resume();
    }
    // A task stopped from inside its own coroutine is done but still running; it is kept until
    // that call has returned.
    std::erase_if(routines_, [](const std::shared_ptr<RoutineTask>& t) { return t->done && !t->running; });
}

// The queue is emptied under the lock and run without it, so a task may post another without a
// deadlock. That one waits for the next run.
void Scene::RunPostedTasks() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(Posted().mutex);
        tasks.swap(Posted().tasks);
    }
    for (auto& task : tasks) Guarded("A main-thread task", [&] { task(); });
}

// Sends the last callbacks and marks the component, but frees nothing: the lists still point to it
// until FlushDestroys purges them. Routines are stopped again after each callback because the
// callback may have started new ones.
void Scene::RemoveComponentNow(Component* c) {
    if (c->removed_) return;
    StopRoutinesOf(c);
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        Guarded("OnDisable", [&] { c->OnDisable(); });
    }
    StopRoutinesOf(c);
    if (c->awoken_) {
        Guarded("OnDestroy", [&] { c->OnDestroy(); });
        c->OnStage(Component::Stage::DESTROYED);
    }
    StopRoutinesOf(c);
    c->removed_ = true;
    removedKinds_ |= KindBit(c->kind_);
}

void Scene::FlushDestroys() {
    for (auto& d : delayedDestroys_) {
        if (d.object && clock_.time + CLOCK_EPSILON >= d.at) {
            // Puts the object in the queue handled just below, so it goes in this same flush. The
            // emptied Ref marks the entry for removal.
            Destroy(d.object.get());
            d.object.Reset();
        }
    }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object; });

    // A destroy callback may ask for more destroys; they are done in this same flush.
    const auto anyQueued = [this] { return !destroyQueue_.empty() || !componentDestroyQueue_.empty(); };
    for (int round = 0; round < MAX_DESTROY_ROUNDS && anyQueued(); ++round) {
        std::vector<Ref<Component>> componentQueue;
        // Both queues are swapped out, so requests made by this round's callbacks collect in the
        // members and form the next round.
        componentQueue.swap(componentDestroyQueue_);
        std::vector<Ref<Object>> queue;
        queue.swap(destroyQueue_);

        std::vector<Component*> loose;
        for (auto& ref : componentQueue) {
            // A component whose object is also going is left to the object's own removal, and the
            // second of two requests for one component stops at removed_.
            if (Component* c = ref.get(); c && !c->removed_ && !c->object().IsBeingDestroyed()) {
                RemoveComponentNow(c);
                loose.push_back(c);
            }
        }

        std::vector<Object*> order;  // children first
        std::function<void(Object*)> collect = [&](Object* o) {
            for (Transform* child : o->transform().children()) collect(&child->object());
            order.push_back(o);
        };
        for (auto& ref : queue) {
            if (Object* o = ref.get()) collect(o);
        }
        // An object queued both by itself and through its parent is collected twice; only its
        // first place counts, which keeps children before parents.
        std::unordered_set<Object*> seen;
        std::vector<Object*> unique;
        for (Object* o : order) {
            if (seen.insert(o).second) unique.push_back(o);
        }
        for (Object* o : unique) {
            for (std::size_t i = 0; i < o->components_.size(); ++i) RemoveComponentNow(o->components_[i].get());
        }

        // While the destroyed things are still there, the routines that belong to them end, so
        // nothing in their frames outlives them.
        for (const auto& t : std::vector(routines_)) t->EndRoutinesOfGoneOwners(clock_.frameCount);

        const auto removed = [](Component* c) { return c->removed_; };
        // From here to the pending starts, every list forgets the removed components. This must
        // come before the owners free them, or the next frame would read freed memory.
        std::erase_if(components_, removed);
        for (auto* list : {&earlyComponents_, &fixedComponents_, &updateComponents_, &lateComponents_}) {
            std::erase_if(*list, removed);
        }
        for (std::size_t kind = 1; kind < std::size(byKind_); ++kind) {
            // Only the kinds that lost a component since the last purge are searched;
            // RemoveComponentNow gathered their bits.
            if (removedKinds_ & KindBit(static_cast<ComponentKind>(kind))) std::erase_if(byKind_[kind], removed);
        }
        removedKinds_ = 0;
        std::erase_if(pendingStarts_, removed);
        std::erase_if(routines_, [](const std::shared_ptr<RoutineTask>& t) { return t->done && !t->running; });

        for (Component* c : loose) {
            Object& owner = c->object();
            std::erase_if(owner.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
            owner.RefreshKinds();
        }
        for (Object* o : unique) o->transform_.DetachFromParent();
        for (Object* o : unique) {
            // A child attached by a callback after the subtree was collected is not in unique and
            // survives. It becomes a root instead of pointing to a freed parent.
            for (Transform* child : o->transform_.children()) child->parent_ = nullptr;
            o->transform_.children_.clear();
        }
        std::erase_if(objects_, [&](const std::unique_ptr<Object>& p) { return seen.count(p.get()) > 0; });
    }
    if (anyQueued()) {
        // Destroy callbacks that keep asking for more destroys: the rest waits for the next frame.
        Log::Error("Scene: destroy callbacks still asked for destroys after " + std::to_string(MAX_DESTROY_ROUNDS) +
                   " rounds; the rest is done next frame");
    }
}

// Goes over a copy, so components that a callback adds do not disturb the walk and are not told of
// this change.
void Scene::SendApplicationPause(bool paused) {
    for (Component* c : Snapshot()) {
        if (Runs(c)) Guarded("OnApplicationPause", [&] { c->OnApplicationPause(paused); });
    }
}

void Scene::SendApplicationFocus(bool focused) {
    for (Component* c : Snapshot()) {
        if (Runs(c)) Guarded("OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
    }
}

}  // namespace engine
