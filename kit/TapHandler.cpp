/*
 * Turns button events and polled keys into per-frame records and answers questions from them.
 * Between frame steps, on-screen events write into buildingInput; EarlyUpdate then fills the
 * untouched controls from the keyboard, pushes the record to the front of stateHistory and starts
 * a fresh one. The static queries read that shared history: IsButton looks at the front record,
 * IsKeyCombo walks back from it, and a hold is followed by a routine that asks IsButton again each
 * frame. Separately, the handler moves the button groups relative to the positions captured in
 * Start, and exchanges those offsets with the save file.
 */
#include "kit/TapHandler.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vec2;

// Each lambda has a type of its own, and ControlsOf relies on that to tell the getters apart.
// Giving them one shared function type would make player combos look like enemy ones.
const TapHandler::KeyGetter TapHandler::GET_LEFT_STATE = [](const InputState& s) { return s.left; };
const TapHandler::KeyGetter TapHandler::GET_RIGHT_STATE = [](const InputState& s) { return s.right; };
const TapHandler::KeyGetter TapHandler::GET_A_STATE = [](const InputState& s) { return s.a; };
const TapHandler::KeyGetter TapHandler::GET_B_STATE = [](const InputState& s) { return s.b; };
const TapHandler::KeyGetter TapHandler::GET_X_STATE = [](const InputState& s) { return s.x; };
const TapHandler::KeyGetter TapHandler::GET_ENEMY_LEFT_STATE = [](const InputState& s) { return s.enemyLeft; };
const TapHandler::KeyGetter TapHandler::GET_ENEMY_RIGHT_STATE = [](const InputState& s) { return s.enemyRight; };
const TapHandler::KeyGetter TapHandler::GET_ENEMY_A_STATE = [](const InputState& s) { return s.enemyA; };
const TapHandler::KeyGetter TapHandler::GET_ENEMY_B_STATE = [](const InputState& s) { return s.enemyB; };
const TapHandler::KeyGetter TapHandler::GET_ENEMY_X_STATE = [](const InputState& s) { return s.enemyX; };

namespace {

// The variable matters only for its initializer, which registers the reset. A new static that
// holds per-scene state needs a line here too, or it carries over into the next scene.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] {
    TapHandler::stateHistory.clear();
    TapHandler::currentTouchStarts = 0;
    TapHandler::isHoldingFingerDown = false;
    TapHandler::enableInput = true;
});

struct KeyBinding {
    KeyCode key;
    // A member pointer names the control without naming a record, so one table serves both
    // buildingInput and mostRecentOnScreenKeyboardState.
    KeyState InputState::*field;
};

// The keyboard keys, in the order the frame step reads them.
constexpr KeyBinding KEY_MAP[] = {
    {KeyCode::A, &InputState::left},
    {KeyCode::D, &InputState::right},
    {KeyCode::J, &InputState::a},
    {KeyCode::K, &InputState::b},
    {KeyCode::L, &InputState::x},
    {KeyCode::KEYPAD_4, &InputState::enemyLeft},
    {KeyCode::KEYPAD_6, &InputState::enemyRight},
    {KeyCode::KEYPAD_7, &InputState::enemyA},
    {KeyCode::KEYPAD_8, &InputState::enemyB},
    {KeyCode::KEYPAD_9, &InputState::enemyX},
};

// The player's controls as tips name them, with their keys' letters.
struct NamedControl {
    std::string_view name;
    KeyState InputState::*field;
};
constexpr NamedControl NAMED_CONTROLS[] = {
    {"LEFT", &InputState::left}, {"RIGHT", &InputState::right}, {"A", &InputState::a},
    {"B", &InputState::b},       {"X", &InputState::x},
};

// ControlSet binds only to arrays of exactly five entries, so changing the size of one set means
// changing the other and the type as well.
constexpr KeyState InputState::*PLAYER_CONTROLS[] = {
    &InputState::left, &InputState::right, &InputState::a, &InputState::b, &InputState::x,
};

