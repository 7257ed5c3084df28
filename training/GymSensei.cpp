// The gym master's set-up: the gym rebuilt for the lesson, his options, the save hook, entering and
// leaving the gym.
#include "kit/TextCase.h"
#include "training/GymSensei.h"

#include <cctype>
#include <string>

#include "engine/Log.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "engine/Slots.h"
#include "fighters/Animation.h"
#include "fighters/Paperdoll.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"
#include "training/PracticeTraining.h"
#include "training/TapTraining.h"
#include "training/PunchingBag.h"
#include "training/TrainingDoor.h"

// Builds the gym around the player's lesson and keeps the master's overlay in step with it.
// UpdateState copies the player's training mode into loadedTrainingMode, switches everything off,
// then turns on what that lesson needs; his position, the figure on show and the upgrade check all
// read that copy afterwards. Start must note his resting place before the first rebuild. Button
// changes pass through ToggleAdvanceGymOption and OnZoneUpdate, which also decides on the price
// tag. Entering the gym rebuilds it if the lesson has changed and sets the level baseline from
// which FlushLevelUpsEvent reports gains.
engine::Event<SenseiState> GymSensei::onSenseiStateChosen;

namespace {

// The variable exists for its initialiser, which registers the clean-up as the program starts. The
// event is static and would otherwise keep handlers of objects that are gone.
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { GymSensei::onSenseiStateChosen.Clear(); });

void SetActive(const engine::Ref<engine::Object>& o, bool active) {
    if (engine::Object* object = o.get()) object->SetActive(active);
}

// Switches the object that carries the component, so everything on that object goes on or off with
// it.
template <typename C>
void SetComponentObjectActive(const engine::Ref<C>& c, bool active) {
    if (C* component = c.get()) component->object().SetActive(active);
}

// What a lesson puts live, by its row of the gym's table.
struct LessonRow {
    GymSensei::MasterMode master = GymSensei::MasterMode::SENSEI;
    // Whether "Next Lesson" gets its label when the gym is built. UpdateState overrides it for
    // POWERING_UP.
    bool nextLesson = true;
};

LessonRow RowOf(TrainingMode mode) {
    using M = GymSensei::MasterMode;
    switch (mode) {
        // After either of these two lessons the master walks out himself. The first also advances
        // the player free of charge, so neither row offers the button.
        case TrainingMode::BOXING_BAG_2:
        case TrainingMode::COMPRESS_KI_1: return {M::SENSEI, false};
        case TrainingMode::SLAPPING_WATER: return {M::WAVE, true};
        case TrainingMode::UNDERWATER_1: return {M::WAVE, false};
        case TrainingMode::BREAKING_METAL_PLANKS: return {M::GUT, true};
        case TrainingMode::PUNCHING_BOULDERS: return {M::GUT, false};
        case TrainingMode::NAPPING: return {M::FANG, true};
        case TrainingMode::PICKING_TOMATOES: return {M::FANG, false};
        case TrainingMode::BALANCING_2: return {M::SHADOW, true};
        case TrainingMode::SHADOW_TRAINING: return {M::SHADOW, false};
        default: return {M::SENSEI, true};
    }
}

}  // namespace

// The lessons that have an anchor of their own outside the main room. They get the "Leave" button,
// and both master and player are placed by anchor. Sharing a master is not enough:
// BREAKING_METAL_PLANKS uses GUT like PUNCHING_BOULDERS but stays in the main gym.
bool GymSensei::IsAreaGymLesson(Mode mode) {
    return mode == Mode::UNDERWATER_1 || mode == Mode::PUNCHING_BOULDERS || mode == Mode::PICKING_TOMATOES ||
           mode == Mode::SHADOW_TRAINING;
}

// ===== Life ==========================================================================================

