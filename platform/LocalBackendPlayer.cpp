/*
 * Keeps each player in SQLite rows keyed by account id and builds from them the record the client
 * reads. Plain values sit in typed columns, while items, a pending drop and growth are JSON text
 * that must parse to an object. Loading an account without a row gives starting values and writes
 * nothing, so a row first appears on a save. The whole record is laid down in layers, later ones
 * replacing earlier keys: defaults, growth, then the meta and chat keys. The last functions work
 * out the most gold, power and experience a player can have from the same rows. Nothing here opens
 * a transaction, so several writes are atomic only inside one the caller holds.
 */
#include "platform/LocalBackendPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendRules.h"

namespace platform::local_backend {

// Item ids are unique over the whole table here; ITEM_IDS_MIGRATION later makes them unique per
// account. The default worn_slot of -1 lets an insert leave the slot out and still store an unworn
// item.
const char* const PLAYER_MIGRATION =
    R"(CREATE TABLE players (account_id TEXT PRIMARY KEY REFERENCES accounts(id), gold REAL NOT NULL,
                            max_equipped INTEGER NOT NULL);
       CREATE TABLE player_items (id INTEGER PRIMARY KEY AUTOINCREMENT,
                                 account_id TEXT NOT NULL REFERENCES accounts(id),
                                 record TEXT NOT NULL, worn_slot INTEGER NOT NULL DEFAULT -1);
       CREATE INDEX player_items_by_account ON player_items (account_id);)";

// SQLite cannot change a table's primary key in place, so the rows are copied to a new table that
// then takes the old name. Ids are kept, and each account's counter starts from its highest one:
// items 5 and 9 give 9, so the next issued is 10. It needs player_counters, so it must run after
// ANSWERS_MIGRATION. The old index goes with the dropped table; the new key begins with account_id
// and serves the same lookups.
const char* const ITEM_IDS_MIGRATION =
    R"(CREATE TABLE player_items_numbered (account_id TEXT NOT NULL REFERENCES accounts(id), id INTEGER NOT NULL,
                                         record TEXT NOT NULL, worn_slot INTEGER NOT NULL DEFAULT -1,
                                         PRIMARY KEY (account_id, id));
       INSERT INTO player_items_numbered (account_id, id, record, worn_slot)
           SELECT account_id, id, record, worn_slot FROM player_items;
       DROP TABLE player_items;
       ALTER TABLE player_items_numbered RENAME TO player_items;
       INSERT INTO player_counters (account_id, name, value)
           SELECT account_id, 'lastItemId', MAX(id) FROM player_items GROUP BY account_id;)";

// Only next_drop may be NULL, which stands for no pending drop. The other columns have no default
// here, so an insert must supply them all.
const char* const PROGRESS_MIGRATION =
    R"(CREATE TABLE player_progress (account_id TEXT PRIMARY KEY REFERENCES accounts(id),
                                    current_zone INTEGER NOT NULL, current_area INTEGER NOT NULL,
                                    current_stage INTEGER NOT NULL, story_state INTEGER NOT NULL,
                                    last_reward_day INTEGER NOT NULL, last_active_ms INTEGER NOT NULL,
                                    boss_kills INTEGER NOT NULL, kills_on_stage INTEGER NOT NULL,
                                    kills_since_drop INTEGER NOT NULL, next_drop TEXT,
                                    days_active INTEGER NOT NULL, wisdom REAL NOT NULL);)";

// The unique index allows one stored answer per account, function and request id, while seq keeps
// the order in which answers were added. The new columns carry defaults because SQLite refuses to
// add a NOT NULL column without one. player_progress and deleted_accounts must exist before this
// step.
const char* const ANSWERS_MIGRATION =
    R"(CREATE TABLE request_answers (seq INTEGER PRIMARY KEY AUTOINCREMENT,
                                    account_id TEXT NOT NULL REFERENCES accounts(id), function TEXT NOT NULL,
                                    request_id TEXT NOT NULL, answer TEXT NOT NULL);
       CREATE UNIQUE INDEX request_answers_by_id ON request_answers (account_id, function, request_id);
       CREATE TABLE player_counters (account_id TEXT NOT NULL REFERENCES accounts(id), name TEXT NOT NULL,
                                     value REAL NOT NULL, PRIMARY KEY (account_id, name));
       ALTER TABLE player_progress ADD COLUMN stage_started_ms INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE player_progress ADD COLUMN stage_kills INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE deleted_accounts ADD COLUMN token_hash TEXT NOT NULL DEFAULT '';)";

