#pragma once
// The world's layout as the server describes it: a zone and its areas in order.
#include <string>
#include <vector>

namespace server {

struct Area {
    int id = 0;
    std::string name;
    int stageCount = 0;
    int allowUpTo = -1;  // the highest stage index the player may pick; -1 when none
};

struct Zone {
    int id = 0;
    std::string name;
    std::vector<Area> areas;
};

}  // namespace server
