#pragma once
// What the gym balancing hook asks of the gym above it: rebuild the gym for the player's current
// training mode. The game answers it while it lives; without an answer the gym stays as it is.
class GymRebuild {
public:
    static inline GymRebuild* current = nullptr;
    virtual ~GymRebuild() = default;

    virtual void RebuildGymForTrainingMode() = 0;
};
