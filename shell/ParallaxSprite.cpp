/*
 * Moves the sprite by parallaxAmount times the camera's step since the last frame: at 0.5, a
 * camera going from x 10 to 14 shifts it by 2.
 */
#include "shell/ParallaxSprite.h"

#include "engine/Camera.h"
#include "engine/Transform.h"
#include "shell/Game.h"

void ParallaxSprite::Update() {
    engine::Camera* camera = Game::instance ? Game::instance->GetMainCamera() : nullptr;
    if (!camera) return;
    const engine::Vec3 c = camera->transform().position();
    // A last position at the origin counts as not taken yet, so the first frame only records the
    // camera.
    if (lastTargetPosition.Magnitude() >= 1e-5f) transform().Translate((c - lastTargetPosition) * parallaxAmount);
    lastTargetPosition = c;
}
