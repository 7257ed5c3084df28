#pragma once
// The hub's hall sensei. This is the least form the start screen needs so far: the state it is
// told to take. The hub fills in placing the sensei, the gym door and the gym master.
#include "engine/Component.h"
#include "engine/Log.h"

class HallSensei : public engine::Component {
public:
    // The hub's sensei; empty while none exists in the scene.
    static inline HallSensei* instance = nullptr;

    // The state as its integer value (0: not yet met).
    int senseiState = 0;

    // Stores the state on the hub's sensei; without one only logs.
    static void LoadState(int state) {
        engine::Log::Info("HallSensei: Loading state " + std::to_string(state));
        if (instance) instance->senseiState = state;
    }

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};
