#pragma once
// The main menu's tab container: a top-level TabScreenManager that can jump straight to the
// premium store's tab.
#include "engine/Button.h"
#include "engine/Ref.h"
#include "shell/TabScreenManager.h"

class MenuTabs : public TabScreenManager {
public:
    // The premium store's tab; one of tabButtons (scene-set).
    engine::Ref<engine::Button> emporiumTab;

    void Start() override { TabScreenManager::Start(); }
    // Shows the premium store's tab. Nothing when emporiumTab is not one of the tabs.
    void SwitchToEmporium();
    // The first index in tabButtons holding the button, or -1.
    int FindIndexForButton(const engine::Button* button) const;
    void ListSlots(engine::SlotList& slots) const override;
};
