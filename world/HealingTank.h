#pragma once
// The hub's healing chamber. This is the least form the shell needs so far: whether the player is
// docked in it. The hub fills in docking, the chamber's button and the scene change.
#include "engine/Component.h"

class HealingTank : public engine::Component {
public:
    // The hub's tank; empty while none exists in the scene.
    static inline HealingTank* instance = nullptr;

    // The player lies in the chamber.
    bool isDocked = false;

    // True when the hub's tank exists and the player is docked in it.
    static bool IsDocked() { return instance && instance->isDocked; }

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};
