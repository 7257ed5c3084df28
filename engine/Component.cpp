/*
 * Turns changes of a component's enabled flag and its object's active state into Awake, OnEnable
 * and OnDisable calls. RefreshEnabled compares what should hold with the awoken_ and enableCalled_
 * flags, so a repeated refresh sends no hook twice. Routines and the queue for Start are handed to
 * the scene.
 */
#include "engine/Component.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !removed_ && object_ && object_->activeInHierarchy();
}

bool Component::IsEnding() const { return removed_ || (object_ && object_->IsBeingDestroyed()); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    RefreshEnabled();
}

void Component::RefreshEnabled() {
    if (!object_ || removed_ || pendingWake_) return;
    const bool active = object_->activeInHierarchy();
    if (active && !awoken_) {
        // Set before the hook runs, so a refresh made from inside Awake does not wake it again.
        awoken_ = true;
        OnStage(Stage::WAKING);
        Awake();
    }
    // Read afresh, because Awake may have disabled the component or deactivated its object.
    const bool should = enabled_ && !removed_ && object_->activeInHierarchy();
    if (should && !enableCalled_) {
        enableCalled_ = true;
        OnStage(Stage::ENABLING);
        OnEnable();
        // A component that has already started is not queued when it is enabled again.
        if (!started_) scene().QueueStart(this);
    } else if (!should && enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!routine.valid()) return {};
    if (!object_ || !object_->activeInHierarchy() || object_->IsBeingDestroyed() || removed_) {
        Log::Error("Routine could not be started on \"" + (object_ ? object_->name() : std::string("?")) +
                   "\": its object is inactive or being destroyed");
        return {};
    }
    return scene().AddRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) { handle.Stop(); }

void Component::StopAllRoutines() { scene().StopRoutinesOf(this); }

}  // namespace engine