void GymSensei::Awake() {
    const engine::Ref<GymSensei> self(this);
    auto flush = [self] {
        if (self) self->FlushLevelUpsEvent();
    };
    // A paused or unfocused game may be closed without another chance to report, so levels gained
    // so far are sent at both moments. The ids are kept for OnDestroy.
    pausedListener_ = SaveFile::onApplicationPaused.Add(flush);
    focusLostListener_ = SaveFile::onFocusLost.Add(flush);
}

void GymSensei::Start() {
    masterMode = MasterMode::SENSEI;
    // Must come before UpdateState: SetPosition returns him to this point on each call, and it
    // would still be the zero vector.
    originalPosition = transform().position();
    if (!interactiveCollider) interactiveCollider = GetComponent<engine::BoxCollider2D>();
    // The underwater lesson shifts the collider, and each rebuild needs this value to put it back.
    if (engine::BoxCollider2D* box = interactiveCollider.get()) defaultInteractiveColliderOffset = box->offset;
    if (Player* player = Player::instance) currentSenseiState = static_cast<SenseiState>(player->senseiState);
    if (Interactive* own = interactive.get()) {
        const engine::Ref<GymSensei> self(this);
        // A handler already set on the overlay is kept; the default is added only to an empty
        // event. The same holds for B below.
        if (!own->OnAPress) {
            engine::Event<> advance;
            advance.Add([self] {
                if (self) self->AdvanceLesson();
            });
            own->OnAPress = std::move(advance);
        }
        if (!own->OnBPress) {
            engine::Event<> leave;
            leave.Add([self] {
                if (self) self->LeaveGym();
            });
            own->OnBPress = std::move(leave);
        }
    }
    triggerZone = GetComponent<TriggerZone>();
    if (TriggerZone* zone = triggerZone.get()) {
        const engine::Ref<GymSensei> self(this);
        // The handler holds a Ref and tests it, so a call after the master is gone does nothing.
        zoneSubscription_ = zone->Subscribe([self](bool active) {
            if (self) self->OnZoneUpdate(active);
        });
    }
    UpdateState();
    // Comes after UpdateState, which zeroes most of the line indices and would wipe any that
    // OnSaveFile had loaded before it.
    SaveFile::Subscribe(SaveFile::Drink(this, &GymSensei::OnSaveFile));
}

void GymSensei::OnDestroy() {
    SaveFile::onApplicationPaused.Remove(pausedListener_);
    SaveFile::onFocusLost.Remove(focusLostListener_);
    if (TriggerZone* zone = triggerZone.get()) zone->Unsubscribe(zoneSubscription_);
    SaveFile::Unsubscribe(SaveFile::Drink(this, &GymSensei::OnSaveFile));
}

// One hook serves both directions: loading copies the record into the fields, saving copies the
// fields into the record. A new index has to be added to both halves, or it is lost on one of the
// two ways.
void GymSensei::OnSaveFile(SaveFile::Data& record, bool isLoading) {
    if (isLoading) {
        genericGreetingIndex = record.gymSenseiGreetingIndex;
        genericSuccessIndex = record.gymSenseiGenericSuccessIndex;
        specificSuccessIndex = record.gymSenseiSpecificSuccessIndex;
        genericMasteryIndex = record.gymSenseiGenericMasteryIndex;
        genericFailureIndex = record.gymSenseiGenericFailureIndex;
        specificFailureIndex = record.gymSenseiSpecificFailureIndex;
        return;
    }
    record.gymSenseiGreetingIndex = genericGreetingIndex;
    record.gymSenseiGenericSuccessIndex = genericSuccessIndex;
    record.gymSenseiSpecificSuccessIndex = specificSuccessIndex;
    record.gymSenseiGenericMasteryIndex = genericMasteryIndex;
    record.gymSenseiGenericFailureIndex = genericFailureIndex;
    record.gymSenseiSpecificFailureIndex = specificFailureIndex;
}

void GymSensei::Update() {
    Sensei::Update();
    UpdateSpeakPosition();
    // The text is only worked out while the panel is up; OnExitGym hides the panel and so stops
    // the work.
    if (gymProgressPanel && gymProgressPanel->activeSelf()) UpdateGymProgressText();
    ExhaustionWarning();
    ReleaseDelayedSpeech();
}

