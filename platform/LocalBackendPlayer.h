#pragma once
// The local backend's players: what it keeps of each player (gold, equipment slots, the items
// owned and worn) and the whole player record its functions answer with. Only for the local
// backend's own sources and its tests.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/Sqlite.h"

namespace platform::local_backend {

// The schema step of the player tables.
extern const char* const PLAYER_MIGRATION;

// What the backend keeps of one player beyond his items. A player who has none yet gets the
// starting values of the rules.
struct PlayerRow {
    double gold = 0;
    int maxEquipped = 0;
};
PlayerRow LoadPlayer(SqliteDatabase& store, const std::string& accountId);
void SavePlayer(SqliteDatabase& store, const std::string& accountId, const PlayerRow& player);

// The schema step that numbers each player's items on their own, so that every player can hold
// the starting gi and belt under their fixed ids.
extern const char* const ITEM_IDS_MIGRATION;

// One owned item: its id (issued by the store, unique among the player's items), its record as the client reads it
// (without the id) and its place among the worn items (-1 when not worn).
struct ItemRow {
    std::int64_t id = 0;
    Json record;
    int wornSlot = -1;
};
// The reserved ids of the starting gi and belt the hall sensei asks a new player to put on.
inline constexpr std::int64_t STARTING_GI_ID = 1;
inline constexpr std::int64_t STARTING_BELT_ID = 2;

// The player's items in the order they were issued.
std::vector<ItemRow> LoadItems(SqliteDatabase& store, const std::string& accountId);
// Gives the player a new item and returns its id. The record holds every item key but "id".
std::int64_t IssueItem(SqliteDatabase& store, const std::string& accountId, const Json& record);
// Gives the player the item under one of the reserved ids (the starting gi and belt), unless he
// already holds an item with that id. Returns whether it was given.
bool IssueReservedItem(SqliteDatabase& store, const std::string& accountId, std::int64_t id, const Json& record);
void RemoveItem(SqliteDatabase& store, const std::string& accountId, std::int64_t itemId);
void UpdateItem(SqliteDatabase& store, const std::string& accountId, std::int64_t itemId, const Json& record);
// The worn items become these, in this order; every other item is taken off.
void SetWorn(SqliteDatabase& store, const std::string& accountId, const std::vector<std::int64_t>& wornIds);

// The schema step of the player's progress through the world.
extern const char* const PROGRESS_MIGRATION;

// The most gold a kill can drop for the player, as the client works a drop out from the stage's
// gold level: (gold level + flat) x factor, the factor holding the enemy's or the boss's factor and
// every gold bonus the server knows of (scrolls, collections, achievement points, bestiary, the
// always-on bonus), with room for an off-guard punch.
struct GoldDropLimits {
    double flat = 0;
    double enemyFactor = 1;
    double bossFactor = 1;
    double MostForEnemy(double goldLevel) const { return (goldLevel + flat) * enemyFactor; }
    double MostForBoss(double goldLevel) const { return (goldLevel + flat) * bossFactor; }
    // The larger of the two in each part: what either set of bonuses lets a kill drop.
    GoldDropLimits Widest(const GoldDropLimits& other) const;
};

// How far the player has come; a player without a row has not checked in yet.
struct ProgressRow {
    bool exists = false;
    int currentZone = 1;
    int currentArea = 0;
    int currentStage = 0;
    int storyState = 0;
    std::int64_t lastRewardDay = -1;  // days since 1970 (UTC) of the last daily reward
    std::int64_t lastActiveMs = 0;
    int bossKills = 0;
    int killsOnStage = 0;  // kills reported on the current stage
    int killsSinceDrop = 0;
    std::optional<Json> nextDrop;  // the item a later kill drops, without an id
    int daysActive = 0;
    double wisdom = 0;
    // When the current stage began (the server's clock), and the earliest the attempt at it that
    // the last report counted can have begun: its kills are bounded by the time since.
    std::int64_t stageStartedMs = 0;
    std::int64_t attemptStartedMs = 0;
    // When the server last counted a report, and the widest gold limits of the bonuses the player
    // held at any moment since: the kills the next report brings were made under one of them.
    std::int64_t lastReportMs = 0;
    GoldDropLimits reportGoldLimits{0, 0, 0};
};
ProgressRow LoadProgress(SqliteDatabase& store, const std::string& accountId);
// The stage starts (again): its clock, its attempt and its kills start over, and the bonuses
// counted for its next report are those held from now on.
void StartStage(ProgressRow& progress, std::int64_t now);
// The player was active at nowMs (a call of the game came): his time away starts from there.
void MarkActive(SqliteDatabase& store, const std::string& accountId, std::int64_t nowMs);
void SaveProgress(SqliteDatabase& store, const std::string& accountId, const ProgressRow& progress);

// The schema step of the request answers, the counters and the stage clock.
extern const char* const ANSWERS_MIGRATION;
// The schema step of the attempts at a stage and the bonuses held since the last report.
extern const char* const REPORTS_MIGRATION;

// What the server counts of a player's play (kills, drops picked up, items sold, consumables
// used), by name; 0 for one never counted.
inline constexpr const char* KILLS_COUNTER = "enemyKills";
inline constexpr const char* LOOT_COUNTER = "itemsLooted";
inline constexpr const char* SOLD_COUNTER = "itemsSold";
inline constexpr const char* SOUL_ORBS_COUNTER = "soulOrbsUsed";
inline constexpr const char* STAMINA_PILLS_COUNTER = "staminaPillsUsed";
double CounterOf(SqliteDatabase& store, const std::string& accountId, const char* name);
void AddToCounter(SqliteDatabase& store, const std::string& accountId, const char* name, double amount);

// ----- Experience, the gym and the shop -----

// The schema step of the growth table (experience, lessons, shop state).
extern const char* const GROWTH_MIGRATION;
// The store step that drops the experience allowance kept as a share of a level from what the
// server keeps to itself: it is counted in training ticks now, and starts again from the grace.
void MigrateExpCreditToTicks(SqliteDatabase& store);

// A player's growth: `record` holds the player-record keys the progress functions own (level
// state, lesson, flags, skills, consumables, end times, books, collections), which the whole
// record takes over; `hidden` what the server keeps to itself (the last experience sync, the
// story state, the shop's stock, the secret collectibles found). A player without a row gets the
// starting values.
struct GrowthRow {
    Json record = Json::object();
    Json hidden = Json::object();
};
GrowthRow LoadGrowth(SqliteDatabase& store, const std::string& accountId);
void SaveGrowth(SqliteDatabase& store, const std::string& accountId, const GrowthRow& progress);
// The level table's row of a level: {"level", "expRequired", "basePower"}.
Json LevelMetaJson(int level);
// Adds experience to a progress record and applies the level-ups it reaches: level, level row,
// requirement, base power and the highest base power follow the level table.
void GrantExp(Json& record, double exp);
// The player's position on the level leaderboard ("Level-v2") as the board lists it, from 0 for
// the first; -1 (unranked) when he is not on it (no name yet, or hidden). LocalBackend_Profile.cpp.
int RankOf(SqliteDatabase& store, const std::string& accountId);
// The server's clock: milliseconds since the Unix epoch. Every rule that counts time reads it.
// It is the system's clock unless the backend's thread was given another (LocalBackend::SetClock).
std::int64_t ServerNowMs();
// The clock ServerNowMs reads on the calling thread from now on (none: the system's). The
// backend's thread sets it once, to a clock that outlives the thread.
void UseServerClock(const std::function<std::int64_t()>* clock);

// The player's whole record, every key the client reads.
Json PlayerRecordJson(SqliteDatabase& store, const std::string& accountId);

// ----- The bonuses the server knows -----

// The flat bonuses of the worn items: experience per training tick, gold per kill, and the gear
// gold bonus counted at the player's stage (every answer that names them gives these).
struct GearBonuses {
    double flatExp = 0;
    double flatGold = 0;
    double adjustedGoldForStage = 0;
};
GearBonuses WornGearBonuses(SqliteDatabase& store, const std::string& accountId);

// What a kill can drop for the player with the bonuses he holds now; the bestiary's overcharge
// counts when it ran at any moment since sinceMs.
GoldDropLimits GoldDropLimitsFor(SqliteDatabase& store, const std::string& accountId, std::int64_t nowMs,
                                 std::int64_t sinceMs);
// Called before a change that can lower a gold bonus (gear taken off or sold, a scroll salvaged,
// points taken back, a meditation): the bonuses held until now stay counted for the kills the
// next stage report brings.
void KeepGoldLimitsForReport(SqliteDatabase& store, const std::string& accountId);

// The most power a player can reach from the growth record the server keeps: his base power
// (or, with highest, the highest he had), the power-up steps his limit opens and the soul fist.
double MostPowerOf(const Json& growthRecord, bool highest = false);
// The most experience one training tick can give the player now, as the client works it out.
double MostExpPerTick(SqliteDatabase& store, const std::string& accountId, std::int64_t nowMs);

}  // namespace platform::local_backend
