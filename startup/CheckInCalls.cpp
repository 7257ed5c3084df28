// The check-in: the routine with its attempts and screens, the resume, the reply applied to the
// whole game, the story's effects on the hub and the claim of offline progress.
#include "startup/CheckInCalls.h"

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
#include "items/InventoryCalls.h"
#include "items/CollectionHelper.h"
#include "items/Shopkeeper.h"
#include "kit/AlertMessage.h"
#include "kit/Extensions.h"
#include "kit/SaveFile.h"
#include "platform/Analytics.h"
#include "progression/OfflineProgressScreen.h"
#include "progression/RiraUpgradePanel.h"
#include "server/CheckInRecords.h"
#include "server/PlayerRecords.h"
#include "shell/Interactive.h"
#include "social/NewsDisplay.h"
#include "social/WarningScreen.h"
#include "statemachine/StruggleMeter.h"
#include "training/GymSensei.h"
#include "training/TrainingDoor.h"
#include "training/TrainingMethod.h"
#include "world/HallSensei.h"
#include "world/HallwayMaster.h"
#include "world/SpaceDreamController.h"

using platform::Json;

namespace {

using Choice = OfflineProgressChoice;

// With no alert screen the text goes to the log and afterClose runs at once, so a flow that waits
// for the button goes on. For a failed check-in this means the next attempt starts without a tap.
void ShowAlert(const std::string& text, const std::string& button, std::function<void()> afterClose = {}) {
    if (!AlertMessage::instance) {
        engine::Log::Error("CloudHelper: No alert to show: " + text);
        if (afterClose) afterClose();
        return;
    }
    AlertMessage::instance->ShowMessage(text, button, std::move(afterClose));
}

// Swaps each comma of the formatted number for the chosen separator, which may be longer than one
// character. With "." as separator, "1,234,567" becomes "1.234.567".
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

// One attempt of a check-in and what it hands on to a retry. onRefused runs when the reply is
// refused by the version gate or cannot be read, so whoever waits can stop waiting.
struct CheckInRequest {
    // Runs once, after a reply has been applied and the screens that follow it are closed.
    CheckInCalls::CheckInThen then;
    Choice choice = Choice::NONE;
    // Counts from 1.
    int attemptNumber = 1;
    // Runs after each failed attempt and is handed on to the retry. One request can therefore call
    // it several times and still reach then when a later attempt succeeds.
    CloudHelper::Callback onFailure;
    CloudHelper::Callback onRefused;
};

// Declared ahead because the calls form a circle: StartCheckIn starts the routine, a failure in it
// reaches OnFailedAttempt, and the retry calls StartCheckIn again.
engine::Routine CheckInRoutine(CheckInRequest request);

// Without a server client the request fails at once, with no alert and no retry.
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
    // If CHECK_IN_ATTEMPTS were 3, a failed first attempt would leave 2 and offer a retry, and a
    // failed third would leave 0 and show the final message.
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
    // The retry is a full copy with the same choice and callbacks; only the attempt number moves
    // on. The alert's callback keeps it until the player taps the button.
    CheckInRequest retry = request;
    retry.attemptNumber = request.attemptNumber + 1;
    ShowAlert("Error checking in! Ensure you have an Internet connection. Try restarting the game if issue persists. " +
                  std::to_string(attemptsRemaining) + " ATTEMPTS REMAINING.",
              "Try again", [retry] { StartCheckIn(retry); });
}

