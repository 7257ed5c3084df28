#pragma once
// The moderation-warnings screen. This is the least form the server client needs so far: whether
// an unread warning waits, opening the screen and whether it is open. The chat code fills in the
// list and the acknowledgement.
#include "engine/Singleton.h"

class WarningScreen : public engine::Singleton<WarningScreen> {
public:
    // `instance` is the scene's screen; empty while none exists.

    bool isOpen = false;
    float rememberedTimeScale = 1;

    // The player holds a warning not yet marked as read.
    static bool ShouldShow();
    // Opens the screen (game time stands still). Nothing without a screen.
    static void Show();
    static bool IsShowing() { return instance && instance->isOpen; }
    // Marks every warning read and closes the screen, putting back the time scale.
    void Acknowledge();
};
