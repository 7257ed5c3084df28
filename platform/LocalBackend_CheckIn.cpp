// The check-in on the server's side: a player's first check-in makes his record (starting gold,
// stats, an outfit, the story's start); every check-in answers the whole record as it is stored,
// with the figures every other function answers (the lesson, the scroll and gear bonuses, the
// rank), the server's time, the daily reward once per calendar day and the time away since the
// last check-in. A player who bought the offline upgrades is offered the gold, the training and
// the planet patrol of his time away, and a check-in that claims one of them applies it.
#include <algorithm>
#include <cmath>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform {
namespace {

using local_backend::GrowthRow;
using local_backend::MetaRow;
using local_backend::PlayerRow;
using local_backend::ProgressRow;
using local_backend::RULES;
using local_backend::WORLD_RULES;
using BadRequest = LocalBackend::BadRequest;

constexpr std::int64_t MS_PER_DAY = 24LL * 60 * 60 * 1000;
constexpr std::int64_t MS_PER_MINUTE = 60LL * 1000;
// CloudHelper::OfflineProgressChoice.
constexpr int NO_CHOICE = -1;
constexpr int GOLD_CHOICE = 0;
constexpr int TRAINING_CHOICE = 1;
// Player::Flag BOUGHT_OFFLINE_GOLD, BOUGHT_OFFLINE_TRAINING and BOUGHT_OFFLINE_PP.
constexpr int OFFLINE_GOLD_FLAG = 103;
constexpr int OFFLINE_TRAINING_FLAG = 108;
constexpr int OFFLINE_PATROL_FLAG = 106;

// A plain white first-tier piece of a type.
Json BasicPiece(int type, double goldCost) {
    return Json{{"et", type},
                {"goldCost", goldCost},
                {"colour", "255-255-255-255"},
                {"tier", 1},
                {"basedOnEnemyGold", 0.0},
                {"quality", "BASIC"},
                {"royalAugmentLevel", 0},
                {"flatExp", 0.0},
                {"flatGold", 0.0}};
}

void GiveStartingOutfit(SqliteDatabase& store, const std::string& account) {
    const std::int64_t id = local_backend::IssueItem(
        store, account, BasicPiece(WORLD_RULES.startingOutfitType, WORLD_RULES.startingOutfitCost));
    local_backend::SetWorn(store, account, {id});
}

// Until the player has worn them to the gym (the sensei's WAITING_IN_GYM), he holds the starting
// gi and belt the hall sensei asks him to put on; they cannot be sold before that.
void GiveStartingGiAndBelt(SqliteDatabase& store, const std::string& account, const GrowthRow& growth) {
    constexpr int WAITING_IN_GYM = 3;
    if (growth.record.value("senseiState", 0) >= WAITING_IN_GYM) return;
    local_backend::IssueReservedItem(store, account, local_backend::STARTING_GI_ID,
                                     BasicPiece(WORLD_RULES.startingGiType, 0));
    local_backend::IssueReservedItem(store, account, local_backend::STARTING_BELT_ID,
                                     BasicPiece(WORLD_RULES.startingBeltType, 0));
}

// The gold of the time away at the player's stage, or none where kills drop no gold.
std::optional<Json> OfflineGold(const ProgressRow& progress, int minutes) {
    if (progress.currentZone == local_backend::DREAM_ZONE) return std::nullopt;
    const local_backend::ZoneLayout& zone = local_backend::ZoneOf(progress.currentZone);
    if (zone.areas[static_cast<std::size_t>(progress.currentArea)].endless) return std::nullopt;
    const Json stage = local_backend::StageRecordJson(progress.currentZone, progress.currentArea, progress.currentStage);
    const int counted = std::min(minutes, WORLD_RULES.offlineGoldMaxMinutes);
    const int kills = static_cast<int>(std::floor(counted * WORLD_RULES.offlineKillsPerMinute));
    return Json{{"stageName", stage.at("displayName")},
                {"kills", kills},
                {"goldGained", kills * stage.at("goldLevel").get<double>()}};
}

// The training of the time away in the current lesson, as the check-in offers it; applying the
// same offer (ApplyOfflineTraining) gives what it promised.
std::optional<Json> OfflineTraining(const GrowthRow& growth, const PlayerRow& player, double flatExp, int minutes) {
    const Json& r = growth.record;
    const int mode = r.value("trainingMode", RULES.startingTrainingMode);
    const double tick = local_backend::GymMetaJson(mode).at("expTick").get<double>() + flatExp;
    const double cap = WORLD_RULES.offlineTrainingPowerShare * r.value("highestBasePower", RULES.startingBasePower);
    const double startPower = r.value("basePowerLevel", RULES.startingBasePower);
    Json trained = r;
    double exp = 0;
    for (int step = 0; step < minutes / WORLD_RULES.offlineTrainingStepMinutes; ++step) {
        if (trained.value("basePowerLevel", RULES.startingBasePower) >= cap) break;
        const double gained = tick * WORLD_RULES.offlineTrainingTicksPerStep;
        local_backend::GrantExp(trained, gained);
        exp += gained;
    }
    int advances = 0;
    double goldSpent = 0;
    const double price = local_backend::GymMetaJson(mode).at("advanceCost").get<double>();
    if (r.value("currentTrainingCompleted", false) && mode + 1 <= r.value("highestTrainingModeStarted", 1) &&
        player.gold >= price) {
        advances = 1;
        goldSpent = price;
    }
    if (exp <= 0 && advances == 0) return std::nullopt;
    return Json{{"lessonAdvances", advances},
                {"goldSpent", goldSpent},
                {"expGained", exp},
                {"basePowerGained", trained.value("basePowerLevel", startPower) - startPower}};
}

void ApplyOfflineTraining(GrowthRow& growth, PlayerRow& player, const Json& offer) {
    Json& r = growth.record;
    local_backend::GrantExp(r, offer.value("expGained", 0.0));
    if (offer.value("lessonAdvances", 0) > 0) {
        const double price = offer.value("goldSpent", 0.0);
        if (player.gold < price) throw BadRequest("CheckIn: not enough gold for the lesson the training bought");
        player.gold -= price;
        const int mode = r.value("trainingMode", RULES.startingTrainingMode);
        r["trainingMode"] = mode + 1;
        r["currentTrainingCompleted"] = false;
        r["startedTrainingAtLevel"] = r["level"];
    }
}

// The planet patrol of the time away, for a player standing on it: kills, and the stages they
// pass of those he has passed before.
std::optional<Json> OfflinePatrol(SqliteDatabase& store, const std::string& account, const ProgressRow& progress,
                                  const GrowthRow& growth, const MetaRow& meta, int minutes) {
    if (progress.currentZone == local_backend::DREAM_ZONE) return std::nullopt;
    const local_backend::ZoneLayout& zone = local_backend::ZoneOf(progress.currentZone);
    if (!zone.areas[static_cast<std::size_t>(progress.currentArea)].endless) return std::nullopt;
    const std::optional<local_backend::Reached> reached =
        local_backend::ReachedIn(store, account, progress.currentZone);
    const int record = reached ? reached->stage : 0;
    const int kills = static_cast<int>(std::floor(minutes * WORLD_RULES.offlinePatrolKillsPerMinute));
    const int reduction = local_backend::BonusDataJson(meta).value("enemyCountReduction", 0);
    const int perStage = std::max(1, WORLD_RULES.enemiesPerStage - reduction);
    const double power = growth.record.value("basePowerLevel", RULES.startingBasePower);
    int stage = progress.currentStage;
    int left = kills;
    while (left >= perStage && stage < record) {
        const double boss = local_backend::StageRecordJson(progress.currentZone, progress.currentArea, stage)
                                .at("bossPower")
                                .get<double>();
        if (power < boss * WORLD_RULES.offlinePatrolPowerMargin) break;
        left -= perStage;
        ++stage;
    }
    const int advances = stage - progress.currentStage;
    return Json{{"kills", kills}, {"stageAdvances", advances}, {"wisdomGained", advances * WORLD_RULES.wisdomPerBoss}};
}

Json RiraUpgrades() {
    Json list = Json::array();
    for (const local_backend::CompanionUpgrade& upgrade : local_backend::META_RULES.companionUpgrades) {
        list.push_back({{"flag", upgrade.flag}, {"meditations", upgrade.meditations}, {"goldCost", upgrade.goldCost}});
    }
    return list;
}

}  // namespace

