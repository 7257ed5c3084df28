#pragma once
// The game as the experience recorder asks of it: the scene's bonus offers switched off, the
// training modes named as the gym names them. The scene's services carry one; it is
// `GainRecording::current` while it lives.
#include "engine/Component.h"
#include "tools/GainRecording.h"

class GameGainRecording : public engine::Component, public GainRecording {
public:
    void Awake() override;
    void OnDestroy() override;
    void SwitchOffBonusOffers() override;
    std::string TrainingModeName(TrainingMode mode) const override;
};
