#include "combat/CombatScreen.h"
#include "engine/Log.h"

void CombatScreen::SetUpStage() {
    ++stageSetUps;
    engine::Log::Info("CombatScreen: Setting up stage " + std::to_string(zoneNumber) + "-" + std::to_string(areaNumber) +
                      "-" + std::to_string(stageNumber));
}
