// The player's long-term progress on the server's side: achievements and their points, account
// flags (story markers and the companion's upgrades bought with gold) and the bestiary. The
// server decides what is granted and what it costs; a claim it does not grant is refused.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform {
namespace {

using local_backend::META_RULES;
using local_backend::MetaRow;
using local_backend::PlayerRow;
using BadRequest = LocalBackend::BadRequest;

constexpr std::int64_t MAX_INT = std::numeric_limits<int>::max();

Json PointsList(const std::vector<std::pair<int, int>>& points) {
    Json list = Json::array();
    for (const auto& [id, p] : points) list.push_back({{"id", id}, {"points", p}});
    return list;
}

// The gold of `upgrades` device levels bought from fromLevel, each level priced as the game
// shows it: the base x the growth to the power of the level before it, divided by the scrolls'
// divisor when that is above 0, rounded down.
double BestiaryUpgradeCost(int fromLevel, int upgrades, double divisor) {
    double cost = 0;
    for (int l = fromLevel; l < fromLevel + upgrades; ++l) {
        double level = META_RULES.bestiaryUpgradeBaseCost * std::pow(META_RULES.bestiaryUpgradeCostGrowth, l - 1);
        if (divisor > 0) level /= divisor;
        cost += std::floor(level);
    }
    return cost;
}

// An entry's stage: its listed one, else 1 (seen).
int EntryStage(const MetaRow& meta, int type) {
    const auto listed = meta.bestiaryEntries.find(type);
    return listed == meta.bestiaryEntries.end() ? 1 : listed->second;
}

// What enhancing the entry from its stage costs, as the game shows it from the kind's gold level:
// the level x 12 x the growth (18 for a boss, 15 otherwise) to the power of the stage above 1,
// twice that for a boss.
double EntryEnhanceCost(int type, int stage) {
    const bool boss = local_backend::IsBossType(type);
    double cost = local_backend::KindGoldLevel(type) * META_RULES.bestiaryEntryCostFactor;
    cost *= std::pow(boss ? META_RULES.bestiaryBossEntryGrowth : META_RULES.bestiaryEntryGrowth, stage - 1);
    return boss ? cost * 2 : cost;
}

void RequireDevice(const MetaRow& meta, const std::string& what) {
    if (meta.bestiaryLevel <= 0) throw BadRequest(what + ": the bestiary device has not been found");
}

void Charge(PlayerRow& player, double gold, const std::string& what) {
    if (player.gold < gold) throw BadRequest(what + ": not enough gold");
    player.gold -= gold;
}

using local_backend::ACHIEVEMENT_RULES;
using local_backend::Evidence;

// What an achievement needs; none for a number that is no achievement.
struct Need {
    Evidence evidence;
    double requirement;
    const char* event;
};

std::optional<Need> NeedOf(int id) {
    for (const local_backend::FeatRule& feat : ACHIEVEMENT_RULES.evidencedFeats) {
        if (feat.id == id) return Need{feat.evidence, feat.requirement, feat.event};
    }
    for (const auto& [first, last] : ACHIEVEMENT_RULES.featIds) {
        if (id >= first && id <= last) return Need{Evidence::NONE, 0, nullptr};
    }
    for (const local_backend::LadderRule& ladder : ACHIEVEMENT_RULES.ladders) {
        if (id >= ladder.firstId && id < ladder.firstId + ladder.rungs) {
            return Need{ladder.evidence, ladder.requirements[static_cast<std::size_t>(id - ladder.firstId)], nullptr};
        }
    }
    const int rung = id - ACHIEVEMENT_RULES.goldFirstId;
    if (rung >= 0 && rung < ACHIEVEMENT_RULES.goldRungs) {
        const int early = std::min(rung, ACHIEVEMENT_RULES.goldFactorChangesAt - 1);
        const int late = rung - early;
        return Need{Evidence::GOLD,
                    ACHIEVEMENT_RULES.goldFirstRequirement * std::pow(ACHIEVEMENT_RULES.goldFactor, early) *
                        std::pow(ACHIEVEMENT_RULES.goldLaterFactor, late),
                    nullptr};
    }
    return std::nullopt;
}

// How far the player's stored record goes on an achievement's measure.
double Measure(SqliteDatabase& store, const std::string& account, const MetaRow& meta, const Need& need) {
    namespace lb = local_backend;
    const lb::GrowthRow growth = lb::LoadGrowth(store, account);
    const Json& r = growth.record;
    switch (need.evidence) {
        case Evidence::NONE: return 0;
        case Evidence::KILLS: return lb::CounterOf(store, account, lb::KILLS_COUNTER);
        case Evidence::MEDITATIONS: return r.value("prestiges", 0);
        case Evidence::POWER: return lb::MostPowerOf(r, true);
        case Evidence::GOLD: return lb::LoadPlayer(store, account).gold;
        case Evidence::ITEMS_LOOTED: return lb::CounterOf(store, account, lb::LOOT_COUNTER);
        case Evidence::ITEMS_SOLD: return lb::CounterOf(store, account, lb::SOLD_COUNTER);
        case Evidence::SCROLLS: return static_cast<double>(meta.scrolls.size());
        case Evidence::BESTIARY_ENTRIES_COMPLETE: return lb::CompleteBestiaryEntries(meta);
        case Evidence::LESSONS_PASSED: {
            const int mode = r.value("trainingMode", lb::RULES.startingTrainingMode);
            const int passedNow = mode - 1 + (r.value("currentTrainingCompleted", false) ? 1 : 0);
            return std::max(passedNow, r.value("highestTrainingModeStarted", lb::RULES.startingTrainingMode) - 1);
        }
        case Evidence::FLAG:
            return meta.flags.count(static_cast<int>(need.requirement)) ? need.requirement : need.requirement - 1;
        case Evidence::EQUIPMENT_SLOTS: return lb::LoadPlayer(store, account).maxEquipped;
        case Evidence::INVIGORATION: return r.value("invigoration", 0);
        case Evidence::REVIVANCE: return r.value("revivance", Json::object()).value("bonus", 0);
        case Evidence::SOUL_ORBS_USED: return lb::CounterOf(store, account, lb::SOUL_ORBS_COUNTER);
        case Evidence::STAMINA_PILLS_USED: return lb::CounterOf(store, account, lb::STAMINA_PILLS_COUNTER);
        case Evidence::EVENT: {
            SqliteStatement count = store.Prepare("SELECT COUNT(*) FROM player_events WHERE account_id = ?1 AND name = ?2");
            count.Bind(1, account).Bind(2, std::string_view(need.event ? need.event : ""));
            count.Step();
            return static_cast<double>(count.ColumnInt(0));
        }
    }
    return 0;
}

// The points the achievement gives (rules data); it must be an achievement (NeedOf has it).
int PointsOf(int id) {
    const auto& rules = ACHIEVEMENT_RULES;
    const auto rung = [](int index) {
        const auto& points = ACHIEVEMENT_RULES.rungPoints;
        return points[std::min(static_cast<std::size_t>(index), points.size() - 1)];
    };
    for (const local_backend::LadderRule& ladder : rules.ladders) {
        if (id >= ladder.firstId && id < ladder.firstId + ladder.rungs) return rung(id - ladder.firstId);
    }
    if (id >= rules.goldFirstId && id < rules.goldFirstId + rules.goldRungs) return rung(id - rules.goldFirstId);
    for (const auto& [feat, points] : rules.featPointsById) {
        if (feat == id) return points;
    }
    return rules.featPoints;
}

// Every achievement of the catalogue, in ascending order.
std::set<int> AllAchievementIds() {
    const auto& rules = ACHIEVEMENT_RULES;
    std::set<int> ids;
    const auto run = [&ids](int first, int count) {
        for (int id = first; id < first + count; ++id) ids.insert(id);
    };
    for (const auto& [first, last] : rules.featIds) run(first, last - first + 1);
    for (const local_backend::FeatRule& feat : rules.evidencedFeats) ids.insert(feat.id);
    for (const local_backend::LadderRule& ladder : rules.ladders) run(ladder.firstId, ladder.rungs);
    run(rules.goldFirstId, rules.goldRungs);
    return ids;
}

bool Supported(SqliteDatabase& store, const std::string& account, const MetaRow& meta, const Need& need) {
    return need.evidence == Evidence::NONE || Measure(store, account, meta, need) >= need.requirement;
}

}  // namespace

