/*
 * Runs the hall's sensei: where he stands, what he says and how he leads the player through the
 * introduction. States arrive from stage replies, the gym sensei, a restarted run or his own
 * introduction, and all pass through the static LoadState, which tells the tank, the door and the
 * gym sensei before Apply changes him. Talk picks a line or an introduction routine from the
 * current state. The introduction routines report each new step through HallCalls and then load it
 * locally. Gossip and tip positions are kept in the save file.
 */
#include "world/HallSensei.h"

#include <string>

#include "combat/CombatScreen.h"
#include "combat/StageCalls.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "progression/PrestigeCalls.h"
#include "records/Achievements.h"
#include "server/CloudHelper.h"
#include "shell/AchievementEvents.h"
#include "shell/Game.h"
#include "shell/TipCanvas.h"
#include "training/GymSensei.h"
#include "training/TrainingDoor.h"
#include "world/HallCalls.h"
#include "world/HealingTank.h"
#include "world/MagicTrashCan.h"

namespace {

// Two story states hide him whatever his own state is. The story is read from CloudHelper at the
// moment of the call, so it has to be up to date before a state is loaded.
bool IsHiddenState(SenseiState state) {
    const StoryState story = CloudHelper::storyState;
    return state == SenseiState::WAITING_IN_GYM || state == SenseiState::NECROMANCER_NAP ||
           state == SenseiState::NECROMANCER_DEFEATED || story == StoryState::FINISH_TRAINING ||
           story == StoryState::FIND_GENERAL_1;
}

// Empty slots are skipped and the first match wins. The pointer is borrowed from the player's
// equipment, so use it at once and do not keep it.
const Equipment* WornWithId(const Player& player, std::int64_t id) {
    for (const engine::Ref<Equipment>& piece : player.equipped) {
        if (const Equipment* worn = piece.get(); worn && worn->data.id == id) return worn;
    }
    return nullptr;
}

int SortingOrderOf(const Equipment& piece) { return piece.sprite ? piece.sprite->sortingOrder : 0; }

}  // namespace

// Falls back step by step: the live sensei's state, then the player's copy when the hall has no
// sensei, then NOT_MET when there is no player either.
HallSensei::SenseiState HallSensei::State() {
    if (instance) return static_cast<SenseiState>(instance->state);
    if (Player* player = Player::instance) return static_cast<SenseiState>(player->senseiState);
    return SenseiState::NOT_MET;
}

// Works without a hall sensei too: the other three are told first, and the early return skips only
// his own part.
void HallSensei::LoadState(int senseiState) {
    engine::Log::Info("HallSensei: Loading state " + std::to_string(senseiState));
    const auto newState = static_cast<SenseiState>(senseiState);
    if (HealingTank* tank = HealingTank::instance) tank->LoadSenseiState(newState);
    if (TrainingDoor* door = TrainingDoor::instance) door->LoadSenseiState(newState);
    if (GymSensei* master = GymSensei::instance) master->LoadSenseiState(newState);
    if (!instance) return;
    instance->Apply(newState);
}

void HallSensei::RecordPositions() {
    // Recorded once, from whichever of Start and Apply runs first. A second recording after Apply
    // had moved him would take the introduction spot for his normal one.
    if (positionsRecorded_) return;
    positionsRecorded_ = true;
    normalStartPosition = transform().position();
    introStartPosition = {INTRO_START_X, normalStartPosition.y, normalStartPosition.z};
}