// Runs after ANSWERS_MIGRATION, whose stage_started_ms it copies and whose stage_kills it drops.
// Without the UPDATE, existing rows would have their attempt and last report dated to 1970. The
// zero gold limits mean that no bonuses have been noted yet, as after StartStage.
const char* const REPORTS_MIGRATION =
    R"(ALTER TABLE player_progress ADD COLUMN attempt_started_ms INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE player_progress ADD COLUMN last_report_ms INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE player_progress ADD COLUMN report_gold_flat REAL NOT NULL DEFAULT 0;
       ALTER TABLE player_progress ADD COLUMN report_enemy_factor REAL NOT NULL DEFAULT 0;
       ALTER TABLE player_progress ADD COLUMN report_boss_factor REAL NOT NULL DEFAULT 0;
       UPDATE player_progress SET attempt_started_ms = stage_started_ms, last_report_ms = stage_started_ms;
       ALTER TABLE player_progress DROP COLUMN stage_kills;)";

// Values are stored as REAL, which holds whole numbers exactly up to 2^53, so the item id counter
// survives the trip through double.
double CounterOf(SqliteDatabase& store, const std::string& accountId, const char* name) {
    SqliteStatement read = store.Prepare("SELECT value FROM player_counters WHERE account_id = ?1 AND name = ?2");
    read.Bind(1, accountId).Bind(2, std::string_view(name));
    return read.Step() ? read.ColumnDouble(0) : 0.0;
}

// The upsert adds to the stored value in one statement, so no read is needed first: 3 followed by
// 2 leaves 5. An amount of 0 returns early and creates no row, which CounterOf reads as 0 anyway.
void AddToCounter(SqliteDatabase& store, const std::string& accountId, const char* name, double amount) {
    if (amount == 0) return;
    store
        .Prepare("INSERT INTO player_counters (account_id, name, value) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (account_id, name) DO UPDATE SET value = value + excluded.value")
        .Bind(1, accountId)
        .Bind(2, std::string_view(name))
        .Bind(3, amount)
        .Step();
}

// Columns are read by their position in the SELECT, so a column inserted in the middle shifts
// every index after it; add new ones at the end.
ProgressRow LoadProgress(SqliteDatabase& store, const std::string& accountId) {
    SqliteStatement read = store.Prepare(
        "SELECT current_zone, current_area, current_stage, story_state, last_reward_day, last_active_ms, boss_kills, "
        "kills_on_stage, kills_since_drop, next_drop, days_active, wisdom, stage_started_ms, attempt_started_ms, "
        "last_report_ms, report_gold_flat, report_enemy_factor, report_boss_factor "
        "FROM player_progress WHERE account_id = ?1");
    read.Bind(1, accountId);
    ProgressRow row;
    // Without a row the caller gets the defaults of ProgressRow with exists still false, which is
    // how a player who has not checked in is told apart from one at the same values.
    if (!read.Step()) return row;
    row.exists = true;
    row.currentZone = static_cast<int>(read.ColumnInt(0));
    row.currentArea = static_cast<int>(read.ColumnInt(1));
    row.currentStage = static_cast<int>(read.ColumnInt(2));
    row.storyState = static_cast<int>(read.ColumnInt(3));
    row.lastRewardDay = read.ColumnInt(4);
    row.lastActiveMs = read.ColumnInt(5);
    row.bossKills = static_cast<int>(read.ColumnInt(6));
    row.killsOnStage = static_cast<int>(read.ColumnInt(7));
    row.killsSinceDrop = static_cast<int>(read.ColumnInt(8));
    if (!read.ColumnIsNull(9)) {
        std::optional<Json> drop = ParseJson(read.ColumnText(9));
        // Throwing keeps a damaged drop from passing as no drop, which a later SaveProgress would
        // then write over it.
        if (!drop || !drop->is_object()) throw SqliteError("a drop record in the store is damaged");
        row.nextDrop = std::move(*drop);
    }
    row.daysActive = static_cast<int>(read.ColumnInt(10));
    row.wisdom = read.ColumnDouble(11);
    row.stageStartedMs = read.ColumnInt(12);
    row.attemptStartedMs = read.ColumnInt(13);
    row.lastReportMs = read.ColumnInt(14);
    row.reportGoldLimits = {read.ColumnDouble(15), read.ColumnDouble(16), read.ColumnDouble(17)};
    return row;
}

// Changes only the row in memory; the caller has to save it. All three times take the same now, so
// stage, attempt and report period begin together.
void StartStage(ProgressRow& progress, std::int64_t now) {
    progress.killsOnStage = 0;
    progress.stageStartedMs = now;
    progress.attemptStartedMs = now;
    progress.lastReportMs = now;
    // Zeros, not the factor of 1 that GoldDropLimits defaults to, so the first Widest takes over
    // the other side whole: {0, 0, 0} against {5, 2, 3} gives {5, 2, 3}.
    progress.reportGoldLimits = {0, 0, 0};
}