constexpr KeyState InputState::*ENEMY_CONTROLS[] = {
    &InputState::enemyLeft, &InputState::enemyRight, &InputState::enemyA, &InputState::enemyB, &InputState::enemyX,
};

using ControlSet = KeyState InputState::*const (&)[5];

bool HasPress(const InputState& record, ControlSet controls) {
    for (auto field : controls) {
        if (record.*field == KeyState::PRESS) return true;
    }
    return false;
}

// The enemy's set when the combo names one of the enemy's getters (each is its own function
// object type, kept by copies), else the player's.
ControlSet ControlsOf(const std::vector<TapHandler::KeyGetter>& keyGetters) {
    for (const TapHandler::KeyGetter& key : keyGetters) {
        if (!key) continue;
        for (const auto* enemy : {&TapHandler::GET_ENEMY_LEFT_STATE, &TapHandler::GET_ENEMY_RIGHT_STATE,
                                  &TapHandler::GET_ENEMY_A_STATE, &TapHandler::GET_ENEMY_B_STATE,
                                  &TapHandler::GET_ENEMY_X_STATE}) {
            // The match is on the function object's type, not on what it reads. An enemy getter
            // wrapped in another lambda is not recognised, and its combo is checked against the
            // player's controls.
            if (key.target_type() == enemy->target_type()) return ENEMY_CONTROLS;
        }
    }
    return PLAYER_CONTROLS;
}

