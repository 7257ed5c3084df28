#pragma once
// The consumable record lives with the player who holds it (fighters/Consumable.h).
#include "fighters/Consumable.h"
