// How a lesson ends and the next begins: the exercises' successes and failures, finishing the lesson
// on the server (one completion at a time, retried, then offered again by an alert), the belts,
// skill and power-up limit it brings, the master's walks out and back, buying the next lesson for
// gold, the early-finish window and the progress display.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "combat/CombatScreen.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "fighters/AntiCheat.h"
#include "fighters/Player.h"
#include "items/ShopList.h"
#include "kit/AlertMessage.h"
#include "kit/Extensions.h"
#include "server/CloudHelper.h"
#include "shell/AchievementEvents.h"
#include "shell/CutsceneBars.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "statemachine/ManagePowerUp.h"
#include "training/GymSensei.h"
#include "training/TrainingCalls.h"
#include "training/TrainingDoor.h"

namespace {

// Turns an exercise's outcome into a remark or a finished lesson, and takes the player on to the
// next one. A passing success runs through DoTrainingFinished and TryComplete to the server, and
// its reply starts OnTrainingFinish; DoAdvanceLesson takes the gold, asks for the upgrade and
// rebuilds the gym through UpdateState. isInMiddleOfTrainingFinishedSpeech blocks buying and
// further reactions while a lesson is being finished, and isLeavingForNecromancerNap links the
// finish routine with the walk out. The routines read Player::instance again after waits, since
// the player may have gone meanwhile.
constexpr Lang::File TEXTS = Lang::File::SENSEI_TRAINING;
constexpr float VICTORY_VOLUME = 0.6f;
constexpr float SKILL_PAUSE = 3.5f;
constexpr float FINISH_PAUSE = 0.5f;
constexpr float RETURN_PAUSE = 3;
constexpr float EARLY_RETURN_PAUSE = 1.5f;
constexpr float AFTER_ADVANCE_PAUSE = 1;
constexpr float PLAYER_BESIDE_MASTER = 5;
// The forest is the third area of the first zone.
constexpr int MASH_CITY_FOREST_AREA = 2;

// Only these four lessons bring a belt; for the rest the empty result means no achievement is
// raised.
std::optional<Achievement> BeltOf(TrainingMode mode) {
    switch (mode) {
        case TrainingMode::BOXING_BAG_1: return Achievement::WHITE_BELT;
        case TrainingMode::BOXING_BAG_2: return Achievement::YELLOW_BELT;
        case TrainingMode::BOXING_BAG_3: return Achievement::BLUE_BELT;
        case TrainingMode::SHADOW_TRAINING: return Achievement::BLACK_BELT;
        default: return std::nullopt;
    }
}

std::vector<std::string> AdvanceKeys() { return {"ADVANCE_LESSON"}; }

// Without a combat screen the answer is no.
bool IsInMashCityForest() {
    const CombatScreen* combat = CombatScreen::instance;
    return combat && combat->IsZone(CombatZone::MASH_CITY) && combat->areaNumber == MASH_CITY_FOREST_AREA;
}

}  // namespace

// ===== Successes and failures ====================================================================================

bool GymSensei::PassesLesson() const {
    const Player* player = Player::instance;
    // A lesson already passed does not pass again, which sends TrainingSuccess to the mastery
    // lines.
    if (!player || player->trainingModePassed) return false;
    // Reaching the target exactly is enough: level 20 passes a target of 20. With
    // finishOnFirstSuccess the level does not matter.
    return player->gymMeta.finishOnFirstSuccess || player->level >= player->gymMeta.targetLevel;
}

