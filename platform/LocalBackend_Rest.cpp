// The meditation rug on the server's side: a meditation starts the run over and keeps what lasts
// (the nuggets the run's wisdom turns into, the prestige count, the account's records); a power
// nap raises the invigoration once its wait has passed; a shadowboxing report adds a level to the
// second track once its wait has passed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform::local_backend {
namespace {

using BadRequest = LocalBackend::BadRequest;

// The record keys a meditation keeps from the ending run; every other key of the growth record
// starts over.
constexpr const char* KEPT_ON_MEDITATION[] = {"expBooksBought", "wisBooksBought", "collections", "flags",
                                              "collectionBoostEndTime", "lastPowerNapTime",
                                              "highestTrainingModeStarted"};

std::int64_t HiddenMs(const GrowthRow& growth, const char* key) {
    return growth.hidden.value(key, std::int64_t{0});
}

// Player::Flag values the new run reads.
constexpr int UNLOCKED_POWER_NAP = 3;
constexpr int DASH_START = 105;
constexpr int SEWER_START = 107;
constexpr int FOREST_START = 111;
constexpr int FASHION_SENSE = 112;
constexpr int STARTING_GOLD = 114;
constexpr int WORLD_MAP_START = 116;

// Where the new run starts, by the companion's upgrades: the first zone's sewers or forest, or
// (past the whole first zone) the world map, each opened for the run; else the city's alley.
struct RunStart {
    int zone = RULES.startingZone;
    int area = 0;
    bool onTheMap = false;
};

RunStart StartOfRun(const MetaRow& meta) {
    if (meta.flags.count(WORLD_MAP_START)) return {RULES.startingZone + 1, 0, true};
    if (meta.flags.count(FOREST_START)) return {RULES.startingZone, 2, false};
    if (meta.flags.count(SEWER_START)) return {RULES.startingZone, 1, false};
    return {};
}

// What the companion's upgrades give the new run on top of the starting values: the dash, the
// starting gold, the equipment slots kept (without Fashion Sense they go back to the starting
// number, and the pieces worn beyond them come off), and the power nap from its meditation on.
void ApplyUpgradesToNewRun(SqliteDatabase& store, const std::string& account, MetaRow& meta, GrowthRow& fresh,
                           PlayerRow& player) {
    if (meta.flags.count(DASH_START)) {
        Json& skills = fresh.record["skills"];
        if (std::find(skills.begin(), skills.end(), Json("DASH")) == skills.end()) skills.push_back("DASH");
    }
    if (meta.flags.count(STARTING_GOLD)) {
        const double multiplier = BonusDataJson(meta).value("goldPercent", 0.0);
        player.gold = std::max(player.gold, std::round(multiplier > 0 ? multiplier : 1));
    }
    if (!meta.flags.count(FASHION_SENSE) && player.maxEquipped > RULES.startingEquipmentSlots) {
        player.maxEquipped = RULES.startingEquipmentSlots;
        std::vector<ItemRow> worn;
        for (const ItemRow& item : LoadItems(store, account)) {
            if (item.wornSlot >= 0) worn.push_back(item);
        }
        std::sort(worn.begin(), worn.end(), [](const ItemRow& a, const ItemRow& b) { return a.wornSlot < b.wornSlot; });
        std::vector<std::int64_t> kept;
        for (const ItemRow& item : worn) {
            if (static_cast<int>(kept.size()) < player.maxEquipped) kept.push_back(item.id);
        }
        SetWorn(store, account, kept);
    }
    if (fresh.record.value("prestiges", 0) >= META_RULES.powerNapMeditations) meta.flags.insert(UNLOCKED_POWER_NAP);
}

}  // namespace

double SecondsUntilPowerNap(SqliteDatabase& store, const std::string& accountId) {
    const std::int64_t next = HiddenMs(LoadGrowth(store, accountId), "nextPowerNapMs");
    return static_cast<double>(std::max<std::int64_t>(0, next - ServerNowMs())) / 1000;
}

