/*
 * Jitters the local position within a circle of radius shakeMagnitude until shakeDuration runs
 * out, then Stop puts it back. OnEnable notes the place to return to.
 */
#include "shell/Shake.h"

#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void Shake::Stop() {
    shakeDuration = 0;
    if (useInitialPosition) transform().SetLocalPosition(initialPosition);
    if (disableOnFinish) SetEnabled(false);
}

void Shake::TriggerShake(float magnitude) {
    shakeMagnitude = magnitude;
    shakeDuration = TRIGGERED_SHAKE_DURATION;
    SetEnabled(true);
}

void Shake::OnEnable() { initialPosition = transform().localPosition(); }

void Shake::Update() {
    if (shakeDuration <= 0) {
        Stop();
        return;
    }
    // Without useInitialPosition each jitter starts from the last, so the object can wander.
    const engine::Vec3 base = useInitialPosition ? initialPosition : transform().localPosition();
    const engine::Vec2 jitter = engine::Random::InsideUnitCircle() * shakeMagnitude;
    transform().SetLocalPosition(engine::Vec3{base.x + jitter.x, base.y + jitter.y, base.z});
    // dampingSpeed shortens the shake, not its strength: at 2, one second lasts half.
    shakeDuration -= engine::Time::deltaTime() * dampingSpeed;
}