// The last condition lets the time only move forward, so a clock that steps back changes nothing,
// and an account without a progress row is left without one. A ProgressRow loaded before this call
// and saved after it puts the older time back, since SaveProgress writes every column.
void MarkActive(SqliteDatabase& store, const std::string& accountId, std::int64_t nowMs) {
    store.Prepare("UPDATE player_progress SET last_active_ms = ?2 WHERE account_id = ?1 AND last_active_ms < ?2")
        .Bind(1, accountId)
        .Bind(2, nowMs)
        .Step();
}

// REPLACE deletes the old row and inserts a new one, so a column missing from this list would lose
// its value. Any new column must be added here, in the bindings and in LoadProgress together. The
// exists flag is not consulted: saving creates the row, and later loads report it as existing.
void SaveProgress(SqliteDatabase& store, const std::string& accountId, const ProgressRow& p) {
    SqliteStatement write = store.Prepare(
        "INSERT OR REPLACE INTO player_progress (account_id, current_zone, current_area, current_stage, story_state, "
        "last_reward_day, last_active_ms, boss_kills, kills_on_stage, kills_since_drop, next_drop, days_active, wisdom, "
        "stage_started_ms, attempt_started_ms, last_report_ms, report_gold_flat, report_enemy_factor, report_boss_factor) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)");
    write.Bind(1, accountId)
        .Bind(2, static_cast<std::int64_t>(p.currentZone))
        .Bind(3, static_cast<std::int64_t>(p.currentArea))
        .Bind(4, static_cast<std::int64_t>(p.currentStage))
        .Bind(5, static_cast<std::int64_t>(p.storyState))
        .Bind(6, p.lastRewardDay)
        .Bind(7, p.lastActiveMs)
        .Bind(8, static_cast<std::int64_t>(p.bossKills))
        .Bind(9, static_cast<std::int64_t>(p.killsOnStage))
        .Bind(10, static_cast<std::int64_t>(p.killsSinceDrop));
    if (p.nextDrop) {
        write.Bind(11, JsonText(*p.nextDrop));
    } else {
        write.BindNull(11);
    }
    write.Bind(12, static_cast<std::int64_t>(p.daysActive)).Bind(13, p.wisdom);
    write.Bind(14, p.stageStartedMs).Bind(15, p.attemptStartedMs).Bind(16, p.lastReportMs);
    write.Bind(17, p.reportGoldLimits.flat).Bind(18, p.reportGoldLimits.enemyFactor).Bind(19, p.reportGoldLimits.bossFactor);
    write.Step();
}

// The starting values are returned but not stored, so a player without a row follows the rules as
// they stand until the first SavePlayer.
PlayerRow LoadPlayer(SqliteDatabase& store, const std::string& accountId) {
    SqliteStatement read = store.Prepare("SELECT gold, max_equipped FROM players WHERE account_id = ?1");
    read.Bind(1, accountId);
    if (read.Step()) return {read.ColumnDouble(0), static_cast<int>(read.ColumnInt(1))};
    return {RULES.startingGold, RULES.startingEquipmentSlots};
}

// Writes gold as an absolute amount, not a change, so the row passed in must come from a fresh
// LoadPlayer or a gain made in between is lost.
void SavePlayer(SqliteDatabase& store, const std::string& accountId, const PlayerRow& player) {
    store
        .Prepare("INSERT INTO players (account_id, gold, max_equipped) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (account_id) DO UPDATE SET gold = excluded.gold, max_equipped = excluded.max_equipped")
        .Bind(1, accountId)
        .Bind(2, player.gold)
        .Bind(3, static_cast<std::int64_t>(player.maxEquipped))
        .Step();
}

// Ordering by id is ordering by issue, because IssueItem hands out growing ids; the reserved ids 1
// and 2 sort ahead of those whenever they were given.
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
        // One damaged record fails the whole load, so an item cannot silently vanish from the
        // inventory.
        if (!record || !record->is_object()) throw SqliteError("an item record in the store is damaged");
        item.record = std::move(*record);
        item.wornSlot = static_cast<int>(read.ColumnInt(2));
        items.push_back(std::move(item));
    }
    return items;
}

