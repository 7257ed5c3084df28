#pragma once
// The main menu: a scene-wide component on the menu's object, which also holds the menu's tab
// container, so opening the menu (activating its object) takes the game out of play through the
// tabs. It opens only when the game can be interrupted. Main thread only.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "shell/MenuTabs.h"

class Menu : public engine::Component {
public:
    // Set when the menu first opens (its object starts inactive); empty before and once it is gone.
    static inline Menu* instance = nullptr;

    engine::Ref<MenuTabs> menuTabs;

    // Releases every held on-screen button, then opens the menu unless the player is paused (also
    // while the menu is open) or a piece holds it shut.
    void Open();
    // Asked on each Open: a piece above the shell that can keep the game from being interrupted
    // (the healing tank while the player is docked, the social screen while it is open) listens
    // and sets the flag to keep the menu shut.
    static inline engine::Event<bool&> onOpenAsked;
    // Deactivates the menu's object.
    void Close();
    // Closes the menu if it is open; nothing otherwise.
    static void CloseMenu();
    static bool IsOpen();

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};
