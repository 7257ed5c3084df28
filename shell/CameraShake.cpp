/*
 * Refreshes the shake's base position from the camera while the follower is on, keeps the last one
 * while it is off, then runs the shared shake.
 */
#include "shell/CameraShake.h"

#include "engine/Transform.h"

void CameraShake::OnEnable() {
    if (!parallax) parallax = GetComponent<Parallax>();
    initialPosition = transform().localPosition();
    wasParallaxEnabled = IsFollowerOn();
}

void CameraShake::Update() {
    useInitialPosition = !IsFollowerOn();
    if (IsFollowerOn()) initialPosition = transform().localPosition();
    Shake::Update();
}
