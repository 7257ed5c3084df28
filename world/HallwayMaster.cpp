/*
 * Drives the hallway masters from the story state, the player's zone and the A and B buttons.
 * UpdateState shows or hides a master and puts him at his idle spot; it first runs for all of them
 * when the fourth has started. Counsel picks a key and plays it through DoSpeak. A sale takes the
 * gold, asks for the gym upgrade and, once granted, runs speech and walk side by side. Those two
 * share isWalking and isHiding, which keep the button overlay off until he is back. The walk
 * builds its positions from startPos, so Start records that before any state is applied.
 */
#include "world/HallwayMaster.h"

#include <algorithm>
#include <cmath>

#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Slots.h"
#include "fighters/Player.h"
#include "items/ShopList.h"
#include "kit/Lang.h"
#include "records/Achievements.h"
#include "server/CloudHelper.h"
#include "shell/AchievementEvents.h"
#include "shell/Game.h"
#include "training/GymSensei.h"
#include "training/TrainingCalls.h"
#include "training/TrainingDoor.h"
#include "training/TrainingMethod.h"
#include "world/MagicTrashCan.h"
#include "world/SceneEffects.h"

namespace {

// The list is a static of raw pointers and so outlives a scene. This gives the engine a callback
// that empties it, because leftover entries would count towards MASTER_COUNT and be called after
// their objects are gone. The constant exists just to run the registration.
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { HallwayMaster::allMasters.clear(); });

// Bubble offsets in the master's local space. This one has a negative x, so the bubble sits on his
// other side and DoSpeak also switches it to fromRightSprite.
constexpr engine::Vec3 GUT_BLENDER_SPEAK{-38, 20, 0};
constexpr engine::Vec3 SHADOW_KEEPER_SPEAK{38.9f, 17.5f, 0};
constexpr engine::Vec3 OTHER_SPEAK{38.9f, 25.5f, 0};

}  // namespace

const char* HallwayMaster::MasterTypeName(MasterType type) {
    switch (type) {
        case MasterType::WAVE_FIST: return "WAVE_FIST";
        case MasterType::GUT_BLENDER: return "GUT_BLENDER";
        case MasterType::THOUSAND_FANG: return "THOUSAND_FANG";
        case MasterType::SHADOW_KEEPER: return "SHADOW_KEEPER";
    }
    return "UNKNOWN";
}

void HallwayMaster::UpdateMasters() {
    // The loop runs over a copy, so a master that starts or is destroyed during an update cannot
    // invalidate the iteration.
    const std::vector<HallwayMaster*> masters = allMasters;
    for (HallwayMaster* master : masters) master->UpdateState(CloudHelper::storyState);
}

void HallwayMaster::StopMasterRoutines() {
    speakRoutine_.Stop();
    trainingRoutine_.Stop();
    walkRoutine_.Stop();
    idleFrameRoutine_.Stop();
}

void HallwayMaster::UpdateState(StoryState storyState) {
    // The enum order is the story order: a master whose appearTime has value 3 is hidden at 2 and
    // present from 3 on.
    const bool hiding = static_cast<int>(storyState) < static_cast<int>(appearTime);
    // Without a change nothing is restarted, so a story update does not cut off a speech or a
    // walk. The first call has to pass even so: isHiding starts as false, and a master present
    // from the beginning would otherwise never get his idle pose.
    if (!isStartingUp && hiding == isHiding) return;
    isHiding = hiding;
    isStartingUp = false;
    // The routines stop before the object is switched, so no old walk or frame stop goes on acting
    // on the fresh idle pose. A stopped walk does not reach its own end, hence isWalking is
    // cleared by hand.
    StopMasterRoutines();
    isWalking = false;
    object().SetActive(!hiding);
    if (!hiding) DoIdlePosition();
}

// ===== Selling the next lesson ======================================================================

