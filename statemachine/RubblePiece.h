#pragma once
// One piece of the rubble around a powering-up fighter's feet. It jiggles between two spots 1
// apart while it lies on the ground or hovers, rises to its own height when told, and falls back
// when told, to be destroyed 0.5 s after landing. It moves itself with routines; its container
// tells it what to do.
#include "engine/Component.h"
#include "engine/Routine.h"

class RubblePiece : public engine::Component {
public:
    enum class State { GROUNDED = 0, RISING = 1, TOP = 2, FALLING = 3 };

    // A piece hovers this far above the ground: a whole number from MIN_HOVER, below MAX_HOVER.
    static constexpr int MIN_HOVER = 50;
    static constexpr int MAX_HOVER = 85;
    static constexpr float DESTROY_AFTER_LANDING = 0.5f;

    // A jiggle routine runs; cleared when the piece starts to rise or fall or stops jiggling.
    bool isVibrating = false;
    // The piece stands at its left jiggle spot.
    bool isLeft = false;
    State state = State::GROUNDED;
    // World heights of the ground and of the hover.
    float groundY = 0;
    float topY = 0;
    // The rise speed factor, set by the container.
    float riseSpeedMulti = 1;
    // The piece has landed after its fall.
    bool hasFallen = false;

    // Ignored while rising, at the top or once fallen; ends a fall in progress.
    void Rise();
    // Ignored while falling; ends a rise in progress.
    void Fall();
    void StopVibrating();

    void Start() override;

private:
    void StartJiggling();
    engine::Routine Jiggle();
    engine::Routine RiseRoutine();
    engine::Routine FallRoutine();
    void SetY(float y);
    float Y() const;

    engine::RoutineHandle jiggleRoutine_, riseRoutine_, fallRoutine_;
};
