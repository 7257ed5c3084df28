// The check-in: the routine with its attempts and screens, the resume, the reading and applying
// of the reply, the story state and the claim of offline progress.
#include <algorithm>
#include <memory>
#include <string>

#include "combat/CombatScreen.h"
#include "engine/Assert.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Hair.h"
#include "fighters/Player.h"
#include "items/CollectionHelper.h"
#include "items/Shopkeeper.h"
#include "kit/AlertMessage.h"
#include "kit/Extensions.h"
#include "platform/Analytics.h"
#include "progression/OfflineProgressScreen.h"
#include "progression/RiraUpgradePanel.h"
#include "server/CheckInRecords.h"
#include "server/CloudHelper.h"
#include "server/PlayerRecords.h"
#include "server/RecordReading.h"
#include "server/RelicRecords.h"
#include "server/StageRecords.h"
#include "shell/Interactive.h"
#include "social/NewsDisplay.h"
#include "social/WarningScreen.h"
#include "statemachine/StruggleMeter.h"
#include "training/GymSensei.h"
#include "training/TrainingDoor.h"
#include "world/HallSensei.h"
#include "world/HallwayMaster.h"
#include "world/SpaceDreamController.h"

using platform::Json;

struct CloudHelper::CheckInReply {
    int morvaneTokens = 0;
    int loginReward = 0;
    int morvaneTokenDropsRemaining = 0;
    int morvaneTokenAdRewardsRemaining = 0;
    double serverTime = 0;
    int secondsUntilNextMtDrop = 0;
    double secondsUntilPowerNap = 0;
    int idealNextZoneId = 1;
    int idealNextAreaId = 0;
    int idealNextStageId = 0;
    BigNumber adjustedGearGoldBonusForStage;
    BigNumber goldAdRewardAmount;
    PurchaseCosts purchaseCosts;
    ServerPlayerData spd;
    TrainingMethod::ModeMeta gymMeta;
    std::optional<CombatScreen::Stage> currentStage;
    double flatExpBonusFromGear = 0;
    BigNumber flatGoldBonusFromGear;
    RelicBonusData bonusData;
    int rank = Player::UNRANKED;
    std::vector<RiraUpgradePanel::RiraUpgrade> riraData;
    StoryState storyState = StoryState::NOT_LOADED;
    std::optional<OfflineGoldProgress> offlineGold;
    std::optional<OfflineTrainingProgress> offlineTraining;
    std::optional<OfflinePlanetPatrolProgress> offlinePlanetPatrol;
    std::string chatToken;
    int chatTokenValiditySeconds = 0;
    int version = 0;
    int offlineMinutes = 0;
};