// One attempt from request to finish: it sends the call, waits for the answer, checks the version,
// applies the data, then shows the daily reward, the offline offer and the warnings one after
// another. The request is taken by value so that it lives in the routine across the waits.
engine::Routine CheckInRoutine(CheckInRequest request) {
    struct Attempt {
        bool proceed = false;
        bool error = false;
        std::optional<Json> reply;
    };
    // Shared between the routine and the callbacks, so the callbacks have a valid place to write
    // even if the routine is gone by then.
    auto attempt = std::make_shared<Attempt>();
    Json params = Json::object();
    params["offlineProgressType"] = static_cast<int>(request.choice);
    // True until a check-in has been applied, so retries of the first one still count as starting.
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
            // Copied, because the routine reads it on a later frame, after this callback has
            // returned.
            attempt->reply = *reply;
            attempt->proceed = true;
        },
        failed, {});

    while (!attempt->proceed) co_await engine::NextFrame{};

    // The alert is already up by now: failed called OnFailedAttempt before it let the wait end.
    if (attempt->error) {
        if (request.onFailure) request.onFailure();
        co_return;
    }
    // Tested before the reply is read, so data for a version the gate refuses never reaches the
    // player.
    if (!CloudHelper::CheckGameVersion(*attempt->reply)) {
        if (request.onRefused) request.onRefused();
        co_return;
    }

    CloudHelper::CheckInResponseData response;
    bool applied = false;
    try {
        response = CheckInCalls::UpdatePlayerStateFromCheckInData(*attempt->reply);
        applied = true;
    } catch (const engine::CheckFailure&) {
        // A failed check is passed on and not reported as incompatible character data. Handlers
        // are tried in order, so this one must stay ahead of the one for std::exception.
        throw;
    } catch (const std::exception& e) {
        engine::Log::Error("Error parsing checkin data.");
        engine::Log::Error(e.what());
        ShowAlert("Incompatible character data. Please CHECK FOR UPDATES to the game. If you're already on the latest "
                  "version, please let Vennick know in Discord or by emailing " +
                      CloudHelper::accountSettings().supportEmail,
                  AlertMessage::DEFAULT_BUTTON_LABEL);
    }
    // onRefused is called outside the try block, so an exception from it is not taken for a
    // parsing error.
    if (!applied) {
        if (request.onRefused) request.onRefused();
        co_return;
    }
    // Must come after the reply is applied. ApplyCheckInReply reads this flag to recognise the
    // first check-in; set any earlier, the hair, clothing, inventory and starting power level
    // would be skipped.
    CloudHelper::isLoggedIn = true;
    platform::Analytics::Default().SetUserId(CloudHelper::accountId);
    platform::Analytics::Default().SetUserProperty("Name", Player::instance ? Player::instance->name : "");

    // The waits below span many frames in which the client may be destroyed, so this reference is
    // tested again on each one.
    const engine::Ref<CloudHelper> self(CloudHelper::instance);
    // A reward below 1 shows nothing. The routine then waits until the message is inactive again,
    // so the offline offer doesn't open on top of it.
    if (response.loginReward >= 1 && self && self->dailyRewardsMessage) {
        self->dailyRewardsMessage->SetActive(true);
        if (self->dailyRewardAmount) self->dailyRewardAmount->text = WithSeparators(response.loginReward);
        while (self && self->dailyRewardsMessage && self->dailyRewardsMessage->activeSelf()) {
            co_await engine::NextFrame{};
        }
    }

    const bool anyOffer = response.offlineGoldProgress || response.offlineTrainingProgress ||
                          response.offlinePlanetPatrolProgress;
    // Offered only by a plain check-in. One that already carries a choice is the claim itself, and
    // offering again would lead round in a circle.
    if (request.choice == Choice::NONE && response.offlineMinutes >= CloudHelper::MIN_OFFLINE_MINUTES && anyOffer) {
        co_await OfflineProgressScreen::Show(response.offlineMinutes, response.offlineGoldProgress,
                                             response.offlineTrainingProgress, response.offlinePlanetPatrolProgress);
    }

    // Uses the warnings this reply has just put on the player. WarningScreen::Show does nothing
    // without a screen, and IsShowing is then false, so the wait ends at once.
    if (WarningScreen::ShouldShow()) {
        WarningScreen::Show();
        while (WarningScreen::IsShowing()) co_await engine::NextFrame{};
    }

    // Comes last on purpose: callers such as ResumeGame count as busy until every screen above is
    // closed.
    if (request.then) request.then(response);
}

}  // namespace

