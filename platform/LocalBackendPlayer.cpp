#include "platform/LocalBackendPlayer.h"

#include <algorithm>
#include <optional>

#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendRules.h"

namespace platform::local_backend {

const char* const PLAYER_MIGRATION =
    R"(CREATE TABLE players (account_id TEXT PRIMARY KEY REFERENCES accounts(id), gold REAL NOT NULL,
                            max_equipped INTEGER NOT NULL);
       CREATE TABLE player_items (id INTEGER PRIMARY KEY AUTOINCREMENT,
                                 account_id TEXT NOT NULL REFERENCES accounts(id),
                                 record TEXT NOT NULL, worn_slot INTEGER NOT NULL DEFAULT -1);
       CREATE INDEX player_items_by_account ON player_items (account_id);)";

PlayerRow LoadPlayer(SqliteDatabase& store, const std::string& accountId) {
    SqliteStatement read = store.Prepare("SELECT gold, max_equipped FROM players WHERE account_id = ?1");
    read.Bind(1, accountId);
    if (read.Step()) return {read.ColumnDouble(0), static_cast<int>(read.ColumnInt(1))};
    return {RULES.startingGold, RULES.startingEquipmentSlots};
}

void SavePlayer(SqliteDatabase& store, const std::string& accountId, const PlayerRow& player) {
    store
        .Prepare("INSERT INTO players (account_id, gold, max_equipped) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (account_id) DO UPDATE SET gold = excluded.gold, max_equipped = excluded.max_equipped")
        .Bind(1, accountId)
        .Bind(2, player.gold)
        .Bind(3, static_cast<std::int64_t>(player.maxEquipped))
        .Step();
}

std::vector<ItemRow> LoadItems(SqliteDatabase& store, const std::string& accountId) {
    std::vector<ItemRow> items;
    SqliteStatement read =
        store.Prepare("SELECT id, record, worn_slot FROM player_items WHERE account_id = ?1 ORDER BY id");
    read.Bind(1, accountId);
    while (read.Step()) {
        ItemRow item;
        item.id = read.ColumnInt(0);
        // Records are written by this backend only; one that does not read back is a broken store.
        std::optional<Json> record = ParseJson(read.ColumnText(1));
        if (!record || !record->is_object()) throw SqliteError("an item record in the store is damaged");
        item.record = std::move(*record);
        item.wornSlot = static_cast<int>(read.ColumnInt(2));
        items.push_back(std::move(item));
    }
    return items;
}

std::int64_t IssueItem(SqliteDatabase& store, const std::string& accountId, const Json& record) {
    Json stored = record;
    stored.erase("id");
    SqliteStatement insert =
        store.Prepare("INSERT INTO player_items (account_id, record) VALUES (?1, ?2) RETURNING id");
    insert.Bind(1, accountId).Bind(2, JsonText(stored));
    insert.Step();
    return insert.ColumnInt(0);
}

void RemoveItem(SqliteDatabase& store, const std::string& accountId, std::int64_t itemId) {
    store.Prepare("DELETE FROM player_items WHERE account_id = ?1 AND id = ?2").Bind(1, accountId).Bind(2, itemId).Step();
}

void UpdateItem(SqliteDatabase& store, const std::string& accountId, std::int64_t itemId, const Json& record) {
    Json stored = record;
    stored.erase("id");
    store.Prepare("UPDATE player_items SET record = ?3 WHERE account_id = ?1 AND id = ?2")
        .Bind(1, accountId)
        .Bind(2, itemId)
        .Bind(3, JsonText(stored))
        .Step();
}

void SetWorn(SqliteDatabase& store, const std::string& accountId, const std::vector<std::int64_t>& wornIds) {
    store.Prepare("UPDATE player_items SET worn_slot = -1 WHERE account_id = ?1").Bind(1, accountId).Step();
    for (std::size_t slot = 0; slot < wornIds.size(); ++slot) {
        store.Prepare("UPDATE player_items SET worn_slot = ?3 WHERE account_id = ?1 AND id = ?2")
            .Bind(1, accountId)
            .Bind(2, wornIds[slot])
            .Bind(3, static_cast<std::int64_t>(slot))
            .Step();
    }
}