namespace {

using Choice = CloudHelper::OfflineProgressChoice;

void ShowAlert(const std::string& text, const std::string& button, std::function<void()> afterClose = {}) {
    if (!AlertMessage::instance) {
        engine::Log::Error("CloudHelper: No alert to show: " + text);
        if (afterClose) afterClose();
        return;
    }
    AlertMessage::instance->ShowMessage(text, button, std::move(afterClose));
}

std::string WithSeparators(double amount) {
    std::string text = Extensions::FormatWholeNumber(amount);
    if (CloudHelper::thousandsSeparator == ",") return text;
    std::string out;
    for (char c : text) {
        if (c == ',') {
            out += CloudHelper::thousandsSeparator;
        } else {
            out += c;
        }
    }
    return out;
}

RiraUpgradePanel::RiraUpgrade JsonToRiraUpgrade(const Json& value) {
    server::reading::RequireObject(value, "JsonToRiraUpgrade");
    RiraUpgradePanel::RiraUpgrade upgrade;
    upgrade.flag = static_cast<Player::Flag>(CloudHelper::ParseJsonInt(value, "flag"));
    upgrade.meditations = CloudHelper::ParseJsonInt(value, "meditations");
    upgrade.goldCost = CloudHelper::ParseJsonDouble(value, "goldCost");
    return upgrade;
}

// An offline record is read only when the player has bought that kind and the reply offers it.
template <typename Record>
std::optional<Record> OfflineRecord(const Json& json, const server::ServerPlayerData& spd, Player::Flag flag,
                                    const char* key, Record (*read)(const Json&)) {
    if (!spd.flags.count(flag)) return std::nullopt;
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return std::nullopt;
    return read(*it);
}

// One attempt of a check-in and what it hands on to a retry. onRefused runs when the reply is
// refused by the version gate or cannot be read, so whoever waits can stop waiting.
struct CheckInRequest {
    CloudHelper::CheckInThen then;
    Choice choice = Choice::NONE;
    int attemptNumber = 1;
    CloudHelper::Callback onFailure;
    CloudHelper::Callback onRefused;
};

engine::Routine CheckInRoutine(CheckInRequest request);

void StartCheckIn(CheckInRequest request) {
    if (!CloudHelper::instance) {
        engine::Log::Error("CloudHelper: No server client to check in with");
        if (request.onFailure) request.onFailure();
        return;
    }
    CloudHelper::instance->StartRoutine(CheckInRoutine(std::move(request)));
}

// A failed attempt: the retry alert while attempts remain, else the final message.
void OnFailedAttempt(const CheckInRequest& request) {
    const int attemptsRemaining = CloudHelper::CHECK_IN_ATTEMPTS - request.attemptNumber;
    const std::string& email = CloudHelper::accountSettings().supportEmail;
    if (attemptsRemaining <= 0) {
        ShowAlert("Failed to check in with game server. Your connection might still be down or there may be a "
                  "disturbance in the ether. Please double-check your Internet access and restart the game. If the "
                  "issue persists and you're certain your Internet is working, let Vennick know in the Discord or at " +
                      email + ".",
                  AlertMessage::DEFAULT_BUTTON_LABEL);
        return;
    }
    CheckInRequest retry = request;
    retry.attemptNumber = request.attemptNumber + 1;
    ShowAlert("Error checking in! Ensure you have an Internet connection. Try restarting the game if issue persists. " +
                  std::to_string(attemptsRemaining) + " ATTEMPTS REMAINING.",
              "Try again", [retry] { StartCheckIn(retry); });
}

engine::Routine CheckInRoutine(CheckInRequest request) {
    struct Attempt {
        bool proceed = false;
        bool error = false;
        std::optional<Json> reply;
    };
    auto attempt = std::make_shared<Attempt>();
    Json params = Json::object();
    params["offlineProgressType"] = static_cast<int>(request.choice);
    params["appStarting"] = !CloudHelper::isLoggedIn;
    // An error, a time-out and a request that could not start all end the attempt here (the queue
    // runs the error callback for a time-out when there is no time-out callback).
    auto failed = [attempt, request] {
        OnFailedAttempt(request);
        attempt->proceed = true;
        attempt->error = true;
    };
    CloudHelper::DoCloudscriptCall(
        "CheckIn", std::move(params),
        [attempt](const Json* reply) {
            if (!reply) throw CloudHelper::ReadError("the check-in answered with nothing");
            attempt->reply = *reply;
            attempt->proceed = true;
        },
        failed, {});

    while (!attempt->proceed) co_await engine::NextFrame{};

    if (attempt->error) {
        if (request.onFailure) request.onFailure();
        co_return;
    }
    if (!CloudHelper::CheckGameVersion(*attempt->reply)) {
        if (request.onRefused) request.onRefused();
        co_return;
    }

    CloudHelper::CheckInResponseData response;
    bool applied = false;
    try {
        response = CloudHelper::UpdatePlayerStateFromCheckInData(*attempt->reply);
        applied = true;
    } catch (const engine::CheckFailure&) {
        throw;
    } catch (const std::exception& e) {
        engine::Log::Error("Error parsing checkin data.");
        engine::Log::Error(e.what());
        ShowAlert("Incompatible character data. Please CHECK FOR UPDATES to the game. If you're already on the latest "
                  "version, please let Vennick know in Discord or by emailing " +
                      CloudHelper::accountSettings().supportEmail,
                  AlertMessage::DEFAULT_BUTTON_LABEL);
    }
    if (!applied) {
        if (request.onRefused) request.onRefused();
        co_return;
    }
    CloudHelper::isLoggedIn = true;
    platform::Analytics::Default().SetUserId(CloudHelper::accountId);
    platform::Analytics::Default().SetUserProperty("Name", Player::instance ? Player::instance->name : "");

    const engine::Ref<CloudHelper> self(CloudHelper::instance);
    if (response.loginReward >= 1 && self && self->dailyRewardsMessage) {
        self->dailyRewardsMessage->SetActive(true);
        if (self->dailyRewardAmount) self->dailyRewardAmount->text = WithSeparators(response.loginReward);
        while (self && self->dailyRewardsMessage && self->dailyRewardsMessage->activeSelf()) {
            co_await engine::NextFrame{};
        }
    }

    const bool anyOffer = response.offlineGoldProgress || response.offlineTrainingProgress ||
                          response.offlinePlanetPatrolProgress;
    if (request.choice == Choice::NONE && response.offlineMinutes >= CloudHelper::MIN_OFFLINE_MINUTES && anyOffer) {
        co_await OfflineProgressScreen::Show(response.offlineMinutes, response.offlineGoldProgress,
                                             response.offlineTrainingProgress, response.offlinePlanetPatrolProgress);
    }

    if (WarningScreen::ShouldShow()) {
        WarningScreen::Show();
        while (WarningScreen::IsShowing()) co_await engine::NextFrame{};
    }

    if (request.then) request.then(response);
}

}  // namespace

