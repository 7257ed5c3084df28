#include "world/HallSensei.h"

#include <string>

#include "combat/StageCalls.h"
#include "engine/Log.h"

void HallSensei::LoadState(int senseiState) {
    engine::Log::Info("HallSensei: Loading state " + std::to_string(senseiState));
    if (!instance) return;
    instance->state = senseiState;
    ++instance->loads;
}

void HallSensei::Awake() {
    stageListener_ = StageCalls::onSenseiStateLoaded.Add([](int senseiState) { LoadState(senseiState); });
}

void HallSensei::OnDestroy() { StageCalls::onSenseiStateLoaded.Remove(stageListener_); }