Json PlayerRecordJson(SqliteDatabase& store, const std::string& accountId) {
    const PlayerRow player = LoadPlayer(store, accountId);
    const std::vector<ItemRow> items = LoadItems(store, accountId);

    Json inventory = Json::array();
    std::vector<std::pair<int, std::int64_t>> worn;
    for (const ItemRow& item : items) {
        Json record = Json::object();
        record["id"] = item.id;
        for (const auto& [key, value] : item.record.items()) record[key] = value;
        inventory.push_back(std::move(record));
        if (item.wornSlot >= 0) worn.emplace_back(item.wornSlot, item.id);
    }
    std::sort(worn.begin(), worn.end());
    Json equipped = Json::array();
    for (const auto& [slot, id] : worn) equipped.push_back(id);

    const Json levelMeta = {{"level", RULES.startingLevel},
                            {"expRequired", RULES.startingExpRequired},
                            {"basePower", RULES.startingBasePower}};
    // Doubles are written with a point, whole numbers without, as the client types numbers by
    // their written form.
    Json p = Json::object();
    p["name"] = nullptr;
    p["level"] = RULES.startingLevel;
    p["basePowerLevel"] = RULES.startingBasePower;
    p["exp"] = 0.0;
    p["expRequired"] = RULES.startingExpRequired;
    p["gold"] = player.gold;
    for (const char* key : {"staminaPillsEndTime", "xpUpEndTime", "neuroPillsEndTime", "soulOrbEndTime",
                            "collectionBoostEndTime", "overchargeEndTime", "lastPowerNapTime"}) {
        p[key] = 0.0;
    }
    p["currentZone"] = RULES.startingZone;
    p["currentArea"] = 0;
    p["currentStage"] = 0;
    p["trainingMode"] = RULES.startingTrainingMode;
    p["currentTrainingCompleted"] = false;
    p["startedTrainingAtLevel"] = RULES.startingLevel;
    p["hairName"] = nullptr;
    p["underwearType"] = 0;
    p["skinColour"] = RULES.startingSkinColour;
    p["hairColour"] = RULES.startingHairColour;
    p["inventory"] = std::move(inventory);
    p["equipped"] = std::move(equipped);
    p["unlockedEquipment"] = Json::array();
    p["consumables"] = Json::array();
    p["senseiState"] = 0;
    p["skills"] = Json::array({"STANDARD_COMBO"});
    p["powerUpLimit"] = 0;
    p["maxEquipped"] = player.maxEquipped;
    p["expBooksBought"] = 0;
    p["wisBooksBought"] = 0;
    p["nuggets"] = 0.0;
    p["wisdom"] = 0.0;
    p["prestiges"] = 0;
    p["bossKills"] = 0;
    p["daysActive"] = 1;
    p["highestBasePower"] = RULES.startingBasePower;
    p["highestTrainingModeStarted"] = RULES.startingTrainingMode;
    p["planetPatrolRecord"] = 0;
    p["flags"] = Json::array();
    p["relicSlotsBought"] = 0;
    p["powerNaps"] = 0;
    p["invigoration"] = 0;
    p["warningPoints"] = 0;
    p["warnings"] = Json::array();
    p["muteEndTime"] = 0.0;
    p["levelMeta"] = levelMeta;
    p["revivance"] = {{"meta", levelMeta}, {"bonus", 0}, {"used", 0}, {"last", 0.0}};
    p["achievements"] = {{"attained", Json::array()}, {"availablePoints", 0},      {"expPoints", 0},
                         {"goldPoints", 0},           {"unrealisedWisdomPoints", 0}, {"realisedWisdomPoints", 0}};
    p["beastmaster"] = {{"enemies", Json::object()}, {"level", 0}, {"expBonus", 0}, {"goldBonus", 0}, {"wisdomBonus", 0}};
    p["nextDrop"] = nullptr;
    p["collections"] = {{"level", 0},     {"exp", 0.0},       {"expBonus", 0.0},
                        {"goldBonus", 0.0}, {"purchased", 0}, {"collectibles", Json::object()}};
    p["zoneCompletion"] = Json::object();
    p["prestigesOld"] = 0;
    AddMetaToRecord(store, accountId, p);
    return p;
}

}  // namespace platform::local_backend
