/*
 * Turns a per-frame overlap test into change events: Start builds the layer filter and finds the
 * box, and Update tests with them and calls the subscribers only when the result differs from
 * isZoneActive.
 */
#include "shell/TriggerZone.h"

#include "engine/Log.h"
#include "engine/Object.h"

// Someone who subscribes while the zone is active is not told so; his first call is the leave. An
// empty function is not added and gives 0.
TriggerZone::SubscriberId TriggerZone::Subscribe(OnZoneUpdate zoneUpdate) {
    if (processingSubscribers) engine::Log::Warning(SUBSCRIBED_DURING_PASS);
    if (!zoneUpdate) return 0;
    return subscribers_.Add(std::move(zoneUpdate));
}

void TriggerZone::Unsubscribe(SubscriberId id) {
    if (processingSubscribers) engine::Log::Warning(UNSUBSCRIBED_DURING_PASS);
    if (id != 0) subscribers_.Remove(id);
}

void TriggerZone::Start() {
    if (mask == engine::LayerMask::NOTHING) mask = engine::LayerMask::GetMask({"Player"});
    contactFilter = engine::ContactFilter2D{};
    contactFilter.SetLayerMask(mask);
    colliderResults.fill(nullptr);
    collider = GetComponent<engine::BoxCollider2D>();
}

void TriggerZone::Update() {
    engine::BoxCollider2D* box = collider.get();
    if (!box) {
        if (!reportedMissingCollider_) engine::Log::Error("TriggerZone on " + object().name() + " has no box collider");
        reportedMissingCollider_ = true;
        return;
    }
    const int count = engine::Physics2D::For(scene())->OverlapCollider(*box, contactFilter, colliderResults);
    // Only the count is used; clearing the raw pointer keeps none to a collider that may be
    // destroyed later.
    colliderResults.fill(nullptr);
    const bool active = count > 0;
    if (active == isZoneActive) return;
    isZoneActive = active;
    // The event works over a copy: the pass is never disturbed by what subscribers do.
    processingSubscribers = true;
    struct ClearFlag {
        bool& flag;
        ~ClearFlag() { flag = false; }
    } clear{processingSubscribers};
    subscribers_.Invoke(active);
}
