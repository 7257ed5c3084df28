#include "combat/CombatScreen.h"

#include <utility>

#include "combat/Coin.h"
#include "combat/StageCalls.h"
#include "engine/Scene.h"
#include "fighters/Player.h"
#include "shell/Game.h"
#include "shell/Parallax.h"
#include "engine/Log.h"

void CombatScreen::SetUpStage() {
    ++stageSetUps;
    engine::Log::Info("CombatScreen: Setting up stage " + std::to_string(zoneNumber) + "-" + std::to_string(areaNumber) +
                      "-" + std::to_string(stageNumber));
    if (Player::instance) Player::instance->CreateCombatStateMachine();
}

void CombatScreen::CleanUpLevel() {
    if (activeLevel) scene().Destroy(activeLevel.get());
    activeLevel.Reset();
    for (Enemy* each : scene().FindComponents<Enemy>()) scene().Destroy(&each->object());
    for (Coin* coin : scene().FindComponents<Coin>()) scene().Destroy(&coin->object());
}

void CombatScreen::UndoCameraYOffset(float yPlayerWasMovedTo) {
    if (yPlayerWasMovedTo == DEFAULT_PLAYER_Y_POSITION || !Game::instance) return;
    if (Parallax* follower = Game::instance->GetParallax()) {
        follower->targetOffset.y -= yPlayerWasMovedTo - DEFAULT_PLAYER_Y_POSITION;
    }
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