Json local_backend::CheckIn(LocalBackend::FunctionContext& context) {
    const int choice = static_cast<int>(context.IntParameter("offlineProgressType", -1, 2));
    context.BoolParameter("appStarting");

    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    const std::int64_t now = ServerNowMs();
    ProgressRow progress = LoadProgress(store, account);
    MetaRow meta = LoadMeta(store, account);
    GrowthRow growth = LoadGrowth(store, account);
    PlayerRow player = LoadPlayer(store, account);
    int offlineMinutes = 0;
    if (!progress.exists) {
        progress.exists = true;
        progress.currentZone = RULES.newPlayerZone;
        progress.stageStartedMs = progress.attemptStartedMs = progress.lastReportMs = now;
        SavePlayer(store, account, player);
        GiveStartingOutfit(store, account);
    } else {
        // A clock set back gives no time away.
        offlineMinutes = static_cast<int>(std::clamp<std::int64_t>((now - progress.lastActiveMs) / MS_PER_MINUTE, 0,
                                                                   WORLD_RULES.maxOfflineMinutes));
    }
    progress.lastActiveMs = now;
    GiveStartingGiAndBelt(store, account, growth);

    // The time away is offered by the check-in that finds it, and claimed by the next one. (A claimed
    // patrol passes only stages the player has passed before, so they are open already.)
    Json reply = Json::object();
    if (choice == NO_CHOICE) {
        for (const char* key : {"offlineGold", "offlineTraining", "offlinePp"}) growth.hidden.erase(key);
        if (offlineMinutes >= WORLD_RULES.minOfflineMinutes) {
            const auto offer = [&](const char* key, int flag, const std::optional<Json>& made) {
                if (!meta.flags.count(flag) || !made) return;
                growth.hidden[key] = *made;
                reply[key] = *made;
            };
            offer("offlineGold", OFFLINE_GOLD_FLAG, OfflineGold(progress, offlineMinutes));
            offer("offlineTraining", OFFLINE_TRAINING_FLAG,
                  OfflineTraining(growth, player, WornGearBonuses(store, account).flatExp, offlineMinutes));
            offer("offlinePp", OFFLINE_PATROL_FLAG, OfflinePatrol(store, account, progress, growth, meta, offlineMinutes));
        }
    } else {
        static constexpr const char* KEYS[] = {"offlineGold", "offlineTraining", "offlinePp"};
        static constexpr int FLAGS[] = {OFFLINE_GOLD_FLAG, OFFLINE_TRAINING_FLAG, OFFLINE_PATROL_FLAG};
        const char* key = KEYS[choice];
        if (!meta.flags.count(FLAGS[choice])) throw BadRequest("CheckIn: no offline progress of that kind was bought");
        const auto offered = growth.hidden.find(key);
        if (offered == growth.hidden.end() || !offered->is_object()) {
            throw BadRequest(std::string("CheckIn: no ") + key + " is waiting to be claimed");
        }
        const Json claimed = *offered;
        if (choice == GOLD_CHOICE) {
            player.gold += claimed.value("goldGained", 0.0);
        } else if (choice == TRAINING_CHOICE) {
            ApplyOfflineTraining(growth, player, claimed);
        } else {
            const int advances = claimed.value("stageAdvances", 0);
            if (advances > 0) {
                progress.currentStage += advances;
                progress.bossKills += advances;
                meta.wisdom += claimed.value("wisdomGained", 0.0);
                progress.killsOnStage = 0;
                progress.stageStartedMs = now;
            }
        }
        reply[key] = claimed;
        for (const char* each : KEYS) growth.hidden.erase(each);
        offlineMinutes = 0;
    }
    SaveGrowth(store, account, growth);

    int loginReward = 0;
    const std::int64_t today = now / MS_PER_DAY;
    if (progress.lastRewardDay != today) {
        loginReward = static_cast<int>(WORLD_RULES.dailyReward);
        player.gold += WORLD_RULES.dailyReward;
        progress.lastRewardDay = today;
        ++progress.daysActive;
    }
    SavePlayer(store, account, player);
    SaveProgress(store, account, progress);

    const int zone = progress.currentZone, area = progress.currentArea, stage = progress.currentStage;
    // The day's token counts start over with the first call of the day.
    SaveMeta(store, account, meta);
    const GearBonuses gear = WornGearBonuses(store, account);
    reply["morvaneTokens"] = meta.morvaneTokens;
    reply["loginReward"] = loginReward;
    reply["morvaneTokenDropsRemaining"] = meta.tokenDropsRemaining;
    reply["morvaneTokenAdRewardsRemaining"] = meta.adRewardsRemaining;
    reply["serverTime"] = now;
    reply["secondsUntilNextMtDrop"] = static_cast<int>(std::max<std::int64_t>(0, meta.nextDropAllowedMs - now) / 1000);
    reply["secondsUntilPowerNap"] = local_backend::SecondsUntilPowerNap(store, account);
    reply["idealNextZoneId"] = zone;
    reply["idealNextAreaId"] = area;
    reply["idealNextStageId"] = stage;
    reply["adjustedGearGoldBonusForStage"] = gear.adjustedGoldForStage;
    reply["goldAdRewardAmount"] = local_backend::GoldAdRewardAmount(store, account);
    reply["purchaseCosts"] = {{"overcharge", local_backend::META_RULES.overchargeCost},
                              {"relicSlot", local_backend::NextSlotCost(meta)},
                              {"salvageRelic", local_backend::META_RULES.salvageCost}};
    reply["playerData"] = PlayerRecordJson(store, account);
    reply["gymMeta"] = GymMetaJson(growth.record.value("trainingMode", RULES.startingTrainingMode));
    reply["currentStage"] = StageRecordJson(zone, area, stage);
    reply["flatExpBonusFromGear"] = gear.flatExp;
    reply["flatGoldBonusFromGear"] = gear.flatGold;
    reply["bonusData"] = BonusDataJson(meta);
    reply["rank"] = RankOf(store, account);
    reply["riraData"] = RiraUpgrades();
    reply["storyState"] = progress.storyState;
    reply["chatToken"] = NewChatToken(store, account);
    reply["chatTokenValiditySeconds"] = local_backend::META_RULES.chatTokenValiditySeconds;
    reply["version"] = WORLD_RULES.gameVersion;
    reply["offlineMinutes"] = offlineMinutes;
    return reply;
}

}  // namespace platform
