/*
 * Binds the gauge to its fighter before handing over to Bar::Start, so source is already set
 * during the base start.
 */
#include "hud/CharacterBar.h"

#include "engine/Object.h"
#include "fighters/Player.h"

Character* CharacterBar::ChooseFighter(const engine::Component& gauge) {
    if (auto* fighter = gauge.object().GetComponentInParent<Character>()) return fighter;
    return Player::instance;
}

void CharacterBar::Start() {
    source = ChooseFighter(*this);
    Bar::Start();
}
