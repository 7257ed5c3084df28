#include "world/HallSensei.h"

#include <string>

#include "combat/CombatScreen.h"
#include "combat/StageCalls.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "progression/PrestigeCalls.h"
#include "training/TrainingDoor.h"

void HallSensei::LoadState(int senseiState) {
    engine::Log::Info("HallSensei: Loading state " + std::to_string(senseiState));
    if (TrainingDoor* door = TrainingDoor::instance) door->LoadSenseiState(static_cast<SenseiState>(senseiState));
    if (!instance) return;
    instance->state = senseiState;
    ++instance->loads;
}

void HallSensei::Awake() {
    stageListener_ = StageCalls::onSenseiStateLoaded.Add([](int senseiState) { LoadState(senseiState); });
    const engine::Ref<HallSensei> self(this);
    meditationListener_ = PrestigeCalls::onRunStartedOver.Add([self](int senseiState) {
        if (!self) return;
        self->gossipIndex = 0;
        self->tipIndex = 0;
        LoadState(senseiState);
    });
    // A new zone or area starts his gossip over.
    areaListener_ = CombatScreen::onAreaChanged.Add([self] {
        if (self) self->gossipIndex = 0;
    });
}

void HallSensei::OnDestroy() {
    StageCalls::onSenseiStateLoaded.Remove(stageListener_);
    PrestigeCalls::onRunStartedOver.Remove(meditationListener_);
    CombatScreen::onAreaChanged.Remove(areaListener_);
}