bool HallwayMaster::ShouldShowTrainMe() const {
    const Player* player = Player::instance;
    if (!player || !player->trainingModePassed || myTrainingModes.empty()) return false;
    // Just the direct successor is sold. With the player at mode 4, the master whose first lesson
    // is 5 offers it, and one starting at 6 does not. The empty list is ruled out above because
    // front() needs an element.
    return static_cast<int>(myTrainingModes.front()) == static_cast<int>(player->trainingMode) + 1;
}

bool HallwayMaster::ShouldEnableTrainMe() const {
    const Player* player = Player::instance;
    return player && player->gold >= player->GetGymAdvanceCost();
}

bool HallwayMaster::IsTrainingModeActive() const {
    const Player* player = Player::instance;
    return player && std::find(myTrainingModes.begin(), myTrainingModes.end(), player->trainingMode) !=
                         myTrainingModes.end();
}

void HallwayMaster::ShowCost(bool shown) {
    if (engine::Object* display = cost.get()) display->SetActive(shown);
}

void HallwayMaster::OnZoneUpdate(bool isZoneActive) {
    Interactive* own = interactive.get();
    if (isZoneActive && ShouldShowTrainMe()) {
        ShowCost(true);
        if (engine::Text* label = buildCostLabel.get(); label && Player::instance) {
            label->text = Player::instance->GetGymAdvanceCost().ToStringKzr();
        }
        if (own) {
            own->BLabel = TRAIN_ME_LABEL;
            // Too little gold leaves the label and price visible with the button disabled, so the
            // player still sees what the lesson costs.
            own->BEnabled = ShouldEnableTrainMe();
        }
    } else {
        // Leaving the zone and having nothing to sell end here alike, which also clears a label
        // left from an earlier visit.
        ShowCost(false);
        if (own) {
            own->BLabel.clear();
            own->BEnabled = false;
        }
    }
    if (own) own->Reset();
}

void HallwayMaster::StartTraining() {
    // Both conditions are tested again because the button was set at the last zone update, and
    // gold or lesson may have changed since.
    if (!ShouldShowTrainMe() || !ShouldEnableTrainMe()) return;
    SetOverlay(false);
    ShowCost(false);
    Player* player = Player::instance;
    // The gold goes before the server is asked, so it cannot be spent twice while the reply is
    // pending. DoStartTraining returns it on failure.
    player->gold = player->gold - player->GetGymAdvanceCost();
    StopMasterRoutines();
    trainingRoutine_ = StartRoutine(DoStartTraining());
}

engine::Routine HallwayMaster::DoStartTraining() {
    // The price taken, so it is the one given back whatever the lesson costs after the reply.
    const BigNumber paid = Player::instance ? Player::instance->GetGymAdvanceCost() : BigNumber();
    enum class Outcome { WAITING, BOUGHT, FAILED };
    // The outcome is shared with both callbacks, so a reply that comes after this routine was
    // stopped still writes to live memory.
    auto outcome = std::make_shared<Outcome>(Outcome::WAITING);
    // A time-out counts as a failure (the server client runs onError for it), so the gold always
    // comes back when the lesson was not bought.
    TrainingCalls::UpgradeGym([outcome] { *outcome = Outcome::BOUGHT; }, [outcome] { *outcome = Outcome::FAILED; });
    co_await engine::Until([o = outcome.get()] { return *o != Outcome::WAITING; });
    if (*outcome == Outcome::FAILED) {
        SetOverlay(true);
        ShowCost(true);
        if (Player* player = Player::instance) player->gold = player->gold + paid;
        co_return;
    }
    if (GymSensei* gym = GymSensei::instance) gym->UpdateState();
    ShopList::RefreshShopOnNextOpen();
    // Speech and walk run at the same time. If he reaches the door first, the walk destroys the
    // bubble, and DoSpeak's wait ends because its reference is empty.
    speakRoutine_ = StartRoutine(DoSpeak("BEGIN_TRAINING"));
    walkRoutine_ = StartRoutine(DoWalkFromIdleSpotToGym());
}

// ===== Counsel ======================================================================================

void HallwayMaster::SeekCounsel() {
    speakRoutine_.Stop();
    speakRoutine_ = StartRoutine(DoSpeak(GetCounselKey()));
}

