#pragma once
// The companion's upgrade panel. This is the least form the server client needs so far: the list
// of upgrades the server sells. The progression code fills in the panel.
#include <vector>

#include "fighters/Player.h"
#include "kit/BigNumber.h"

class RiraUpgradePanel {
public:
    struct RiraUpgrade {
        Player::Flag flag = Player::Flag::MET_RIRA;
        int meditations = 0;
        BigNumber goldCost;
    };
    // The upgrades in selling order; every check-in replaces the list.
    static inline std::vector<RiraUpgrade> RIRA_UPGRADES;
};
