#pragma once
// The pause in stamina regeneration after a hit: noStaminaRegenTime / MAX_NO_STAMINA_REGEN_TIME of
// the nearest fighter above (or the player). It follows a growing pause at once and a shrinking
// one four times a second of real time. Never flashes.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"

class Character;

class StaminaDelayBar : public engine::Component {
public:
    // Seconds of real time between redraws while the pause shrinks.
    static constexpr float UPDATE_PERIOD = 0.25f;

    engine::Ref<Character> source;
    engine::Ref<engine::SpriteRenderer> sprite;
    float baseWidth = 0;
    // Real time of the next redraw.
    double nextUpdate = 0;
    // The pause seen in the previous frame.
    float lastNoStamTime = 0;

    void Start() override;
    void Update() override;

private:
    void Redraw();
};
