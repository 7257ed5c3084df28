// The player's long-term progress on the server's side: achievements and their points, account
// flags (story markers and the companion's upgrades bought with gold) and the bestiary. The
// server decides what is granted and what it costs; a claim it does not grant is refused.
#include <algorithm>
#include <cmath>
#include <limits>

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

double BestiaryUpgradeCost(int fromLevel, int upgrades) {
    double cost = 0;
    for (int l = fromLevel; l < fromLevel + upgrades; ++l) {
        cost += META_RULES.bestiaryUpgradeBaseCost * std::pow(META_RULES.bestiaryUpgradeCostGrowth, l);
    }
    return cost;
}

void Charge(PlayerRow& player, double gold, const std::string& what) {
    if (player.gold < gold) throw BadRequest(what + ": not enough gold");
    player.gold -= gold;
}

}  // namespace

namespace local_backend {

// Grants the achievements not attained yet (each gives its points once); ids beyond the known
// range are refused.
Json AddAchievements(LocalBackend::FunctionContext& context) {
    const std::vector<std::int64_t> ids =
        context.IdArrayParameter("achievementIds", static_cast<std::size_t>(META_RULES.maxAchievementId) + 1);
    SqliteDatabase& store = context.store();
    MetaRow meta = LoadMeta(store, context.accountId());
    std::vector<std::pair<int, int>> granted;
    for (std::int64_t id : ids) {
        if (id < 1 || id > META_RULES.maxAchievementId) {
            throw BadRequest("AddAchievements: " + std::to_string(id) + " is no achievement");
        }
        if (!meta.achievements.insert(static_cast<int>(id)).second) continue;
        meta.availablePoints += META_RULES.pointsPerAchievement;
        granted.emplace_back(static_cast<int>(id), META_RULES.pointsPerAchievement);
    }
    SaveMeta(store, context.accountId(), meta);
    const Json record = PlayerRecordJson(store, context.accountId());
    return {{"achievements", record.at("achievements")}, {"newAchievements", PointsList(granted)}};
}

Json GetAchievementPoints(LocalBackend::FunctionContext& context) {
    const MetaRow meta = LoadMeta(context.store(), context.accountId());
    std::vector<std::pair<int, int>> points;
    for (int id : meta.achievements) points.emplace_back(id, META_RULES.pointsPerAchievement);
    return {{"achievements", PointsList(points)}};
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
    meta.availablePoints -= static_cast<int>(total);
    meta.expPoints += exp;
    meta.goldPoints += gold;
    meta.unrealisedWisdomPoints += unrealised;
    meta.realisedWisdomPoints += realised;
    SaveMeta(store, context.accountId(), meta);
    return {{"data", PlayerRecordJson(store, context.accountId())}};
}

// Sets a free story marker, or buys a companion upgrade for its gold price (once).
Json AddFlag(LocalBackend::FunctionContext& context) {
    const int flag = static_cast<int>(context.IntParameter("flag", 0, MAX_INT));
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    MetaRow meta = LoadMeta(store, account);
    PlayerRow player = LoadPlayer(store, account);
    const bool free = std::find(META_RULES.freeFlags.begin(), META_RULES.freeFlags.end(), flag) != META_RULES.freeFlags.end();
    auto price = std::find_if(META_RULES.flagPrices.begin(), META_RULES.flagPrices.end(),
                              [flag](const FlagPrice& p) { return p.flag == flag; });
    if (!free && price == META_RULES.flagPrices.end()) throw BadRequest("AddFlag: " + std::to_string(flag) + " cannot be set");
    if (!meta.flags.count(flag)) {
        if (!free) Charge(player, price->goldCost, "AddFlag");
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
    PlayerRow player = LoadPlayer(store, account);
    Charge(player, BestiaryUpgradeCost(meta.bestiaryLevel, upgrades), "UpgradeBeastmaster");
    meta.bestiaryLevel += upgrades;
    SavePlayer(store, account, player);
    SaveMeta(store, account, meta);
    return {{"data", PlayerRecordJson(store, account)}};
}

Json UpgradeBeastmasterEntry(LocalBackend::FunctionContext& context) {
    const int type = static_cast<int>(context.IntParameter("enemyType", 0, MAX_INT));
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    MetaRow meta = LoadMeta(store, account);
    PlayerRow player = LoadPlayer(store, account);
    int& level = meta.bestiaryEntries[type];
    Charge(player, META_RULES.bestiaryEntryBaseCost * std::pow(META_RULES.bestiaryEntryCostGrowth, level),
           "UpgradeBeastmasterEntry");
    level += 1;
    SavePlayer(store, account, player);
    SaveMeta(store, account, meta);
    return {{"data", PlayerRecordJson(store, account)}};
}

// The gold each enhanced entry's enemy drops now, keyed by the enemy type as decimal text.
Json GetBeastmasterGoldLevels(LocalBackend::FunctionContext& context) {
    const MetaRow meta = LoadMeta(context.store(), context.accountId());
    Json levels = Json::object();
    for (const auto& [type, level] : meta.bestiaryEntries) {
        levels[std::to_string(type)] = META_RULES.bestiaryGoldBase * std::pow(META_RULES.bestiaryGoldGrowth, level);
    }
    return levels;
}

}  // namespace local_backend
}  // namespace platform
