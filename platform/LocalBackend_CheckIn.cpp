// The check-in on the server's side: a player's first check-in makes his record (starting gold,
// stats, an outfit, the story's start); every check-in answers the whole record as it is stored,
// with the figures every other function answers (the lesson, the scroll and gear bonuses, the
// rank), the server's time, the daily reward once per calendar day and the time away since the
// last check-in. A player who bought offline gold is offered the gold of his time away, and a
// check-in that claims it adds it.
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
using local_backend::ProgressRow;
using local_backend::RULES;
using local_backend::WORLD_RULES;
using BadRequest = LocalBackend::BadRequest;

constexpr std::int64_t MS_PER_DAY = 24LL * 60 * 60 * 1000;
constexpr std::int64_t MS_PER_MINUTE = 60LL * 1000;
// CloudHelper::OfflineProgressChoice.
constexpr int NO_CHOICE = -1;
constexpr int GOLD_CHOICE = 0;
// Player::Flag BOUGHT_OFFLINE_GOLD.
constexpr int OFFLINE_GOLD_FLAG = 103;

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
    const int kills = static_cast<int>(std::floor(minutes * WORLD_RULES.offlineKillsPerMinute));
    return Json{{"stageName", stage.at("displayName")},
                {"kills", kills},
                {"goldGained", kills * stage.at("goldLevel").get<double>()}};
}

Json RiraUpgrades() {
    Json list = Json::array();
    for (const local_backend::FlagPrice& price : local_backend::META_RULES.flagPrices) {
        list.push_back({{"flag", price.flag}, {"meditations", 0}, {"goldCost", price.goldCost}});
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

    // The time away is offered by the check-in that finds it, and claimed by the next one.
    Json reply = Json::object();
    if (choice == NO_CHOICE) {
        growth.hidden.erase("offlineGold");
        if (meta.flags.count(OFFLINE_GOLD_FLAG) && offlineMinutes >= WORLD_RULES.minOfflineMinutes) {
            if (std::optional<Json> gold = OfflineGold(progress, offlineMinutes)) {
                growth.hidden["offlineGold"] = *gold;
                reply["offlineGold"] = *gold;
            }
        }
    } else {
        if (choice != GOLD_CHOICE || !meta.flags.count(OFFLINE_GOLD_FLAG)) {
            throw BadRequest("CheckIn: no offline progress of that kind was bought");
        }
        const auto offered = growth.hidden.find("offlineGold");
        if (offered == growth.hidden.end() || !offered->is_object()) {
            throw BadRequest("CheckIn: no offline gold is waiting to be claimed");
        }
        player.gold += offered->value("goldGained", 0.0);
        reply["offlineGold"] = *offered;
        growth.hidden.erase(offered);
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
