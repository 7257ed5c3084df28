#include "world/SpaceDreamController.h"

#include "combat/CombatScreen.h"

bool SpaceDreamController::ShouldPlayerBeInvincible() {
    return CombatScreen::instance && instance && CombatScreen::instance->IsZone(CombatScreen::Zone::INTRO) &&
           !instance->allowPlayerDeath;
}