// ===== The gym for the lesson ==========================================================================

void GymSensei::UpdateState() {
    ++stateUpdates;
    Player* player = Player::instance;
    // Without a player the gym is built for the first lesson. From here on this copy, not the
    // player's own field, says what the gym is set up for.
    loadedTrainingMode = player ? player->trainingMode : Mode::BOXING_BAG_1;
    // Speech and walking belong to the lesson before. A walk left running would go on moving him
    // after SetPosition has placed him.
    CancelTalking();
    StopWalking();

    // Reactions start from their first line in each lesson. The greeting index is left out, so
    // greetings carry on where they were.
    genericSuccessIndex = specificSuccessIndex = genericMasteryIndex = 0;
    genericFailureIndex = specificFailureIndex = 0;
    isInMiddleOfTrainingFinishedSpeech = false;

    // Everything goes off first, so each case below only has to switch on its own things and
    // nothing of the last lesson stays behind.
    SetComponentObjectActive(pBag, false);
    SetComponentObjectActive(trainingMat, false);
    SetComponentObjectActive(slapWaterTrainingZone, false);
    SetActive(beachGym, false);
    SetActive(snowGym, false);
    SetActive(tomatoFieldsGym, false);
    SetActive(caveGym, false);

    SwapMasterMode(MasterMode::SENSEI);
    SetPosition();
    if (engine::BoxCollider2D* box = interactiveCollider.get()) box->offset = defaultInteractiveColliderOffset;
    if (TrainingDoor* door = TrainingDoor::instance) door->UpdateGymState();

    engine::Log::Info("GymSensei UpdateState. Training mode: " + TrainingMethod::ModeName(loadedTrainingMode));

    const Mode mode = loadedTrainingMode;
    const LessonRow row = RowOf(mode);
    // The three plank lessons share one exercise and differ only in colour. The count is set back
    // to 3 on each rebuild, before the mat goes live.
    const auto bricks = [this](engine::Color32 colour) {
        if (BreakBricksTraining* planks = planksTraining.get()) {
            planks->brickCount = 3;
            planks->brickColor = colour;
        }
        EnableTrainingMat(planksTraining.get());
    };
    // A stand-in's pose, one frame after the set-up: his whole body plays it.
    const auto pose = [](engine::Ref<engine::Object> figure, std::string state) {
        // This is queued before SwapMasterMode below has switched the figure on, so the pose waits
        // one frame. The figure may be gone by then, hence the test inside.
        Game::WaitForFrames(1, [figure, state] {
            if (!figure) return;
            if (auto* body = figure->GetComponent<Paperdoll>()) {
                body->Play(state);
            } else if (auto* a = figure->GetComponentInChildren<engine::Animator>(true)) {
                // Used when the figure has no Paperdoll; with neither component nothing is played.
                a->Play(state);
            }
        });
    };
    switch (mode) {
        case Mode::BOXING_BAG_1: EnableBoxingBag(1); break;
        case Mode::RUBBER_BALL: EnableTrainingMat(rubberBallTraining.get()); break;
        case Mode::BREAKING_PLANKS_1: bricks(BreakBricksTraining::PLANK_COLOR); break;
        case Mode::IGNITE_KI: EnableTrainingMat(blastTraining.get()); break;
        case Mode::BOXING_BAG_2: EnableBoxingBag(2); break;
        case Mode::POWERING_UP: EnableTrainingMat(powerUpTraining.get()); break;
        case Mode::WEIGHT_LIFTING_1: EnableTrainingMat(liftKarlTraining.get()); break;
        case Mode::BALANCING_1: EnableTrainingMat(balancingTraining.get()); break;
        case Mode::BREAKING_PLANKS_2: bricks(BreakBricksTraining::BRICK_COLOR); break;
        case Mode::BOXING_BAG_3: EnableBoxingBag(3); break;
        case Mode::COMPRESS_KI_1: EnableTrainingMat(energyBeamTraining.get()); break;
        case Mode::SLAPPING_WATER: EnableSlapWaterTrainingZone(slappingWaterTraining.get()); break;
        case Mode::UNDERWATER_1:
            // Replaces the default offset that was restored above, for this lesson only.
            if (engine::BoxCollider2D* box = interactiveCollider.get()) box->offset = UNDERWATER_COLLIDER_OFFSET;
            pose(waveFistMaster, Animation::SITTING_IN_THRONE);
            break;
        case Mode::BREAKING_METAL_PLANKS: bricks(BreakBricksTraining::METAL_COLOR); break;
        case Mode::PUNCHING_BOULDERS:
            // The boulder gets the whole target maximum, where a boxing bag gets only
            // BAG_POWER_SHARE of it. Both power values are set, as they are for the bag.
            if (Character* rock = boulder.get(); rock && player) {
                rock->basePowerLevel = player->gymMeta.targetPowerLevelMax;
                rock->powerLevel = player->gymMeta.targetPowerLevelMax;
            }
            pose(gutBlenderMasterSnow, Animation::IDLE);
            break;
        case Mode::NAPPING: EnableTrainingMat(napTraining.get()); break;
        case Mode::PICKING_TOMATOES: pose(thousandFangMaster, Animation::CRY); break;
        case Mode::BALANCING_2: EnableTrainingMat(balancingTraining.get()); break;
        case Mode::SHADOW_TRAINING: pose(shadowKickMasterCave, Animation::IDLE); break;
    }
    if (row.master != MasterMode::SENSEI) SwapMasterMode(row.master);

    RefreshCostLabel();
    if (Interactive* own = interactive.get()) {
        const bool area = IsAreaGymLesson(mode);
        // An area lesson shows "Leave" on B. The empty label elsewhere matters too: OnZoneUpdate
        // drives B only when it has a label.
        own->BEnabled = area;
        own->BLabel = area ? LEAVE_LABEL : "";
    }
    bool showNext = row.nextLesson;
    // Here the option waits for the pass, since the master may be away on his nap.
    // OnTrainingFinish can turn it on later, when he has walked back.
    if (mode == Mode::POWERING_UP) showNext = player && player->trainingModePassed;
    // Comes last because it resets the overlay and refreshes the zone, which makes the B settings
    // above take effect as well.
    ToggleAdvanceGymOption(showNext);
}