void HallSensei::Apply(SenseiState newState) {
    RecordPositions();
    // The first load counts as a change even if the number equals the initial one; otherwise the
    // gear tip could be missed. This has to be worked out before state is overwritten.
    const bool changed = !loadedOnce_ || static_cast<SenseiState>(state) != newState;
    loadedOnce_ = true;
    state = static_cast<int>(newState);
    ++loads;
    const int value = static_cast<int>(newState);
    // States numbered 2 or lower put him at the introduction spot, 3 and up at his normal place.
    // Renumbering SenseiState would shift this border.
    transform().SetPosition(value <= 2 ? introStartPosition : normalStartPosition);
    if (IsHiddenState(newState)) {
        if (isTalking) CancelTalking();
        // Stopping the flash also puts the button's scale back to 1, so it does not stay enlarged
        // while he is away.
        StopFlashMenuButton();
        object().SetActive(false);
        return;
    }
    object().SetActive(true);
    if (newState == SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR) {
        // The tip comes with the step, not with every stage reply that repeats the state.
        if (!changed) return;
        // The flash may start much later, when the tip is done, so it checks again that he still
        // exists and is still at this step. Stopping the old routine first keeps two from scaling
        // the button at once.
        const engine::Ref<HallSensei> self(this);
        auto flash = [self] {
            if (!self || static_cast<SenseiState>(self->state) != SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR) return;
            self->flashRoutine_.Stop();
            self->flashRoutine_ = self->StartRoutine(self->FlashMenuButton());
        };
        TipCanvas* tips = TipCanvas::instance;
        if (tips && tips->inventoryTip) {
            tips->ShowTip(tips->inventoryTip.get(), flash);
        } else {
            // With no tip to show, the button flashes straight away.
            flash();
        }
        return;
    }
    if (newState == SenseiState::STANDARD) {
        if (Interactive* own = interactive.get()) {
            own->ALabel = GOSSIP_LABEL;
            own->AEnabled = true;
            own->BLabel = TIPS_LABEL;
            own->BEnabled = true;
            own->Reset();
        }
    }
}

// ===== Talking ======================================================================================

void HallSensei::Say(const std::string& key) {
    lastSaidKey = key;
    Sensei::Talk(Lang::File::SENSEI_HALL, true, {key});
}

void HallSensei::Talk() {
    if (isTalking) return;
    switch (static_cast<SenseiState>(state)) {
        case SenseiState::STANDARD: {
            const CombatScreen* combat = CombatScreen::instance;
            // Both zone and area have to match the server's suggested next stage for area gossip.
            // Otherwise the line comes from the story state, its name followed by _GOSSIP.
            const bool ideal = combat && combat->zoneNumber == CloudHelper::idealNextZoneId &&
                               combat->areaNumber == CloudHelper::idealNextAreaId;
            if (ideal) {
                HotGossip();
            } else {
                Say(std::string(StoryStateName(CloudHelper::storyState)) + "_GOSSIP");
            }
            break;
        }
        case SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR:
            switch (GetGearStatus()) {
                case GearStatus::NONE: Say("INTRO_WRONG_NAKED"); break;
                case GearStatus::GI:
                    Say("INTRO_ONLY_GI");
                    AchievementEvents::onEarned.Invoke(Achievement::DISRESPECTFUL);
                    break;
                case GearStatus::BELT: Say("INTRO_ONLY_BELT"); break;
                case GearStatus::WRONG: Say("INTRO_WRONG"); break;
                case GearStatus::GOOD:
                    // The old routine is stopped first so that two introductions cannot run side
                    // by side.
                    introRoutine_.Stop();
                    introRoutine_ = StartRoutine(DoIntroductionPart2());
                    break;
            }
            break;
        case SenseiState::WAITING_IN_HALL:
            introRoutine_.Stop();
            introRoutine_ = StartRoutine(DoIntroduction());
            break;
        default: break;
    }
}