Json Prestige(LocalBackend::FunctionContext& context) {
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    // Kills made before the meditation may still be reported after it.
    KeepGoldLimitsForReport(store, account);
    const Json before = PlayerRecordJson(store, account);
    const double wisdom = before.value("wisdom", 0.0);
    if (!(wisdom >= REST_RULES.minWisdomToMeditate)) {
        throw BadRequest("Prestige: a meditation needs " + std::to_string(REST_RULES.minWisdomToMeditate) +
                         " unrealised wisdom");
    }

    // What lasts: the run's unrealised wisdom becomes nuggets.
    MetaRow meta = LoadMeta(store, account);
    const int naps = LoadGrowth(store, account).record.value("powerNaps", 0);
    meta.nuggets += std::floor(wisdom * (1 + REST_RULES.wisdomPercentPerPoint / 100 * meta.realisedWisdomPoints) *
                               (1 + naps * REST_RULES.napGainPercent / 100)) *
                    REST_RULES.nuggetsPerWisdom;
    meta.wisdom = 0;
    SaveMeta(store, account, meta);

    GrowthRow old = LoadGrowth(store, account);
    store.Prepare("DELETE FROM player_growth WHERE account_id = ?1").Bind(1, account).Step();
    GrowthRow fresh = LoadGrowth(store, account);
    for (const char* key : KEPT_ON_MEDITATION) {
        if (old.record.contains(key)) fresh.record[key] = old.record[key];
    }
    fresh.record["prestiges"] = old.record.value("prestiges", 0) + 1;
    fresh.record["prestigesOld"] = old.record.value("prestigesOld", 0);
    fresh.record["powerNaps"] = 0;
    fresh.record["invigoration"] = 0;
    fresh.hidden["storyState"] = old.hidden.value("storyState", 0);
    fresh.hidden["secretsFound"] = old.hidden.value("secretsFound", Json::array());
    fresh.hidden["autoTapperEndMs"] = old.hidden.value("autoTapperEndMs", std::int64_t{0});
    SaveGrowth(store, account, fresh);

    PlayerRow player = LoadPlayer(store, account);
    player.gold = RULES.startingGold;
    ApplyUpgradesToNewRun(store, account, meta, fresh, player);
    SaveGrowth(store, account, fresh);
    SaveMeta(store, account, meta);
    SavePlayer(store, account, player);
    ProgressRow progress = LoadProgress(store, account);
    const RunStart start = StartOfRun(meta);
    if (start.onTheMap) {
        const ZoneLayout& city = ZoneOf(RULES.startingZone);
        OpenStage(store, account, city.id, static_cast<int>(city.areas.size()) - 1, city.areas.back().stageCount - 1);
    }
    OpenStage(store, account, start.zone, start.area, 0);
    progress.currentZone = start.zone;
    progress.currentArea = start.area;
    progress.currentStage = 0;
    progress.killsOnStage = 0;
    progress.stageStartedMs = progress.attemptStartedMs = ServerNowMs();
    progress.wisdom = 0;
    SaveProgress(store, account, progress);

    // A run that starts on the world map has no stage until the player picks one there.
    const Json stage =
        start.onTheMap ? Json(nullptr) : StageRecordJson(progress.currentZone, progress.currentArea, progress.currentStage);
    return {{"idealNextZoneId", progress.currentZone},
            {"idealNextAreaId", progress.currentArea},
            {"idealNextStageId", progress.currentStage},
            {"adjustedGearGoldBonusForStage", 0.0},
            {"goldAdRewardAmount", GoldAdRewardAmount(store, account)},
            {"playerData", PlayerRecordJson(store, account)},
            {"relicBonusData", BonusDataJson(meta)},
            {"gymMeta", GymMetaJson(fresh.record.value("trainingMode", RULES.startingTrainingMode))},
            {"currentStage", stage},
            {"storyState", progress.storyState}};
}

Json PowerNap(LocalBackend::FunctionContext& context) {
    context.NumberParameter("staminaPercent", 0, 100);
    context.NumberParameter("kiPercent", 0, 100);
    context.NumberParameter("secondsSinceLeavingGym", -1e9, 1e12);
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    const std::int64_t now = ServerNowMs();
    if (!LoadMeta(store, account).flags.count(UNLOCKED_POWER_NAP)) throw BadRequest("PowerNap: the power nap is not unlocked");
    GrowthRow growth = LoadGrowth(store, account);
    if (now < HiddenMs(growth, "nextPowerNapMs")) throw BadRequest("PowerNap: the next nap is not due yet");
    Json& r = growth.record;
    if (r.value("powerNaps", 0) >= REST_RULES.maxNapsPerRun) throw BadRequest("PowerNap: no more naps this run");
    r["invigoration"] = std::min(r.value("invigoration", 0) + 1, REST_RULES.maxInvigoration);
    r["powerNaps"] = r.value("powerNaps", 0) + 1;
    r["lastPowerNapTime"] = static_cast<double>(now);
    growth.hidden["nextPowerNapMs"] = now + REST_RULES.secondsBetweenNaps * std::int64_t{1000};
    SaveGrowth(store, account, growth);
    return {{"invigoration", r["invigoration"]},
            {"powerNaps", r["powerNaps"]},
            {"secondsUntilPowerNap", static_cast<double>(REST_RULES.secondsBetweenNaps)}};
}

// Only a meditated player shadowboxes, and the combos asked for take their time: a report before
// both hold adds nothing and asks for the same combos again.
Json Shadowbox(LocalBackend::FunctionContext& context) {
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    const std::int64_t now = ServerNowMs();
    GrowthRow growth = LoadGrowth(store, account);
    int required = growth.hidden.value("combosRequired", REST_RULES.firstCombosRequired);
    int levelsAdded = 0;
    if (growth.record.value("prestiges", 0) > 0 && now >= HiddenMs(growth, "nextShadowboxMs")) {
        Json& r = growth.record;
        Json& revivance = r["revivance"];
        revivance["bonus"] = revivance.value("bonus", 0) + 1;
        revivance["meta"] = LevelMetaJson(r.value("level", RULES.startingLevel) + revivance["bonus"].get<int>());
        const double power = r.value("basePowerLevel", RULES.startingBasePower);
        revivance["last"] = power;
        r["basePowerLevel"] = std::round((power + PROGRESS_RULES.basePowerPerLevel) * 100) / 100;
        r["highestBasePower"] = std::max(r.value("highestBasePower", 0.0), r["basePowerLevel"].get<double>());
        levelsAdded = 1;
        required = std::min(required + REST_RULES.combosPerShadowbox, REST_RULES.maxCombosRequired);
        growth.hidden["combosRequired"] = required;
        const double wait = std::max(static_cast<double>(REST_RULES.secondsBetweenShadowboxes),
                                     required * REST_RULES.secondsPerCombo);
        growth.hidden["nextShadowboxMs"] = now + static_cast<std::int64_t>(wait * 1000);
        SaveGrowth(store, account, growth);
    }
    return {{"playerData", PlayerRecordJson(store, account)}, {"levelsAdded", levelsAdded}, {"combosRequired", required}};
}

}  // namespace platform::local_backend
