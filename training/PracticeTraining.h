#pragma once
// The plain exercise of the lessons whose own exercise the gym does not have yet: a session is a
// short stance on the mat that pays one training tick and counts as a success for the gym master.
// The lesson's own exercise takes its slot in the gym master when it exists.
#include "engine/Routine.h"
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