void CloudHelper::CheckIn(CheckInThen then, OfflineProgressChoice choice) {
    CheckIn(std::move(then), choice, 1, {});
}

void CloudHelper::CheckIn(CheckInThen then, OfflineProgressChoice choice, int attemptNumber, Callback onFailure) {
    StartCheckIn({std::move(then), choice, attemptNumber, std::move(onFailure), {}});
}

engine::Routine CloudHelper::_DoCheckIn(CheckInThen then, OfflineProgressChoice choice, int attemptNumber,
                                        Callback onFailure) {
    return CheckInRoutine({std::move(then), choice, attemptNumber, std::move(onFailure), {}});
}

bool CloudHelper::CheckGameVersion(const Json& checkInJsonResponse) {
    int version = -1;
    try {
        version = ParseJsonInt(checkInJsonResponse, "version");
    } catch (const ReadError&) {
        engine::Log::Error("Unable to parse server version from CheckIn response. Must be outdated server or something.");
        version = -1;
    }
    if (version == -1 || version > GAME_VERSION) {
        ShowAlert("Game client is out of date. Please download the latest update from the app store.",
                  AlertMessage::DEFAULT_BUTTON_LABEL);
        return false;
    }
    if (version < GAME_VERSION) {
        ShowAlert("The server is still being updated. Please check back soon, or ask about the status in Discord or "
                  "Reddit.",
                  AlertMessage::DEFAULT_BUTTON_LABEL);
        return false;
    }
    return true;
}

