/*
 * Opens the gym door by the sensei's story state and sends the player to the place his current
 * lesson is held in. UpdateState decides whether the door is open, starts the flashing sign and
 * has UpdateGymState pick the destination. OnMovedToGym and OnLeftGym are the two ends of a visit,
 * and both go through DoGymSwap, which switches the lesson's scenery, camera shift and player
 * setup on or off. What entering changes, leaving has to put back, so the two branches must be
 * kept in step.
 */
#include "training/TrainingDoor.h"

#include "training/GymSensei.h"

#include "engine/Collider2D.h"
#include "engine/Log.h"
#include "engine/SceneStatics.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "combat/CombatScreen.h"
#include "fighters/Player.h"
#include "kit/Jukebox.h"
#include "server/CloudHelper.h"
#include "shell/AchievementEvents.h"
#include "shell/Game.h"
#include "shell/Parallax.h"
#include "training/GymSensei.h"
#include "training/TrainingMethod.h"

namespace {
// The constant exists for the registration that its initialiser performs; the callback puts the
// door's static fields back to their starting values.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] {
    TrainingDoor::isPlayerInTrainingRoom = false;
    TrainingDoor::doOnNextExit = nullptr;
    TrainingDoor::lastLeaveGymTime = 0;
});

// Without a player this is the enum's zero value, so callers need no null check of their own.
TrainingMode CurrentLesson() { return Player::instance ? Player::instance->trainingMode : TrainingMode{}; }

// Granted later through a routine on Game, so leaving the gym does not cancel it.
void GrantLater(Achievement achievement) {
    Game::WaitAnd(TrainingDoor::AREA_ACHIEVEMENT_DELAY, [achievement] { AchievementEvents::onEarned.Invoke(achievement); });
}

void SubmitGymEvent(const char* name) {
    CloudHelper::SubmitEventAnalyticsOnly(name, "TrainingMode", static_cast<int>(CurrentLesson()));
}
}  // namespace

void TrainingDoor::DoorStart() {
    // Until the hall sensei passes a state on, the player's record tells where the story stands.
    if (Player* player = Player::instance) senseiState = static_cast<SenseiState>(player->senseiState);
    // Runs after the state is loaded, so the base door does not start from a stale one.
    Door::DoorStart();
}

void TrainingDoor::LoadSenseiState(SenseiState state) {
    senseiState = state;
    UpdateState();
}

void TrainingDoor::UpdateState() {
    // The old value is kept so that the sound plays only when the door goes from closed to open,
    // not on each later update.
    const bool wasOpen = isOpen;
    // Open in every state but these three, so a state added to the enum opens the door unless it
    // is listed here.
    isOpen = senseiState != SenseiState::NOT_MET && senseiState != SenseiState::WAITING_IN_HALL &&
             senseiState != SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR;
    Door::UpdateState();
    if (isOpen && !wasOpen && senseiState == SenseiState::WAITING_IN_GYM) {
        if (auto* source = GetComponent<engine::AudioSource>()) source->Play();
    }
    Player* player = Player::instance;
    const CombatScreen* combat = CombatScreen::instance;
    const bool notStarted = player && combat &&
                            player->HasNotStartedTraining(combat->zoneNumber, combat->areaNumber, combat->stageNumber);
    if (isOpen && notStarted && object().activeInHierarchy()) {
        // UpdateState can run many times. Two flashing routines would toggle the same sign against
        // each other, so the old one is stopped first.
        signRoutine_.Stop();
        signRoutine_ = StartRoutine(DoFlashTrainingSign());
    }
    UpdateGymState();
}

// The destination is stored, not worked out on use, so this has to run again after the lesson
// changes. Lessons without a place of their own use the ordinary gym.
void TrainingDoor::UpdateGymState() {
    switch (CurrentLesson()) {
        case TrainingMode::UNDERWATER_1: transportTo = beachTrainingAnchor; break;
        case TrainingMode::PUNCHING_BOULDERS: transportTo = snowTrainingAnchor; break;
        case TrainingMode::PICKING_TOMATOES: transportTo = tomatoFieldsAnchor; break;
        case TrainingMode::SHADOW_TRAINING: transportTo = caveAnchor; break;
        default: transportTo = gymAnchor; break;
    }
}

// Flips whatever state the sign is in and ends by itself once the door is no longer active and
// enabled.
engine::Routine TrainingDoor::DoFlashTrainingSign() {
    while (isActiveAndEnabled()) {
        if (engine::Object* sign = litUpTrainingSign.get()) sign->SetActive(!sign->activeSelf());
        co_await engine::Seconds(SIGN_FLASH_TIME);
    }
}

void TrainingDoor::OnMovedToGym() {
    isPlayerInTrainingRoom = true;
    // Stopped before the sign is put out, or the next flip would light it again.
    signRoutine_.Stop();
    if (engine::Object* sign = litUpTrainingSign.get()) sign->SetActive(false);
    DoGymSwap(true);
    Player* player = Player::instance;
    // The early finish window is given only while the player is still at the level he started this
    // training at.
    if (player && player->level == player->startedTrainingAtLevel) {
        if (GymSensei* master = GymSensei::instance) master->UpdateEarlyFinishTime(EARLY_FINISH_WINDOW);
    }
    engine::Log::Info("TrainingDoor: The player is in the gym for lesson " +
                      TrainingMethod::ModeName(CurrentLesson()));
    SubmitGymEvent("EnterGym");
}