void GymSensei::RefreshCostLabel() {
    Player* player = Player::instance;
    if (engine::Text* label = buildCostLabel.get(); label && player) {
        label->text = text_case::Upper(player->GetGymAdvanceCost().ToStringKzr());
    }
}

// Without a player the bag keeps the power it had, but is still refilled, coloured and shown.
void GymSensei::EnableBoxingBag(int colour) {
    PunchingBag* bag = pBag.get();
    if (!bag) return;
    if (Player* player = Player::instance) {
        // A target maximum of 1000 gives the bag a power of 800.
        const engine::Decimal power = player->gymMeta.targetPowerLevelMax * engine::Decimal(BAG_POWER_SHARE);
        bag->basePowerLevel = power;
        bag->powerLevel = power;
    }
    // The bag may have been beaten down in an earlier lesson, so it starts full again.
    bag->health = bag->maxHealth;
    bag->SetColour(colour);
    bag->object().SetActive(true);
}

void GymSensei::EnableTrainingMat(TrainingMethod* method) {
    if (BeginTrainingZone* mat = trainingMat.get()) {
        // Set before the mat is switched on, so it never goes live here with the last lesson's
        // exercise.
        mat->SetTrainingMethod(method);
        mat->object().SetActive(true);
    }
}

void GymSensei::EnableSlapWaterTrainingZone(TrainingMethod* method) {
    if (BeginTrainingZone* zone = slapWaterTrainingZone.get()) {
        zone->SetTrainingMethod(method);
        zone->object().SetActive(true);
    }
}

