// What a beaten boss leaves behind on the server's side: the bestiary device his forearm carried,
// and the collectible box the server announced for the next boss, with the next announcement.
// Also the gold level of each enemy kind, which prices its bestiary entry.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform::local_backend {
namespace {

// The story runs through the zones before the endless patrol.
constexpr int PATROL_ZONE = 6;

// Returns a reference into the record, so a change to the result changes the record itself. A
// missing or non-array entry is first replaced by a row of piecesPerSet zeros.
Json& PieceCounts(Json& record, int set) {
    Json& sets = record["collections"]["collectibles"];
    const std::string key = std::to_string(set);
    if (!sets.contains(key) || !sets[key].is_array()) {
        sets[key] = Json(std::vector<int>(static_cast<std::size_t>(PROGRESS_RULES.piecesPerSet), 0));
    }
    return sets[key];
}

// Unlike PieceCounts this never adds to the record: a missing set, a row too short for the index
// or a non-integer entry reads as 0.
int CountOf(const Json& record, int set, int index) {
    const Json& collections = record.value("collections", Json::object());
    const Json& sets = collections.value("collectibles", Json::object());
    const auto found = sets.find(std::to_string(set));
    if (found == sets.end() || !found->is_array() || found->size() <= static_cast<std::size_t>(index)) return 0;
    const Json& count = (*found)[static_cast<std::size_t>(index)];
    return count.is_number_integer() ? count.get<int>() : 0;
}

// The piece of the bosses' sets the player holds the fewest of, the first such in set order.
std::pair<int, int> NextPiece(const Json& record) {
    std::pair<int, int> piece{PROGRESS_RULES.bossCollectibleSets.front(), 0};
    int fewest = std::numeric_limits<int>::max();
    for (int set : PROGRESS_RULES.bossCollectibleSets) {
        for (int index = 0; index < PROGRESS_RULES.piecesPerSet; ++index) {
            const int count = CountOf(record, set, index);
            // The strict comparison keeps the earliest piece on a tie: counts of 2, 1, 1 pick
            // index 1, and a record without any counts gives the first piece of the first set.
            if (count < fewest) {
                fewest = count;
                piece = {set, index};
            }
        }
    }
    return piece;
}

// Turns the announcement into a held piece and clears it, so each announcement pays out once. A
// missing, non-integer or non-positive set id grants nothing.
void GrantAnnouncedPiece(Json& record) {
    Json& collections = record["collections"];
    const auto set = collections.find("nextDropId");
    if (set == collections.end() || !set->is_number_integer() || set->get<int>() <= 0) return;
    // Copied out before the erase below, which invalidates the iterator.
    const int id = set->get<int>();
    // A missing index counts as 0, and one out of range is pulled to the nearest piece of the set.
    const int index = std::clamp(collections.value("nextDropIndex", 0), 0, PROGRESS_RULES.piecesPerSet - 1);
    collections.erase("nextDropId");
    collections.erase("nextDropIndex");
    Json& counts = PieceCounts(record, id);
    counts[static_cast<std::size_t>(index)] = counts[static_cast<std::size_t>(index)].get<int>() + 1;
}

// Adds one win's charge towards the next announcement. While a piece is still announced the win
// adds nothing, so at most one is pending.
void ChargeNextDrop(GrowthRow& growth, const MetaRow& meta, std::int64_t nowMs) {
    Json& collections = growth.record["collections"];
    if (collections.contains("nextDropId")) return;
    double charge = PROGRESS_RULES.collectibleChargePerBoss;
    // The bonus is a percentage on top: 50 makes the charge 1.5 times as large, and a running
    // boost multiplies that result again.
    charge *= 1 + BonusDataJson(meta).value("collectibleChancePercent", 0.0) / 100;
    if (growth.record.value("collectionBoostEndTime", 0.0) > static_cast<double>(nowMs)) {
        charge *= PROGRESS_RULES.collectionBoostFactor;
    }
    double filled = growth.hidden.value("collectibleCharge", 0.0) + charge;
    if (filled >= 100) {
        // Only 100 is taken off and the rest carries over: 90 stored plus a charge of 25 announces
        // a piece and keeps 15.
        filled -= 100;
        const auto [set, index] = NextPiece(growth.record);
        collections["nextDropId"] = set;
        collections["nextDropIndex"] = index;
    }
    growth.hidden["collectibleCharge"] = filled;
}

}  // namespace

// The table is built on the first call and kept. As emplace leaves an existing key alone, a kind
// met in several stages keeps the gold level of the first one in zone, area and stage order. An
// unknown kind gives 0.
double KindGoldLevel(int type) {
    static const std::map<int, double> levels = [] {
        std::map<int, double> made;
        for (const ZoneLayout& zone : Zones()) {
            for (std::size_t a = 0; a < zone.areas.size(); ++a) {
                const AreaLayout& area = zone.areas[a];
                for (int stage = 0; stage < area.stageCount; ++stage) {
                    const Json record = StageRecordJson(zone.id, static_cast<int>(a), stage);
                    const double gold = record.at("goldLevel").get<double>();
                    made.emplace(record.at("bossType").get<int>(), gold);
                    for (int kind : area.enemyTypes) made.emplace(kind, gold);
                }
            }
        }
        return made;
    }();
    const auto found = levels.find(type);
    return found == levels.end() ? 0 : found->second;
}

void OnBossBeaten(SqliteDatabase& store, const std::string& accountId, int zoneId, int areaId, int stageId) {
    if (zoneId == DREAM_ZONE) return;
    const AreaLayout& area = ZoneOf(zoneId).areas[static_cast<std::size_t>(areaId)];
    MetaRow meta = LoadMeta(store, accountId);
    // Only a level of 0 or below is raised, so beating this boss again never resets a higher one.
    if (area.BossOf(stageId) == META_RULES.bestiaryDeviceBoss && meta.bestiaryLevel <= 0) {
        meta.bestiaryLevel = 1;
        SaveMeta(store, accountId, meta);
    }
    GrowthRow growth = LoadGrowth(store, accountId);
    // Granting comes before charging: it clears the old announcement, which would otherwise make
    // ChargeNextDrop return early. One win can thus pay out a piece and announce the next.
    GrantAnnouncedPiece(growth.record);
    // A patrol win still hands over an announced piece but adds no charge.
    if (zoneId != PATROL_ZONE) ChargeNextDrop(growth, meta, ServerNowMs());
    SaveGrowth(store, accountId, growth);
}

}  // namespace platform::local_backend
