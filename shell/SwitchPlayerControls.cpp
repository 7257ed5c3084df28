/*
 * Subscribes to the trigger zone on its object in Start and, until OnDestroy takes the
 * subscription back, maps each enter or leave to a control scheme for the current player.
 */
#include "shell/SwitchPlayerControls.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "shell/ShellPlayer.h"

void SwitchPlayerControls::Start() {
    zone_ = GetComponent<TriggerZone>();
    if (!zone_) {
        engine::Log::Error("SwitchPlayerControls on " + object().name() + " has no trigger zone");
        return;
    }
    // The callback holds a Ref and tests it, so a zone that outlives this component does not call
    // into a destroyed one.
    const engine::Ref<SwitchPlayerControls> self(this);
    subscription_ = zone_->Subscribe([self](bool entered) {
        if (SwitchPlayerControls* me = self.get()) me->OnZoneUpdate(entered);
    });
}

void SwitchPlayerControls::OnDestroy() {
    if (TriggerZone* zone = zone_.get()) zone->Unsubscribe(subscription_);
    subscription_ = 0;
}

void SwitchPlayerControls::OnZoneUpdate(bool entered) {
    const ControlType type = entered ? controlsOnEnter : controlsOnLeave;
    if (ShellPlayer* player = ShellPlayer::current) {
        switch (type) {
            case ControlType::MOVEMENT_ONLY: player->SetControlScheme(ShellPlayer::ControlScheme::MOVEMENT_ONLY); break;
            case ControlType::COMBAT: player->SetControlScheme(ShellPlayer::ControlScheme::COMBAT); break;
            case ControlType::BOXING_BAG: player->SetControlScheme(ShellPlayer::ControlScheme::PUNCHING_BAG); break;
            case ControlType::PICKING_TOMATOES: player->SetControlScheme(ShellPlayer::ControlScheme::FIRST_PERSON); break;
            case ControlType::NO_CHANGE: break;
        }
    }
    // Stands outside the player check, so the song starts even with no current player; leaving
    // does not touch the music here.
    if (entered && changeSongOnEnter && Jukebox::instance) Jukebox::instance->Play(song, false);
}
