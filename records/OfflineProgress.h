#pragma once
// What the player gained while away, as the server offers it at check-in: one record per kind of
// offline progress the player has bought, and the kind the player chose to collect. The
// offline-progress screen shows them.
#include <string>

#include "engine/Decimal.h"
#include "kit/BigNumber.h"

struct OfflineGoldProgress {
    std::string stageName;
    int kills = 0;
    BigNumber goldGained;
};

struct OfflineTrainingProgress {
    int lessonAdvances = 0;
    BigNumber goldSpent;
    double expGained = 0;
    engine::Decimal basePowerGained;
};

struct OfflinePlanetPatrolProgress {
    int kills = 0;
    int stageAdvances = 0;
    double wisdomGained = 0;
};

// What the player chose to collect for the time away; sent as the integer value.
enum class OfflineProgressChoice : int { NONE = -1, GOLD = 0, TRAINING = 1, PLANET_PATROL = 2 };
