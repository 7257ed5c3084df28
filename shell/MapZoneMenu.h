#pragma once
// The world-map zone menu. This is the least form the server client needs so far: forgetting a
// zone's cached record. The menu fills in opening, the lists and the cache itself.
#include <vector>

#include "engine/Singleton.h"

class MapZoneMenu : public engine::Singleton<MapZoneMenu> {
public:
    // `instance` is the scene's menu; empty while none exists.

    // The zones forgotten, in order.
    std::vector<int> clearedZones;
    // Forgets one zone, so it is fetched again when it next opens.
    void ClearCacheForZone(int zoneId) { clearedZones.push_back(zoneId); }
    // --- Meditation: forgets every zone (the menu's cache comes with the menu).
    int allZonesCleared = 0;
    void ClearAllZoneCache() { ++allZonesCleared; }
};
