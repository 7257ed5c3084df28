// The check-in's reply: reading it whole, the version gate and the story state. The check-in
// itself, which applies the reply to the whole game, is the start-up code's
// (startup/CheckInCalls.h).
#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "kit/AlertMessage.h"
#include "server/CheckInRecords.h"
#include "server/CloudHelper.h"
#include "server/PlayerRecords.h"
#include "server/RecordReading.h"
#include "server/RelicRecords.h"
#include "server/StageRecords.h"

using platform::Json;

namespace {

// AlertMessage::instance can be null. The text then goes to the error log and the call returns
// normally, so CheckGameVersion gives its answer whether or not an alert could be shown.
void ShowAlert(const std::string& text) {
    if (!AlertMessage::instance) {
        engine::Log::Error("CloudHelper: No alert to show: " + text);
        return;
    }
    AlertMessage::instance->ShowMessage(text, AlertMessage::DEFAULT_BUTTON_LABEL);
}

// Reads one element of the riraData list; ReadCheckInReply hands this function to ParseJsonList.
// The object check comes before the fields are looked up and carries this reader's name.
RiraUpgrade JsonToRiraUpgrade(const Json& value) {
    server::reading::RequireObject(value, "JsonToRiraUpgrade");
    RiraUpgrade upgrade;
    // The flag travels as its number, so the values of PlayerFlag have to agree with the server's.
    upgrade.flag = static_cast<PlayerFlag>(CloudHelper::ParseJsonInt(value, "flag"));
    upgrade.meditations = CloudHelper::ParseJsonInt(value, "meditations");
    upgrade.goldCost = CloudHelper::ParseJsonDouble(value, "goldCost");
    return upgrade;
}

// An offline record is read only when the player has bought that kind and the reply offers it.
template <typename Record>
std::optional<Record> OfflineRecord(const Json& json, const server::ServerPlayerData& spd, PlayerFlag flag,
                                    const char* key, Record (*read)(const Json&)) {
    // The purchase is tested before the key is looked up. A record sent for a player without the
    // flag is ignored unread, so its contents cannot make the check-in fail.
    if (!spd.flags.count(flag)) return std::nullopt;
    auto it = json.find(key);
    // A missing key and an explicit null both mean there is no record. Any other value goes to the
    // reader, and a failure there is not caught here.
    if (it == json.end() || it->is_null()) return std::nullopt;
    return read(*it);
}

}  // namespace

// Returns true only when the server's version equals GAME_VERSION. If GAME_VERSION were 12, a
// reply of 13 or an unreadable one would tell the player to update, 11 would say the server is
// still being updated, and 12 would pass. The alert is raised here, so the caller need only stop
// on false.
bool CloudHelper::CheckGameVersion(const Json& checkInJsonResponse) {
    int version = -1;
    // ReadError is caught so that an unreadable version becomes a refusal with an alert. Other
    // kinds of exception still reach the caller.
    try {
        version = ParseJsonInt(checkInJsonResponse, "version");
    } catch (const ReadError&) {
        engine::Log::Error("Unable to parse server version from CheckIn response. Must be outdated server or something.");
        version = -1;
    }
    // The -1 needs its own test. It lies below any non-negative GAME_VERSION, so without it an
    // unreadable version would fall through to the "still being updated" branch.
    if (version == -1 || version > GAME_VERSION) {
        ShowAlert("Game client is out of date. Please download the latest update from the app store.");
        return false;
    }
    if (version < GAME_VERSION) {
        ShowAlert("The server is still being updated. Please check back soon, or ask about the status in Discord or "
                  "Reddit.");
        return false;
    }
    return true;
}