void HallwayMaster::MaybeGiveWfmCollectible() {
    if (Game::Chance(WFM_COLLECTIBLE_CHANCE) && MagicTrashCan::instance) {
        MagicTrashCan::instance->AddCollectible(CollectionType::WFM);
    }
}

// Picks the line and remembers it, so each call moves the turn on. With lesson and story
// unchanged, three presses give the training, story and generic lines; the generic one clears both
// memories and the fourth press starts over. A new lesson goes first whenever it appears.
std::string HallwayMaster::GetCounselKey() {
    const Player* player = Player::instance;
    const std::string trainingKey =
        "_TRAINING_" + TrainingMethod::ModeName(player ? player->trainingMode : TrainingMode::BOXING_BAG_1);
    const std::string storyKey = "_STORY_" + std::string(StoryStateName(CloudHelper::storyState));
    const bool wfm = masterType == MasterType::WAVE_FIST;
    std::string key;
    if (trainingKey != lastSpokenTrainingKey) {
        lastSpokenTrainingKey = trainingKey;
        // The wfm keys are not cleared by the generic turn and are saved, so hearing the same line
        // again in the cycle gives no further chance at a collectible.
        if (wfm && trainingKey != wfmLastTrainingSpeechKey) {
            wfmLastTrainingSpeechKey = trainingKey;
            MaybeGiveWfmCollectible();
        }
        key = trainingKey;
    } else if (storyKey != lastSpokenStoryKey) {
        lastSpokenStoryKey = storyKey;
        if (wfm && storyKey != wfmLastStorySpeechKey) {
            wfmLastStorySpeechKey = storyKey;
            MaybeGiveWfmCollectible();
        }
        key = storyKey;
    } else {
        lastSpokenTrainingKey.clear();
        lastSpokenStoryKey.clear();
        key = "_GENERIC";
    }
    const std::string prefix = MasterTypeName(masterType) + key;
    // The memory is already updated here, so a line without text costs one generic turn and the
    // next press moves on.
    if (Lang::GetInstance().ContainsKeys(Lang::File::HALLWAY_MASTERS, prefix)) return prefix;
    engine::Log::Error("No dialogue found for " + prefix + "; defaulting to generic dialogue.");
    return std::string(MasterTypeName(masterType)) + "_GENERIC";
}

VoiceManager::VoiceType HallwayMaster::GetVoice() const {
    switch (masterType) {
        case MasterType::WAVE_FIST: return VoiceManager::VoiceType::WAVE_MASTER;
        case MasterType::GUT_BLENDER: return VoiceManager::VoiceType::GUT_MASTER;
        case MasterType::THOUSAND_FANG: return VoiceManager::VoiceType::FANG_MASTER;
        case MasterType::SHADOW_KEEPER: return VoiceManager::VoiceType::SHADOW_MASTER;
    }
    engine::Log::Error(std::string("No voice found for master type ") + MasterTypeName(masterType));
    return VoiceManager::VoiceType::NONE;
}

void HallwayMaster::CleanUpSpeak() {
    if (Speak* bubble = speak.get()) scene().Destroy(&bubble->object());
    speak = nullptr;
}

void HallwayMaster::SetOverlay(bool on) {
    if (Interactive* own = interactive.get()) own->SetEnabled(on);
}

