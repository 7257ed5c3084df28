#pragma once
// What the item code needs of the combat stages: the gold that combat has picked up and the server
// has not confirmed yet, and where the player fights (the shopkeeper talks by it). The combat
// screen answers while it lives.
#include "kit/BigNumber.h"

class StageGold {
public:
    // The scene's combat screen; empty while none lives.
    static inline StageGold* current = nullptr;

    virtual ~StageGold() = default;
    // Gold picked up and not yet sent, plus gold sent and not yet confirmed.
    virtual BigNumber GoldAwaitingServer() const = 0;
    // The zone and area of the current stage.
    virtual int ZoneNumber() const = 0;
    virtual int AreaNumber() const = 0;

    // The player's gold becomes the server's plus whatever combat picked up that the server has
    // not confirmed yet; without a combat screen the server's alone. Nothing without a player.
    static void SyncPlayerGold(const BigNumber& serverGold);
};