void GymSensei::TrainingSuccess() {
    Player* player = Player::instance;
    // Ignores a report that arrives while the gym is still set up for another lesson.
    if (!player || loadedTrainingMode != player->trainingMode) return;
    if (TrainingDoor::isPlayerInTrainingRoom) {
        if (Prefabs* prefabs = Prefabs::instance) player->PlaySound(prefabs->smallTrainingVictorySound, VICTORY_VOLUME, 1);
    }
    const bool passes = PassesLesson();
    const bool powerUpPass = passes && player->trainingMode == Mode::POWERING_UP;
    // Off screen, the outcome is only noted and the lesson is not finished yet; Update calls
    // ReleaseDelayedSpeech each frame. There is room for one outcome, so a later one replaces it.
    // A power-up pass goes ahead even when he is out of sight.
    if (!IsRendered() && !powerUpPass) {
        delayedSpeech = DelayedSpeech::SUCCESS;
        return;
    }
    // Keeps a further success from starting a second completion while the first is being finished.
    if (isInMiddleOfTrainingFinishedSpeech) return;
    if (powerUpPass && isLeavingForNecromancerNap) {
        // Caught on his way out: he turns back.
        isLeavingForNecromancerNap = false;
        // With the flag already cleared, DoLeavingForNecromancerNap will not send him away even if
        // its walk ends now.
        StopWalking();
        CancelTalking();
        FacePlayer();
        Vomit();
        // Opens a long window so that the finish, which waits for the server, can still count as
        // early in OnTrainingFinish.
        earlyFinishTime = engine::Time::realtimeSinceStartup() + CAUGHT_ON_THE_WAY_OUT_SECONDS;
    }
    if (player->trainingModePassed) {
        GenericSpeech("MASTERY", genericMasteryIndex, [this](int i) { genericMasteryIndex = i; });
    } else if (passes) {
        DoTrainingFinished();
    } else {
        SmartSpeech(
            "SUCCESS", specificSuccessIndex, [this](int i) { specificSuccessIndex = i; }, genericSuccessIndex,
            [this](int i) { genericSuccessIndex = i; });
    }
}

void GymSensei::TrainingFail() {
    if (!IsRendered()) {
        delayedSpeech = DelayedSpeech::FAILURE;
        return;
    }
    const Player* player = Player::instance;
    // Below 95 percent of the maximum he points at the power instead: with a maximum of 1000,
    // anything under 950. The failure lines do not move on in that case.
    if (player &&
        player->powerLevel < ManagePowerUp<Player>::GetPlayerMaxPowerExcludingSoulFist() * engine::Decimal(NOT_MAX_POWER_SHARE)) {
        Talk(TEXTS, false, true, {"NOT_MAX_POWER"});
        return;
    }
    SmartSpeech(
        "FAILURE", specificFailureIndex, [this](int i) { specificFailureIndex = i; }, genericFailureIndex,
        [this](int i) {
            // Starting his generic failure lines over is a feat of its own.
            if (i == 1 && masterMode == MasterMode::SENSEI && genericFailureIndex >= 2) {
                // The old index is still stored here, so a new 1 after an old 2 or more means the
                // list began again. The first step from 0 to 1 does not count.
                AchievementEvents::onEarned(Achievement::FAILURE);
            }
            genericFailureIndex = i;
        });
}

// Stores the end of the window in real time, which runs on while the game is paused. At 100
// seconds since start-up, 18 gives 118.
void GymSensei::UpdateEarlyFinishTime(float seconds) {
    earlyFinishTime = engine::Time::realtimeSinceStartup() + seconds;
}

// ===== Finishing a lesson ===========================================================================================

void GymSensei::DoTrainingFinished() {
    // Raised before the zone is refreshed, so that refresh already turns the buttons off.
    isInMiddleOfTrainingFinishedSpeech = true;
    ReZoneIfInside();
    // The new number makes replies, retries and alert buttons of any earlier completion
    // ineffective.
    const int completion = ++completion_;
    completionTries_ = 0;
    completionApplied_ = false;
    completionInFlight_ = false;
    const engine::Ref<GymSensei> self(this);
    auto start = [self, completion] {
        if (self) self->TryComplete(completion);
    };
    // With AntiCheat present the call waits for its experience sync; otherwise it goes out at
    // once.
    if (AntiCheat* antiCheat = AntiCheat::instance) {
        antiCheat->DoAfterExpSync(true, std::move(start));
    } else {
        start();
    }
}