namespace {

// Ids 1 and 2 name the starting gi and belt, which the game treats apart (kept from sale, checked
// by the hall sensei): no other item is given one.
constexpr std::int64_t LAST_RESERVED_ITEM_ID = 2;
// ITEM_IDS_MIGRATION seeds the counter under this same name; changing one without the other would
// restart the numbering and collide with ids in use.
constexpr const char* LAST_ITEM_ID_COUNTER = "lastItemId";

void InsertItem(SqliteDatabase& store, const std::string& accountId, std::int64_t id, const Json& record) {
    Json stored = record;
    // The id column alone holds the id. PlayerRecordJson copies the record's keys over the id it
    // has set, so an id left in the text would replace the real one.
    stored.erase("id");
    store.Prepare("INSERT INTO player_items (account_id, id, record) VALUES (?1, ?2, ?3)")
        .Bind(1, accountId)
        .Bind(2, id)
        .Bind(3, JsonText(stored))
        .Step();
}

}  // namespace

std::int64_t IssueItem(SqliteDatabase& store, const std::string& accountId, const Json& record) {
    // A player's ids only grow: one sold or broken down is never given again.
    const auto last = static_cast<std::int64_t>(CounterOf(store, accountId, LAST_ITEM_ID_COUNTER));
    // With no counter yet, last is 0 and the id becomes max(0, 2) + 1 = 3; with last at 7 it
    // becomes 8.
    const std::int64_t id = std::max(last, LAST_RESERVED_ITEM_ID) + 1;
    InsertItem(store, accountId, id, record);
    // Adding the difference brings the counter to exactly the new id, also on the first issue,
    // where it jumps from 0 to 3 past the reserved ids.
    AddToCounter(store, accountId, LAST_ITEM_ID_COUNTER, static_cast<double>(id - last));
    return id;
}

// The lookup comes first because the primary key would refuse a second row with the same id; an
// item already held is left as it is. The id counter plays no part, so a reserved id can be given
// again after RemoveItem.
bool IssueReservedItem(SqliteDatabase& store, const std::string& accountId, std::int64_t id, const Json& record) {
    if (id < 1 || id > LAST_RESERVED_ITEM_ID) throw SqliteError("only the starting gi and belt have reserved ids");
    SqliteStatement held = store.Prepare("SELECT 1 FROM player_items WHERE account_id = ?1 AND id = ?2");
    held.Bind(1, accountId).Bind(2, id);
    if (held.Step()) return false;
    InsertItem(store, accountId, id, record);
    return true;
}

// The lastItemId counter stays where it is, so the freed id is not issued again. The slots of the
// other worn items are not closed up; a gap does no harm because PlayerRecordJson uses only their
// order.
void RemoveItem(SqliteDatabase& store, const std::string& accountId, std::int64_t itemId) {
    store.Prepare("DELETE FROM player_items WHERE account_id = ?1 AND id = ?2").Bind(1, accountId).Bind(2, itemId).Step();
}

// Replaces the whole record and merges nothing, so the caller passes every key the item should
// keep. The worn slot is untouched, so an item can be changed while it is worn.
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
    // Everything comes off first, so an item missing from the list ends up unworn and no old slot
    // number can clash with a new one.
    store.Prepare("UPDATE player_items SET worn_slot = -1 WHERE account_id = ?1").Bind(1, accountId).Step();
    // The position in the list becomes the slot: {7, 3} puts item 7 in slot 0 and item 3 in slot
    // 1. An id the player does not own matches no row and leaves its slot empty, and for an id
    // listed twice the later slot stays.
    for (std::size_t slot = 0; slot < wornIds.size(); ++slot) {
        store.Prepare("UPDATE player_items SET worn_slot = ?3 WHERE account_id = ?1 AND id = ?2")
            .Bind(1, accountId)
            .Bind(2, wornIds[slot])
            .Bind(3, static_cast<std::int64_t>(slot))
            .Step();
    }
}

