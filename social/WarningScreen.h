#pragma once
// The moderation-warnings screen: every warning the chat's moderation gave the player, newest
// first, with its reason and the line it was given for, and a tick box each. The player ticks
// every unread one before going on; the acknowledgement goes to the game server. Game time
// stands still while it is open.
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/ScrollView.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "engine/Toggle.h"

class WarningScreen : public engine::Singleton<WarningScreen> {
public:
    // `instance` is the scene's screen; empty while none exists.

    // Scene references (each may be empty): the screen shown while open, the rows' scroll view
    // and their parent, and what shows while the acknowledgement is on its way.
    engine::Ref<engine::Object> mainUi;
    engine::Ref<engine::ScrollView> scrollRect;
    engine::Ref<engine::Object> scrollContent;
    engine::Ref<engine::Object> loadingDisplay;

    // The player holds a warning not yet marked as read.
    static bool ShouldShow();
    // Opens the screen (game time stands still) unless it is open already; the rows are built
    // again from the player's warnings either way. Nothing without a screen.
    static void Show();
    static bool IsShowing() { return instance && instance->isOpen_; }
    // The continue button: with an unread warning, every box must be ticked, and the server is
    // told how many; it closes on the reply and stays open on an error. Otherwise it closes.
    void Continue();

    // The rows' tick boxes, newest warning first.
    const std::vector<engine::Ref<engine::Toggle>>& Ticks() const { return ticks_; }
    bool IsLoading() const { return loading_; }

    void Awake() override;
    void OnDestroy() override;

private:
    void RefreshUI();
    void Close();
    void SetLoading(bool loading);

    bool isOpen_ = false;
    // Game time stands still while the screen is open, whatever else stops or starts it.
    engine::TimePause pause_;
    bool loading_ = false;
    std::vector<engine::Ref<engine::Toggle>> ticks_;
};