engine::Routine HallwayMaster::DoSpeak(std::string keyPrefix) {
    // One bubble at a time for the whole hallway. Another master who is speaking loses his, which
    // also ends the wait in his own DoSpeak.
    for (HallwayMaster* master : allMasters) master->CleanUpSpeak();
    std::vector<std::string> texts = Lang::GetInstance().GetStrings(Lang::File::HALLWAY_MASTERS, keyPrefix);
    Speak* bubble = Speak::Instantiate();
    speak = bubble;
    if (bubble) {
        bubble->transform().SetParent(&transform(), false);
        if (masterType == MasterType::GUT_BLENDER) {
            bubble->transform().SetLocalPosition(GUT_BLENDER_SPEAK);
            bubble->SwitchSprite(bubble->fromRightSprite);
        } else {
            bubble->transform().SetLocalPosition(masterType == MasterType::SHADOW_KEEPER ? SHADOW_KEEPER_SPEAK
                                                                                         : OTHER_SPEAK);
        }
        bubble->dieAfter = true;
        SetOverlay(false);
        bubble->InstantSpeak(std::move(texts), true, GetVoice());
        // A reference of its own is watched, since the speak member can be cleared by CleanUpSpeak
        // during the wait. The lambda holds a pointer to this local, which lives in the routine's
        // frame.
        const engine::Ref<Speak> speaking(bubble);
        co_await engine::Until([s = &speaking] { return !*s || (*s)->IsDone(); });
    }
    speak = nullptr;
    // When he speaks on his way to the gym or is away, the overlay stays off;
    // DoWalkFromGymToIdleSpot turns it on again.
    if (!isHiding && !isWalking) SetOverlay(true);
    // Reached when the bubble is done or gone, so a speech whose routine was stopped does not
    // count. The generic fallback key contains no STORY and does not count either.
    if (keyPrefix.find("STORY") != std::string::npos &&
        keyPrefix.find(StoryStateName(StoryState::FIND_GENERAL_1)) != std::string::npos) {
        hasGivenFinalCounselBeforeGeneral = true;
        // The size test is needed because all_of is also true for a shorter or empty list.
        const bool all = allMasters.size() == MASTER_COUNT &&
                         std::all_of(allMasters.begin(), allMasters.end(),
                                     [](const HallwayMaster* m) { return m->hasGivenFinalCounselBeforeGeneral; });
        if (all) AchievementEvents::onEarned.Invoke(Achievement::ADVICE);
    }
}

// ===== Walking ======================================================================================

engine::Vec3 HallwayMaster::GymDoorPosition() const {
    const TrainingDoor* door = TrainingDoor::instance;
    // Without a door the goal is his own spot, and the walk there ends on its first step.
    return door ? door->transform().position() : startPos;
}

void HallwayMaster::UpdateAllSpriteSortOrdersTo(int sortOrder) {
    for (engine::SpriteRenderer* r : object().GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        // The price display keeps its own sort orders, so it is left out, both the object and its
        // children.
        if (cost && (&r->object() == cost.get() || r->transform().IsChildOf(cost->transform()))) continue;
        r->sortingOrder = sortOrder;
    }
}

engine::Routine HallwayMaster::DoWalk(engine::Vec3 from, engine::Vec3 to) {
    if (ItemLevitate* floating = levitation.get()) floating->SetEnabled(false);
    isWalking = true;
    transform().SetPosition({from.x, startPos.y, startPos.z});
    if (from.x < to.x) {
        FaceRight();
    } else {
        FaceLeft();
    }
    // StopAtIdleFrame may have frozen the animators at speed 0, and the walk would then slide
    // along on a still picture.
    DoForAllAnimators([](engine::Animator& a) { a.speed = 1; });
    Play("Walk");
    const float direction = to.x >= from.x ? 1.0f : -1.0f;
    while (true) {
        co_await engine::NextFrame();
        float x = transform().position().x + direction * WALK_SPEED * engine::Time::deltaTime();
        // The step is tested before it is taken, so he does not overshoot. From 10 to 12.5 with
        // steps of 1 he stands at 11 and 12; 13 would pass the goal, so the loop ends and he is
        // set to exactly 12.5.
        if ((direction > 0 && x >= to.x) || (direction < 0 && x <= to.x)) break;
        transform().SetPosition({x, startPos.y, startPos.z});
    }
    transform().SetPosition({to.x, startPos.y, startPos.z});
    isWalking = false;
}

engine::Routine HallwayMaster::DoWalkFromIdleSpotToGym() {
    UpdateAllSpriteSortOrdersTo(WALKING_TO_GYM_SORT_ORDER);
    SetOverlay(false);
    co_await DoWalk(startPos, GymDoorPosition());
    CleanUpSpeak();
    // He is moved out of the way instead of being deactivated. The flag is set in the same step
    // that destroys the bubble, so the ending speech does not bring the overlay back.
    isHiding = true;
    transform().SetPosition({0, 0, 0});
    co_await engine::Seconds(AWAY_SECONDS);
    transform().SetPosition(GymDoorPosition());
    isHiding = false;
    co_await DoWalkFromGymToIdleSpot();
}