void CheckInCalls::Awake() {
    OfflineClaim::current = this;
    // The listener tests this reference before it uses the component, which may be gone when the
    // event comes.
    const engine::Ref<CheckInCalls> self(this);
    storyListener_ = CloudHelper::onStoryStateChanged.Add([self](StoryState previous, StoryState ss) {
        if (self) self->OnStoryStateChanged(previous, ss);
    });
    // Coming back to the game asks the server where the player stands, unless no player exists
    // yet (the start screen checks in for itself).
    resumedListener_ = SaveFile::onApplicationResumed.Add([](float) {
        SaveFile* saveFile = SaveFile::instance;
        // Before the first login there is nothing to resume, and the later steps need both the
        // save file and the player.
        if (!CloudHelper::isLoggedIn || !saveFile || !Player::instance) return;
        // This is the save file's own flag; ResumeGame keeps a second one on CloudHelper. When
        // ResumeGame declines, it calls the failure callback, which lowers this one again.
        saveFile->isResumingGame = true;
        const engine::Ref<SaveFile> file(saveFile);
        ResumeGame(
            [file](const CheckInResponseData&) {
                if (!file) return;
                file->isResumingGame = false;
                SaveFile::UpdateMostRecentActiveTime();
            },
            [file] {
                if (file) file->isResumingGame = false;
            });
    });
}

void CheckInCalls::OnDestroy() {
    // Cleared only if it still points here, so a component that registered later keeps its place.
    if (OfflineClaim::current == this) OfflineClaim::current = nullptr;
    CloudHelper::onStoryStateChanged.Remove(storyListener_);
    SaveFile::onApplicationResumed.Remove(resumedListener_);
}

// The short form: first attempt, no failure callback. The player still sees the alerts.
void CheckInCalls::CheckIn(CheckInThen then, OfflineProgressChoice choice) {
    CheckIn(std::move(then), choice, 1, {});
}

// The braces fill CheckInRequest in the order of its fields, so reordering those would mix up the
// arguments. The last one, onRefused, stays empty.
void CheckInCalls::CheckIn(CheckInThen then, OfflineProgressChoice choice, int attemptNumber, Callback onFailure) {
    StartCheckIn({std::move(then), choice, attemptNumber, std::move(onFailure), {}});
}

// Hands the routine back and does not start it on CloudHelper::instance, so the caller decides
// what runs it.
engine::Routine CheckInCalls::_DoCheckIn(CheckInThen then, OfflineProgressChoice choice, int attemptNumber,
                                        Callback onFailure) {
    return CheckInRoutine({std::move(then), choice, attemptNumber, std::move(onFailure), {}});
}

// A check-in with a guard around it, so that one resume runs at a time. If there is no client, a
// resume is already running or the space dream doesn't allow it, onFailure runs at once and no
// call is made.
void CheckInCalls::ResumeGame(CheckInThen then, std::function<void()> onFailure, std::function<void()> onRefused) {
    CloudHelper* instance = CloudHelper::instance;
    if (!instance || instance->isResumingGame || !SpaceDreamController::ShouldAllowResumeGame()) {
        if (onFailure) onFailure();
        return;
    }
    // Stays up while the reward, offline and warning screens are open, because the success
    // callback runs after them. ApplyOfflineProgress relies on this to tell a resume from a start.
    instance->isResumingGame = true;
    const engine::Ref<CloudHelper> self(instance);
    auto clear = [self] {
        if (self) self->isResumingGame = false;
    };
    // The flag is cleared before then runs, so then may itself start another resume without being
    // declined.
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
                  [clear, onRefused] {
                      clear();
                      if (onRefused) onRefused();
                  }});
}

