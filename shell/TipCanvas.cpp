#include "shell/TipCanvas.h"

#include <utility>

#include "engine/Button.h"
#include "engine/Log.h"
#include "shell/Game.h"

void TipCanvas::ShowTip(engine::Object* tip, std::function<void()> onCloseCallback) {
    CloseTip();
    if (!tip) {
        engine::Log::Error("TipCanvas: asked to show no tip");
        return;
    }
    if (canvas) canvas->SetActive(true);
    tip->SetActive(true);
    currentTip = tip;
    onClose = std::move(onCloseCallback);
    if (Game::instance && !IsLessonTip(*tip)) Game::instance->HideUI();
}

bool TipCanvas::IsLessonTip(const engine::Object& tip) { return !tip.GetComponentInChildren<engine::Button>(true); }

void TipCanvas::CloseTip() {
    if (!currentTip || !currentTip->activeSelf()) return;
    if (canvas) canvas->SetActive(false);
    currentTip->SetActive(false);
    currentTip.Reset();
    // Taken out first, so a tip shown from the callback keeps its own.
    std::function<void()> callback = std::exchange(onClose, nullptr);
    if (callback) callback();
    Game::PlayButtonClickSound();
    // A tip the callback opened is up now and keeps the game UI hidden.
    if (Game::instance && !currentTip) Game::instance->ShowUI();
}
