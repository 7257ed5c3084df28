#pragma once
// The gym as the gym balancing hook asks of it: the gym master rebuilds the gym for the player's
// training mode. The scene's services carry one; it is `GymRebuild::current` while it lives.
#include "engine/Component.h"
#include "tools/GymRebuild.h"

class GameGymRebuild : public engine::Component, public GymRebuild {
public:
    void Awake() override;
    void OnDestroy() override;
    void RebuildGymForTrainingMode() override;
};
