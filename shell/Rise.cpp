/*
 * Moves before growing the speed, so each frame's growth first shows in the next one.
 */
#include "shell/Rise.h"

#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void Rise::Update() {
    const float dt = engine::Time::deltaTime();
    transform().Translate({0, speed * dt, 0});
    speed += GROWTH_PER_SECOND * speed * dt;
}
