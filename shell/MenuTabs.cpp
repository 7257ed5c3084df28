/*
 * Jumps to the premium store's tab by finding its button's index in tabButtons and activating the
 * screen at that same index.
 */
#include "shell/MenuTabs.h"

#include "engine/Log.h"
#include "engine/Slots.h"

void MenuTabs::SwitchToEmporium() {
    const int index = FindIndexForButton(emporiumTab.get());
    if (index < 0 || index >= static_cast<int>(tabScreens.size())) {
        engine::Log::Error("MenuTabs: the premium store's tab is not one of the menu's tabs");
        return;
    }
    ActivateTab(tabButtons[index].get(), tabScreens[index].get());
}

int MenuTabs::FindIndexForButton(const engine::Button* button) const {
    // An empty entry in tabButtons would match a null button, so null is turned away first.
    if (!button) return -1;
    for (std::size_t i = 0; i < tabButtons.size(); ++i) {
        if (tabButtons[i].get() == button) return static_cast<int>(i);
    }
    return -1;
}

void MenuTabs::ListSlots(engine::SlotList& slots) const {
    slots.Owner("MenuTabs");
    slots.Add("emporiumTab", emporiumTab);
}
