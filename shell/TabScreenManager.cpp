/*
 * Drives a row of tabs through one path: Start binds the buttons to ActivateTab and calls it for
 * the first tab, and later clicks arrive there too. ActivateTab switches the row off through
 * DisableAll, then turns the chosen tab and screen on and remembers the screen in activeScreen.
 * OnEnable and OnDisable take the game out of play and give it back, with hidHud_ carrying between
 * them whether the HUD has to return.
 */
#include "shell/TabScreenManager.h"

#include "engine/Image.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "shell/ShellPlayer.h"
#include "kit/TapHandler.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"

namespace {
constexpr float TAB_SOUND_VOLUME = 0.1f;
}

void TabScreenManager::Start() {
    // Read before the first ActivateTab, since UpdateTab works out the tabs' layers from it;
    // without a sprite renderer the field keeps its value.
    if (changeTabSortOrders) {
        if (auto* renderer = GetComponent<engine::SpriteRenderer>()) contentSortOrder = renderer->sortingOrder;
    }
    DoForEachTab([this](int i, engine::Button* tab, engine::Object* screen) { InitTabButton(i, tab, screen); });
    if (!tabButtons.empty()) ActivateTab(tabButtons[0].get(), tabScreens.empty() ? nullptr : tabScreens[0].get());
}

void TabScreenManager::DoForEachTab(const std::function<void(int, engine::Button*, engine::Object*)>& fn) {
    for (std::size_t i = 0; i < tabButtons.size(); ++i) {
        // With three tabs and two screens the third call is (2, tab, nullptr). Screens past the
        // last tab are not visited, so DisableAll leaves them as they are.
        engine::Object* screen = i < tabScreens.size() ? tabScreens[i].get() : nullptr;
        fn(static_cast<int>(i), tabButtons[i].get(), screen);
    }
}

void TabScreenManager::InitTabButton(int /*index*/, engine::Button* tab, engine::Object* relatedScreen) {
    if (!tab) return;
    tab->onClick = engine::Event<>{};
    const engine::Ref<TabScreenManager> self(this);
    const engine::Ref<engine::Button> tabRef(tab);
    const engine::Ref<engine::Object> screenRef(relatedScreen);
    tab->onClick.Add([self, tabRef, screenRef] {
        if (self) self->ActivateTab(tabRef.get(), screenRef.get());
    });
}

void TabScreenManager::ActivateTab(engine::Button* tab, engine::Object* screen) {
    // A tab without a screen does not stop here: each click on it runs the whole switch and plays
    // the sound again.
    if (screen && activeScreen == screen) return;
    DisableAll();
    UpdateTab(tab, true, -1);
    if (screen) screen->SetActive(true);
    activeScreen = screen;
    PlayTabSound();
}

void TabScreenManager::DisableAll() {
    DoForEachTab([this](int i, engine::Button* tab, engine::Object* screen) {
        UpdateTab(tab, false, i);
        if (screen) screen->SetActive(false);
    });
}

// With contentSortOrder 10 the active tab goes to 11, tab 0 to 9 and tab 1 to 8. The index is read
// only for inactive tabs, so the active one can pass -1.
void TabScreenManager::UpdateTab(engine::Button* tab, bool enabled, int index) {
    if (!tab) return;
    const engine::Color tabColor = (enabled ? tabEnabledColor : tabDisabledColor).ToColor();
    if (auto* renderer = tab->GetComponent<engine::SpriteRenderer>()) {
        renderer->color = tabColor;
        // Tab 0 just behind the content and each later tab a step further back, so earlier tabs
        // overlap later ones; the active one in front.
        if (changeTabSortOrders) renderer->sortingOrder = enabled ? contentSortOrder + 1 : contentSortOrder - index - 1;
    } else if (auto* image = tab->GetComponent<engine::Image>()) {
        image->color = tabColor;
    }
    if (auto* label = tab->object().GetComponentInChildren<engine::Text>()) {
        label->color = (enabled ? tabLabelEnabledColor : tabLabelDisabledColor).ToColor();
    }
}

void TabScreenManager::OnEnable() {
    if (isSubTabs) return;
    TapHandler::enableInput = false;
    hidHud_ = false;
    if (Game* game = Game::instance) {
        game->HideControls();
        // Its screens stand in front of the HUD; one that wants it gone (the shop) leaves it to us,
        // so that going from tab to tab does not bring it back.
        hidHud_ = game->IsUIShown();
        if (hidHud_) game->HideUI();
    }
    if (ShellPlayer::current) ShellPlayer::current->PausePlayer(true);
}

void TabScreenManager::OnDisable() {
    if (isSubTabs) return;
    TapHandler::enableInput = true;
    if (Game* game = Game::instance) {
        game->ShowControls();
        if (hidHud_) game->ShowUI();
    }
    hidHud_ = false;
    PlayTabSound();
    if (ShellPlayer::current) ShellPlayer::current->UnpausePlayer();
}

// Climbs from the object itself to the root. A nested row does not end the search, so a screen in
// a sub-row inside a top-level container still gives true.
bool TabScreenManager::IsTopLevelAbove(const engine::Object& o) {
    for (const engine::Transform* t = &o.transform(); t; t = t->parent()) {
        if (const auto* tabs = t->object().GetComponent<TabScreenManager>(); tabs && !tabs->isSubTabs) return true;
    }
    return false;
}

void TabScreenManager::PlayTabSound() {
    if (!ShellPlayer::current || !Prefabs::instance) return;
    ShellPlayer::current->PlayPlayerSound(Prefabs::instance->openInventorySound, TAB_SOUND_VOLUME, 1);
}