// A stored offset that is not a finite number is taken as no offset.
float SafeOffset(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

std::string TapHandler::NameWithKey(std::string_view control) {
    for (const NamedControl& named : NAMED_CONTROLS) {
        if (named.name != control) continue;
        for (const KeyBinding& binding : KEY_MAP) {
            // The player's keys are letters.
            if (binding.field == named.field && binding.key <= KeyCode::Z) {
                // Needs the letter codes to be consecutive with A at 0. For "B" the field is bound
                // to K, whose code is 10, and 'A' + 10 gives 'K'.
                return std::string(control) + " (" + static_cast<char>('A' + static_cast<int>(binding.key)) + " key)";
            }
        }
    }
    return std::string(control);
}

// --- Queries

bool TapHandler::IsButton(const KeyGetter& keyGetter, KeyState state) {
    // Disabling input only hides the records, as EarlyUpdate keeps writing them. A key pressed
    // while input is off and still held when it comes back therefore reads DOWN, not PRESS.
    if (stateHistory.empty() || !enableInput || !keyGetter) return false;
    return keyGetter(stateHistory.front()) == state;
}

bool TapHandler::IsLeftPressed() { return IsButton(GET_LEFT_STATE, KeyState::PRESS); }
bool TapHandler::IsRightPressed() { return IsButton(GET_RIGHT_STATE, KeyState::PRESS); }
bool TapHandler::IsAPressed() { return IsButton(GET_A_STATE, KeyState::PRESS); }
bool TapHandler::IsBPressed() { return IsButton(GET_B_STATE, KeyState::PRESS); }
bool TapHandler::IsXPressed() { return IsButton(GET_X_STATE, KeyState::PRESS); }

bool TapHandler::IsAnyButtonPressed() {
    return IsLeftPressed() || IsRightPressed() || IsAPressed() || IsBPressed() || IsXPressed() ||
           currentTouchStarts > 0;
}

// Matches backwards, from the last key and the newest record to the first key. For left then A
// with a window of 0.3: A pressed at 1.20 matches and becomes the reference, an empty record at
// 1.10 is skipped, and left at 1.00 completes the combo because it is not older than 0.90. Left at
// 0.85 would fail.
bool TapHandler::IsKeyCombo(float timeBetweenButtons, const std::vector<KeyGetter>& keyGetters) {
    if (keyGetters.empty()) return false;
    // At a time scale of 0.5 the default 0.3 becomes a window of 0.15.
    const float window = timeBetweenButtons * engine::Time::timeScale();
    float referenceTime = static_cast<float>(engine::Time::time());
    std::size_t expected = keyGetters.size();  // one past the key still to match
    bool matchedAny = false;
    ControlSet controls = ControlsOf(keyGetters);
    for (const InputState& record : stateHistory) {
        // Records run newest to oldest, so once one is too old, the rest are too and the search
        // can stop.
        if (record.frameTime < referenceTime - window) return false;
        if (!HasPress(record, controls)) {
            // The newest record must hold the last key's press; later gaps are skipped.
            if (!matchedAny) return false;
            continue;
        }
        const KeyGetter& key = keyGetters[expected - 1];
        // A press of the wrong control ends the search. A record is used for one key only, so two
        // controls pressed in the same frame cannot complete a two-key combo, though an extra
        // press beside the expected one does no harm.
        if (!key || key(record) != KeyState::PRESS) return false;
        matchedAny = true;
        // The window restarts at each matched press, so it limits the gap between neighbours and
        // not the length of the whole combo.
        referenceTime = record.frameTime;
        if (--expected == 0) return true;
    }
    return false;
}

// With no front record, IsButton also answers false until the next frame step, so a hold routine
// that checks in between ends as if the control were released.
void TapHandler::ClearCombo() { stateHistory.clear(); }

std::vector<TapHandler::TouchLocation> TapHandler::GetTouchLocations(bool includeMouseSimulation) {
    std::vector<TouchLocation> out;
    for (const engine::Touch& t : Input::touches()) out.emplace_back(t.position, t.phase);
    if (includeMouseSimulation) {
        // The down and up edges are tested before the held state, so a click's first frame reports
        // BEGAN even if the button also counts as held.
        if (Input::GetMouseButtonDown(0)) {
            out.emplace_back(Input::mousePosition(), TouchPhase::BEGAN);
        } else if (Input::GetMouseButtonUp(0)) {
            out.emplace_back(Input::mousePosition(), TouchPhase::ENDED);
        } else if (Input::GetMouseButton(0)) {
            out.emplace_back(Input::mousePosition(), TouchPhase::STATIONARY);
        }
    }
    return out;
}

// --- On-screen buttons

void TapHandler::SetOnScreen(Field field, KeyState state) {
    // A new press replaces the release a quick tap carried over: the button is held again.
    if (state == KeyState::PRESS) std::erase(carriedReleases_, field);
    // The first write is for the record being built; the second outlives it and lets EarlyUpdate
    // report DOWN in later frames.
    buildingInput.*field = state;
    mostRecentOnScreenKeyboardState.*field = state;
}

void TapHandler::ReleaseOnScreen(Field field) {
    // Keyboard states are written only inside EarlyUpdate, which then replaces the record, so a
    // PRESS found here came from an on-screen button since the last step.
    if (buildingInput.*field == KeyState::PRESS) {
        // Pressed and released within this frame: keep the press, show the release next frame.
        mostRecentOnScreenKeyboardState.*field = KeyState::RELEASE;
        carriedReleases_.push_back(field);
        return;
    }
    SetOnScreen(field, KeyState::RELEASE);
}

void TapHandler::OnLeftButtonPress() { SetOnScreen(&InputState::left, KeyState::PRESS); }
void TapHandler::OnLeftButtonRelease() { ReleaseOnScreen(&InputState::left); }
void TapHandler::OnRightButtonPress() { SetOnScreen(&InputState::right, KeyState::PRESS); }
void TapHandler::OnRightButtonRelease() { ReleaseOnScreen(&InputState::right); }
void TapHandler::OnAButtonPress() { SetOnScreen(&InputState::a, KeyState::PRESS); }
void TapHandler::OnAButtonRelease() { ReleaseOnScreen(&InputState::a); }
void TapHandler::OnBButtonPress() { SetOnScreen(&InputState::b, KeyState::PRESS); }
void TapHandler::OnBButtonRelease() { ReleaseOnScreen(&InputState::b); }
void TapHandler::OnXButtonPress() { SetOnScreen(&InputState::x, KeyState::PRESS); }
void TapHandler::OnXButtonRelease() { ReleaseOnScreen(&InputState::x); }

void TapHandler::ReleaseAllButtons() {
    carriedReleases_.clear();
    // Goes through SetOnScreen and not ReleaseOnScreen, so a press made since the last step is
    // overwritten instead of kept. Carried releases are dropped first, or they would show a second
    // RELEASE one frame later.
    for (auto field : PLAYER_CONTROLS) SetOnScreen(field, KeyState::RELEASE);
}

// --- Held keys

void TapHandler::KeyHoldCheck(const KeyGetter& keyGetter, std::function<void()> onPress, std::function<void()> onHeld,
                              std::function<void()> onReleaseWithoutHoldAction, float initialHoldDelay,
                              float timeBetweenHeldActions) {
    // PRESS stays at the front for one frame, so calling this once a frame starts one routine per
    // press; a second call in that frame would start another.
    if (!IsButton(keyGetter, KeyState::PRESS)) return;
    if (onPress) onPress();
    if (!instance) {
        engine::Log::Error("TapHandler: KeyHoldCheck needs a TapHandler in the scene to follow the hold");
        return;
    }
    instance->StartRoutine(HoldRoutine(keyGetter, std::move(onHeld), std::move(onReleaseWithoutHoldAction),
                                       initialHoldDelay, timeBetweenHeldActions));
}

// The parameters are taken by value because the routine outlives the call that started it;
// references would dangle after the first wait.
engine::Routine TapHandler::HoldRoutine(engine::Callback<KeyState(const InputState&)> keyGetter,
                                        engine::Callback<void()> onHeld,
                                        engine::Callback<void()> onReleaseWithoutHoldAction, float initialHoldDelay,
                                        float timeBetweenHeldActions) {
    bool heldActionRan = false;
    // With a press at 2.0, a delay of 0.5 and an interval of 0.1, onHeld first runs in the first
    // frame after 2.5. If that frame comes at 2.51, the next call is due after 2.61.
    double nextActionTime =
        engine::Time::time() + (initialHoldDelay > 0 ? initialHoldDelay : timeBetweenHeldActions);
    while (true) {
        if (engine::Time::time() > nextActionTime) {
            if (onHeld) onHeld();
            heldActionRan = true;
            // Counted from now, not from the planned time, so a long frame is not followed by a
            // burst of catch-up calls.
            nextActionTime = engine::Time::time() + timeBetweenHeldActions;
        }
        co_await engine::NextFrame();
        // Anything but DOWN ends the hold, including input being disabled, and the release action
        // below can then run too.
        if (!IsButton(keyGetter, KeyState::DOWN)) break;
    }
    if (!heldActionRan && onReleaseWithoutHoldAction) onReleaseWithoutHoldAction();
}

// --- Button layout

Vec2 TapHandler::GetDpadButtonsOffset() const {
    return dpadButtons ? dpadButtons->anchoredPosition - dpadBasePosition : Vec2{};
}

Vec2 TapHandler::GetAbxButtonsOffset() const {
    return abxButtons ? abxButtons->anchoredPosition - abxButtonsBasePosition : Vec2{};
}

void TapHandler::SetDpadButtonsOffset(Vec2 offset) {
    // Always measured from the base, so setting the same offset twice does not move the group
    // further. A base of (100, 50) with offset (10, -5) gives (110, 45).
    if (dpadButtons) dpadButtons->anchoredPosition = dpadBasePosition + offset;
}

void TapHandler::SetAbxButtonsOffset(Vec2 offset) {
    if (abxButtons) abxButtons->anchoredPosition = abxButtonsBasePosition + offset;
}

void TapHandler::DrinkSaveFile(SaveFile::Data& record, bool isLoading) {
    if (!isLoading) {
        // A group this scene does not have keeps the offset the player gave it elsewhere.
        if (dpadButtons) {
            const Vec2 dpad = GetDpadButtonsOffset();
            record.dpadAdjustmentX = dpad.x;
            record.dpadAdjustmentY = dpad.y;
        }
        if (abxButtons) {
            const Vec2 abx = GetAbxButtonsOffset();
            record.abxAdjustmentX = abx.x;
            record.abxAdjustmentY = abx.y;
        }
        return;
    }
    // Infinities are caught as well as NaN. One warning covers all four values, and each bad one
    // is replaced on its own below, so the good ones still apply.
    for (float v : {record.dpadAdjustmentX, record.dpadAdjustmentY, record.abxAdjustmentX, record.abxAdjustmentY}) {
        if (!std::isfinite(v)) {
            engine::Log::Warning("TapHandler: the saved button layout holds a value that is not a number; using 0");
            break;
        }
    }
    SetDpadButtonsOffset({SafeOffset(record.dpadAdjustmentX), SafeOffset(record.dpadAdjustmentY)});
    SetAbxButtonsOffset({SafeOffset(record.abxAdjustmentX), SafeOffset(record.abxAdjustmentY)});
}

// --- Lifecycle and the frame step

void TapHandler::Start() {
    // Both records exist from creation, so button events that come before the first frame count.
    if (dpadButtons) dpadBasePosition = dpadButtons->anchoredPosition;
    // Both bases are captured before subscribing, because a load moves the groups and their
    // positions would then no longer be the base.
    if (abxButtons) abxButtonsBasePosition = abxButtons->anchoredPosition;
    SaveFile::Subscribe(SaveFile::Drink(this, &TapHandler::DrinkSaveFile));
}

void TapHandler::EarlyUpdate() {
    // 1. Keyboard, unless an on-screen event already set the control this frame.
    for (const KeyBinding& binding : KEY_MAP) {
        KeyState& state = buildingInput.*binding.field;
        // This also protects a carried release, which the previous step already wrote into this
        // record.
        if (state != KeyState::NONE) continue;
        if (Input::GetKeyDown(binding.key)) {
            // The down edge is tested first, so a key that goes down and up within one frame is
            // still recorded as a press.
            state = KeyState::PRESS;
        } else if (Input::GetKeyUp(binding.key)) {
            state = KeyState::RELEASE;
        } else if (Input::GetKey(binding.key)) {
            state = KeyState::DOWN;
        }
        // A held on-screen button sends no further events, so its last event stands in for it:
        // PRESS in the first record, then DOWN until a release arrives.
        if (state == KeyState::NONE && mostRecentOnScreenKeyboardState.*binding.field == KeyState::PRESS) {
            state = KeyState::DOWN;
        }
    }

    // 2-3. Record it, collapsing runs of empty frames into their first.
    const bool skip = !stateHistory.empty() && stateHistory.front().IsEmptyFrame() && buildingInput.IsEmptyFrame();
    // The front record is then already empty, so IsButton gives the same answers without a new
    // one, and idle time does not push presses out of the limited history.
    if (!skip) {
        // Stamped when recorded, so an on-screen event that came between steps takes the time of
        // the step that records it.
        buildingInput.frameTime = static_cast<float>(engine::Time::time());
        buildingInput.frameNumber = static_cast<int>(engine::Time::frameCount());
        stateHistory.push_front(buildingInput);
        while (stateHistory.size() > MAX_HISTORY) stateHistory.pop_back();
    }

    // 4. A fresh record, holding the releases of quick taps.
    buildingInput = InputState{};
    for (Field field : carriedReleases_) buildingInput.*field = KeyState::RELEASE;
    carriedReleases_.clear();

    // 5. Touches.
    isHoldingFingerDown = false;
    currentTouchStarts = 0;
    for (const engine::Touch& t : Input::touches()) {
        if (t.phase == TouchPhase::BEGAN) ++currentTouchStarts;
        if (t.phase == TouchPhase::STATIONARY || t.phase == TouchPhase::MOVED) isHoldingFingerDown = true;
    }
}

void TapHandler::OnDestroy() {
    // Must name the same object and method as the subscription in Start, so that no later load or
    // save reaches a destroyed handler.
    SaveFile::Unsubscribe(SaveFile::Drink(this, &TapHandler::DrinkSaveFile));
}
