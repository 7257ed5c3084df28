#pragma once
// The world chat screen. This is the least form the server client needs so far: the base power
// from which the player may write. The chat code fills in the screen.
#include "engine/Decimal.h"

class WorldChatScreen {
public:
    static inline const engine::Decimal BASE_POWER_FOR_CHAT{2};
};