// Reads several tables in separate queries and changes none of the player's rows itself. The order
// of assignment below matters, because a later write to a key replaces an earlier one.
Json PlayerRecordJson(SqliteDatabase& store, const std::string& accountId) {
    const PlayerRow player = LoadPlayer(store, accountId);
    const ProgressRow progress = LoadProgress(store, accountId);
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
    // Items arrive in id order, so the pairs are sorted by slot to restore the order of wearing:
    // (1, 3) and (0, 7) give the list 7, 3.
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
    // A ProgressRow without a stored row defaults to zone 1, so the rules' zone for new players
    // has to be chosen explicitly; area and stage take the row's default of 0.
    p["currentZone"] = progress.exists ? progress.currentZone : RULES.newPlayerZone;
    p["currentArea"] = progress.currentArea;
    p["currentStage"] = progress.currentStage;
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
    p["wisdom"] = progress.wisdom;
    p["prestiges"] = 0;
    p["bossKills"] = progress.bossKills;
    // A player whose stored count is still 0 is shown as on his first day.
    p["daysActive"] = std::max(1, progress.daysActive);
    p["highestBasePower"] = RULES.startingBasePower;
    p["highestTrainingModeStarted"] = RULES.startingTrainingMode;
    p["planetPatrolRecord"] = EndlessRecord(store, accountId);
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
    if (progress.nextDrop) {
        // The drop is named by a negative id until it is picked up and issued a real one.
        Json drop = Json::object();
        drop["id"] = -1;
        // Copied after the placeholder, so a stored drop must carry no id of its own or it would
        // replace the -1.
        for (const auto& [key, value] : progress.nextDrop->items()) drop[key] = value;
        p["nextDrop"] = std::move(drop);
    } else {
        p["nextDrop"] = nullptr;
    }
    p["collections"] = {{"level", 0},     {"exp", 0.0},       {"expBonus", 0.0},
                        {"goldBonus", 0.0}, {"purchased", 0}, {"collectibles", Json::object()}};
    Json completion = Json::object();
    SqliteStatement zones =
        store.Prepare("SELECT zone_id, area_id, stage_id FROM zone_progress WHERE account_id = ?1 ORDER BY zone_id");
    zones.Bind(1, accountId);
    while (zones.Step()) {
        // JSON keys are text, so the zone number is turned into a string; area 3 and stage 4 in
        // zone 2 are written as "2": "3-4".
        completion[std::to_string(zones.ColumnInt(0))] =
            std::to_string(zones.ColumnInt(1)) + "-" + std::to_string(zones.ColumnInt(2));
    }
    p["zoneCompletion"] = std::move(completion);
    p["prestigesOld"] = 0;
    const GrowthRow growth = LoadGrowth(store, accountId);
    // Growth has the last word on the keys it holds, so its level, exp, skills or wisdom replace
    // the values set above. Only record is copied; hidden stays out of the answer.
    for (const auto& [key, value] : growth.record.items()) p[key] = value;
    // These run after growth is merged, so they see the finished values and whatever they write
    // stands.
    AddMetaToRecord(store, accountId, p);
    AddChatToRecord(store, accountId, p);
    return p;
}

// highest_power repeats a value from the record as a plain column, so queries can compare players
// without parsing JSON; SaveGrowth keeps the two in step.
const char* const GROWTH_MIGRATION =
    R"(CREATE TABLE player_growth (account_id TEXT PRIMARY KEY REFERENCES accounts(id),
                                    highest_power REAL NOT NULL, record TEXT NOT NULL, hidden TEXT NOT NULL);)";

namespace {

// Rounds to two decimals with halves going away from zero, so 12.346 becomes 12.35.
double Round2(double value) { return std::round(value * 100) / 100; }

Json StoredObject(const std::string& text) {
    std::optional<Json> value = ParseJson(text);
    if (!value || !value->is_object()) throw SqliteError("a progress record in the store is damaged");
    return std::move(*value);
}

}  // namespace

// Each row is computed straight from the starting values, not from the rounded row before it, so
// rounding errors do not build up. Two levels above the start, the requirement has grown by the
// factor squared and the base power by two steps. A level below the start gets the starting
// requirement and power.
Json LevelMetaJson(int level) {
    const int steps = std::max(level - RULES.startingLevel, 0);
    return {{"level", level},
            {"expRequired", Round2(RULES.startingExpRequired * std::pow(PROGRESS_RULES.expGrowthPerLevel, steps))},
            {"basePower", Round2(RULES.startingBasePower + PROGRESS_RULES.basePowerPerLevel * steps)}};
}

