#pragma once
// Moves a background sprite by a fraction of the main camera's movement: with parallaxAmount 1
// it stays fixed on screen, with 0 fixed in the world.
#include "engine/Component.h"
#include "engine/Math.h"

class ParallaxSprite : public engine::Component {
public:
    float parallaxAmount = 1;
    // The camera position seen last frame; the zero vector until the first frame.
    engine::Vec3 lastTargetPosition;

    void Update() override;
};
