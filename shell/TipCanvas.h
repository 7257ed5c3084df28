#pragma once
// The full-screen tutorial tip overlay: shows one of the prepared tip panels over a backdrop and
// hides the game UI while it is up. It leaves the game clock alone. Reached through
// TipCanvas::instance. Main thread only.
#include <functional>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"

class TipCanvas : public engine::Singleton<TipCanvas> {
public:
    // Scene-set: the backdrop (a tip is up while it is active) and the panels, its children.
    engine::Ref<engine::Object> canvas;
    engine::Ref<engine::Object> strategyTip, staminaTip, dodgeTip, gutBlenderTip, movesTip, powerUpTip, dashTip,
        transformTip, inventoryTip;
    engine::Ref<engine::Object> currentTip;
    // Run when the current tip closes; may be empty.
    std::function<void()> onClose;

    // Closes the tip that is up (as CloseTip does), then shows this one and hides the game UI. A
    // lesson's tip (a panel without a button of its own to close it) stays until its move is
    // done, and the move needs the game's controls: the UI stays then.
    void ShowTip(engine::Object* tip, std::function<void()> onClose);
    static bool IsLessonTip(const engine::Object& tip);
    // Closes the tip that is up: hides it, runs its callback, clicks and shows the game UI unless
    // the callback showed another tip. Nothing when no tip is up.
    void CloseTip();
    engine::Object* GetCurrentTip() const { return currentTip.get(); }
    bool IsActive() const { return canvas && canvas->activeSelf(); }
};