void HallSensei::HotGossip() {
    const CombatScreen* combat = CombatScreen::instance;
    // Zone 2, area 3 gives the prefix 2_3_GOSSIP.
    const std::string prefix = std::to_string(combat ? combat->zoneNumber : 0) + "_" +
                               std::to_string(combat ? combat->areaNumber : 0) + "_GOSSIP";
    const std::vector<std::string> keys = Lang::GetInstance().GetKeys(Lang::File::SENSEI_HALL, prefix);
    if (keys.empty()) {
        engine::Log::Error("No hot gossip for key " + prefix + "!");
        return;
    }
    // The last line is the fallback once the index has run past the list. With three keys, indexes
    // 0 to 2 give each in turn and 3 onwards repeats the third, without the chance of a
    // collectible.
    std::string key = keys.back();
    if (gossipIndex >= 0 && gossipIndex < static_cast<int>(keys.size())) {
        if (Game::Chance(GOSSIP_COLLECTIBLE_CHANCE) && MagicTrashCan::instance) {
            MagicTrashCan::instance->AddCollectible(CollectionType::SENSEI);
        }
        key = keys[static_cast<std::size_t>(gossipIndex)];
    }
    ++gossipIndex;
    OnSenseiChitChat();
    Say(key);
}

void HallSensei::HotTip() {
    const std::vector<std::string> keys = Lang::GetInstance().GetKeys(Lang::File::SENSEI_HALL, "HOT_TIP");
    if (keys.empty()) return;
    const int count = static_cast<int>(keys.size());
    // A saved index from a longer list of tips starts that list over.
    if (tipIndex < 0 || tipIndex >= count) tipIndex = ((tipIndex % count) + count) % count;
    Say(keys[static_cast<std::size_t>(tipIndex)]);
    OnSenseiChitChat();
    // After the last tip the index returns to 0 and the achievement event is sent, again on each
    // full round.
    if (++tipIndex >= count) {
        tipIndex = 0;
        AchievementEvents::onEarned.Invoke(Achievement::HOT_TIPS);
    }
}

// Gossip and tips share this limit on server calls. The first call goes out; later ones are
// dropped until more than CHIT_CHAT_EVENT_SECONDS have passed since the last one sent. A dropped
// call does not restart the wait.
void HallSensei::OnSenseiChitChat() {
    const double now = engine::Time::realtimeSinceStartup();
    if (lastChitChatEventTime && now - *lastChitChatEventTime <= CHIT_CHAT_EVENT_SECONDS) return;
    CloudHelper::OnSenseiChitChat();
    lastChitChatEventTime = now;
}

HallSensei::GearStatus HallSensei::GetGearStatus() const {
    const Player* player = Player::instance;
    if (!player) return GearStatus::NONE;
    const Equipment* gi = WornWithId(*player, Equipment::STARTING_GI_ID);
    const Equipment* belt = WornWithId(*player, Equipment::STARTING_BELT_ID);
    if (!gi && !belt) return GearStatus::NONE;
    if (!belt) return GearStatus::GI;
    if (!gi) return GearStatus::BELT;
    // The belt has to be drawn strictly above the gi. Equal orders count as WRONG, also when both
    // pieces lack a sprite and give 0.
    return SortingOrderOf(*belt) > SortingOrderOf(*gi) ? GearStatus::GOOD : GearStatus::WRONG;
}

void HallSensei::UpdateTalkOption() {
    // HotTip does not check isTalking itself; disabling B is what holds it back while he talks or
    // walks.
    if (Interactive* own = interactive.get()) own->BEnabled = !isTalking && !isWalking;
    Sensei::UpdateTalkOption();
}

// ===== The introduction =============================================================================

engine::Routine HallSensei::DoIntroduction() {
    // The step changes only after the whole talk has ended. Sending comes first, as it also
    // updates the player's copy of the state; loading then brings up the gear tip.
    co_await DoTalk(Lang::File::SENSEI_HALL, Lang::GetInstance().GetKeys(Lang::File::SENSEI_HALL, "INTRO1"));
    HallCalls::SendSenseiState(SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR);
    LoadState(static_cast<int>(SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR));
}

