/*
 * Shows a fighter's pause in stamina regeneration as a sprite width: Start measures the full
 * width, and Update redraws when the pause grew or the period ran out.
 */
#include "hud/StaminaDelayBar.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/Time.h"
#include "fighters/Character.h"
#include "hud/CharacterBar.h"

void StaminaDelayBar::Start() {
    source = CharacterBar::ChooseFighter(*this);
    sprite = GetComponent<engine::SpriteRenderer>();
    if (sprite) baseWidth = sprite->DrawnSize().x;
    Redraw();
}

void StaminaDelayBar::Update() {
    if (!source) return;
    const double now = engine::Time::realtimeSinceStartup();
    if (now > nextUpdate || source->noStaminaRegenTime > lastNoStamTime) {
        Redraw();
        nextUpdate = now + UPDATE_PERIOD;
    }
    // Taken even without a redraw, so growth is measured against the previous frame, not the last
    // redraw.
    lastNoStamTime = source->noStaminaRegenTime;
}

void StaminaDelayBar::Redraw() {
    if (!sprite || !source) return;
    const float fraction = std::max(source->noStaminaRegenTime / Character::MAX_NO_STAMINA_REGEN_TIME, 0.0f);
    sprite->SetDrawnWidth(baseWidth * fraction);
}
