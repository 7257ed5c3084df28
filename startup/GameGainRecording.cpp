/*
 * Gives the experience recorder its hold on the running scene through the shared current slot.
 */
#include "startup/GameGainRecording.h"

#include "engine/Object.h"
#include "engine/Scene.h"
#include "progression/AdHolder.h"
#include "training/TrainingMethod.h"

void GameGainRecording::Awake() {
    if (!GainRecording::current) GainRecording::current = this;
}

void GameGainRecording::OnDestroy() {
    if (GainRecording::current == this) GainRecording::current = nullptr;
}

void GameGainRecording::SwitchOffBonusOffers() {
    // Deactivates the whole object that carries the component; a scene without one is left
    // unchanged.
    if (AdHolder* ads = scene().FindComponent<AdHolder>()) ads->object().SetActive(false);
}

std::string GameGainRecording::TrainingModeName(TrainingMode mode) const { return TrainingMethod::ModeName(mode); }
