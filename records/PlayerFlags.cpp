/*
 * Checks an integer against the three runs of members before casting; a flag added outside them
 * must extend the test.
 */
#include "records/PlayerFlags.h"

std::optional<PlayerFlag> PlayerFlagFromValue(int value) {
    if ((value >= 1 && value <= 5) || (value >= 100 && value <= 116) || (value >= 201 && value <= 207)) {
        return static_cast<PlayerFlag>(value);
    }
    return std::nullopt;
}
