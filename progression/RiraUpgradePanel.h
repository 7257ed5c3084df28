#pragma once
// The companion's upgrade panel. This is the least form the server client needs so far: the list
// of upgrades the server sells. The progression code fills in the panel.
#include <vector>

#include "records/Story.h"

class RiraUpgradePanel {
public:
    // One upgrade on sale (records/Story.h).
    using RiraUpgrade = ::RiraUpgrade;
    // The upgrades in selling order; every check-in replaces the list.
    static inline std::vector<RiraUpgrade> RIRA_UPGRADES;
};
