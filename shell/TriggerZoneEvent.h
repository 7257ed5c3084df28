#pragma once
// Turns the enter and leave of the trigger zone on its object into two events set in the scene.
#include "engine/Component.h"
#include "engine/Event.h"
#include "shell/TriggerZone.h"

class TriggerZoneEvent : public engine::Component {
public:
    engine::Event<> OnEnter;
    engine::Event<> OnExit;

    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<TriggerZone> zone_;
    TriggerZone::SubscriberId subscription_ = 0;
};