engine::Routine HallSensei::DoIntroductionPart2() {
    const engine::Ref<HallSensei> self(this);
    StopFlashMenuButton();
    co_await DoTalk(Lang::File::SENSEI_HALL, Lang::GetInstance().GetKeys(Lang::File::SENSEI_HALL, "INTRO2"));
    // This line is not awaited, so he speaks it while walking; CancelTalking below cuts off what
    // is left on arrival.
    Say("INTRO_WALKING_AWAY");
    const TrainingDoor* door = TrainingDoor::instance;
    // Without a door his target is his own position.
    WalkTo(door ? door->transform().position().x : transform().position().x);
    // The pointer refers to the Ref in this coroutine's frame, which stays in place during the
    // wait.
    co_await engine::Until([s = &self] { return !*s || !(*s)->isWalking; });
    CancelTalking();
    HallCalls::SendSenseiState(SenseiState::WAITING_IN_GYM);
    // Loading this state deactivates his object, so it comes last.
    LoadState(static_cast<int>(SenseiState::WAITING_IN_GYM));
}

void HallSensei::SetMenuButtonScale(float scale) {
    if (engine::Object* button = menuButton.get()) button->transform().SetLocalScale({scale, scale, scale});
}

// Grows the button once from 1 to FLASH_SCALE over a second, then repeats a jump to FLASH_SCALE
// and a one-second shrink to 1. It never ends by itself and has to be stopped through its handle.
engine::Routine HallSensei::FlashMenuButton() {
    float t = 0;
    while (t < 1) {
        t += engine::Time::deltaTime();
        SetMenuButtonScale(engine::Lerp(1.0f, FLASH_SCALE, t));
        co_await engine::NextFrame();
    }
    while (true) {
        t = 0;
        while (t < 1) {
            t += engine::Time::deltaTime();
            SetMenuButtonScale(engine::Lerp(FLASH_SCALE, 1.0f, t));
            co_await engine::NextFrame();
        }
    }
}

void HallSensei::StopFlashMenuButton() {
    // The scale is reset only if a flash was running, so a button scaled by other code is left
    // alone.
    if (!flashRoutine_.IsRunning()) return;
    flashRoutine_.Stop();
    SetMenuButtonScale(1);
}

// ===== Life =========================================================================================

void HallSensei::OnSave(SaveFile::Data& record, bool isLoading) {
    if (isLoading) {
        gossipIndex = record.hallSenseiGossipIndex;
        tipIndex = record.hallSenseiTipIndex;
    } else {
        record.hallSenseiGossipIndex = gossipIndex;
        record.hallSenseiTipIndex = tipIndex;
    }
}

void HallSensei::Awake() {
    // This listener and the next capture nothing, since LoadState is static and finds the instance
    // itself. They stay registered while his object is inactive, which is how a later state can
    // bring him back.
    stageListener_ = StageCalls::onSenseiStateLoaded.Add([](int senseiState) { LoadState(senseiState); });
    gymListener_ = GymSensei::onSenseiStateChosen.Add([](SenseiState s) { LoadState(static_cast<int>(s)); });
    const engine::Ref<HallSensei> self(this);
    meditationListener_ = PrestigeCalls::onRunStartedOver.Add([self](int senseiState) {
        if (!self) return;
        // A new run starts gossip and tips from the first line before its state is applied.
        self->gossipIndex = 0;
        self->tipIndex = 0;
        LoadState(senseiState);
    });
    // A new zone or area starts his gossip over.
    areaListener_ = CombatScreen::onAreaChanged.Add([self] {
        if (self) self->gossipIndex = 0;
    });
}

void HallSensei::Start() {
    // Covers the case that no state was loaded before Start.
    RecordPositions();
    SaveFile::Subscribe(SaveFile::Drink(this, &HallSensei::OnSave));
}

void HallSensei::OnDestroy() {
    StageCalls::onSenseiStateLoaded.Remove(stageListener_);
    PrestigeCalls::onRunStartedOver.Remove(meditationListener_);
    // Drink is given the same object and method as in Start, so that the subscription can be
    // matched and removed.
    SaveFile::Unsubscribe(SaveFile::Drink(this, &HallSensei::OnSave));
    GymSensei::onSenseiStateChosen.Remove(gymListener_);
    CombatScreen::onAreaChanged.Remove(areaListener_);
}
