#pragma once
// What the local backend keeps of a player's long-term progress: premium tokens, scrolls of
// wisdom, achievements, flags, the bestiary and the public profile. Only for the local backend's
// own sources and its tests.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/Sqlite.h"

namespace platform::local_backend {

// The schema step of these tables.
extern const char* const META_MIGRATION;
// The store step that rewrites the bestiary's entries kept as enhancements bought into their
// stages, the form every state is read in now.
void MigrateBestiaryStages(SqliteDatabase& store);

struct MetaRow {
    struct Scroll {
        int type = 0;
        int level = 1;
    };

    std::int64_t morvaneTokens = 0;
    int tokenDropsRemaining = 0;
    std::int64_t nextDropAllowedMs = 0;
    int adRewardsRemaining = 0;
    std::int64_t nextAdRewardMs = 0;
    // The day (Unix days) the daily counts were last filled.
    std::int64_t countsDay = -1;

    double nuggets = 0;
    double wisdom = 0;
    int relicSlotsBought = 0;
    std::vector<Scroll> scrolls;
    std::vector<int> offer;  // scroll types on offer

    std::set<int> achievements;
    // The achievements without evidence the player may still be granted now, as of when.
    double unevidencedFeatCredit = 0;
    std::int64_t unevidencedFeatCreditMs = 0;
    int availablePoints = 0;
    int expPoints = 0;
    int goldPoints = 0;
    int unrealisedWisdomPoints = 0;
    int realisedWisdomPoints = 0;

    std::set<int> flags;

    int bestiaryLevel = 0;
    std::map<int, int> bestiaryEntries;  // enemy type -> entry stage (2 to the complete stage)

    std::string name;  // empty until the character is made
    std::string hairName;
    std::string skinColour;
    std::string hairColour;
    int underwearType = 0;

    int warningsChecked = 0;
    bool devMessageAccepted = false;
    // The hash of the deletion token handed out by "FlagForDeletion", and when it lapses.
    std::string deletionTokenHash;
    std::int64_t deletionTokenExpiresMs = 0;
};

// A player who has none yet gets the starting values of the rules, with the daily counts filled.
MetaRow LoadMeta(SqliteDatabase& store, const std::string& accountId);
void SaveMeta(SqliteDatabase& store, const std::string& accountId, const MetaRow& meta);
// Fills the daily token counts again when a new day has begun.
void RefreshDailyCounts(MetaRow& meta, std::int64_t nowMs);

// The player record's keys that this progress decides, written over the record.
void AddMetaToRecord(SqliteDatabase& store, const std::string& accountId, Json& record);

// The summed scroll bonus record (every key, 0 unless a scroll adds to it).
Json BonusDataJson(const MetaRow& meta);

// The bestiary's bonus percents of its complete entries, by kind: experience, gold, wisdom.
enum class BestiaryBonus { EXP = 0, GOLD = 1, WISDOM = 2 };
int BestiaryBonusPercent(const MetaRow& meta, BestiaryBonus kind);
// What a bonus kind of the bestiary multiplies gains by, as the client works it out (the
// device's level, the scrolls' bestiary bonuses, the overcharge).
double BestiaryFactor(const MetaRow& meta, BestiaryBonus kind, const Json& bonusData, bool overcharged);
int CompleteBestiaryEntries(const MetaRow& meta);
// One scroll as the client reads it.
Json ScrollJson(const MetaRow::Scroll& scroll);
double NextReflectionCost(const MetaRow& meta);
std::int32_t NextSlotCost(const MetaRow& meta);

// The server's clock (ServerNowMs).
std::int64_t UnixNowMs();

}  // namespace platform::local_backend
