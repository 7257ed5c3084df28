#pragma once
// Jitters its object for a while: each frame the local position is a random point within
// shakeMagnitude of the base position, until shakeDuration has run down (dampingSpeed seconds per
// second of game time). Start a shake by setting shakeMagnitude and shakeDuration and enabling
// the component. With useInitialPosition the base is the position the object had when the
// component was enabled, and the object goes back there at the end; otherwise the base is the
// current position.
#include "engine/Component.h"
#include "engine/Math.h"

class Shake : public engine::Component {
public:
    static constexpr float TRIGGERED_SHAKE_DURATION = 2;

    float shakeDuration = 0;
    float shakeMagnitude = 0.7f;
    float dampingSpeed = 1;
    // Switch the component off when the shake ends.
    bool disableOnFinish = true;
    bool useInitialPosition = true;
    engine::Vec3 initialPosition;

    // Ends the shake now (back to the initial position with useInitialPosition; switched off with
    // disableOnFinish).
    void Stop();
    // Starts a shake of TRIGGERED_SHAKE_DURATION seconds at this magnitude.
    void TriggerShake(float magnitude);
    bool IsShaking() const { return shakeDuration > 0; }

    void OnEnable() override;
    void Update() override;
};