// The scenery is put back before the flag drops and before the exit callback runs, so the callback
// finds the player already out of the gym setup.
void TrainingDoor::OnLeftGym() {
    DoGymSwap(false);
    isPlayerInTrainingRoom = false;
    lastLeaveGymTime = static_cast<float>(engine::Time::realtimeSinceStartup());
    if (doOnNextExit) {
        // Moved out and cleared before the call, so it runs once, and a callback that sets a new
        // doOnNextExit does not have it wiped.
        auto once = std::move(doOnNextExit);
        doOnNextExit = nullptr;
        once();
    }
    SubmitGymEvent("ExitGym");
}

// Lessons without scenery of their own, and those whose scene object is not set, return early, so
// nothing is shifted and no achievement is granted for them.
void TrainingDoor::DoGymSwap(bool entering) {
    const TrainingMode lesson = CurrentLesson();
    engine::Object* gym = nullptr;
    engine::Vec3 shift{};
    switch (lesson) {
        case TrainingMode::UNDERWATER_1: gym = beachGym.get(); shift = UNDERWATER_PARALLAX_OFFSET; break;
        case TrainingMode::PUNCHING_BOULDERS: gym = snowGym.get(); shift = SNOW_GYM_PARALLAX_OFFSET; break;
        case TrainingMode::PICKING_TOMATOES: gym = tomatoFieldsGym.get(); shift = TOMATO_FIELDS_GYM_PARALLAX_OFFSET; break;
        case TrainingMode::SHADOW_TRAINING: gym = caveGym.get(); shift = CAVE_GYM_PARALLAX_OFFSET; break;
        default: return;
    }
    if (!gym) return;
    Game* game = Game::instance;
    engine::Camera* camera = game ? game->GetMainCamera() : nullptr;
    Parallax* follower = game ? game->GetParallax() : nullptr;
    Player* player = Player::instance;
    gym->SetActive(entering);
    if (follower) follower->DoUpdate();
    if (entering) {
        if (camera) camera->transform().Translate(shift);
        // Remembered so that leaving takes off exactly the shift that was added; it is zeroed
        // afterwards, so a second exit would move the camera by nothing.
        currentlyAppliedParallaxOffset = shift;
        switch (lesson) {
            case TrainingMode::UNDERWATER_1: GrantLater(Achievement::TRAIN_UNDER_WATER); break;
            case TrainingMode::PUNCHING_BOULDERS: GrantLater(Achievement::TRAIN_IN_SNOW); break;
            case TrainingMode::PICKING_TOMATOES: {
                // Runs two frames later, so the player and game are looked up again and not
                // captured from here.
                Game::WaitForFrames(2, [] {
                    if (Player::instance) Player::instance->CreateFirstPersonStateMachine();
                    if (Game::instance) Game::instance->DisableParallax();
                });
                if (game) {
                    game->HideControls();
                    if (engine::Object* social = game->socialButton.get()) social->SetActive(true);
                    game->ShowAdButtons();
                }
                if (player) {
                    player->DisableAura();
                    // Leaving this lesson turns the collider back on; the two must stay paired.
                    if (auto* box = player->GetComponent<engine::BoxCollider2D>()) box->SetEnabled(false);
                }
                GrantLater(Achievement::TRAIN_IN_FIELDS);
                if (Jukebox::instance) Jukebox::instance->Play(Jukebox::Song::RIDING_IN_TRUCK, false);
                break;
            }
            case TrainingMode::SHADOW_TRAINING:
                if (Jukebox::instance) Jukebox::instance->Play(Jukebox::Song::IN_THE_SHADOWS, false);
                if (player) {
                    // Lifts sprite masking from each of the player's animated parts for this
                    // lesson; on the way out UpdateAnimators is called for the same lesson.
                    for (const auto& animator : player->allAnimators) {
                        if (!animator) continue;
                        if (auto* r = animator->GetComponent<engine::SpriteRenderer>()) {
                            r->maskInteraction = engine::SpriteRenderer::MaskInteraction::NONE;
                        }
                    }
                }
                GrantLater(Achievement::TRAIN_IN_SHADOWS);
                break;
            default: break;
        }
    } else {
        if (lesson == TrainingMode::PICKING_TOMATOES) {
            if (player) {
                // Undoes the field's setup: collider, state machine, controls and parallax. The
                // combat state machine is created before Idle is played, so the animation goes to
                // the new one.
                if (auto* box = player->GetComponent<engine::BoxCollider2D>()) box->SetEnabled(true);
                // Out of the first-person view: he walks and fights again, and the camera follows.
                player->CreateCombatStateMachine();
                player->Play("Idle");
            }
            if (game) {
                game->ShowControls();
                game->EnableParallax();
            }
        }
        if (lesson == TrainingMode::SHADOW_TRAINING && player) player->UpdateAnimators();
        if (camera) camera->transform().Translate(-currentlyAppliedParallaxOffset);
        currentlyAppliedParallaxOffset = {};
    }
    // Comes last, after the camera has been shifted either way, so the parallax is reset with the
    // camera in its final place.
    if (follower) follower->Reset(false);
}