// At most one master is visible, as each condition asks for a different mode or lesson. GUT and
// SHADOW have two figures each, told apart by the loaded lesson: GUT shows the snow figure for
// PUNCHING_BOULDERS. In a lesson that matches neither, no figure would show.
void GymSensei::SwapMasterMode(MasterMode newMode) {
    const Mode mode = loadedTrainingMode;
    if (engine::SpriteRenderer* own = sprite.get()) own->SetEnabled(newMode == MasterMode::SENSEI);
    SetActive(waveFistMaster, newMode == MasterMode::WAVE);
    SetActive(gutBlenderMaster, newMode == MasterMode::GUT && mode == Mode::BREAKING_METAL_PLANKS);
    SetActive(gutBlenderMasterSnow, newMode == MasterMode::GUT && mode == Mode::PUNCHING_BOULDERS);
    SetActive(thousandFangMaster, newMode == MasterMode::FANG);
    SetActive(shadowKickMaster, newMode == MasterMode::SHADOW && mode == Mode::BALANCING_2);
    SetActive(shadowKickMasterCave, newMode == MasterMode::SHADOW && mode == Mode::SHADOW_TRAINING);
    masterMode = newMode;
}

void GymSensei::SetPosition() {
    // Back to the resting place first, so a lesson without an anchor, or with an empty anchor
    // slot, leaves him there and not where the last lesson had him.
    transform().SetPosition(originalPosition);
    const auto at = [this](const engine::Ref<engine::Object>& anchor) {
        if (anchor) transform().SetPosition(anchor->transform().position());
    };
    switch (loadedTrainingMode) {
        case Mode::UNDERWATER_1: at(beachGymSenseiAnchor); break;
        case Mode::PUNCHING_BOULDERS: at(snowGymSenseiAnchor); break;
        case Mode::PICKING_TOMATOES: at(tomatoFieldsGymSenseiAnchor); break;
        case Mode::SHADOW_TRAINING: at(caveGymSenseiAnchor); break;
        default: break;
    }
    const Player* player = Player::instance;
    // Both parts are needed: while the ki lesson is still being trained he stands in the gym as
    // usual.
    const bool kiLessonPassed = loadedTrainingMode == Mode::COMPRESS_KI_1 && player && player->trainingModePassed;
    // Away on his nap, or gone after the ki lesson: out of the player's way.
    if (currentSenseiState == SenseiState::NECROMANCER_NAP || kiLessonPassed) transform().SetPosition({0, 0, 0});
}

// Applies a state to the gym without writing it to the player; ChooseSenseiState does that. The
// state is stored first because SetPosition depends on it.
void GymSensei::LoadSenseiState(SenseiState state) {
    currentSenseiState = state;
    SetPosition();
    if (state == SenseiState::NECROMANCER_DEFEATED) ToggleAdvanceGymOption(true);
}

void GymSensei::ChooseSenseiState(SenseiState state) {
    // Written before anyone is told, so listeners that read the player find the new state.
    if (Player* player = Player::instance) player->senseiState = static_cast<int>(state);
    if (onSenseiStateChosen.Empty()) {
        // No hall sensei to pass it on: the gym and its door take it themselves.
        if (TrainingDoor* door = TrainingDoor::instance) door->LoadSenseiState(state);
        LoadSenseiState(state);
        return;
    }
    // On this route the gym's own currentSenseiState changes only if a listener passes the state
    // back through LoadSenseiState.
    onSenseiStateChosen(state);
}

// ===== Options ===============================================================================================

void GymSensei::ToggleAdvanceGymOption(bool show) {
    Interactive* own = interactive.get();
    if (!own) return;
    if (show) {
        // The label must be set before IsUpgradeEnabled is asked, because an empty label makes it
        // answer false.
        own->ALabel = NEXT_LESSON_LABEL;
        own->AEnabled = IsUpgradeEnabled();
    } else {
        own->ALabel = "";
        own->AEnabled = false;
    }
    own->Reset();
    // Brings the price tag in line with the new label at once, without waiting for the player to
    // step in or out.
    OnZoneUpdate(triggerZone && triggerZone->isZoneActive);
}

