// The check-in on the server's side: a player's first check-in makes his record (starting gold,
// stats, an outfit, the story's start); every check-in answers the whole record with the server's
// time, the daily reward once per calendar day and the time away since the last check-in.
#include <algorithm>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform {
namespace {

using local_backend::ProgressRow;
using local_backend::RULES;
using local_backend::WORLD_RULES;
using BadRequest = LocalBackend::BadRequest;

constexpr std::int64_t MS_PER_DAY = 24LL * 60 * 60 * 1000;
constexpr std::int64_t MS_PER_MINUTE = 60LL * 1000;

void GiveStartingOutfit(SqliteDatabase& store, const std::string& account) {
    const Json outfit = {{"et", WORLD_RULES.startingOutfitType},
                         {"goldCost", WORLD_RULES.startingOutfitCost},
                         {"colour", "255-255-255-255"},
                         {"tier", 1},
                         {"basedOnEnemyGold", 0.0},
                         {"quality", "BASIC"},
                         {"royalAugmentLevel", 0},
                         {"flatExp", 0.0},
                         {"flatGold", 0.0}};
    const std::int64_t id = local_backend::IssueItem(store, account, outfit);
    local_backend::SetWorn(store, account, {id});
}

}  // namespace

Json local_backend::CheckIn(LocalBackend::FunctionContext& context) {
    const int choice = static_cast<int>(context.IntParameter("offlineProgressType", -1, 2));
    context.BoolParameter("appStarting");
    // The local game sells no offline progress, so there is nothing of any kind to claim.
    if (choice != -1) throw BadRequest("CheckIn: no offline progress of that kind was bought");

    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    const std::int64_t now = local_backend::ServerNowMs();
    ProgressRow progress = LoadProgress(store, account);
    int offlineMinutes = 0;
    if (!progress.exists) {
        progress.exists = true;
        SavePlayer(store, account, LoadPlayer(store, account));
        GiveStartingOutfit(store, account);
    } else {
        // A clock set back gives no time away.
        offlineMinutes = static_cast<int>(std::clamp<std::int64_t>((now - progress.lastActiveMs) / MS_PER_MINUTE, 0,
                                                                   WORLD_RULES.maxOfflineMinutes));
    }
    progress.lastActiveMs = now;

    int loginReward = 0;
    const std::int64_t today = now / MS_PER_DAY;
    if (progress.lastRewardDay != today) {
        loginReward = static_cast<int>(WORLD_RULES.dailyReward);
        PlayerRow player = LoadPlayer(store, account);
        player.gold += WORLD_RULES.dailyReward;
        SavePlayer(store, account, player);
        progress.lastRewardDay = today;
        ++progress.daysActive;
    }
    SaveProgress(store, account, progress);

    const int zone = progress.currentZone, area = progress.currentArea, stage = progress.currentStage;
    const Json stageRecord = StageRecordJson(zone, area, stage);
    // The day's token counts start over with the first call of the day.
    local_backend::MetaRow meta = local_backend::LoadMeta(store, account);
    local_backend::SaveMeta(store, account, meta);
    Json reply = Json::object();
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
    reply["adjustedGearGoldBonusForStage"] = 0.0;
    reply["goldAdRewardAmount"] = local_backend::GoldAdRewardAmount(store, account);
    reply["purchaseCosts"] = {{"overcharge", local_backend::META_RULES.overchargeCost},
                              {"relicSlot", local_backend::NextSlotCost(meta)},
                              {"salvageRelic", local_backend::META_RULES.salvageCost}};
    reply["playerData"] = PlayerRecordJson(store, account);
    reply["gymMeta"] = {{"advanceCost", 0.0},
                        {"startingPowerLevel", RULES.startingBasePower},
                        {"startingPowerLevelMax", RULES.startingBasePower},
                        {"successPowerLevel", RULES.startingBasePower * 2},
                        {"successPowerLevelMax", RULES.startingBasePower * 2},
                        {"finishOnFirstSuccess", false},
                        {"expTick", 1.0},
                        {"learnSkillOnSuccess", false},
                        {"successLevel", RULES.startingLevel + 1},
                        {"newPowerUpLimitOnSuccess", 0},
                        {"skill", nullptr}};
    reply["currentStage"] = stageRecord;
    reply["flatExpBonusFromGear"] = 0.0;
    reply["flatGoldBonusFromGear"] = 0.0;
    reply["bonusData"] = NoBonusJson();
    reply["rank"] = RankOf(store, account);
    reply["riraData"] = Json::array();
    reply["storyState"] = progress.storyState;
    reply["chatToken"] = "";
    reply["chatTokenValiditySeconds"] = WORLD_RULES.chatTokenValiditySeconds;
    reply["version"] = WORLD_RULES.gameVersion;
    reply["offlineMinutes"] = offlineMinutes;
    return reply;
}

}  // namespace platform
