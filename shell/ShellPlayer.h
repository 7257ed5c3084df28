#pragma once
// What the shell (scene changes, the camera rig, cutscene text, interactive objects, doors,
// control-scheme zones, speech bubbles) needs of the player. The player implements it and sets `current` while it lives, so
// these pieces never reach into the fighter model.
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Ref.h"

class Interactive;

class ShellPlayer {
public:
    // The control schemes a zone can put the player in.
    enum class ControlScheme { MOVEMENT_ONLY, COMBAT, PUNCHING_BAG, FIRST_PERSON };

    // The scene's player; empty until it wakes and again once it is destroyed.
    static inline ShellPlayer* current = nullptr;

    virtual ~ShellPlayer() = default;

    // The interactives whose overlay is showing. While there is one, the player's A, B and X do
    // not attack (his button and combo conditions answer false).
    std::vector<engine::Ref<Interactive>> activeInteractiveZones;
    void AddActiveInteractive(Interactive& interactive);
    void RemoveActiveInteractive(Interactive& interactive);
    bool IsInInteractiveZone() const;

    // The name the player chose; outside text, so it is escaped before it goes into markup.
    virtual std::string PlayerName() const = 0;
    // In the tap struggle.
    virtual bool IsPlayerStruggling() const = 0;
    // Held still (a menu, a cutscene): the game cannot be interrupted again meanwhile.
    virtual bool IsPlayerPaused() const = 0;
    virtual void PlayIdleAnimation() = 0;
    virtual void SetControlScheme(ControlScheme scheme) = 0;

    // The player's own component: its object is the one scene changes move and the camera follows.
    // Empty for a player without a body in the scene.
    virtual engine::Component* PlayerComponent() = 0;
    // Held still (and let go again) while the screen is black.
    virtual void PausePlayer(bool preserveAnimationState = false) = 0;
    virtual void UnpausePlayer() = 0;
    virtual void FacePlayerRight() = 0;
    virtual void FacePlayerLeft() = 0;
    // Rebuilds his list of animated parts after pieces were hung on him or taken off.
    virtual void RefreshPlayerLooks() = 0;
    // A sound from the player's own source (clicks of the UI play there, so they follow him).
    virtual void PlayPlayerSound(const engine::AudioClipPtr& clip, float volume, float pitch) = 0;
};
