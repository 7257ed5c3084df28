/*
 * Measures the sprite's full width once at start and scales from that width every frame, so the
 * scaling does not compound.
 */
#include "hud/ExperienceBar.h"

#include <algorithm>

#include "engine/Object.h"
#include "fighters/Player.h"
#include "shell/Bar.h"

void ExperienceBar::Start() {
    source = Player::instance;
    sprite = GetComponent<engine::SpriteRenderer>();
    if (sprite) baseWidth = sprite->DrawnSize().x;
    Redraw();
}

void ExperienceBar::Update() { Redraw(); }

void ExperienceBar::Redraw() {
    if (!sprite || !source) return;
    // 150 of 100 gives 1.5, cut to 1.
    const double fraction = std::min(source->exp / source->expRequired, 1.0);
    sprite->SetDrawnWidth(baseWidth * Bar::Clamp01(static_cast<float>(fraction)));
}
