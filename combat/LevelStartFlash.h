#pragma once
// One piece of the banner that sweeps across the screen as a stage starts: it slides in from its
// side, settles at its resting place and slides out on the other side, each leg in 2.5 s of game
// time with a triple smoothstep, so it rushes through the middle and lingers near both ends.
#include "engine/Component.h"
#include "engine/Math.h"

class LevelStartFlash : public engine::Component {
public:
    enum class FromSide { LEFT = 0, RIGHT = 1 };

    static inline float xOffset = 1400;
    static inline float timeToReachMiddle = 2.5f;

    FromSide startSide = FromSide::LEFT;
    // The resting place (local position; a scene value).
    engine::Vec3 targetPosition;
    float adjustedOffsetX = 0;
    engine::Vec3 startPos;
    engine::Vec3 endPos;
    double startTime = 0;
    bool passedMiddle = false;
    bool allDone = false;

    // Starts the sweep from the entry side (again, when one is under way).
    void DoFlash();
    // The sweep's set-up without touching allDone.
    void Initialise();
    // t within 0..1, smoothstepped three times.
    static float Ease(float t);

    void Start() override { Initialise(); }
    void Update() override;
};