void GymSensei::TryComplete(int completion) {
    // Only the latest completion, only until a reply of it applied, and one call of it at a time:
    // a reply arriving late must not finish the lesson a second time.
    if (completion != completion_ || completionApplied_ || completionInFlight_) return;
    // Counted before the call, so the failure handler below sees the attempt that has just failed.
    ++completionTries_;
    completionInFlight_ = true;
    const engine::Ref<GymSensei> self(this);
    // The three handlers are, in order: success, a failure that is retried, and a failure that
    // goes straight to the alert. Each drops out if the gym master is gone or a newer completion
    // has begun.
    TrainingCalls::CompleteTraining(
        [self, completion](std::optional<CharacterSkill> skill, int powerUpLimit) {
            if (!self || completion != self->completion_) return;
            self->completionInFlight_ = false;
            if (self->completionApplied_) return;
            // Set before the routine starts, so no other reply or retry of this completion can
            // start it again.
            self->completionApplied_ = true;
            self->finishRoutine_.Stop();
            self->finishRoutine_ = self->StartRoutine(self->OnTrainingFinish(skill, powerUpLimit));
        },
        [self, completion] {
            if (!self || completion != self->completion_) return;
            self->completionInFlight_ = false;
            if (self->completionApplied_) return;
            // Failures of attempts 1, 2 and 3 each lead to another try after the delay; the fourth
            // brings up the alert. The count is not reset for the alert's button, so each press
            // then buys a single attempt.
            if (self->completionTries_ <= AUTOMATIC_COMPLETION_RETRIES) {
                Game::WaitAnd(COMPLETION_RETRY_DELAY, [self, completion] {
                    if (self) self->TryComplete(completion);
                });
            } else {
                self->ShowCompletionAlert(completion);
            }
        },
        [self, completion] {
            if (!self || completion != self->completion_) return;
            self->completionInFlight_ = false;
            if (!self->completionApplied_) self->ShowCompletionAlert(completion);
        });
}

void GymSensei::ShowCompletionAlert(int completion) {
    const engine::Ref<GymSensei> self(this);
    // Carries the same completion number, so pressing the button after a newer completion has
    // begun does nothing.
    auto tryAgain = [self, completion] {
        if (self) self->TryComplete(completion);
    };
    if (AlertMessage* alert = AlertMessage::instance) {
        alert->ShowMessage(COMPLETION_ERROR, TRY_AGAIN_LABEL, std::move(tryAgain));
    } else {
        engine::Log::Error(std::string("GymSensei: ") + COMPLETION_ERROR);
    }
}

engine::Routine GymSensei::OnTrainingFinish(std::optional<CharacterSkill> skill, int powerUpLimit) {
    CloudHelper::OnTrainingCompleted();
    Player* player = Player::instance;
    if (!player) co_return;
    // From here PassesLesson answers false, and the upgrade check can succeed once the speech is
    // over.
    player->trainingModePassed = true;
    // Kept for the whole routine, because the player's mode may move on during the waits below.
    const Mode mode = player->trainingMode;
    const double now = engine::Time::realtimeSinceStartup();
    // Early needs an open window and a lesson below the highest one ever started, so only a
    // repeated lesson qualifies. A player whose highest is lesson 6 can finish lesson 5 early, but
    // never lesson 6 itself.
    const bool early = earlyFinishTime > 0 && now <= earlyFinishTime &&
                       static_cast<int>(mode) < player->highestTrainingModeStarted;

    engine::Log::Info("GymSensei: Lesson " + TrainingMethod::ModeName(mode) + " passed" + (early ? " early" : ""));
    if (const auto belt = BeltOf(mode)) AchievementEvents::onEarned(*belt);
    if (mode == Mode::BOXING_BAG_2) {
        // His nap: he walks out after his speech.
        isLeavingForNecromancerNap = true;
        // The bars, the pause and the hidden controls last through his speech; DoAdvanceLesson,
        // run as part of his leaving, undoes all three.
        if (CutsceneBars* bars = CutsceneBars::instance) bars->Show();
        player->PausePlayer();
        if (Game* game = Game::instance) game->HideControls();
    }
    co_await engine::Seconds(FINISH_PAUSE);

    if (skill && (player = Player::instance)) {
        const bool learned = player->LearnSkill(*skill);
        // The pause is only for a skill that was really new, and is skipped on an early finish.
        if (learned && !early) co_await engine::Seconds(SKILL_PAUSE);
    }
    // The limit is only ever raised here; a lower value from the server leaves the player's own in
    // place.
    if ((player = Player::instance) && player->powerUpLimit < powerUpLimit) player->powerUpLimit = powerUpLimit;

    if (mode == Mode::POWERING_UP) {
        // Decides whether the master returns to the gym now. If none of the three holds, he stays
        // where he is and the option stays hidden.
        const bool comesBack = IsInMashCityForest() ||
                               (player && player->GetHighestCompletedStageForZone(1).area > 1) || early;
        if (comesBack) {
            co_await engine::Seconds(early ? EARLY_RETURN_PAUSE : RETURN_PAUSE);
            if (isTalking) CancelTalking();
            if (currentSenseiState == SenseiState::NECROMANCER_NAP) {
                // Must come before he is placed at the door, since loading the state runs
                // SetPosition and would move him again.
                ChooseSenseiState(SenseiState::STANDARD);
                // Without a door he appears at his resting place and the walk below has no
                // distance to cover.
                const float doorX = gymExitDoor ? gymExitDoor->transform().position().x : originalPosition.x;
                transform().SetPosition({doorX, originalPosition.y, originalPosition.z});
            }
            CloudHelper::UpdateSenseiState(SenseiState::STANDARD);
            co_await DoWalkTo(originalPosition.x);
            // The rebuild left this option hidden for POWERING_UP. The label appears now, but
            // buying stays off until the finishing flag is cleared at the end.
            ToggleAdvanceGymOption(true);
        }
    }

    co_await GiveTrainingFinishedSpeech(early);

    if (isLeavingForNecromancerNap) {
        napRoutine_.Stop();
        // The nap routine ends by clearing the flag that the loop below waits for. TrainingSuccess
        // can clear it too, when he is caught on the way.
        napRoutine_ = StartRoutine(DoLeavingForNecromancerNap());
        while (isLeavingForNecromancerNap) co_await engine::NextFrame();
        // If he was caught, the nap routine may still be in the middle of its walk and must not go
        // on.
        napRoutine_.Stop();
        // The finishing flag is left alone here: either the nap routine has cleared it or a newer
        // completion has raised it for itself.
        co_return;
    }
    if (mode == Mode::COMPRESS_KI_1) {
        if (gymExitDoor) co_await DoWalkTo(gymExitDoor->transform().position().x);
        // The lesson is checked again after the walk, because a rebuild for another lesson would
        // already have given him a new place.
        if (Player::instance && Player::instance->trainingMode == Mode::COMPRESS_KI_1) transform().SetPosition({0, 0, 0});
    }
    // Cleared before the zone refresh, which reads it to turn the buttons back on.
    isInMiddleOfTrainingFinishedSpeech = false;
    ReZoneIfInside();
}

