/*
 * Start subscribes to the zone with a callback that fires OnEnter for true and OnExit for false,
 * and OnDestroy takes the subscription back.
 */
#include "shell/TriggerZoneEvent.h"

#include "engine/Log.h"
#include "engine/Object.h"

void TriggerZoneEvent::Start() {
    zone_ = GetComponent<TriggerZone>();
    if (!zone_) {
        engine::Log::Error("TriggerZoneEvent on " + object().name() + " has no trigger zone");
        return;
    }
    const engine::Ref<TriggerZoneEvent> self(this);
    subscription_ = zone_->Subscribe([self](bool entered) {
        TriggerZoneEvent* me = self.get();
        // The zone can outlive this component; its call then ends here.
        if (!me) return;
        if (entered) me->OnEnter.Invoke();
        else me->OnExit.Invoke();
    });
}

void TriggerZoneEvent::OnDestroy() {
    if (TriggerZone* zone = zone_.get()) zone->Unsubscribe(subscription_);
    subscription_ = 0;
}
