#pragma once
// A 2D light: its colour and intensity. The scene's ambient light is set by game code from the
// lights it follows.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Light2D : public Component {
public:
    Color color = Color::White();
    float intensity = 1;
};

}  // namespace engine
