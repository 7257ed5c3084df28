#pragma once
// The hub's healing chamber. This is the least form the shell, the start screen and the player's
// death need so far: whether the player is docked in it, the spot outside it, and docking: the
// player's boosts end and he floats in the chamber (after a fade back in when he was brought
// there behind a black screen); undocked he walks again. The hub fills in the chamber's button,
// its sound, the pause, the healing, the sensei's visit and the scene change.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"

class HealingTank : public engine::Component {
public:
    // The hub's tank; empty while none exists in the scene.
    static inline HealingTank* instance = nullptr;

    // The player lies in the chamber.
    bool isDocked = false;
    // The spot outside the chamber where a player waking at the tank is put (scene-set).
    engine::Ref<engine::Object> exitAnchor;
    // How the player was last docked.
    bool lastBroughtAfterDeath = false;

    // True when the hub's tank exists and the player is docked in it.
    static bool IsDocked() { return instance && instance->isDocked; }

    // Docks the player (undocks one already docked).
    void Dock(bool broughtAfterDeath, bool requireSceneChange);

    // While the player is docked the menu stays shut.
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Event<bool&>::Id menuListener_ = 0;
};