GrowthRow LoadGrowth(SqliteDatabase& store, const std::string& accountId) {
    SqliteStatement read = store.Prepare("SELECT record, hidden FROM player_growth WHERE account_id = ?1");
    read.Bind(1, accountId);
    // A stored row is returned as it is, without filling in missing keys from the defaults below.
    // Code that reads growth therefore has to cope with an absent key, as NumberIn and value()
    // with a fallback do.
    if (read.Step()) return {StoredObject(read.ColumnText(0)), StoredObject(read.ColumnText(1))};

    const Json meta = LevelMetaJson(RULES.startingLevel);
    GrowthRow progress;
    Json& r = progress.record;
    r["level"] = RULES.startingLevel;
    r["exp"] = 0.0;
    r["expRequired"] = meta["expRequired"];
    r["basePowerLevel"] = meta["basePower"];
    r["highestBasePower"] = meta["basePower"];
    r["levelMeta"] = meta;
    r["revivance"] = {{"meta", meta}, {"bonus", 0}, {"used", 0}, {"last", 0.0}};
    r["powerUpLimit"] = 0;
    r["trainingMode"] = RULES.startingTrainingMode;
    r["currentTrainingCompleted"] = false;
    r["startedTrainingAtLevel"] = RULES.startingLevel;
    r["highestTrainingModeStarted"] = RULES.startingTrainingMode;
    r["senseiState"] = 0;
    r["flags"] = Json::array();
    r["skills"] = Json::array({"STANDARD_COMBO"});
    r["consumables"] = Json::array();
    for (const char* key : {"staminaPillsEndTime", "xpUpEndTime", "neuroPillsEndTime", "soulOrbEndTime"}) r[key] = 0.0;
    r["expBooksBought"] = 0;
    r["wisBooksBought"] = 0;
    r["wisdom"] = 0.0;
    r["collections"] = {{"level", 0},       {"exp", 0.0},     {"expBonus", 0.0},
                        {"goldBonus", 0.0}, {"purchased", 0}, {"collectibles", Json::object()}};
    progress.hidden = {{"lastExpSyncMs", 0}, {"storyState", 0}, {"autoTapperEndMs", 0},
                       {"shop", nullptr},    {"secretsFound", Json::array()}};
    return progress;
}

// Rows without the old key are skipped, so running it again changes nothing.
void MigrateExpCreditToTicks(SqliteDatabase& store) {
    std::vector<std::pair<std::string, std::string>> rewritten;
    SqliteStatement read = store.Prepare("SELECT account_id, hidden FROM player_growth");
    while (read.Step()) {
        std::optional<Json> hidden = ParseJson(read.ColumnText(1));
        // One that does not read is left for the player's next call to report as damaged.
        if (!hidden || !hidden->is_object() || !hidden->contains("expCreditShare")) continue;
        hidden->erase("expCreditShare");
        rewritten.emplace_back(read.ColumnText(0), JsonText(*hidden));
    }
    // The updates wait until the SELECT is finished, because changing a table while a query is
    // still stepping through it can make SQLite return rows again or miss them.
    for (const auto& [account, hidden] : rewritten) {
        store.Prepare("UPDATE player_growth SET hidden = ?2 WHERE account_id = ?1").Bind(1, account).Bind(2, hidden).Step();
    }
}

// Takes highest_power from the record on each save, so callers need not set it separately; a
// missing or non-numeric value is stored as 0.
void SaveGrowth(SqliteDatabase& store, const std::string& accountId, const GrowthRow& progress) {
    const auto power = progress.record.find("highestBasePower");
    store
        .Prepare("INSERT INTO player_growth (account_id, highest_power, record, hidden) VALUES (?1, ?2, ?3, ?4) "
                 "ON CONFLICT (account_id) DO UPDATE SET highest_power = excluded.highest_power, "
                 "record = excluded.record, hidden = excluded.hidden")
        .Bind(1, accountId)
        .Bind(2, power != progress.record.end() && power->is_number() ? power->get<double>() : 0.0)
        .Bind(3, JsonText(progress.record))
        .Bind(4, JsonText(progress.hidden))
        .Step();
}

// Works on the record in memory and leaves saving to the caller. Experience is spent level by
// level, so one large grant can raise several levels and the remainder stays as exp. A negative
// amount lowers exp but takes no level back.
void GrantExp(Json& record, double exp) {
    double total = record.value("exp", 0.0) + exp;
    int level = record.value("level", RULES.startingLevel);
    double required = record.value("expRequired", RULES.startingExpRequired);
    // The rounding of the table never makes a requirement 0, but a damaged one must not loop.
    while (required > 0 && total >= required) {
        // With 90 exp, a grant of 30 and a requirement of 100, the total of 120 pays for one level
        // and leaves 20, which is then held against the next level's requirement. The first
        // requirement comes from the record, later ones from the level table.
        total -= required;
        ++level;
        required = LevelMetaJson(level)["expRequired"].get<double>();
    }
    const Json meta = LevelMetaJson(level);
    const double basePower = meta["basePower"].get<double>();
    const double levelledPower = record.value("basePowerLevel", basePower);
    record["exp"] = Round2(total);
    if (level != record.value("level", RULES.startingLevel)) {
        // A level's rise adds the table's step to whatever else raised the base power.
        const double rise = basePower - LevelMetaJson(record.value("level", RULES.startingLevel))["basePower"].get<double>();
        // Only the difference between the two table rows is added: if the table goes from 10 to 12
        // and the record holds 15, the result is 17. Setting the table's value outright would wipe
        // out the extra 3.
        record["basePowerLevel"] = Round2(levelledPower + rise);
        record["level"] = level;
        record["levelMeta"] = meta;
        record["expRequired"] = required;
    }
    // Done even without a level-up, so a base power raised elsewhere is also taken into the
    // highest value, which never falls here.
    record["highestBasePower"] = std::max(record.value("highestBasePower", 0.0), record.value("basePowerLevel", 0.0));
}

