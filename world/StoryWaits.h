#pragma once
// Waits the story levels share: they hold the next beat until the player has walked on.
#include "engine/Routine.h"

namespace storywaits {

// Ends on the first frame on which the player's x is at least his x when it began plus
// distance; walking left only postpones it. Without a player it ends at once.
engine::Routine WaitForPlayerToGoRight(float distance);
// The walk, then whatever is left of minimumTime seconds (game time) since it began.
engine::Routine WaitForPlayerToGoRightAndMinimumTime(float distance, float minimumTime);

}  // namespace storywaits