void CloudHelper::ResumeGame(CheckInThen then, std::function<void()> onFailure) {
    if (!instance || instance->isResumingGame || !SpaceDreamController::ShouldAllowResumeGame()) {
        if (onFailure) onFailure();
        return;
    }
    instance->isResumingGame = true;
    const engine::Ref<CloudHelper> self(instance);
    auto clear = [self] {
        if (self) self->isResumingGame = false;
    };
    StartCheckIn({[clear, then](const CheckInResponseData& response) {
                      if (NewsDisplay::instance) NewsDisplay::instance->CheckNews();
                      clear();
                      if (then) then(response);
                  },
                  Choice::NONE, 1,
                  [clear, onFailure] {
                      clear();
                      if (onFailure) onFailure();
                  },
                  // A refused reply also ends the resume, so a later one is not declined for ever.
                  clear});
}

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
    r.spd = server::JsonToPlayerData(server::reading::ObjectAt(json, "playerData", "CheckIn"));
    r.gymMeta = server::JsonToGymMeta(server::reading::ObjectAt(json, "gymMeta", "CheckIn"));
    if (auto it = json.find("currentStage"); it != json.end()) r.currentStage = server::JsonToStage(*it);
    r.flatExpBonusFromGear = ParseJsonDouble(json, "flatExpBonusFromGear");
    r.flatGoldBonusFromGear = ParseJsonDouble(json, "flatGoldBonusFromGear");
    r.bonusData = server::JsonToRelicBonusData(server::reading::ObjectAt(json, "bonusData", "CheckIn"));
    r.rank = ParseJsonInt(json, "rank");
    r.riraData = ParseJsonList<RiraUpgradePanel::RiraUpgrade>(json, "riraData", JsonToRiraUpgrade);
    r.storyState = static_cast<StoryState>(ParseJsonInt(json, "storyState"));
    r.offlineGold = OfflineRecord(json, r.spd, Player::Flag::BOUGHT_OFFLINE_GOLD, "offlineGold",
                                  server::JsonToOfflineGoldProgress);
    r.offlineTraining = OfflineRecord(json, r.spd, Player::Flag::BOUGHT_OFFLINE_TRAINING, "offlineTraining",
                                      server::JsonToOfflineTrainingProgress);
    r.offlinePlanetPatrol = OfflineRecord(json, r.spd, Player::Flag::BOUGHT_OFFLINE_PP, "offlinePp",
                                          server::JsonToOfflinePlanetPatrolProgress);
    r.chatToken = ParseJsonString(json, "chatToken").value_or("");
    r.chatTokenValiditySeconds = ParseJsonInt(json, "chatTokenValiditySeconds");
    r.version = ParseJsonInt(json, "version");
    // A clock set back gives a negative time away; it counts as none.
    r.offlineMinutes = std::max(0, ParseJsonInt(json, "offlineMinutes"));
    return r;
}

