/*
 * Turns the power gained since a gym lesson began into a share of the lesson's span, never below
 * zero, with a fixed extra while the neuro pill runs.
 */
#include "engine/Time.h"
#include "fighters/Player.h"

engine::Decimal Player::GetPowerProgressForGym() const {
    const engine::Decimal zero;
    const engine::Decimal span = gymMeta.targetPowerLevelMax - gymMeta.startingPowerLevelMax;
    engine::Decimal progress;
    if (span > zero) progress = (powerLevel - gymMeta.startingPowerLevelMax) / span;
    if (progress < zero) progress = zero;
    if (neuroPillEndTime > static_cast<float>(engine::Time::realtimeSinceStartup())) {
        progress = progress + engine::Decimal::FromParts(2, 0, 0, false, 1);
    }
    return progress;
}