engine::Routine GymSensei::DoLeavingForNecromancerNap() {
    // The advance and its speeches come before the walk. Should the advance fail he still leaves,
    // and AdvanceMissedNapLesson tries again at the next entry.
    co_await DoAdvanceLesson();
    if (gymExitDoor) co_await DoWalkTo(gymExitDoor->transform().position().x);
    if (isLeavingForNecromancerNap) {
        // The state is chosen first and the leaving flag cleared last, as OnTrainingFinish goes on
        // the moment that flag drops.
        ChooseSenseiState(SenseiState::NECROMANCER_NAP);
        isInMiddleOfTrainingFinishedSpeech = false;
        isLeavingForNecromancerNap = false;
    }
}

// ===== Buying the next lesson ===========================================================================================

void GymSensei::AdvanceLesson() {
    // Guards the button only. The nap calls DoAdvanceLesson directly, since it pays nothing and
    // starts while the finishing flag would refuse it.
    if (!IsUpgradeEnabled()) return;
    advanceRoutine_.Stop();
    advanceRoutine_ = StartRoutine(DoAdvanceLesson());
}

engine::Routine GymSensei::DoAdvanceLesson() {
    Player* player = Player::instance;
    if (!player) co_return;
    CutsceneBars* bars = CutsceneBars::instance;
    if (bars && !bars->IsAlreadyShowing()) bars->Show();
    CancelTalking();
    if (Interactive* own = interactive.get()) {
        // Stops a second press from buying again while this purchase is under way.
        own->AEnabled = false;
        own->Reset();
    }
    player->PausePlayer();
    Game* game = Game::instance;
    if (game) game->HideControls();

    // Noted now, because the player's lesson may be the next one by the time it would matter
    // again.
    const bool napAdvance = player->trainingMode == Mode::BOXING_BAG_2;
    // What was taken is what is given back on failure, whatever the cost reads by then.
    BigNumber taken;
    if (!napAdvance) {
        co_await DoTalk(TEXTS, true, AdvanceKeys());
        if ((player = Player::instance)) {
            // The cost is read after the speech, at the moment the gold is taken.
            taken = player->GetGymAdvanceCost();
            player->gold -= taken;
        }
    }
    if ((game = Game::instance)) game->FadeCameraOut();

    // The queue's time-out counts as a failure, so the screen never stays black. The outcome is
    // shared, as the routine may be stopped before the answer comes.
    struct Outcome {
        bool answered = false;
        bool failed = false;
    };
    const auto outcome = std::make_shared<Outcome>();
    TrainingCalls::UpgradeGym([outcome] { outcome->answered = true; },
                              [outcome] {
                                  // Set before answered, so the waiting loop cannot leave without
                                  // seeing the failure.
                                  outcome->failed = true;
                                  outcome->answered = true;
                              });
    while (!outcome->answered) co_await engine::NextFrame();
    const bool failed = outcome->failed;

    // Runs while the screen is dark, and after a failure too, rebuilding for whatever lesson the
    // player then has. It also clears the finishing flag left by the lesson before.
    UpdateState();
    UpdateEarlyFinishTime(EARLY_FINISH_SECONDS);
    // Needs the rebuild first, as the player is placed relative to the master's new position.
    PlacePlayerForLesson();

    if ((game = Game::instance)) game->FadeCameraIn();
    // Player, controls and bars are given back whether or not the upgrade worked; leaving earlier
    // would keep the player paused.
    if ((player = Player::instance)) player->Unpause();
    if ((game = Game::instance)) game->ShowControls();
    if ((bars = CutsceneBars::instance)) bars->Hide();
    co_await engine::Seconds(AFTER_ADVANCE_PAUSE);

    if (failed) {
        if ((player = Player::instance)) player->gold += taken;
        co_await GiveUpgradeFailedSpeech();
        co_return;
    }
    ShopList::RefreshShopOnNextOpen();
    // If the new lesson was already passed during the pause, the welcome is dropped in favour of
    // the finishing speech. While he is leaving for his nap it is given regardless.
    if (!isInMiddleOfTrainingFinishedSpeech || isLeavingForNecromancerNap) co_await GiveTrainingWelcomeSpeech();
}