// Copies a reply that has been read into the client's shared values, the player, the combat screen
// and the story state, and returns what the routine still needs for its screens. The first
// check-in of a run also sets up looks and inventory, and isLoggedIn, still false at that point,
// tells it apart.
CheckInCalls::CheckInResponseData CheckInCalls::ApplyCheckInReply(const CloudHelper::CheckInReply& r) {
    Player* player = Player::instance;
    // Checked before the first write, so a missing player leaves everything as it was.
    if (!player) throw CloudHelper::ReadError("there is no player to apply the check-in to");
    const CloudHelper::ServerPlayerData& spd = r.spd;

    CloudHelper::idealNextZoneId = r.idealNextZoneId;
    CloudHelper::idealNextAreaId = r.idealNextAreaId;
    CloudHelper::idealNextStageId = r.idealNextStageId;
    CloudHelper::adjustedGearGoldBonusForStage = r.adjustedGearGoldBonusForStage;
    CloudHelper::goldAdRewardAmount = r.goldAdRewardAmount;
    CloudHelper::purchaseCosts = r.purchaseCosts;

    player->morvaneTokens = r.morvaneTokens;
    player->morvaneTokenDropsRemaining = r.morvaneTokenDropsRemaining;
    player->morvaneTokenAdRewardsRemaining = r.morvaneTokenAdRewardsRemaining;
    // This is a span still to run, unlike the nap time below, which is stored as a point in time.
    player->timeRemainingUntilNextMorvaneTokenDrop = static_cast<float>(r.secondsUntilNextMtDrop);

    // The game's own clock. The server's end times are converted to it with the server's time from
    // the same reply, and a plain span is just added: at 100 with 30 seconds to go, the next nap
    // is at 130. The chat screen compares muteEndTime with this same clock.
    const double now = engine::Time::realtimeSinceStartup();
    player->staminaPillEndTime = CloudHelper::ServerEndTimeToGameEndTime(r.serverTime, spd.staminaPillsEndTime);
    player->xpUpEndTime = CloudHelper::ServerEndTimeToGameEndTime(r.serverTime, spd.xpUpEndTime);
    player->neuroPillEndTime = CloudHelper::ServerEndTimeToGameEndTime(r.serverTime, spd.neuroPillsEndTime);
    player->soulOrbEndTime = CloudHelper::ServerEndTimeToGameEndTime(r.serverTime, spd.soulOrbEndTime);
    player->nextPowerNapTime = static_cast<float>(now + r.secondsUntilPowerNap);
    player->collectionBoostEndTime = CloudHelper::ServerEndTimeToGameEndTime(r.serverTime, spd.collectionBoostEndTime);
    player->overchargeEndTime = CloudHelper::ServerEndTimeToGameEndTime(r.serverTime, spd.overchargeEndTime);
    player->muteEndTime = CloudHelper::ServerEndTimeToGameEndTime(r.serverTime, spd.muteEndTime);
    player->lastPowerNapTime = CloudHelper::ServerEndTimeToGameEndTime(r.serverTime, spd.lastPowerNapTime);

    player->levelMeta = spd.levelMeta;
    player->revivance = spd.revivance;
    // A player with no name on the server gets an empty one.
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
    // Collections that already exist are synced with the server's record; a player without them
    // takes the record as it comes.
    if (!player->collections) {
        CollectionHelper::GetInstance().ApplyServerRecord(spd.collections);
    } else {
        CollectionHelper::GetInstance().SyncCollectionsWithServer(spd.collections);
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
    // A story step the server never heard of is sent again rather than undone.
    player->senseiState = CloudHelper::SenseiStateForCheckIn(spd.senseiState);
    // Kept as a set, so a skill listed twice counts once.
    player->skills = std::set<Character::Skill>(spd.skills.begin(), spd.skills.end());
    player->zoneCompletion = spd.zoneCompletion;
    player->SetRank(r.rank);
    player->warningPoints = spd.warningPoints;
    // Replaces the whole list, so a warning counts as read when the server says so.
    // WarningScreen::ShouldShow goes by this.
    player->warnings = spd.warnings;

    // The combat screen may not exist yet; the place is then not stored here. The stage's numbers
    // and its data are set together so that they match.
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
    if (player->powerLevel < player->basePowerLevel || !CloudHelper::isLoggedIn) player->powerLevel = player->basePowerLevel;

    // Only the first check-in of a run sets looks and inventory from this record; later ones leave
    // what the game holds.
    if (!CloudHelper::isLoggedIn) {
        // An empty hair name leaves the player's hair unchanged.
        if (!spd.hairName.empty()) {
            Hair* hair = Hair::Generate(spd.hairName);
            hair->SetColor(spd.hairColour);
            player->SetHair(hair);
        }
        player->SetUndies(spd.underwearType);
        InventoryCalls::SynchroniseInventory(spd);
    }

    CloudHelper::nextDrop = spd.nextDrop;
    // Called once the player's fields are filled in, so whatever reacts to the story sees the new
    // record and not the old one.
    CloudHelper::UpdateStoryState(r.storyState);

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

// The whole reply is read before any of it is applied, so one that can't be read throws while the
// player is still unchanged.
CheckInCalls::CheckInResponseData CheckInCalls::UpdatePlayerStateFromCheckInData(const Json& json) {
    return ApplyCheckInReply(CloudHelper::ReadCheckInReply(json));
}

void CheckInCalls::OnStoryStateChanged(StoryState previous, StoryState ss) {
    // Going from NOT_LOADED to a state is the story being loaded, not a step in it, so the
    // shopkeeper keeps his place in the dialogue.
    if (previous != StoryState::NOT_LOADED && Shopkeeper::instance) Shopkeeper::instance->ResetDialogueIndex();
    // The map opens from story state 1 on. Both branches set it fully, so a story that goes back
    // closes it again.
    if (static_cast<int>(ss) >= 1) {
        EnableHangingMap();
    } else {
        DisableHangingMap();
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
        // Comes after the flag and the label, so it works with the new values.
        interactive->Reset();
    }
}

}  // namespace

void CheckInCalls::EnableHangingMap() { SetHangingMap(hangingMap.get(), true); }
void CheckInCalls::DisableHangingMap() { SetHangingMap(hangingMap.get(), false); }

// Claims the offline progress with a second check-in that carries the player's choice. The reply
// is applied like any other; the callback then brings the running scene into line with it, which
// is needed only during a resume, and calls then in every case.
void CheckInCalls::ApplyOfflineProgress(Callback then, OfflineProgressChoice offlineChoice, Callback onFailure) {
    auto claimed = [then, offlineChoice](const CheckInResponseData& response) {
        CloudHelper* instance = CloudHelper::instance;
        Player* player = Player::instance;
        if (instance && instance->isResumingGame && player) {
            CombatScreen* combat = CombatScreen::instance;
            // The stage is set up again only if the claim moved the patrol on and the player is
            // alive in an active patrol fight. Anywhere else the numbers stored by the check-in
            // are enough.
            if (offlineChoice == Choice::PLANET_PATROL && response.offlinePlanetPatrolProgress &&
                response.offlinePlanetPatrolProgress->stageAdvances > 0 && combat &&
                combat->IsCombatScreenCurrentlyActive() && combat->IsZone(CombatScreen::Zone::PLANET_PATROL) &&
                player->health > 0) {
                // Runs on its own, so then is called without waiting for the reset to finish.
                instance->StartRoutine(ResetPlanetPatrolStage());
            }
            if (offlineChoice == Choice::TRAINING && response.offlineTrainingProgress) {
                const int lessons = response.offlineTrainingProgress->lessonAdvances;
                if (TrainingDoor::isPlayerInTrainingRoom) {
                    // New lessons can't be taught while the player is inside the gym, so he gains
                    // no experience there until he leaves. With no lessons gained the flag is
                    // cleared.
                    player->preventExpGains = lessons > 0;
                    // Set even when no lesson was gained. It looks up the player and the sensei
                    // when the exit happens, since either may be gone or replaced by then.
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
                    // Outside the gym nothing is in progress, so the sensei's state is loaded
                    // straight away.
                    HallSensei::LoadState(player->senseiState);
                    if (lessons >= 1 && GymSensei::instance) GymSensei::instance->UpdateState();
                }
            }
        }
        if (then) then();
    };
    // Goes through StartCheckIn and not ResumeGame, which would decline it while the resume that
    // made the offer is still running.
    StartCheckIn({claimed, offlineChoice, 1, std::move(onFailure), {}});
}

// Starts the patrol fight afresh on the new stage: ends a struggle, sets up the stage, then
// refills the player.
engine::Routine CheckInCalls::ResetPlanetPatrolStage() {
    // Held as a reference because the player may be destroyed during the one-second wait; it is
    // tested again before the refill.
    engine::Ref<Player> player(Player::instance);
    if (player && player->IsStruggling()) {
        // The struggle is ended on the player and on the meter, then given a second before the
        // stage changes under it.
        player->EndStruggle(true);
        StruggleMeter::EndStrugglePrematurely();
        co_await engine::Seconds(1);
    }
    // Uses the stage numbers ApplyCheckInReply has already stored, so this routine must not start
    // before the reply is applied.
    if (CombatScreen::instance) CombatScreen::instance->SetUpStage();
    if (!player) co_return;
    player->health = player->maxHealth;
    player->SetStamina(player->maxStamina);
    player->ki = player->maxKi;
    // Called last, once health has its new value.
    player->UpdateBloodiness();
}
