#pragma once
// The plain exercise of the lessons whose own exercise the gym does not have yet: a session is a
// short stance on the mat that pays one training tick and counts as a success for the gym master.
// The lesson's own exercise takes its slot in the gym master when it exists.
#include "engine/Routine.h"
#include "engine/Color32.h"
#include "training/TrainingMethod.h"

class PracticeTraining : public TrainingMethod {
public:
    static constexpr float SESSION_SECONDS = 1.5f;
    static constexpr double TICKS_PER_SESSION = 1;

    int sessionsDone = 0;

    void Reset() override {}
    void CleanUp() override {}
    engine::Routine Train() override;
};

// The brick-breaking exercise's set-up as the gym master gives it: how many pieces stand on the
// mat and of what. Until the exercise itself exists it trains as the plain exercise.
class BreakBricksTraining : public PracticeTraining {
public:
    static constexpr engine::Color32 PLANK_COLOR{77, 58, 35, 255};
    static constexpr engine::Color32 BRICK_COLOR{209, 121, 68, 255};
    static constexpr engine::Color32 METAL_COLOR{100, 100, 115, 255};

    int brickCount = 1;
    engine::Color32 brickColor = PLANK_COLOR;
};
