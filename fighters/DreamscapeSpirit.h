#pragma once
// The dream spirit's shimmer: the body of the fighter on the same object cycles through the
// colours of the rainbow, one full turn every CYCLE_SECONDS of game time.
#include "engine/Component.h"
#include "engine/Math.h"

class DreamscapeSpirit : public engine::Component {
public:
    static constexpr float CYCLE_SECONDS = 3;

    // Where in the cycle the colour is, 0 to 1.
    float hue = 0;

    // The fully saturated, fully bright colour of a hue from 0 to 1 (0 red, 1/3 green, 2/3 blue).
    static engine::Color RainbowColor(float hue);

    void Update() override;
};
