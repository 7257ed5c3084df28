#pragma once
// What the experience recorder asks of the game above it: switch the bonus offers off for the
// recording, so that no offer changes the gains, and the name of a training mode for its summary.
// The game answers it while it lives; without an answer the offers stay and the mode is named by
// its number.
#include <string>

#include "records/Lessons.h"

class GainRecording {
public:
    static inline GainRecording* current = nullptr;
    virtual ~GainRecording() = default;

    virtual void SwitchOffBonusOffers() = 0;
    virtual std::string TrainingModeName(TrainingMode mode) const = 0;
};
