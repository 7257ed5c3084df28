#include "world/HealingTank.h"

#include <string>

#include "engine/Log.h"
#include "fighters/Player.h"
#include "shell/Game.h"
#include "shell/Menu.h"

void HealingTank::Dock(bool broughtAfterDeath, bool requireSceneChange) {
    engine::Log::Info(std::string("HealingTank: ") + (isDocked ? "Undocking" : "Docking") +
                      (requireSceneChange ? " with a scene change" : ""));
    isDocked = !isDocked;
    Player* player = Player::instance;
    if (!isDocked) {
        if (player) player->CreateMovementOnlyStateMachine();
        return;
    }
    lastBroughtAfterDeath = broughtAfterDeath;
    if (player) {
        // Nothing of a fight's boosts comes into the chamber.
        player->DisableSoulFist();
        player->RevertTransformations();
        player->RevertPowerUp();
        player->CreateHealingStateMachine();
    }
    if (requireSceneChange && Game::instance) Game::instance->FadeCameraIn();
}

void HealingTank::Awake() {
    instance = this;
    menuListener_ = Menu::onOpenAsked.Add([](bool& keptShut) {
        if (IsDocked()) keptShut = true;
    });
}

void HealingTank::OnDestroy() {
    Menu::onOpenAsked.Remove(menuListener_);
    if (instance == this) instance = nullptr;
}
