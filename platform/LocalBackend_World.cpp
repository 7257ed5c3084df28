// The world's layout: zones, their areas and how many stages each has, and which stages a player
// has opened. A player opens the stages of an area one by one; an area before the one reached is
// open to its last stage, and areas after it are closed (the highest open stage is then -1). An
// endless area is open up to the highest stage reached in it.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendRules.h"

namespace platform {

using local_backend::ZoneLayout;
using local_backend::Reached;
using local_backend::WORLD_RULES;

const std::vector<ZoneLayout>& local_backend::Zones() {
    static const std::vector<ZoneLayout> zones = [] {
        std::vector<ZoneLayout> made;
        for (const ZoneRule& zone : WORLD_RULES.zones) {
            ZoneLayout layout{zone.id, zone.name, zone.levelType, {}};
            for (const AreaRule& area : WORLD_RULES.areas) {
                if (area.zoneId == zone.id) layout.areas.push_back(area);
            }
            made.push_back(std::move(layout));
        }
        return made;
    }();
    return zones;
}

const ZoneLayout& local_backend::ZoneOf(int zoneId) {
    static const ZoneLayout dream{WORLD_RULES.dreamZone.id, WORLD_RULES.dreamZone.name, WORLD_RULES.dreamZone.levelType,
                                  {WORLD_RULES.dreamArea}};
    if (zoneId == DREAM_ZONE) return dream;
    return Zones()[static_cast<std::size_t>(zoneId - FIRST_ZONE)];
}

bool local_backend::IsKnownEnemyType(int type) {
    if (IsBossType(type)) return true;
    for (const AreaRule& area : WORLD_RULES.areas) {
        for (int enemy : area.enemyTypes) {
            if (enemy == type) return true;
        }
    }
    return false;
}

bool local_backend::IsBossType(int type) {
    for (const AreaRule& area : WORLD_RULES.areas) {
        for (int boss : area.bossTypes) {
            if (boss == type) return true;
        }
    }
    return false;
}

// How far the player has come in a zone; a new player stands at the start of the first zone.
std::optional<Reached> local_backend::ReachedIn(SqliteDatabase& store, const std::string& accountId, int zoneId) {
    SqliteStatement read = store.Prepare("SELECT area_id, stage_id FROM zone_progress WHERE account_id = ?1 AND zone_id = ?2");
    read.Bind(1, accountId).Bind(2, static_cast<std::int64_t>(zoneId));
    if (read.Step()) return Reached{static_cast<int>(read.ColumnInt(0)), static_cast<int>(read.ColumnInt(1))};
    if (zoneId == FIRST_ZONE) return Reached{0, 0};
    return std::nullopt;
}

int local_backend::EndlessRecord(SqliteDatabase& store, const std::string& accountId) {
    int record = 0;
    for (const ZoneLayout& zone : Zones()) {
        for (std::size_t a = 0; a < zone.areas.size(); ++a) {
            if (!zone.areas[a].endless) continue;
            const std::optional<Reached> reached = ReachedIn(store, accountId, zone.id);
            if (reached && reached->area == static_cast<int>(a)) record = std::max(record, reached->stage);
        }
    }
    return record;
}

Json local_backend::GetZoneDetails(LocalBackend::FunctionContext& context) {
    const int zoneId = static_cast<int>(context.IntParameter("zoneId", local_backend::FIRST_ZONE, local_backend::LAST_ZONE));
    const ZoneLayout& zone = local_backend::ZoneOf(zoneId);
    const std::optional<Reached> reached = local_backend::ReachedIn(context.store(), context.accountId(), zoneId);
    Json areas = Json::array();
    for (std::size_t i = 0; i < zone.areas.size(); ++i) {
        const int areaId = static_cast<int>(i);
        const AreaLayout& area = zone.areas[i];
        int allowUpTo = -1;
        if (reached && areaId < reached->area) allowUpTo = area.stageCount - 1;
        if (reached && areaId == reached->area) allowUpTo = reached->stage;
        // The map shows the first zone's first area from stage 1 on (stage 0 is the prologue):
        // its button i leads to stage i + 1, so the reached stage is the button before it.
        if (reached && zoneId == local_backend::FIRST_ZONE && areaId == 0 && areaId == reached->area) {
            allowUpTo = reached->stage - 1;
        }
        areas.push_back({{"id", areaId}, {"name", area.name}, {"stageCount", area.stageCount}, {"allowUpTo", allowUpTo}});
    }
    return {{"id", zone.id}, {"name", zone.name}, {"areas", std::move(areas)}};
}

}  // namespace platform