CloudHelper::CheckInResponseData CloudHelper::ApplyCheckInReply(const CheckInReply& r) {
    Player* player = Player::instance;
    if (!player) throw ReadError("there is no player to apply the check-in to");
    const ServerPlayerData& spd = r.spd;

    idealNextZoneId = r.idealNextZoneId;
    idealNextAreaId = r.idealNextAreaId;
    idealNextStageId = r.idealNextStageId;
    adjustedGearGoldBonusForStage = r.adjustedGearGoldBonusForStage;
    goldAdRewardAmount = r.goldAdRewardAmount;
    purchaseCosts = r.purchaseCosts;

    player->morvaneTokens = r.morvaneTokens;
    player->morvaneTokenDropsRemaining = r.morvaneTokenDropsRemaining;
    player->morvaneTokenAdRewardsRemaining = r.morvaneTokenAdRewardsRemaining;
    player->timeRemainingUntilNextMorvaneTokenDrop = static_cast<float>(r.secondsUntilNextMtDrop);

    const double now = engine::Time::realtimeSinceStartup();
    player->staminaPillEndTime = ServerEndTimeToGameEndTime(r.serverTime, spd.staminaPillsEndTime);
    player->xpUpEndTime = ServerEndTimeToGameEndTime(r.serverTime, spd.xpUpEndTime);
    player->neuroPillEndTime = ServerEndTimeToGameEndTime(r.serverTime, spd.neuroPillsEndTime);
    player->soulOrbEndTime = ServerEndTimeToGameEndTime(r.serverTime, spd.soulOrbEndTime);
    player->nextPowerNapTime = static_cast<float>(now + r.secondsUntilPowerNap);
    player->collectionBoostEndTime = ServerEndTimeToGameEndTime(r.serverTime, spd.collectionBoostEndTime);
    player->overchargeEndTime = ServerEndTimeToGameEndTime(r.serverTime, spd.overchargeEndTime);
    player->muteEndTime = ServerEndTimeToGameEndTime(r.serverTime, spd.muteEndTime);
    player->lastPowerNapTime = ServerEndTimeToGameEndTime(r.serverTime, spd.lastPowerNapTime);

    player->levelMeta = spd.levelMeta;
    player->revivance = spd.revivance;
    player->name = spd.name.value_or("");
    player->level = spd.level;
    player->achievements = spd.achievements;
    player->beastmaster = spd.beastmaster;
    player->flags = spd.flags;
    player->basePowerLevel = spd.basePowerLevel;
    CombatScreen::SyncPlayerGold(spd.gold);
    player->exp = spd.exp;
    player->expRequired = spd.expRequired;
    player->expFlatBonus = r.flatExpBonusFromGear;
    player->goldFlatBonus = r.flatGoldBonusFromGear;
    player->powerUpLimit = spd.powerUpLimit;
    player->maxEquipped = spd.maxEquipped;
    player->expBooksBought = spd.expBooksBought;
    player->wisBooksBought = spd.wisBooksBought;
    player->powerNaps = spd.powerNaps;
    player->invigoration = spd.invigoration;
    player->unlockedEquipment = spd.unlockedEquipment;
    if (!player->collections) {
        player->collections = spd.collections;
    } else {
        CollectionHelper::SyncCollectionsWithServer(spd.collections);
    }
    player->unrealisedWisdom = spd.unrealisedWisdom;
    player->nuggetsOfWisdom = spd.nuggets;
    player->prestiges = spd.prestiges;
    player->prestigesOld = spd.prestigesOld;
    player->bossKills = spd.bossKills;
    player->daysActive = spd.daysActive;
    player->highestBasePower = spd.highestBasePower;
    player->highestTrainingModeStarted = spd.highestTrainingModeStarted;
    player->planetPatrolRecord = spd.planetPatrolRecord;
    player->bonusData = r.bonusData;
    player->relicSlotsBought = spd.relicSlotsBought;
    player->gymMeta = r.gymMeta;
    player->trainingMode = static_cast<TrainingMethod::Mode>(spd.trainingMode);
    player->startedTrainingAtLevel = spd.startedTrainingAtLevel;
    player->senseiState = spd.senseiState;
    player->skills = std::set<Character::Skill>(spd.skills.begin(), spd.skills.end());
    player->zoneCompletion = spd.zoneCompletion;
    player->SetRank(r.rank);
    player->warningPoints = spd.warningPoints;
    player->warnings = spd.warnings;

    if (CombatScreen* combat = CombatScreen::instance) {
        combat->zoneNumber = spd.currentZone;
        combat->areaNumber = spd.currentArea;
        combat->stageNumber = spd.currentStage;
        combat->stage = r.currentStage;
    }
    RiraUpgradePanel::RIRA_UPGRADES = r.riraData;
    player->trainingModePassed = spd.currentTrainingCompleted;
    player->skinColour = spd.skinColour;

    // A power level raised above the base survives later check-ins; the first takes the base.
    if (player->powerLevel < player->basePowerLevel || !isLoggedIn) player->powerLevel = player->basePowerLevel;

    if (!isLoggedIn) {
        if (!spd.hairName.empty()) {
            Hair* hair = Hair::Generate(spd.hairName);
            hair->SetColor(spd.hairColour);
            player->SetHair(hair);
        }
        player->SetUndies(spd.underwearType);
        SynchroniseInventory(spd);
    }

    nextDrop = spd.nextDrop;
    UpdateStoryState(r.storyState);

    CheckInResponseData response;
    response.spd = spd;
    response.loginReward = r.loginReward;
    response.chatToken = r.chatToken;
    response.chatTokenValiditySeconds = r.chatTokenValiditySeconds;
    response.serverVersion = r.version;
    response.offlineMinutes = r.offlineMinutes;
    response.offlineGoldProgress = r.offlineGold;
    response.offlineTrainingProgress = r.offlineTraining;
    response.offlinePlanetPatrolProgress = r.offlinePlanetPatrol;
    return response;
}