bool GymSensei::IsUpgradeEnabled() const {
    const Player* player = Player::instance;
    if (!player || isTalking || isInMiddleOfTrainingFinishedSpeech) return false;
    // The player's lesson can change before the gym is rebuilt; until then nothing can be bought
    // from the old set-up.
    if (loadedTrainingMode != player->trainingMode) return false;
    const Interactive* own = interactive.get();
    // Gold equal to the cost is enough.
    return player->trainingModePassed && player->gold >= player->GetGymAdvanceCost() && own && !own->ALabel.empty();
}

void GymSensei::OnZoneUpdate(bool isZoneActive) {
    // Outside the zone only the price tag is hidden; the button states stay until the next time he
    // is inside.
    if (!isZoneActive) {
        SetActive(cost, false);
        return;
    }
    RefreshCostLabel();
    Interactive* own = interactive.get();
    if (!own) return;
    const bool a = IsUpgradeEnabled();
    bool b = own->BEnabled;
    // With a label, B follows the finishing speech: off while it runs, on again afterwards.
    // Without one it keeps its present state.
    if (!own->BLabel.empty()) b = !isInMiddleOfTrainingFinishedSpeech;
    // The overlay is reset only when a button really changes, so repeated zone updates do not
    // rebuild it.
    if (a != own->AEnabled || b != own->BEnabled) {
        own->AEnabled = a;
        own->BEnabled = b;
        own->Reset();
    }
    // The tag follows the label, not the enabled state, so a player who cannot pay yet still sees
    // the price.
    SetActive(cost, !own->ALabel.empty());
}

// Called when isInMiddleOfTrainingFinishedSpeech changes, since the zone reports nothing while the
// player stands still in it.
void GymSensei::ReZoneIfInside() {
    if (triggerZone && triggerZone->isZoneActive) OnZoneUpdate(true);
}

// ===== Entering and leaving ===================================================================================

void GymSensei::OnEnterGym() {
    // The check-in may have brought another lesson since the gym was built.
    if (Player* player = Player::instance; player && player->trainingMode != loadedTrainingMode) UpdateState();
    // The story step is taken both on the player and on the server. The state is then STANDARD, so
    // it does not repeat on the next visit.
    if (currentSenseiState == SenseiState::WAITING_IN_GYM) {
        ChooseSenseiState(SenseiState::STANDARD);
        CloudHelper::UpdateSenseiState(SenseiState::STANDARD);
    }
    // Gains are counted from here. Entering again moves the baseline, so earlier gains have to be
    // flushed on leaving.
    if (Player* player = Player::instance) levelOnEnteringGym = player->level;
    greetingRoutine_.Stop();
    // When the missed advance starts, the master is about to speak or walk, so the greeting is
    // left out.
    if (!AdvanceMissedNapLesson()) greetingRoutine_ = StartRoutine(DoGreetingOnEnterGym());
    SetActive(gymProgressPanel, true);
    UpdateGymProgressText();
    if (TrainingDoor* door = TrainingDoor::instance) door->OnMovedToGym();
}

// Picks up the one lesson that advances without a purchase. The two flags keep it from starting a
// second run while the normal finish or walk-out is still going on.
bool GymSensei::AdvanceMissedNapLesson() {
    const Player* player = Player::instance;
    const bool missed = player && player->trainingMode == Mode::BOXING_BAG_2 && player->trainingModePassed &&
                        loadedTrainingMode == player->trainingMode && !isInMiddleOfTrainingFinishedSpeech &&
                        !isLeavingForNecromancerNap;
    if (!missed) return false;
    engine::Log::Info("GymSensei: The fifth lesson was passed and never advanced; advancing it now");
    napRoutine_.Stop();
    if (currentSenseiState == SenseiState::NECROMANCER_NAP) {
        // Already away: only the advance was missed.
        advanceRoutine_.Stop();
        advanceRoutine_ = StartRoutine(DoAdvanceLesson());
    } else {
        // Set before the routine starts: after its walk the routine sends him on his nap only if
        // this is still true.
        isLeavingForNecromancerNap = true;
        napRoutine_ = StartRoutine(DoLeavingForNecromancerNap());
    }
    return true;
}