void GymSensei::PlacePlayerForLesson() {
    Player* player = Player::instance;
    if (!player) return;
    const engine::Vec3 at = player->transform().position();
    // Only x changes: with the master at 40 the player stands at 45, at his own height and depth.
    player->transform().SetPosition({transform().position().x + PLAYER_BESIDE_MASTER, at.y, at.z});
    TrainingDoor* door = TrainingDoor::instance;
    if (!door || !IsAreaGymLesson(player->trainingMode)) return;
    engine::Ref<engine::Object> anchor;
    switch (player->trainingMode) {
        case Mode::UNDERWATER_1: anchor = door->beachTrainingAnchor; break;
        case Mode::PUNCHING_BOULDERS: anchor = door->snowTrainingAnchor; break;
        case Mode::PICKING_TOMATOES: anchor = door->tomatoFieldsAnchor; break;
        // Only SHADOW_TRAINING gets here, as the other area lessons have cases and the rest
        // returned above.
        default: anchor = door->caveAnchor; break;
    }
    // Replaces the place beside the master completely; with an empty anchor the player stays
    // there.
    if (anchor) player->transform().SetPosition(anchor->transform().position());
    door->OnMovedToGym();
}

// ===== Progress ===================================================================================================

float GymSensei::GymProgress(bool passed, int level, int startedAtLevel, int targetLevel) {
    if (passed) return 100;
    const int span = targetLevel - startedAtLevel;
    // Covers a target at or below the starting level, which would otherwise divide by zero or turn
    // the sign round.
    if (span < 1) return 99;
    const float p = static_cast<float>(level - startedAtLevel) / static_cast<float>(span);
    if (p < 0) return 0;
    // From level 10 to a target of 20, level 15 shows 50. Level 20 without a pass is held at 99,
    // so 100 appears only once the lesson is passed.
    return 100 * std::min(p, 0.99f);
}

void GymSensei::UpdateGymProgressText() {
    engine::Text* text = gymProgressText.get();
    const Player* player = Player::instance;
    if (!text || !player) return;
    const float value =
        GymProgress(player->trainingModePassed, player->level, player->startedTrainingAtLevel, player->gymMeta.targetLevel);
    text->text = Extensions::FormatWholeNumber(value);
}
