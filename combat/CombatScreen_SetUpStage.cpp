#include "combat/CombatScreen.h"

#include <utility>

#include "combat/StageCalls.h"
#include "engine/Log.h"

void CombatScreen::SetUpStage() {
    ++stageSetUps;
    engine::Log::Info("CombatScreen: Setting up stage " + std::to_string(zoneNumber) + "-" + std::to_string(areaNumber) +
                      "-" + std::to_string(stageNumber));
}

void CombatScreen::RequestStage(int zoneId, int areaId, int stageId, std::function<void(const Stage&)> then) {
    StageCalls::GoToStage(zoneId, areaId, stageId, std::move(then));
}

void CombatScreen::EnterStage(int zoneId, int areaId, int stageId, Stage newStage) {
    zoneNumber = zoneId;
    areaNumber = areaId;
    stageNumber = stageId;
    stage = std::move(newStage);
    SetUpStage();
}
