#pragma once
// Base of every behaviour. The scene calls the hooks:
//   Awake      once, when the object is first active in hierarchy: at once if it already is, or,
//              for a component added while the scene's build scope is open, when the scope closes
//              (so the builder's fields are set by then)
//   OnEnable   after Awake, and each time the component becomes enabled and active
//   Start      once, at the start of the first frame in which it is enabled and active
//   EarlyUpdate  each frame in the input phase, before any FixedUpdate or Update, while enabled,
//              active and started (only on components that override it)
//   FixedUpdate / Update / LateUpdate   each fixed step / frame while enabled, active and started
//   OnDisable  when it stops being enabled and active (also before destruction)
//   OnDestroy  when destroyed, if it ever woke
#include <functional>

#include "engine/ComponentKind.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class Object;
class Scene;
class Transform;
class Collider2D;
struct Collision2D;
class SlotList;

class Component : public Lifetime {
public:
    Component() = default;
    ~Component() override;

    Object& object() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Removed, or on an object whose destruction has been asked for.
    bool IsEnding() const override;

    template <typename T>
    T* GetComponent() const;

    // Starts a routine on this component and runs it up to its first wait. On an object that is
    // not active in hierarchy nothing runs: an error is logged and the handle is empty.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // Where the frame's input is recorded, so that every Update of the frame reads it whatever
    // order the components were made in.
    virtual void EarlyUpdate() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider2D&) {}
    virtual void OnTriggerExit(Collider2D&) {}
    virtual void OnCollisionEnter(const Collision2D&) {}
    virtual void OnCollisionExit(const Collision2D&) {}
    // The app was paused (true) or resumed (false); the app lost (false) or gained (true) focus.
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}

    // Adds a copy of this component, with its settings, to the target object (Scene::Instantiate
    // of a live object). Components that cannot be copied return null and are left off the copy.
    virtual Component* CopyTo(Object& /*target*/) const { return nullptr; }

    // Adds each reference this component reads that its place must fill, by name (see
    // engine/Slots.h); a component without such references lists none.
    virtual void ListSlots(SlotList& /*slots*/) const {}

protected:
    // For engine bases that keep state beside the hooks above (Singleton): called just before
    // Awake, OnEnable and Start, and just after OnDestroy. Game code uses the hooks above.
    enum class Stage { WAKING, ENABLING, STARTING, DESTROYED };
    virtual void OnStage(Stage) {}

private:
    friend class Object;
    friend class Scene;

    // Brings the enable state in line with enabled && active in hierarchy.
    void RefreshEnabled();

    Object* object_ = nullptr;
    ComponentKind kind_ = ComponentKind::NONE;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;
    bool started_ = false;
    bool removed_ = false;
    bool pendingWake_ = false;  // added in a build scope that has not closed yet
    // Its object's activeInHierarchy and not being destroyed, kept here by the object, so that a
    // pass of the frame reads nothing but the component to know whether it runs.
    bool objectRuns_ = false;
};

}  // namespace engine

#include "engine/Object.h"

namespace engine {
template <typename T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
}  // namespace engine