void GymSensei::OnExitGym() {
    if (TrainingDoor* door = TrainingDoor::instance) door->OnLeftGym();
    SetActive(gymProgressPanel, false);
    FlushLevelUpsEvent();
}

void GymSensei::LeaveGym() {
    if (Door* door = gymExitDoor.get()) door->EnterDoor();
}

void GymSensei::FlushLevelUpsEvent() {
    // A baseline of 0 means the gym was never entered, so there is nothing to count from.
    if (levelOnEnteringGym <= 0 || !Player::instance) return;
    const int level = Player::instance->level;
    if (level <= levelOnEnteringGym) return;
    const int gained = level - levelOnEnteringGym;
    // Moved before the report, so a pause followed by a loss of focus counts nothing twice.
    // Entering at level 12 and flushing at 15 reports 3; a second flush at 15 stops at the check
    // above.
    levelOnEnteringGym = level;
    CloudHelper::OnLevelUp(gained);
}

// Each name is written out as text beside its field, so adding or renaming a slot means changing
// this list by hand. interactiveCollider is not listed, as Start can find it on the object.
void GymSensei::ListSlots(engine::SlotList& slots) const {
    slots.Owner("GymSensei");
    slots.Add("gymExitDoor", gymExitDoor);
    slots.Add("beachGym", beachGym);
    slots.Add("snowGym", snowGym);
    slots.Add("tomatoFieldsGym", tomatoFieldsGym);
    slots.Add("caveGym", caveGym);
    slots.Add("beachGymSenseiAnchor", beachGymSenseiAnchor);
    slots.Add("snowGymSenseiAnchor", snowGymSenseiAnchor);
    slots.Add("tomatoFieldsGymSenseiAnchor", tomatoFieldsGymSenseiAnchor);
    slots.Add("caveGymSenseiAnchor", caveGymSenseiAnchor);
    slots.Add("pBag", pBag);
    slots.Add("boulder", boulder);
    slots.Add("trainingMat", trainingMat);
    slots.Add("slapWaterTrainingZone", slapWaterTrainingZone);
    slots.Add("rubberBallTraining", rubberBallTraining);
    slots.Add("blastTraining", blastTraining);
    slots.Add("powerUpTraining", powerUpTraining);
    slots.Add("liftKarlTraining", liftKarlTraining);
    slots.Add("balancingTraining", balancingTraining);
    slots.Add("energyBeamTraining", energyBeamTraining);
    slots.Add("slappingWaterTraining", slappingWaterTraining);
    slots.Add("napTraining", napTraining);
    slots.Add("planksTraining", planksTraining);
    slots.Add("waveFistMaster", waveFistMaster);
    slots.Add("gutBlenderMaster", gutBlenderMaster);
    slots.Add("gutBlenderMasterSnow", gutBlenderMasterSnow);
    slots.Add("thousandFangMaster", thousandFangMaster);
    slots.Add("shadowKickMaster", shadowKickMaster);
    slots.Add("shadowKickMasterCave", shadowKickMasterCave);
    slots.Add("cost", cost);
    slots.Add("buildCostLabel", buildCostLabel);
    slots.Add("gymProgressPanel", gymProgressPanel);
    slots.Add("gymProgressText", gymProgressText);
    slots.Add("pukeParticlePrefab", pukeParticlePrefab);
    slots.Add("pukeSprite", pukeSprite);
    slots.Add("pukeSound", pukeSound);
}
