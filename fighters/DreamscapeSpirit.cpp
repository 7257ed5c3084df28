/*
 * Advances a wrapping hue by game time every frame and tints the sprite of the fighter on the same
 * object with it.
 */
#include "fighters/DreamscapeSpirit.h"

#include <cmath>

#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "fighters/Character.h"

// A hue of 0.5 gives h = 3, so sector 3 with rise 0 and fall 1: {0, 1, 1}, cyan.
engine::Color DreamscapeSpirit::RainbowColor(float hue) {
    const float h = (hue - std::floor(hue)) * 6;
    const int sector = static_cast<int>(h) % 6;
    const float rise = h - std::floor(h);
    const float fall = 1 - rise;
    switch (sector) {
        case 0: return {1, rise, 0};
        case 1: return {fall, 1, 0};
        case 2: return {0, 1, rise};
        case 3: return {0, fall, 1};
        case 4: return {rise, 0, 1};
        default: return {1, 0, fall};
    }
}

void DreamscapeSpirit::Update() {
    hue += engine::Time::deltaTime() / CYCLE_SECONDS;
    hue -= std::floor(hue);
    const auto* fighter = GetComponent<Character>();
    if (!fighter || !fighter->Sprite) return;
    fighter->Sprite->color = RainbowColor(hue);
}
