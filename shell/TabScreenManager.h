#pragma once
// A row of tab buttons, each paired with one screen: exactly one screen shows at a time, its tab
// in the active colours (and, with changeTabSortOrders, drawn in front of the content), the others
// in the inactive colours behind it. A top-level container also takes the game out of play while
// it is enabled (input off, on-screen controls and the HUD hidden, player paused keeping his
// animation) and puts it back when disabled (the HUD only when it had hidden it); a nested row
// (isSubTabs) does none of that. Its screens leave the pause and the HUD to it.
//
// The engine starts the container the first time it is enabled, so the first tab shows then;
// later openings show the tab that was active when it closed. Main thread only.
#include <functional>
#include <vector>

#include "engine/Button.h"
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"

class TabScreenManager : public engine::Component {
public:
    // --- Scene-set.
    engine::Color32 tabLabelEnabledColor{255, 255, 255, 255};
    engine::Color32 tabEnabledColor{255, 255, 255, 255};
    engine::Color32 tabLabelDisabledColor{128, 128, 128, 255};
    engine::Color32 tabDisabledColor{128, 128, 128, 255};
    bool changeTabSortOrders = true;
    // The tabs in order, and the screen of each (at least as many screens as tabs).
    std::vector<engine::Ref<engine::Button>> tabButtons;
    std::vector<engine::Ref<engine::Object>> tabScreens;
    bool isSubTabs = false;

    // The screen now shown.
    engine::Ref<engine::Object> activeScreen;
    // The content's sorting order (the container's own sprite renderer), read when it starts.
    int contentSortOrder = 0;

    // Rebinds every tab's click to ActivateTab (listeners the scene set on a tab are dropped),
    // then shows the first tab.
    void Start() override;
    // Shows the screen with its tab active and plays the tab sound; nothing when it already shows.
    virtual void ActivateTab(engine::Button* tab, engine::Object* screen);
    // Every tab inactive, every screen hidden.
    void DisableAll();
    // Colours (and re-layers) one tab; index is its place in the row, -1 for the active one.
    void UpdateTab(engine::Button* tab, bool enabled, int index);
    void InitTabButton(int index, engine::Button* tab, engine::Object* relatedScreen);
    // Calls fn for every index of tabButtons, in order.
    void DoForEachTab(const std::function<void(int, engine::Button*, engine::Object*)>& fn);

    void OnEnable() override;
    void OnDisable() override;

    // The object stands in (or is) a top-level container, which holds the pause and the HUD while
    // it is open.
    static bool IsTopLevelAbove(const engine::Object& o);

protected:
    // The player plays the asset registry's tab sound.
    static void PlayTabSound();

private:
    // The HUD showed when the container opened, and it hid it.
    bool hidHud_ = false;
};
