#pragma once
// The hub's healing chamber. This is the least form the shell and the start screen need so far:
// whether the player is docked in it, and the spot outside it. The hub fills in the chamber's
// button, its sound, the sensei's visit and the scene change.
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Object.h"
#include "shell/Menu.h"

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
    void Dock(bool broughtAfterDeath, bool requireSceneChange) {
        engine::Log::Info(std::string("HealingTank: ") + (isDocked ? "Undocking" : "Docking") +
                          (requireSceneChange ? " with a scene change" : ""));
        isDocked = !isDocked;
        if (isDocked) lastBroughtAfterDeath = broughtAfterDeath;
    }

    // While the player is docked the menu stays shut.
    void Awake() override {
        instance = this;
        menuListener_ = Menu::onOpenAsked.Add([](bool& keptShut) {
            if (IsDocked()) keptShut = true;
        });
    }
    void OnDestroy() override {
        Menu::onOpenAsked.Remove(menuListener_);
        if (instance == this) instance = nullptr;
    }

private:
    engine::Event<bool&>::Id menuListener_ = 0;
};