engine::Routine HallwayMaster::DoWalkFromGymToIdleSpot() {
    UpdateAllSpriteSortOrdersTo(WALKING_BACK_SORT_ORDER);
    SetOverlay(false);
    co_await DoWalk(GymDoorPosition(), startPos);
    DoIdlePosition();
    SetOverlay(true);
}

void HallwayMaster::DoIdlePosition() {
    if (ItemLevitate* floating = levitation.get()) floating->SetEnabled(true);
    transform().SetPosition(startPos);
    UpdateAllSpriteSortOrdersTo(IDLE_SORT_ORDER);
    Play(idleAnimation);
    // A negative frame means the idle animation simply keeps running. Otherwise an earlier stop
    // routine is replaced, so two of them do not set the speed against each other.
    if (idleStopFrame >= 0) {
        idleFrameRoutine_.Stop();
        idleFrameRoutine_ = StartRoutine(StopAtIdleFrame());
    }
    if (faceRightIdle) {
        FaceRight();
    } else {
        FaceLeft();
    }
}

engine::Routine HallwayMaster::StopAtIdleFrame() {
    const engine::Ref<HallwayMaster> self(this);
    // The animators have to run first: at speed 0 the wanted frame might never come up.
    DoForAllAnimators([](engine::Animator& a) { a.speed = 1; });
    co_await engine::Until([s = &self] { return !*s || (*s)->GetCurrentFrameNumber() == (*s)->idleStopFrame; });
    DoForAllAnimators([](engine::Animator& a) { a.speed = 0; });
}

// ===== Life =========================================================================================

void HallwayMaster::OnSave(SaveFile::Data& record, bool isLoading) {
    if (isLoading) {
        // A record without these keys loads as empty, which counts as no line heard yet.
        wfmLastTrainingSpeechKey = record.wfmLastTrainingSpeechKey.value_or("");
        wfmLastStorySpeechKey = record.wfmLastStorySpeechKey.value_or("");
    } else {
        record.wfmLastTrainingSpeechKey = wfmLastTrainingSpeechKey;
        record.wfmLastStorySpeechKey = wfmLastStorySpeechKey;
    }
}

void HallwayMaster::Start() {
    Paperdoll::Start();
    interactive = GetComponent<Interactive>();
    triggerZone = GetComponent<TriggerZone>();
    if (TriggerZone* zone = triggerZone.get()) {
        // The zone keeps this callback, so it holds a reference that turns empty and not a bare
        // this.
        const engine::Ref<HallwayMaster> self(this);
        zoneSubscription_ = zone->Subscribe([self](bool active) {
            if (self) self->OnZoneUpdate(active);
        });
    }
    startPos = transform().position();
    faceRightIdle = IsFacingRight();
    allMasters.push_back(this);
    // Nobody is shown or hidden before the last of the four has started. The start position and
    // facing recorded above are what DoIdlePosition restores, so they must come first.
    if (allMasters.size() == MASTER_COUNT) UpdateMasters();
    // The record has one pair of keys, for the wave-fist master; the others would overwrite it
    // with their empty ones.
    if (masterType == MasterType::WAVE_FIST) SaveFile::Subscribe(SaveFile::Drink(this, &HallwayMaster::OnSave));
}

void HallwayMaster::OnDestroy() {
    std::erase(allMasters, this);
    if (TriggerZone* zone = triggerZone.get()) zone->Unsubscribe(zoneSubscription_);
    if (masterType == MasterType::WAVE_FIST) SaveFile::Unsubscribe(SaveFile::Drink(this, &HallwayMaster::OnSave));
    Paperdoll::OnDestroy();
}

void HallwayMaster::ListSlots(engine::SlotList& slots) const {
    slots.Owner("HallwayMaster");
    slots.Add("levitation", levitation);
}