namespace local_backend {

// Grants the achievements not attained yet that the player's record supports (each gives its
// points once): a counter or an event the server keeps must have reached the achievement's
// requirement, and one whose evidence only the client sees comes at the pace the rules allow.
// One the record does not support is not granted (the client holds it back and offers it again
// later); a number that is no achievement is refused.
Json AddAchievements(LocalBackend::FunctionContext& context) {
    const std::vector<std::int64_t> ids =
        context.IdArrayParameter("achievementIds", static_cast<std::size_t>(META_RULES.maxAchievementsPerClaim));
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    MetaRow meta = LoadMeta(store, account);
    const std::int64_t now = ServerNowMs();
    const double burst = CLAIM_RULES.unevidencedFeatBurst;
    double credit = burst;
    if (meta.unevidencedFeatCreditMs > 0) {
        const double seconds = std::max(static_cast<double>(now - meta.unevidencedFeatCreditMs) / 1000, 0.0);
        credit = std::min(burst, meta.unevidencedFeatCredit + seconds / CLAIM_RULES.secondsPerUnevidencedFeat);
    }
    std::vector<std::pair<int, int>> granted;
    for (std::int64_t id : ids) {
        const std::optional<Need> need = id <= std::numeric_limits<int>::max() ? NeedOf(static_cast<int>(id)) : std::nullopt;
        if (!need) throw BadRequest("AddAchievements: " + std::to_string(id) + " is no achievement");
        if (meta.achievements.count(static_cast<int>(id))) continue;
        if (!Supported(store, account, meta, *need)) {
            context.Log("Info", "AddAchievements: nothing the server keeps shows achievement " + std::to_string(id));
            continue;
        }
        if (need->evidence == Evidence::NONE) {
            if (credit < 1) {
                context.Log("Info", "AddAchievements: achievement " + std::to_string(id) + " comes later");
                continue;
            }
            credit -= 1;
        }
        const int points = PointsOf(static_cast<int>(id));
        meta.achievements.insert(static_cast<int>(id));
        meta.availablePoints += points;
        granted.emplace_back(static_cast<int>(id), points);
    }
    if (!granted.empty()) {
        // The pace counts from the last grant; a claim that was given nothing leaves it as it was.
        meta.unevidencedFeatCredit = credit;
        meta.unevidencedFeatCreditMs = now;
        SaveMeta(store, context.accountId(), meta);
    }
    const Json record = PlayerRecordJson(store, context.accountId());
    return {{"achievements", record.at("achievements")}, {"newAchievements", PointsList(granted)}};
}

// The points of every achievement, attained or not: the same for every player.
Json GetAchievementPoints(LocalBackend::FunctionContext& /*context*/) {
    static const Json table = [] {
        std::vector<std::pair<int, int>> points;
        for (int id : AllAchievementIds()) points.emplace_back(id, PointsOf(id));
        return Json{{"achievements", PointsList(points)}};
    }();
    return table;
}

// Moves available points into the four bonuses; more than are available is refused.
Json SpendAchievementPoints(LocalBackend::FunctionContext& context) {
    const int exp = static_cast<int>(context.IntParameter("pointsOnExp", 0, MAX_INT));
    const int gold = static_cast<int>(context.IntParameter("pointsOnGold", 0, MAX_INT));
    const int unrealised = static_cast<int>(context.IntParameter("pointsOnUnrealisedWisdom", 0, MAX_INT));
    const int realised = static_cast<int>(context.IntParameter("pointsOnRealisedWisdom", 0, MAX_INT));
    SqliteDatabase& store = context.store();
    MetaRow meta = LoadMeta(store, context.accountId());
    const std::int64_t total = static_cast<std::int64_t>(exp) + gold + unrealised + realised;
    if (total > meta.availablePoints) throw BadRequest("SpendAchievementPoints: not enough points");
    // No bonus may end above five times another; single points on otherwise empty bonuses are
    // the one exception (a budget too small to balance).
    const std::int64_t totals[] = {static_cast<std::int64_t>(meta.expPoints) + exp,
                                   static_cast<std::int64_t>(meta.goldPoints) + gold,
                                   static_cast<std::int64_t>(meta.unrealisedWisdomPoints) + unrealised,
                                   static_cast<std::int64_t>(meta.realisedWisdomPoints) + realised};
    const std::int64_t most = *std::max_element(std::begin(totals), std::end(totals));
    const std::int64_t least = *std::min_element(std::begin(totals), std::end(totals));
    if (most > 1 && least * 5 < most) throw BadRequest("SpendAchievementPoints: the bonuses are out of balance");
    meta.availablePoints -= static_cast<int>(total);
    meta.expPoints += exp;
    meta.goldPoints += gold;
    meta.unrealisedWisdomPoints += unrealised;
    meta.realisedWisdomPoints += realised;
    SaveMeta(store, context.accountId(), meta);
    return {{"data", PlayerRecordJson(store, context.accountId())}};
}

// Sets a free story marker, or buys a companion upgrade for its gold price (once), in the
// companion's order and once the player has meditated as often as it asks.
Json AddFlag(LocalBackend::FunctionContext& context) {
    const int flag = static_cast<int>(context.IntParameter("flag", 0, MAX_INT));
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    MetaRow meta = LoadMeta(store, account);
    PlayerRow player = LoadPlayer(store, account);
    const bool free = std::find(META_RULES.freeFlags.begin(), META_RULES.freeFlags.end(), flag) != META_RULES.freeFlags.end();
    const auto& upgrades = META_RULES.companionUpgrades;
    const auto upgrade = std::find_if(upgrades.begin(), upgrades.end(),
                                      [flag](const local_backend::CompanionUpgrade& u) { return u.flag == flag; });
    if (!free && upgrade == upgrades.end()) throw BadRequest("AddFlag: " + std::to_string(flag) + " cannot be set");
    if (!meta.flags.count(flag)) {
        if (!free) {
            if (upgrade != upgrades.begin() && !meta.flags.count((upgrade - 1)->flag)) {
                throw BadRequest("AddFlag: the upgrade before " + std::to_string(flag) + " is not bought yet");
            }
            const int meditations = LoadGrowth(store, account).record.value("prestiges", 0);
            if (meditations < upgrade->meditations) {
                throw BadRequest("AddFlag: " + std::to_string(flag) + " needs " + std::to_string(upgrade->meditations) +
                                 " meditations");
            }
            Charge(player, upgrade->goldCost, "AddFlag");
        }
        meta.flags.insert(flag);
        SavePlayer(store, account, player);
        SaveMeta(store, account, meta);
    }
    return {{"data", PlayerRecordJson(store, account)}, {"nextRelicCost", NextReflectionCost(meta)}};
}

Json UpgradeBeastmaster(LocalBackend::FunctionContext& context) {
    const int upgrades = static_cast<int>(context.IntParameter("upgrades", 1, META_RULES.maxBestiaryUpgradesPerCall));
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    MetaRow meta = LoadMeta(store, account);
    RequireDevice(meta, "UpgradeBeastmaster");
    PlayerRow player = LoadPlayer(store, account);
    const double divisor = BonusDataJson(meta).value("beastmasterUpgradeDivisor", 0.0);
    Charge(player, BestiaryUpgradeCost(meta.bestiaryLevel, upgrades, divisor), "UpgradeBeastmaster");
    meta.bestiaryLevel += upgrades;
    SavePlayer(store, account, player);
    SaveMeta(store, account, meta);
    return {{"data", PlayerRecordJson(store, account)}};
}

// Enhances the entry of an enemy kind the world holds by one stage, up to complete, once the
// device is found, for the gold its gold level names.
Json UpgradeBeastmasterEntry(LocalBackend::FunctionContext& context) {
    const int type = static_cast<int>(context.IntParameter("enemyType", 0, MAX_INT));
    if (!IsKnownEnemyType(type)) throw BadRequest("UpgradeBeastmasterEntry: no enemy of kind " + std::to_string(type) + " is met");
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    MetaRow meta = LoadMeta(store, account);
    RequireDevice(meta, "UpgradeBeastmasterEntry");
    PlayerRow player = LoadPlayer(store, account);
    const int stage = EntryStage(meta, type);
    if (stage >= META_RULES.maxEntryStage) throw BadRequest("UpgradeBeastmasterEntry: the entry is complete");
    Charge(player, EntryEnhanceCost(type, stage), "UpgradeBeastmasterEntry");
    meta.bestiaryEntries[type] = stage + 1;
    SavePlayer(store, account, player);
    SaveMeta(store, account, meta);
    return {{"data", PlayerRecordJson(store, account)}};
}

// Once the device is found: the gold level of every enemy kind the world holds, keyed by the kind
// as decimal text (the game prices an enhancement from it). None before.
Json GetBeastmasterGoldLevels(LocalBackend::FunctionContext& context) {
    const MetaRow meta = LoadMeta(context.store(), context.accountId());
    Json levels = Json::object();
    if (meta.bestiaryLevel <= 0) return levels;
    const auto add = [&](int type) { levels[std::to_string(type)] = local_backend::KindGoldLevel(type); };
    for (const local_backend::AreaRule& area : local_backend::WORLD_RULES.areas) {
        for (int enemy : area.enemyTypes) add(enemy);
        for (int boss : area.bossTypes) add(boss);
    }
    return levels;
}

}  // namespace local_backend
}  // namespace platform
