/*
 * Passes the balancing hook's rebuild request to the gym master, and does nothing while no gym
 * exists.
 */
#include "startup/GameGymRebuild.h"

#include "training/GymSensei.h"

void GameGymRebuild::Awake() {
    if (!GymRebuild::current) GymRebuild::current = this;
}

void GameGymRebuild::OnDestroy() {
    if (GymRebuild::current == this) GymRebuild::current = nullptr;
}

void GameGymRebuild::RebuildGymForTrainingMode() {
    if (GymSensei::instance) GymSensei::instance->UpdateState();
}
