#pragma once
// The game's input singleton. Every frame it merges the keyboard (A, D, J, K, L for the player;
// keypad 4, 6, 7, 8, 9 for the keypad-driven enemy) and the on-screen buttons into one InputState
// and keeps the last records, newest first, for the questions the game asks: is a control in a
// state now, was a sequence of controls just pressed, did the player touch the screen.
//
// The history is static and there is one TapHandler per scene. The handler records the frame in
// the scene's input phase, before any FixedUpdate or Update, so every reader sees this frame's
// record. The statics start over when the scene goes.
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/UIRect.h"
#include "kit/SaveFile.h"
#include "kit/InputState.h"

class TapHandler : public engine::Singleton<TapHandler> {
public:
    // Reads one control's state from a record.
    using KeyGetter = std::function<KeyState(const InputState&)>;
    using TouchLocation = std::pair<engine::Vec2, engine::TouchPhase>;

    static constexpr std::size_t MAX_HISTORY = 20;
    static constexpr float DEFAULT_COMBO_TIME = 0.3f;

    static const KeyGetter GET_LEFT_STATE;
    static const KeyGetter GET_RIGHT_STATE;
    static const KeyGetter GET_A_STATE;
    static const KeyGetter GET_B_STATE;
    static const KeyGetter GET_X_STATE;
    // The keypad-driven enemy's five controls (keypad 4, 6, 7, 8, 9).
    static const KeyGetter GET_ENEMY_LEFT_STATE;
    static const KeyGetter GET_ENEMY_RIGHT_STATE;
    static const KeyGetter GET_ENEMY_A_STATE;
    static const KeyGetter GET_ENEMY_B_STATE;
    static const KeyGetter GET_ENEMY_X_STATE;

    // The recorded frames, newest first, at most MAX_HISTORY. A run of empty frames is recorded
    // once, as its first frame.
    static inline std::deque<InputState> stateHistory;
    // Touches that began this frame.
    static inline int currentTouchStarts = 0;
    // Some touch is moving or stationary this frame.
    static inline bool isHoldingFingerDown = false;
    // While false, IsButton answers false for everything (open tab screens clear it).
    static inline bool enableInput = true;

    // A control as a tip names it, with the keyboard key that works it too: "B" reads "B (K key)".
    // The player's five controls are LEFT, RIGHT, A, B and X; any other name comes back as it is.
    static std::string NameWithKey(std::string_view control);

    // Set by hand on the running scene while the developer's gain recorders measure: the player's
    // experience gains are then kept out of the server's experience buffer.
    bool recording = false;

    // The movable groups of on-screen buttons (scene references; may be empty).
    engine::Ref<engine::UIRect> dpadButtons;
    engine::Ref<engine::UIRect> abxButtons;
    // The last event of each on-screen button (PRESS or RELEASE), kept across frames.
    InputState mostRecentOnScreenKeyboardState;
    // The record being built for the current frame.
    InputState buildingInput;
    engine::Vec2 dpadBasePosition;
    engine::Vec2 abxButtonsBasePosition;

    // --- Queries on the newest record; all false on an empty history.
    static bool IsButton(const KeyGetter& keyGetter, KeyState state);
    static bool IsLeftPressed();
    static bool IsRightPressed();
    static bool IsAPressed();
    static bool IsBPressed();
    static bool IsXPressed();
    // Any of the five controls pressed, or a touch began (also while input is disabled).
    static bool IsAnyButtonPressed();
    // True when the controls were pressed in this order, the last one in the newest record, each
    // press within timeBetweenButtons (scaled by the time scale) of the next one, and no other
    // control of the combo's own set pressed in between. The set is the player's five controls,
    // or the keypad enemy's five when the combo names one of the enemy getters, so that the
    // enemy's combos are not cut short by records that hold only keypad presses. Ignores
    // enableInput.
    // The keys come first to last; an empty list is no combo.
    static bool IsKeyCombo(float timeBetweenButtons, const std::vector<KeyGetter>& keyGetters);
    static bool IsKeyCombo(const std::vector<KeyGetter>& keyGetters) {
        return IsKeyCombo(DEFAULT_COMBO_TIME, keyGetters);
    }
    // Empties the history, so presses made so far no longer count for combos.
    static void ClearCombo();
    static bool DidTap() { return currentTouchStarts > 0; }
    static int GetTapsThisFrame() { return currentTouchStarts; }
    static bool IsHoldingFingerDown() { return isHoldingFingerDown; }
    // Every current touch with its position and phase; with includeMouseSimulation the mouse's
    // first button is added last (BEGAN when it goes down, STATIONARY while held, ENDED when it
    // goes up, nothing otherwise).
    static std::vector<TouchLocation> GetTouchLocations(bool includeMouseSimulation);

    // --- On-screen button events, called by the buttons' pointer down and up. An event that
    // arrives after this frame's step lands in the next frame's record.
    void OnLeftButtonPress();
    void OnLeftButtonRelease();
    void OnRightButtonPress();
    void OnRightButtonRelease();
    void OnAButtonPress();
    void OnAButtonRelease();
    void OnBButtonPress();
    void OnBButtonRelease();
    void OnXButtonPress();
    void OnXButtonRelease();
    // All five player controls read RELEASE in the next record, so no button whose canvas goes
    // away stays held.
    void ReleaseAllButtons();

    // Meant to be called every frame. When the control is PRESS: calls onPress, then runs the
    // hold routine on the TapHandler: onHeld after initialHoldDelay (or timeBetweenHeldActions when
    // the delay is not positive) and again every timeBetweenHeldActions while the control is DOWN,
    // at most once a frame; when the control stops being DOWN without onHeld having run, calls
    // onReleaseWithoutHoldAction. Any action may be empty.
    static void KeyHoldCheck(const KeyGetter& keyGetter, std::function<void()> onPress, std::function<void()> onHeld,
                             std::function<void()> onReleaseWithoutHoldAction, float initialHoldDelay,
                             float timeBetweenHeldActions);

    // --- The movable button groups, as offsets from where they sat when the handler started.
    engine::Vec2 GetDpadButtonsOffset() const;
    engine::Vec2 GetAbxButtonsOffset() const;
    void SetDpadButtonsOffset(engine::Vec2 offset);
    void SetAbxButtonsOffset(engine::Vec2 offset);

    // The save-file subscriber: loading puts each group at its base position plus the stored
    // offset (an offset that is not a number counts as 0); saving stores the current offsets of
    // the groups the scene has and leaves the others' stored offsets alone.
    void DrinkSaveFile(SaveFile::Data& record, bool isLoading);

    void Start() override;
    // The frame step: records this frame before any Update reads it.
    void EarlyUpdate() override;
    void OnDestroy() override;

private:
    using Field = KeyState InputState::*;

    void SetOnScreen(Field field, KeyState state);
    void ReleaseOnScreen(Field field);
    static engine::Routine HoldRoutine(engine::Callback<KeyState(const InputState&)> keyGetter,
                                       engine::Callback<void()> onHeld,
                                       engine::Callback<void()> onReleaseWithoutHoldAction, float initialHoldDelay,
                                       float timeBetweenHeldActions);

    // Releases of on-screen buttons pressed and released within one frame: the press is kept in
    // that frame's record and the release shown in the next one, so a quick tap is not lost.
    std::vector<Field> carriedReleases_;
};