namespace {
// One pointer per thread, so a clock set on one thread does not affect another, which keeps
// reading the system's.
thread_local const std::function<std::int64_t()>* threadClock = nullptr;
}  // namespace

// Keeps the pointer and not a copy, so the function must stay alive for as long as this thread may
// ask the time.
void UseServerClock(const std::function<std::int64_t()>* clock) { threadClock = clock; }

std::int64_t ServerNowMs() {
    // Both a null pointer and an empty function fall through to the system clock; calling an empty
    // std::function would throw.
    if (threadClock && *threadClock) return (*threadClock)();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

// A missing key and a value that is not a number both read as 0, which the callers treat as no
// bonus.
double NumberIn(const Json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The "...Percent" scroll bonuses are plain factors; 0 (or less) means none.
double FactorOrOne(double factor) { return factor > 0 ? factor : 1; }

}  // namespace

// Reads the items from the store on each call, so a change of gear counts as soon as SetWorn has
// written it.
GearBonuses WornGearBonuses(SqliteDatabase& store, const std::string& accountId) {
    GearBonuses gear;
    for (const ItemRow& item : LoadItems(store, accountId)) {
        if (item.wornSlot < 0) continue;
        gear.flatExp += NumberIn(item.record, "flatExp");
        gear.flatGold += NumberIn(item.record, "flatGold");
    }
    // The gear's gold counts in full at every stage.
    gear.adjustedGoldForStage = gear.flatGold;
    return gear;
}

// Each part is compared on its own, so the result can mix both sides: {5, 1, 2} and {3, 4, 1} give
// {5, 4, 2}. It therefore covers every kill made under either set, even if no single set had all
// three values.
GoldDropLimits GoldDropLimits::Widest(const GoldDropLimits& other) const {
    return {std::max(flat, other.flat), std::max(enemyFactor, other.enemyFactor), std::max(bossFactor, other.bossFactor)};
}

GoldDropLimits GoldDropLimitsFor(SqliteDatabase& store, const std::string& accountId, std::int64_t nowMs,
                                 std::int64_t sinceMs) {
    const MetaRow meta = LoadMeta(store, accountId);
    const Json bonus = BonusDataJson(meta);
    const GrowthRow growth = LoadGrowth(store, accountId);
    const Json collections = growth.record.value("collections", Json::object());
    double collectionsFactor = 1;
    // The scroll factor scales the bonus and not the whole: a goldBonus of 20 with a factor of 1.5
    // gives 1 + 0.2 x 1.5 = 1.3.
    if (const double percent = NumberIn(collections, "goldBonus"); percent > 0) {
        collectionsFactor = 1 + percent / 100 * FactorOrOne(NumberIn(bonus, "collectionsBonusPercentage"));
    }
    // An overcharge that has run out still counts if it ended after sinceMs: with sinceMs 1000, an
    // end at 1500 counts at 2000. The smaller of the two times is used so that a sinceMs ahead of
    // now cannot hide one that is still running.
    const bool overcharged = NumberIn(growth.record, "overchargeEndTime") > static_cast<double>(std::min(sinceMs, nowMs));
    // The part shared by enemies and bosses. The bonuses multiply each other, so one the player
    // lacks must come out as 1 and not 0, which is what FactorOrOne sees to for the scrolls.
    const double common = WORLD_RULES.alwaysOnGoldFactor * FactorOrOne(NumberIn(bonus, "goldPercent")) * collectionsFactor *
                          (1 + META_RULES.goldPercentPerPoint / 100 * meta.goldPoints) *
                          BestiaryFactor(meta, BestiaryBonus::GOLD, bonus, overcharged) *
                          (1 + WORLD_RULES.suckerPunchGoldShare);
    GoldDropLimits limits;
    // The flat part is kept apart because it joins the gold level before the factor applies: level
    // 10, flat 5 and factor 2 allow (10 + 5) x 2 = 30.
    limits.flat = WornGearBonuses(store, accountId).adjustedGoldForStage + NumberIn(bonus, "goldFlat");
    limits.enemyFactor = common * WORLD_RULES.maxEnemyGoldFactor * FactorOrOne(NumberIn(bonus, "enemyGoldPercent"));
    limits.bossFactor = common * WORLD_RULES.bossGoldFactor * FactorOrOne(NumberIn(bonus, "bossGoldPercent"));
    return limits;
}

// Works from what the store holds, so it must run before the change that lowers a bonus is
// written; afterwards the old bonuses can no longer be read.
void KeepGoldLimitsForReport(SqliteDatabase& store, const std::string& accountId) {
    ProgressRow progress = LoadProgress(store, accountId);
    // Saving here would create a row, and the player would then count as checked in.
    if (!progress.exists) return;
    const GoldDropLimits held = GoldDropLimitsFor(store, accountId, ServerNowMs(), progress.lastReportMs);
    // Merging instead of overwriting keeps the best bonuses through several changes between two
    // reports; StartStage clears them.
    progress.reportGoldLimits = progress.reportGoldLimits.Widest(held);
    SaveProgress(store, accountId, progress);
}

double MostPowerOf(const Json& record, bool highest) {
    const double base = NumberIn(record, highest ? "highestBasePower" : "basePowerLevel");
    const auto& steps = CLAIM_RULES.powerUpSteps;
    // Clamped to the size of the step table, so a damaged or outdated limit cannot index past its
    // end; a missing limit opens no steps.
    const auto limit = static_cast<std::size_t>(
        std::clamp(static_cast<int>(NumberIn(record, "powerUpLimit")), 0, static_cast<int>(steps.size())));
    double most = base;
    for (std::size_t i = 0; i < limit; ++i) {
        const double share = base * (steps[i].transformation ? CLAIM_RULES.transformationShareOfBase
                                                             : CLAIM_RULES.stepShareOfBase);
        // Each step gives the larger of its flat gain and its share of the base. The share is
        // taken from the base and not the running total, so steps add up without compounding: base
        // 100 with two steps of flat 5 or share 10 gives 120.
        most += std::max(steps[i].flatGain, share);
    }
    const auto skills = record.find("skills");
    const bool soulFist = skills != record.end() && skills->is_array() &&
                          std::find(skills->begin(), skills->end(), Json(CLAIM_RULES.soulFistSkill)) != skills->end();
    // Applied last, so the factor raises the steps' gains along with the base.
    return soulFist ? most * CLAIM_RULES.soulFistFactor : most;
}

double MostExpPerTick(SqliteDatabase& store, const std::string& accountId, std::int64_t nowMs) {
    const MetaRow meta = LoadMeta(store, accountId);
    const Json bonus = BonusDataJson(meta);
    const GrowthRow growth = LoadGrowth(store, accountId);
    const Json& r = growth.record;
    const double now = static_cast<double>(nowMs);
    double factor = CLAIM_RULES.alwaysOnExpFactor;
    // A timed bonus counts only while its end lies strictly after now; one ending at this very
    // millisecond is over.
    if (NumberIn(r, "xpUpEndTime") > now) factor *= CLAIM_RULES.expPillsFactor;
    if (NumberIn(r, "neuroPillsEndTime") > now) factor *= CLAIM_RULES.neuroPillsFactor;
    factor *= FactorOrOne(NumberIn(bonus, "expPercent"));
    const Json collections = r.value("collections", Json::object());
    if (const double percent = NumberIn(collections, "expBonus"); percent > 0) {
        factor *= 1 + percent / 100 * FactorOrOne(NumberIn(bonus, "collectionsBonusPercentage"));
    }
    // Points add up before they multiply: at 1 percent a point, 50 points would give 1.5, not 1.01
    // to the power of 50.
    factor *= 1 + CLAIM_RULES.expPercentPerPoint / 100 * meta.expPoints;
    // Unlike the gold limits, which look back to an earlier moment, this asks about a tick now, so
    // an overcharge that has ended does not count.
    const bool overcharged = NumberIn(r, "overchargeEndTime") > now;
    factor *= BestiaryFactor(meta, BestiaryBonus::EXP, bonus, overcharged);
    // Books compound, each multiplying the result again; with none bought the power is 1 and
    // changes nothing.
    factor *= std::pow(CLAIM_RULES.expBookFactor, NumberIn(r, "expBooksBought"));
    // A missing mode reads as 0, so it is raised to 1 before the gym's row is looked up.
    const int mode = static_cast<int>(NumberIn(r, "trainingMode"));
    const double tick = GymMetaJson(std::max(mode, 1)).at("expTick").get<double>();
    // The gear's experience joins the tick before the factor, so every bonus multiplies it too: a
    // tick of 10 with 2 from gear and a factor of 3 gives 36, not 32.
    return (tick + WornGearBonuses(store, accountId).flatExp) * factor;
}

}  // namespace platform::local_backend
