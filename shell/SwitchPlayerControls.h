#pragma once
// On a trigger zone: puts the player in one control scheme when he enters and another when he
// leaves, and can start a song on entering.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "kit/Jukebox.h"
#include "shell/TriggerZone.h"

class SwitchPlayerControls : public engine::Component {
public:
    enum class ControlType {
        NO_CHANGE = 0,
        MOVEMENT_ONLY = 1,
        COMBAT = 2,
        BOXING_BAG = 3,
        PICKING_TOMATOES = 4,
    };

    ControlType controlsOnEnter = ControlType::NO_CHANGE;
    ControlType controlsOnLeave = ControlType::NO_CHANGE;
    bool changeSongOnEnter = false;
    Jukebox::Song song = Jukebox::Song::NONE;

    void Start() override;
    void OnDestroy() override;

private:
    void OnZoneUpdate(bool entered);

    engine::Ref<TriggerZone> zone_;
    TriggerZone::SubscriberId subscription_ = 0;
};
