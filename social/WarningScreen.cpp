/*
 * Turns the player's list of warnings into rows of tick boxes and handles their acknowledgement.
 * Show opens the screen and has RefreshUI build the rows and fill ticks_; Continue reads ticks_
 * back, sends the count through CloudHelper and leaves Close to the success callback. isOpen_,
 * mainUi and pause_ change together in Show and Close, and the check-in routine waits on that open
 * state before it goes on.
 */
#include "kit/TextCase.h"
#include "social/WarningScreen.h"

#include <algorithm>
#include <string>

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RichText.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"
#include "shell/Places.h"

namespace {

constexpr float ROW_HEIGHT = 112;

}  // namespace

void WarningScreen::Awake() {
    SetLoading(false);
}

// Covers a screen destroyed while open, when Close has not run.
void WarningScreen::OnDestroy() { pause_.Release(); }

bool WarningScreen::ShouldShow() {
    if (!Player::instance) return false;
    const auto& warnings = Player::instance->warnings;
    return std::any_of(warnings.begin(), warnings.end(), [](const Player::Warning& w) { return !w.isRead; });
}

void WarningScreen::Show() {
    if (!instance) return;
    // The pause is taken only on the step from closed to open, so a repeated Show just rebuilds
    // the rows and leaves one hold for Close to release.
    if (!instance->isOpen_) {
        instance->pause_.Hold();
        instance->isOpen_ = true;
        if (instance->mainUi) instance->mainUi->SetActive(true);
        instance->SetLoading(false);
    }
    instance->RefreshUI();
}

void WarningScreen::SetLoading(bool loading) {
    loading_ = loading;
    if (loadingDisplay) loadingDisplay->SetActive(loading);
}

void WarningScreen::RefreshUI() {
    // Emptied along with the old rows, so Continue can't count boxes of an earlier list.
    ticks_.clear();
    if (scrollContent) Game::DestroyChildren(scrollContent->transform());
    const std::vector<Player::Warning> warnings =
        Player::instance ? Player::instance->warnings : std::vector<Player::Warning>{};
    engine::Log::Info("Creating " + std::to_string(warnings.size()) + " warnings...");
    // Newest first: the list holds them oldest first.
    for (auto it = warnings.rbegin(); it != warnings.rend(); ++it) {
        engine::Object* row = places::UiObject(scene(), scrollContent.get(), "Warning", {}, {1000, ROW_HEIGHT});
        places::Label(scene(), row, "Warning heading", "WARNING", {-60, 36}, {840, 30}, 22);
        // The reason and the quoted line come from outside: escaped, they can never open markup.
        places::Label(scene(), row, "Warning reason",
                      engine::RichText::Escape(text_case::Upper(it->warningReason.value_or(""))), {-60, 4}, {840, 30},
                      20);
        places::Label(scene(), row, "Warning quote", "You said: " + engine::RichText::Escape(it->messageText.value_or("")),
                      {-60, -30}, {840, 30}, 18);
        engine::Object* box = places::UiObject(scene(), row, "Warning tick", {440, 0}, {64, 64});
        box->AddComponent<engine::Image>()->color = {0.3f, 0.3f, 0.35f, 1};
        engine::Object* tick = places::UiObject(scene(), box, "Tick", {}, {44, 44});
        tick->AddComponent<engine::Image>()->color = {0.4f, 0.9f, 0.4f, 1};
        auto* toggle = box->AddComponent<engine::Toggle>();
        toggle->graphic = tick;
        // A warning already read starts ticked, so the player has just the unread ones left to
        // tick.
        toggle->SetIsOnWithoutNotify(it->isRead);
        ticks_.emplace_back(toggle);
    }
    if (scrollRect) scrollRect->ScrollToTop();
}

void WarningScreen::Continue() {
    Game::PlayButtonClickSound();
    if (loading_) return;
    if (ticks_.empty() || !ShouldShow()) {
        Close();
        return;
    }
    int ticked = 0;
    // A box that no longer exists counts as unticked. With three warnings, one of them read, the
    // count starts at 1 and must reach 3, so the number sent includes the read ones.
    for (const auto& box : ticks_) ticked += box && box->isOn() ? 1 : 0;
    if (ticked < static_cast<int>(ticks_.size())) return;
    SetLoading(true);
    // The reply may come after the screen is gone; both callbacks test this reference first.
    const engine::Ref<WarningScreen> self(this);
    CloudHelper::CheckWarnings(
        ticked,
        [self] {
            if (!self) return;
            self->SetLoading(false);
            self->Close();
        },
        [self] {
            if (self) self->SetLoading(false);
        });
}

void WarningScreen::Close() {
    if (!isOpen_) return;
    isOpen_ = false;
    if (mainUi) mainUi->SetActive(false);
    pause_.Release();
}