CloudHelper::CheckInResponseData CloudHelper::UpdatePlayerStateFromCheckInData(const Json& json) {
    return ApplyCheckInReply(ReadCheckInReply(json));
}

void CloudHelper::UpdateStoryState(StoryState ss) {
    if (ss == storyState) return;
    if (storyState != StoryState::NOT_LOADED && Shopkeeper::instance) Shopkeeper::instance->ResetDialogueIndex();
    storyState = ss;
    if (instance) {
        if (static_cast<int>(ss) >= 1) {
            instance->EnableHangingMap();
        } else {
            instance->DisableHangingMap();
        }
    }
    HallwayMaster::UpdateMasters();
}

namespace {

void SetHangingMap(engine::Object* map, bool open) {
    if (!map) return;
    if (engine::Transform* cover = map->transform().Find("Cover")) cover->object().SetActive(!open);
    if (Interactive* interactive = map->GetComponent<Interactive>()) {
        interactive->AEnabled = open;
        interactive->ALabel = open ? "Travel" : "???";
        interactive->Reset();
    }
}

}  // namespace

void CloudHelper::EnableHangingMap() { SetHangingMap(hangingMap.get(), true); }
void CloudHelper::DisableHangingMap() { SetHangingMap(hangingMap.get(), false); }

void CloudHelper::ApplyOfflineProgress(Callback then, OfflineProgressChoice offlineChoice, Callback onFailure) {
    auto claimed = [then, offlineChoice](const CheckInResponseData& response) {
        Player* player = Player::instance;
        if (instance && instance->isResumingGame && player) {
            CombatScreen* combat = CombatScreen::instance;
            if (offlineChoice == Choice::PLANET_PATROL && response.offlinePlanetPatrolProgress &&
                response.offlinePlanetPatrolProgress->stageAdvances > 0 && combat &&
                combat->IsCombatScreenCurrentlyActive() && combat->IsZone(CombatScreen::Zone::PLANET_PATROL) &&
                player->health > 0) {
                instance->StartRoutine(instance->ResetPlanetPatrolStage());
            }
            if (offlineChoice == Choice::TRAINING && response.offlineTrainingProgress) {
                const int lessons = response.offlineTrainingProgress->lessonAdvances;
                if (TrainingDoor::isPlayerInTrainingRoom) {
                    player->preventExpGains = lessons > 0;
                    TrainingDoor::doOnNextExit = [] {
                        if (Player::instance) {
                            Player::instance->preventExpGains = false;
                            HallSensei::LoadState(Player::instance->senseiState);
                        }
                        if (GymSensei::instance) GymSensei::instance->UpdateState();
                    };
                    if (lessons >= 1) {
                        ShowAlert("You have advanced " + std::to_string(lessons) +
                                      " lesson(s) while offline. You must leave the gym and re-enter before this will "
                                      "be applied.",
                                  "Ok", [] { engine::Time::SetTimeScale(1); });
                    }
                } else {
                    HallSensei::LoadState(player->senseiState);
                    if (lessons >= 1 && GymSensei::instance) GymSensei::instance->UpdateState();
                }
            }
        }
        if (then) then();
    };
    StartCheckIn({claimed, offlineChoice, 1, std::move(onFailure), {}});
}

engine::Routine CloudHelper::ResetPlanetPatrolStage() {
    engine::Ref<Player> player(Player::instance);
    if (player && player->IsStruggling()) {
        player->EndStruggle(true);
        StruggleMeter::EndStrugglePrematurely();
        co_await engine::Seconds(1);
    }
    if (CombatScreen::instance) CombatScreen::instance->SetUpStage();
    if (!player) co_return;
    player->health = player->maxHealth;
    player->SetStamina(player->maxStamina);
    player->ki = player->maxKi;
    player->UpdateBloodiness();
}
