#pragma once
// Base of every behaviour. The scene calls the hooks:
//   Awake      once, when the object is first active in hierarchy (at once if it already is)
//   OnEnable   after Awake, and each time the component becomes enabled and active
//   Start      once, at the start of the first frame in which it is enabled and active
//   FixedUpdate / Update / LateUpdate   each fixed step / frame while enabled, active and started
//   OnDisable  when it stops being enabled and active (also before destruction)
//   OnDestroy  when destroyed, if it ever woke
#include <functional>

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class Object;
class Scene;
class Transform;
class Collider2D;
struct Collision2D;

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

private:
    friend class Object;
    friend class Scene;

    // Brings the enable state in line with enabled && active in hierarchy.
    void RefreshEnabled();

    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;
    bool started_ = false;
    bool removed_ = false;
};

}  // namespace engine

#include "engine/Object.h"

namespace engine {
template <typename T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
}  // namespace engine
