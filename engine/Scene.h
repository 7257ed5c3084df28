#pragma once
// The one scene: owns every object, runs the frame, the routines and the clocks.
//
// A frame (Step), phase by phase:
//   clocks advance -> pending starts -> input (pointer events from the frame's touches and
//   clicks, then EarlyUpdate) -> fixed steps (physics systems, then FixedUpdate) -> Update ->
//   routines resume -> LateUpdate -> posted main-thread tasks -> delayed and requested destroys.
// Input comes before every FixedUpdate and Update, so all of them read the frame's input;
// destruction comes last so that nothing freed is touched by a later phase of the same frame.
// Each phase works over a snapshot: things made during a phase join at the next one; things
// destroyed get no further callbacks. A hook that throws is logged and the frame goes on.
//
// Scenes may overlap (a new one built before the old one goes); Current is the newest one alive.
// When the last live scene is destroyed the registered statics are reset (SceneStatics).
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Time.h"

namespace engine {

class PointerDispatcher;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene the static clocks and the main-thread queue belong to (the newest one alive).
    static Scene* Current();

    // While a build scope is open, components added to the scene are only registered, so the
    // builder can set their fields and scene references first. When the outermost scope closes
    // they wake and are enabled in creation order, each after the components of its ancestors.
    // Frames cannot run while a scope is open.
    class BuildScope {
    public:
        explicit BuildScope(Scene& scene);
        // Closes the scope unless it was closed already (or an exception is on its way out).
        ~BuildScope() noexcept(false);
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
        // Closes it now: the components added under it wake.
        void Close();

    private:
        Scene* scene_;
        int uncaughtAtOpen_;
    };
    bool IsBuilding() const { return buildDepth_ > 0; }

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }

    // Makes an object, active, at the origin, under the parent if one is given.
    Object* CreateObject(std::string name, Transform* parent = nullptr);
    // A copy of a live object and its children, under the parent (or at the root) with the
    // original's local placement, name, tag, layer and active flags. Each component is copied
    // through its CopyTo; the ones that cannot be copied are left off.
    Object* Instantiate(const Object& original, Transform* parent = nullptr);
    // Destroys the object and its children at the end of this frame (children first).
    void Destroy(Object* object);
    // Destroys it once this many seconds of game time have passed.
    void Destroy(Object* object, double delaySeconds);
    // Removes one component at the end of this frame.
    void Destroy(Component* component);

    // Runs one frame in which realDelta seconds of real time passed.
    void Step(double realDelta);

    // Thread-safe: runs the task on the main thread in the tasks phase of a coming frame (never
    // inside this call; a task posted by a task runs a frame later).
    static void PostToMainThread(std::function<void()> task);

    // Hooks for engine systems that step with the fixed steps (physics), before FixedUpdate.
    Event<double>& fixedStepSystems() { return fixedStepSystems_; }
    // Hooks for engine systems that run at the end of a frame, before destroys (renderer snapshots).
    Event<>& endOfFrame() { return endOfFrame_; }

    // App lifecycle, sent to every active and enabled component.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);

    // Root objects in creation order.
    std::vector<Object*> RootObjects() const;
    // The first object with the name, searched depth-first from the roots; inactive ones included.
    Object* FindObject(std::string_view name) const;
    // The first component of the type on an active object, in creation order.
    template <typename T>
    T* FindComponent() const {
        if constexpr (KindedComponent<T>) {
            for (Component* c : OfKind(T::KIND)) {
                if (!c->removed_ && c->object().activeInHierarchy()) return static_cast<T*>(c);
            }
        } else {
            for (Component* c : components_) {
                if (auto* t = dynamic_cast<T*>(c); t && !c->removed_ && c->object().activeInHierarchy()) return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> out;
        if constexpr (KindedComponent<T>) {
            for (Component* c : OfKind(T::KIND)) {
                if (!c->removed_ && c->object().activeInHierarchy()) out.push_back(static_cast<T*>(c));
            }
        } else {
            for (Component* c : components_) {
                if (auto* t = dynamic_cast<T*>(c); t && !c->removed_ && c->object().activeInHierarchy()) out.push_back(t);
            }
        }
        return out;
    }

    // Every component of a kind (SpriteRenderer, AudioSource, Camera, ...: engine/ComponentKind.h)
    // in creation order, active or not, kept as components are added; one removed leaves at the
    // end of the frame it goes in, and reads as removed until then (Object::GetComponent skips it).
    template <KindedComponent T>
    class KindList {
    public:
        explicit KindList(const std::vector<Component*>& list) : list_(list) {}
        class Iterator {
        public:
            explicit Iterator(std::vector<Component*>::const_iterator at) : at_(at) {}
            T* operator*() const { return static_cast<T*>(*at_); }
            Iterator& operator++() {
                ++at_;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return at_ != other.at_; }

        private:
            std::vector<Component*>::const_iterator at_;
        };
        Iterator begin() const { return Iterator(list_.begin()); }
        Iterator end() const { return Iterator(list_.end()); }
        std::size_t size() const { return list_.size(); }

    private:
        const std::vector<Component*>& list_;
    };
    template <KindedComponent T>
    KindList<T> ComponentsOfKind() const {
        return KindList<T>(OfKind(T::KIND));
    }

    std::size_t ObjectCount() const { return objects_.size(); }
    std::size_t RoutineCount() const { return routines_.size(); }

private:
    friend class Object;
    friend class Component;

    void Register(Component* c, std::uint8_t hooks);
    const std::vector<Component*>& OfKind(ComponentKind kind) const {
        return byKind_[static_cast<std::size_t>(kind)];
    }
    // Runs the hook of every component in the list that is started and running now; components
    // added meanwhile wait for the next pass.
    template <typename Hook>
    void RunPass(const std::vector<Component*>& list, const char* what, Hook hook);
    void QueueStart(Component* c) { pendingStarts_.push_back(c); }
    void QueueWake(Component* c);
    void CloseBuild();
    void WakeBuilt(Component* c);
    void RunInput();
    RoutineHandle AddRoutine(Component& owner, Routine routine);
    void StopRoutinesOf(const Component* owner);
    void RunStarts();
    void RunFixedSteps();
    void RunRoutines();
    void RunPostedTasks();
    void FlushDestroys();
    void RemoveComponentNow(Component* c);
    std::vector<Component*> Snapshot() const;

    struct DelayedDestroy {
        Ref<Object> object;
        double at;
    };

    Clock clock_;
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Component*> components_;
    // The ones that override each hook of the frame, in creation order.
    std::vector<Component*> earlyComponents_;
    std::vector<Component*> fixedComponents_;
    std::vector<Component*> updateComponents_;
    std::vector<Component*> lateComponents_;
    std::vector<Component*> byKind_[static_cast<std::size_t>(ComponentKind::COUNT)];
    // The kinds of the components removed since the lists were last cleaned.
    std::uint32_t removedKinds_ = 0;
    std::vector<Component*> pendingStarts_;
    std::vector<Component*> pendingWakes_;  // added under the open build scope
    std::unique_ptr<PointerDispatcher> pointers_;
    std::vector<std::shared_ptr<RoutineTask>> routines_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    Event<double> fixedStepSystems_;
    Event<> endOfFrame_;
    int buildDepth_ = 0;
};

}  // namespace engine