// Fills a local reply and assigns none of CloudHelper's own state, so a field that fails partway
// leaves the game as it was. The caller gets the whole reply or an exception.
CloudHelper::CheckInReply CloudHelper::ReadCheckInReply(const Json& json) {
    server::reading::RequireObject(json, "CheckIn");
    CheckInReply r;
    r.morvaneTokens = ParseJsonInt(json, "morvaneTokens");
    r.loginReward = ParseJsonInt(json, "loginReward");
    r.morvaneTokenDropsRemaining = ParseJsonInt(json, "morvaneTokenDropsRemaining");
    r.morvaneTokenAdRewardsRemaining = ParseJsonInt(json, "morvaneTokenAdRewardsRemaining");
    r.serverTime = ParseJsonDouble(json, "serverTime");
    r.secondsUntilNextMtDrop = ParseJsonInt(json, "secondsUntilNextMtDrop");
    r.secondsUntilPowerNap = ParseJsonDouble(json, "secondsUntilPowerNap");
    r.idealNextZoneId = ParseJsonInt(json, "idealNextZoneId");
    r.idealNextAreaId = ParseJsonInt(json, "idealNextAreaId");
    r.idealNextStageId = ParseJsonInt(json, "idealNextStageId");
    r.adjustedGearGoldBonusForStage = ParseJsonDouble(json, "adjustedGearGoldBonusForStage");
    r.goldAdRewardAmount = ParseJsonDouble(json, "goldAdRewardAmount");
    r.purchaseCosts = server::JsonToPurchaseCosts(server::reading::ObjectAt(json, "purchaseCosts", "CheckIn"));
    // The player record must be read before the OfflineRecord calls below, which look in
    // r.spd.flags. With the flags still empty, all three offline records would come back as
    // nullopt.
    r.spd = server::JsonToPlayerData(server::reading::ObjectAt(json, "playerData", "CheckIn"));
    r.gymMeta = server::JsonToGymMeta(server::reading::ObjectAt(json, "gymMeta", "CheckIn"));
    // This key may be absent, and the field then stays as constructed. ReadPrestigeReply is
    // stricter and fails without it.
    if (auto it = json.find("currentStage"); it != json.end()) r.currentStage = server::JsonToStage(*it);
    r.flatExpBonusFromGear = ParseJsonDouble(json, "flatExpBonusFromGear");
    r.flatGoldBonusFromGear = ParseJsonDouble(json, "flatGoldBonusFromGear");
    r.bonusData = server::JsonToRelicBonusData(server::reading::ObjectAt(json, "bonusData", "CheckIn"));
    r.rank = ParseJsonInt(json, "rank");
    r.riraData = ParseJsonList<RiraUpgrade>(json, "riraData", JsonToRiraUpgrade);
    // The state is only carried in the reply. The stored storyState and its callback are left to
    // UpdateStoryState.
    r.storyState = static_cast<StoryState>(ParseJsonInt(json, "storyState"));
    // Each offline kind pairs its own flag, key and reader, and the reader's return type decides
    // the type of the record.
    r.offlineGold = OfflineRecord(json, r.spd, PlayerFlag::BOUGHT_OFFLINE_GOLD, "offlineGold",
                                  server::JsonToOfflineGoldProgress);
    r.offlineTraining = OfflineRecord(json, r.spd, PlayerFlag::BOUGHT_OFFLINE_TRAINING, "offlineTraining",
                                      server::JsonToOfflineTrainingProgress);
    r.offlinePlanetPatrol = OfflineRecord(json, r.spd, PlayerFlag::BOUGHT_OFFLINE_PP, "offlinePp",
                                          server::JsonToOfflinePlanetPatrolProgress);
    // When no string is read the token becomes empty and the rest of the reply is still read.
    r.chatToken = ParseJsonString(json, "chatToken").value_or("");
    r.chatTokenValiditySeconds = ParseJsonInt(json, "chatTokenValiditySeconds");
    r.version = ParseJsonInt(json, "version");
    // A clock set back gives a negative time away; it counts as none.
    r.offlineMinutes = std::max(0, ParseJsonInt(json, "offlineMinutes"));
    return r;
}

// Calls onStoryStateChanged only for a real change; setting the current state again does nothing.
// The old value is copied before it is overwritten, because the callback receives both. The new
// state is stored before the callback runs, so code called from there already sees it, and a
// nested call with the same state returns at once.
void CloudHelper::UpdateStoryState(StoryState ss) {
    if (ss == storyState) return;
    const StoryState previous = storyState;
    storyState = ss;
    onStoryStateChanged(previous, ss);
}
