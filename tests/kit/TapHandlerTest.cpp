/*
 * Feeds scripted keys, touches and on-screen button calls to a TapHandler one frame at a time and
 * checks what it reports. A test writes its events, runs a frame so the handler turns them into a
 * record at the front of stateHistory, then reads that record or asks a static query. Combos are
 * judged over several of these records, while touches and held keys have queries of their own. The
 * later fixtures create the handler themselves, because their results depend on what exists before
 * it starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Pointer.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "kit/SaveFile.h"
#include "tests/support/TempFolder.h"
#include "kit/TapHandler.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vec2;
using K = KeyState;

class TapHandlerTest : public testsupport::SceneTest {
protected:
    // Derived fixtures pass false when they must create the handler themselves, at a chosen point
    // among the other objects.
    explicit TapHandlerTest(bool makeHandler = true) {
        if (makeHandler) handler = Make("Input")->AddComponent<TapHandler>();
    }

    // Runs one frame after writing its events.
    void Frame(const std::function<void()>& events = {}) {
        // Events go in before the frame runs, so the handler's step in that same frame already
        // sees them. Calling with no function gives an idle frame.
        if (events) events();
        RunFrames(1);
    }
    // Needs at least one record: front() on an empty history is undefined, so run a frame after
    // ClearCombo before using this.
    static const InputState& Newest() { return TapHandler::stateHistory.front(); }

    TapHandler* handler = nullptr;
};

// --- Recorded history

struct RecordCase {
    std::string name;
    // Picks one control out of a record. A plain lambda serves as well as the handler's own
    // getters, which is how one case follows enemyA.
    TapHandler::KeyGetter getter;
    std::vector<std::function<void(TapHandler&)>> frames;  // events before each frame
    std::vector<KeyState> expected;                        // the control in the newest record after it
};

TEST_F(TapHandlerTest, ScriptedInputGivesTheRecordedStates) {
    // The returned event ignores its handler argument; it takes one only so that keyboard and
    // on-screen events fit in the same list.
    const auto key = [](KeyCode k, bool down) {
        return [k, down](TapHandler&) { down ? Input::PressKey(k) : Input::ReleaseKey(k); };
    };
    const auto idle = [](TapHandler&) {};
    // Each case lists one expected state per frame, because the states seen are compared as a
    // whole vector. In the case where both inputs meet, J gives PRESS in frame 1, the on-screen
    // button gives a second PRESS in frame 2 although J is still down, and frame 3 settles to
    // DOWN.
    const std::vector<RecordCase> cases = {
        {"on-screen A held three frames", TapHandler::GET_A_STATE,
         {[](TapHandler& h) { h.OnAButtonPress(); }, idle, idle, [](TapHandler& h) { h.OnAButtonRelease(); }, idle},
         {K::PRESS, K::DOWN, K::DOWN, K::RELEASE, K::NONE}},
        {"keyboard J held three frames", TapHandler::GET_A_STATE,
         {key(KeyCode::J, true), idle, idle, key(KeyCode::J, false), idle},
         {K::PRESS, K::DOWN, K::DOWN, K::RELEASE, K::NONE}},
        {"an on-screen press beats the held keyboard key", TapHandler::GET_A_STATE,
         {key(KeyCode::J, true), [](TapHandler& h) { h.OnAButtonPress(); }, idle},
         {K::PRESS, K::PRESS, K::DOWN}},
        {"an on-screen tap within one frame keeps its press", TapHandler::GET_B_STATE,
         {[](TapHandler& h) {
              // Both calls arrive before the handler's step, yet the tap is not lost: the press is
              // recorded first and the release is put off to the next frame.
              h.OnBButtonPress();
              h.OnBButtonRelease();
          },
          idle, idle},
         {K::PRESS, K::RELEASE, K::NONE}},
        {"a tap and a new press within one frame is held", TapHandler::GET_X_STATE,
         {[](TapHandler& h) {
              // The button ends up down, so the release in the middle leaves no trace: PRESS, then
              // DOWN, and RELEASE only after the later real release.
              h.OnXButtonPress();
              h.OnXButtonRelease();
              h.OnXButtonPress();
          },
          idle, [](TapHandler& h) { h.OnXButtonRelease(); }},
         {K::PRESS, K::DOWN, K::RELEASE}},
        {"releasing everything while right is held", TapHandler::GET_RIGHT_STATE,
         {[](TapHandler& h) { h.OnRightButtonPress(); }, idle, [](TapHandler& h) { h.ReleaseAllButtons(); }, idle},
         {K::PRESS, K::DOWN, K::RELEASE, K::NONE}},
        {"keypad 7 drives the enemy's A", [](const InputState& s) { return s.enemyA; },
         {key(KeyCode::KEYPAD_7, true), key(KeyCode::KEYPAD_7, false)}, {K::PRESS, K::RELEASE}},
        {"keypad 7 is not the player's A", TapHandler::GET_A_STATE, {key(KeyCode::KEYPAD_7, true)}, {K::NONE}},
    };
    for (const RecordCase& c : cases) {
        // Keys and on-screen buttons are held separately, so both are let go. The first frame then
        // records RELEASE for the player's controls, pressed or not, and the second brings them to
        // NONE, which is where every case must start.
        Input::Reset();
        handler->ReleaseAllButtons();
        Frame();
        Frame();
        std::vector<KeyState> seen;
        for (const auto& events : c.frames) {
            Frame([&] { events(*handler); });
            seen.push_back(c.getter(Newest()));
        }
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

// A tip names each control with the key that works it on a keyboard, the same keys the handler
// reads: pressing the named key presses the control.
TEST_F(TapHandlerTest, ATipsControlIsNamedWithTheKeyThatWorksIt) {
    const struct {
        const char* control;
        const char* named;
        KeyCode key;
        TapHandler::KeyGetter getter;
    } cases[] = {{"LEFT", "LEFT (A key)", KeyCode::A, TapHandler::GET_LEFT_STATE},
                 {"RIGHT", "RIGHT (D key)", KeyCode::D, TapHandler::GET_RIGHT_STATE},
                 {"A", "A (J key)", KeyCode::J, TapHandler::GET_A_STATE},
                 {"B", "B (K key)", KeyCode::K, TapHandler::GET_B_STATE},
                 {"X", "X (L key)", KeyCode::L, TapHandler::GET_X_STATE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(TapHandler::NameWithKey(c.control), c.named);
        Frame([&] { engine::Input::PressKey(c.key); });
        EXPECT_EQ(c.getter(Newest()), K::PRESS);
        Frame([&] { engine::Input::ReleaseKey(c.key); });
    }
    // A control without a keyboard key comes back unchanged.
    EXPECT_EQ(TapHandler::NameWithKey("UP"), "UP");
}

TEST_F(TapHandlerTest, PressedQueriesAreTrueOnlyInThePressFrame) {
    std::vector<bool> pressed;
    Frame([&] { handler->OnAButtonPress(); });
    pressed.push_back(TapHandler::IsAPressed());
    Frame();
    pressed.push_back(TapHandler::IsAPressed());
    // A is RELEASE in this frame, which the pressed query rejects but IsButton finds when asked
    // for exactly that state.
    Frame([&] { handler->OnAButtonRelease(); });
    pressed.push_back(TapHandler::IsAPressed());
    EXPECT_EQ(pressed, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(TapHandler::IsButton(TapHandler::GET_A_STATE, K::RELEASE));
    EXPECT_FALSE(TapHandler::IsBPressed());
}

TEST_F(TapHandlerTest, ReleasingEverythingReleasesAllFiveControls) {
    Frame([&] { handler->OnRightButtonPress(); });
    // Only right was down, yet all five player controls record a RELEASE. Callers can therefore
    // see a release with no press before it. The enemy's keys are left alone.
    Frame([&] { handler->ReleaseAllButtons(); });
    const InputState& r = Newest();
    for (KeyState s : {r.left, r.right, r.a, r.b, r.x}) EXPECT_EQ(s, K::RELEASE);
    EXPECT_EQ(r.enemyA, K::NONE);
}

TEST_F(TapHandlerTest, OnScreenButtonsDriveTheRecordThroughPointerEvents) {
    auto* object = Make("ButtonA");
    auto* rect = object->AddComponent<engine::UIRect>();
    rect->anchor = {0, 0};
    rect->anchoredPosition = {100, 100};
    rect->size = {80, 80};
    auto* events = object->AddComponent<engine::PointerEvents>();
    // Wires the button to the same methods that other tests call directly, so this test adds the
    // path from a touch through hit testing. The touch at (110, 90) is 10 units off the rect's
    // position on each axis and lands on the 80 by 80 button.
    events->onPointerDown.Add([this](Vec2) { handler->OnAButtonPress(); });
    events->onPointerUp.Add([this](Vec2) { handler->OnAButtonRelease(); });

    std::vector<KeyState> seen;
    Frame([] { Input::TouchDown(1, {110, 90}); });
    seen.push_back(Newest().a);
    Frame();
    seen.push_back(Newest().a);
    Frame();
    seen.push_back(Newest().a);
    Frame([] { Input::TouchUp(1); });
    seen.push_back(Newest().a);
    EXPECT_EQ(seen, (std::vector<KeyState>{K::PRESS, K::DOWN, K::DOWN, K::RELEASE}));

    // A touch beside the button is no press.
    Frame([] { Input::TouchDown(2, {300, 300}); });
    EXPECT_EQ(Newest().a, K::NONE);
}

TEST_F(TapHandlerTest, ALongIdleRunIsOneRecord) {
    Frame([] {
        Input::PressKey(KeyCode::K);
        Input::ReleaseKey(KeyCode::K);
    });
    // A key pressed and released before one frame leaves a PRESS record and no RELEASE after it,
    // unlike an on-screen tap. The first idle frame adds one empty record and the other 99 add
    // nothing, so the size stays 2 and the empty record keeps the number pressFrame + 1.
    const int pressFrame = Newest().frameNumber;
    RunFrames(100);
    ASSERT_EQ(TapHandler::stateHistory.size(), 2u);
    EXPECT_TRUE(Newest().IsEmptyFrame());
    EXPECT_EQ(Newest().frameNumber, pressFrame + 1);
    EXPECT_EQ(TapHandler::stateHistory.back().b, K::PRESS);
    EXPECT_EQ(TapHandler::stateHistory.back().frameNumber, pressFrame);
}

TEST_F(TapHandlerTest, TheHistoryKeepsTheNewestTwentyRecords) {
    for (int i = 0; i < 30; ++i) {
        // A press in every frame keeps the records from being merged as idle ones. Thirty go in
        // and the oldest ten drop out, so the last one kept is 19 frames older than the newest.
        Frame([] {
            Input::PressKey(KeyCode::L);
            Input::ReleaseKey(KeyCode::L);
        });
    }
    ASSERT_EQ(TapHandler::stateHistory.size(), TapHandler::MAX_HISTORY);
    EXPECT_EQ(Newest().frameNumber, static_cast<int>(engine::Time::frameCount()));
    EXPECT_EQ(TapHandler::stateHistory.back().frameNumber, Newest().frameNumber - 19);
    EXPECT_FLOAT_EQ(Newest().frameTime, static_cast<float>(engine::Time::time()));
}

// --- Combos

struct ComboStep {
    // The gap between two presses is this number plus the press frame itself: 3 idle frames put
    // the presses 4 frames apart.
    int idleFramesBefore;
    std::vector<KeyCode> press;
    bool hold = false;  // keep the keys down instead of releasing them after the frame
};

struct ComboCase {
    std::string name;
    // Scales game time against the fixed real frame step, to show how the combo window behaves
    // when the game runs faster.
    float timeScale;
    std::vector<ComboStep> script;
    // Any idle frame here makes the newest record something other than the last key's press, which
    // is enough to end the combo.
    int idleFramesAfter;
    std::vector<TapHandler::KeyGetter> combo;
    bool expected;
};

// A combo holds only in the very frame its last key is pressed, with the earlier presses found in
// order further back. Timing example: 13 idle frames and the press frame make 14 steps of 0.025 s,
// or 0.35 s, which is too long at scale 1. At scale 2, 7 steps of 0.05 s also make 0.35 s of game
// time but pass, so the allowed game time grows with the scale.
TEST_F(TapHandlerTest, CombosFollowTheOrderTheWindowAndTheBreakingRules) {
    const auto A = TapHandler::GET_A_STATE;
    const auto B = TapHandler::GET_B_STATE;
    const auto EL = TapHandler::GET_ENEMY_LEFT_STATE;
    const auto ER = TapHandler::GET_ENEMY_RIGHT_STATE;
    const auto EA = TapHandler::GET_ENEMY_A_STATE;
    // Frames are 0.025 s of real time; 4 frames are 0.1 s at time scale 1.
    const std::vector<ComboCase> cases = {
        {"A then B", 1, {{0, {KeyCode::J}}, {3, {KeyCode::K}}}, 0, {A, B}, true},
        {"an idle frame after B", 1, {{0, {KeyCode::J}}, {3, {KeyCode::K}}}, 1, {A, B}, false},
        {"X in between breaks it", 1, {{0, {KeyCode::J}}, {1, {KeyCode::L}}, {1, {KeyCode::K}}}, 0, {A, B}, false},
        {"an enemy key in between does not", 1, {{0, {KeyCode::J}}, {1, {KeyCode::KEYPAD_7}}, {1, {KeyCode::K}}}, 0,
         {A, B}, true},
        {"0.35 s apart at time scale 1", 1, {{0, {KeyCode::J}}, {13, {KeyCode::K}}}, 0, {A, B}, false},
        {"0.35 s of game time apart at time scale 2", 2, {{0, {KeyCode::J}}, {6, {KeyCode::K}}}, 0, {A, B}, true},
        {"the wrong order", 1, {{0, {KeyCode::K}}, {3, {KeyCode::J}}}, 0, {A, B}, false},
        {"the last key pressed with another", 1, {{0, {KeyCode::J}}, {3, {KeyCode::K, KeyCode::L}}}, 0, {A, B}, true},
        {"A held down until B", 1, {{0, {KeyCode::J}, true}, {3, {KeyCode::K}}}, 0, {A, B}, true},
        {"only the last key", 1, {{0, {KeyCode::K}}}, 0, {A, B}, false},
        {"three keys", 1, {{0, {KeyCode::J}}, {1, {KeyCode::J}}, {1, {KeyCode::K}}}, 0, {A, A, B}, true},
        {"no keys asked for", 1, {{0, {KeyCode::K}}}, 0, {}, false},
        // The keypad enemy's combos skip by the enemy's own five keys.
        {"keypad 4 twice", 1, {{0, {KeyCode::KEYPAD_4}}, {3, {KeyCode::KEYPAD_4}}}, 0, {EL, EL}, true},
        {"keypad 6, 4, 7", 1, {{0, {KeyCode::KEYPAD_6}}, {1, {KeyCode::KEYPAD_4}}, {1, {KeyCode::KEYPAD_7}}}, 0,
         {ER, EL, EA}, true},
        {"a player key in between does not break an enemy combo", 1,
         {{0, {KeyCode::KEYPAD_4}}, {1, {KeyCode::J}}, {1, {KeyCode::KEYPAD_4}}}, 0, {EL, EL}, true},
        {"keypad 8 in between breaks it", 1,
         {{0, {KeyCode::KEYPAD_4}}, {1, {KeyCode::KEYPAD_8}}, {1, {KeyCode::KEYPAD_4}}}, 0, {EL, EL}, false},
        {"an idle frame after the enemy's last key", 1, {{0, {KeyCode::KEYPAD_4}}, {3, {KeyCode::KEYPAD_4}}}, 1,
         {EL, EL}, false},
        {"the player's A is not the enemy's", 1, {{0, {KeyCode::J}}}, 0, {EA}, false},
        {"keypad presses 0.35 s apart", 1, {{0, {KeyCode::KEYPAD_4}}, {13, {KeyCode::KEYPAD_4}}}, 0, {EL, EL}, false},
    };
    host.SetFrameStep(0.025);
    for (const ComboCase& c : cases) {
        Input::Reset();
        // The order matters: leftover releases are played out over two frames at normal speed,
        // then the history is emptied so no press from the case before can complete this combo,
        // and only then does the case's own scale apply.
        engine::Time::SetTimeScale(1);
        RunFrames(2);
        TapHandler::ClearCombo();
        engine::Time::SetTimeScale(c.timeScale);
        std::vector<KeyCode> held;
        for (const ComboStep& step : c.script) {
            RunFrames(step.idleFramesBefore);
            Frame([&] {
                for (KeyCode k : step.press) Input::PressKey(k);
            });
            // Keys are let go after the press frame, so the handler meets the release in the next
            // frame that runs. With no idle frames after the last step, the newest record at the
            // query is still the press.
            for (KeyCode k : step.press) {
                if (step.hold) {
                    held.push_back(k);
                } else {
                    Input::ReleaseKey(k);
                }
            }
        }
        RunFrames(c.idleFramesAfter);
        EXPECT_EQ(TapHandler::IsKeyCombo(c.combo), c.expected) << c.name;
        // Lets go of what a case held down on purpose, such as A kept down until B.
        for (KeyCode k : held) Input::ReleaseKey(k);
    }
}

TEST_F(TapHandlerTest, ClearingTheComboForgetsEarlierPresses) {
    Frame([] { Input::PressKey(KeyCode::J); });
    Input::ReleaseKey(KeyCode::J);
    // B alone still matches below, so clearing drops the old records without hindering new ones.
    // The later A and B query fails only because the press of J is gone.
    TapHandler::ClearCombo();
    Frame([] { Input::PressKey(KeyCode::K); });
    EXPECT_FALSE(TapHandler::IsKeyCombo({TapHandler::GET_A_STATE, TapHandler::GET_B_STATE}));
    EXPECT_TRUE(TapHandler::IsKeyCombo({TapHandler::GET_B_STATE}));
}

TEST_F(TapHandlerTest, DisabledInputHidesButtonsButNotTapsOrCombos) {
    Frame([] { Input::PressKey(KeyCode::J); });
    Input::ReleaseKey(KeyCode::J);
    Frame([] {
        Input::PressKey(KeyCode::K);
        Input::TouchDown(1, {5, 5});
    });
    // The switch acts when a query is asked, not when input is recorded. No frame runs between
    // here and switching it back on, and the same B press is then visible again.
    TapHandler::enableInput = false;
    EXPECT_FALSE(TapHandler::IsButton(TapHandler::GET_B_STATE, K::PRESS));
    EXPECT_FALSE(TapHandler::IsBPressed());
    EXPECT_FALSE(TapHandler::IsAPressed() || TapHandler::IsLeftPressed() || TapHandler::IsRightPressed() ||
                 TapHandler::IsXPressed());
    EXPECT_TRUE(TapHandler::IsAnyButtonPressed());
    // Combos read the records directly, so code that uses them must check enableInput itself if it
    // wants them silenced.
    EXPECT_TRUE(TapHandler::IsKeyCombo({TapHandler::GET_A_STATE, TapHandler::GET_B_STATE}));
    TapHandler::enableInput = true;
    EXPECT_TRUE(TapHandler::IsBPressed());
}

TEST_F(TapHandlerTest, QueriesOnAnEmptyHistoryAreFalse) {
    TapHandler::ClearCombo();
    // Even asking for NONE is false, since there is no record to compare with; false does not mean
    // that the control is in some other state.
    EXPECT_FALSE(TapHandler::IsButton(TapHandler::GET_A_STATE, K::NONE));
    EXPECT_FALSE(TapHandler::IsAnyButtonPressed());
    EXPECT_FALSE(TapHandler::IsKeyCombo({TapHandler::GET_A_STATE}));
}

// --- Touches

TEST_F(TapHandlerTest, TouchesAreCountedAndListedWithTheMouseLast) {
    Frame([] {
        Input::TouchDown(1, {10, 20});
        Input::TouchDown(2, {30, 40});
    });
    EXPECT_TRUE(TapHandler::DidTap());
    EXPECT_EQ(TapHandler::GetTapsThisFrame(), 2);
    // A finger counts as held only from the frame after it touched down, so a tap and a hold are
    // never both reported for a touch's first frame.
    EXPECT_FALSE(TapHandler::IsHoldingFingerDown());

    Frame([] {
        Input::TouchMove(2, {31, 40});
        Input::SetMousePosition({7, 8});
        Input::PressMouseButton(0);
    });
    // The mouse button went down in this frame, but DidTap looks at touches alone.
    EXPECT_FALSE(TapHandler::DidTap());
    EXPECT_TRUE(TapHandler::IsHoldingFingerDown());
    // Finger 1 did not move, finger 2 moved by one unit and the mouse has just been pressed, so
    // the three entries carry three different phases. Passing false leaves the mouse out.
    const auto withMouse = TapHandler::GetTouchLocations(true);
    ASSERT_EQ(withMouse.size(), 3u);
    EXPECT_EQ(withMouse[0], (TapHandler::TouchLocation{{10, 20}, TouchPhase::STATIONARY}));
    EXPECT_EQ(withMouse[1], (TapHandler::TouchLocation{{31, 40}, TouchPhase::MOVED}));
    EXPECT_EQ(withMouse[2], (TapHandler::TouchLocation{{7, 8}, TouchPhase::BEGAN}));
    EXPECT_EQ(TapHandler::GetTouchLocations(false).size(), 2u);

    std::vector<TouchPhase> mousePhases;
    Frame([] {
        Input::TouchUp(1);
        Input::TouchUp(2);
    });
    // The mouse is listed last, so back() finds it even if the lifted fingers are still listed in
    // this frame.
    mousePhases.push_back(TapHandler::GetTouchLocations(true).back().second);
    Frame([] { Input::ReleaseMouseButton(0); });
    mousePhases.push_back(TapHandler::GetTouchLocations(true).back().second);
    EXPECT_EQ(mousePhases, (std::vector<TouchPhase>{TouchPhase::STATIONARY, TouchPhase::ENDED}));
    Frame();
    EXPECT_TRUE(TapHandler::GetTouchLocations(true).empty());
    EXPECT_FALSE(TapHandler::IsHoldingFingerDown());
}

// --- Held keys

// Calls KeyHoldCheck every frame, after the handler's step, and counts the actions.
struct HoldWatcher : engine::Component {
    float initialDelay = 0;
    float between = 0;
    int presses = 0, holds = 0, releasesWithoutHold = 0;
    void LateUpdate() override {
        // The three actions run on the press, on each repeat while the key stays down, and when
        // the hold ends before any repeat came. The check is called every frame because it
        // compares the clock with the next due time at each call.
        TapHandler::KeyHoldCheck(
            TapHandler::GET_X_STATE, [this] { ++presses; }, [this] { ++holds; }, [this] { ++releasesWithoutHold; },
            initialDelay, between);
    }
};

struct HoldCase {
    std::string name;
    float initialDelay;
    float between;
    int framesHeld;  // frames of 0.125 s from the press frame on
    int holds;
    int releasesWithoutHold;
};

TEST_F(TapHandlerTest, HeldKeysRepeatTheirActionWhileDown) {
    // The press comes at t = 0.125 s; actions run once the clock is past each due time.
    const std::vector<HoldCase> cases = {
        {"a tap", 0.5f, 0.25f, 1, 0, 1},
        {"held up to the first due time", 0.5f, 0.25f, 5, 0, 1},
        {"held past it", 0.5f, 0.25f, 6, 1, 0},
        {"held for a second and a half", 0.5f, 0.25f, 12, 3, 0},
        {"no delay: the first action after one interval", 0.0f, 0.25f, 4, 1, 0},
    };
    // Times count from a press at 0.125 s. With a 0.5 s delay the due time is 0.625 s: the fifth
    // held frame lands exactly on it and does nothing, the sixth, at 0.75 s, acts. Each repeat is
    // timed from the frame of the last one, so 12 frames act at 0.75, 1.125 and 1.5 s, three
    // times; a fixed grid of 0.25 s from 0.625 s would give four.
    host.SetFrameStep(0.125);
    for (const HoldCase& c : cases) {
        auto* watcherObject = Make("Watcher");
        auto* watcher = watcherObject->AddComponent<HoldWatcher>();
        watcher->initialDelay = c.initialDelay;
        watcher->between = c.between;
        Input::Reset();
        RunFrames(1);
        // Steps and delays are powers of two, so they are exact as floating-point values and the
        // case that ends right on its due time does not hinge on rounding.
        const double pressTime = engine::Time::time() + 0.125;
        Frame([] { Input::PressKey(KeyCode::L); });
        ASSERT_DOUBLE_EQ(engine::Time::time(), pressTime) << c.name;
        // The press frame is the first held one, and the release is written before the frame after
        // the last, so the key is down for exactly framesHeld frames.
        RunFrames(c.framesHeld - 1);
        Frame([] { Input::ReleaseKey(KeyCode::L); });
        RunFrames(2);
        EXPECT_EQ(watcher->presses, 1) << c.name;
        EXPECT_EQ(watcher->holds, c.holds) << c.name;
        EXPECT_EQ(watcher->releasesWithoutHold, c.releasesWithoutHold) << c.name;
        // The old watcher must be gone before the next case, or two would check the same key at
        // once. The extra frame lets the scene finish the removal.
        scene.Destroy(watcherObject);
        RunFrames(1);
    }
}

TEST_F(TapHandlerTest, AHoldEndsWhenInputIsDisabled) {
    host.SetFrameStep(0.125);
    auto* watcher = Make("Watcher")->AddComponent<HoldWatcher>();
    watcher->initialDelay = 0.5f;
    watcher->between = 0.25f;
    Frame([] { Input::PressKey(KeyCode::L); });
    // Switched off after the press frame, well before the first due time. The key is never let go,
    // yet the hold ends as an early release, and ten frames, 1.25 s, bring no repeat.
    TapHandler::enableInput = false;
    RunFrames(10);
    EXPECT_EQ(watcher->holds, 0);
    EXPECT_EQ(watcher->releasesWithoutHold, 1);
}

// --- Frame order

// Reads the player's A control in its Update, as fighters and screens do.
struct AReader : engine::Component {
    std::vector<bool> pressed;
    void Update() override { pressed.push_back(TapHandler::IsAPressed()); }
};

class TapHandlerOrderTest : public TapHandlerTest {
protected:
    // One reader is made on each side of the handler. If updates simply followed creation order,
    // the early one would see each press a frame late.
    TapHandlerOrderTest() : TapHandlerTest(false) {
        early = Make("Made before the handler")->AddComponent<AReader>();
        handler = Make("Input")->AddComponent<TapHandler>();
        late = Make("Made after the handler")->AddComponent<AReader>();
    }
    AReader* early = nullptr;
    AReader* late = nullptr;
};

TEST_F(TapHandlerOrderTest, EveryUpdateSeesThisFramesPressWhateverOrderItWasMadeIn) {
    Frame();
    Frame([] { Input::PressKey(KeyCode::J); });
    // J stays down from the second frame to the end. The on-screen release therefore brings no new
    // press, while the on-screen press in the fourth frame counts as one despite the held key.
    Frame([this] { handler->OnAButtonRelease(); });
    Frame([this] { handler->OnAButtonPress(); });
    const std::vector<bool> expected = {false, true, false, true};
    EXPECT_EQ(early->pressed, expected);
    EXPECT_EQ(late->pressed, expected);
}

// --- Button layout in the save record

// The save file starts before the handler here, as it does in the scene.
class TapHandlerLayoutTest : public TapHandlerTest {
protected:
    TapHandlerLayoutTest() : TapHandlerTest(false) {}
    // The positions are those laid out in the scene, before any offset. Both groups are assigned
    // before the frame runs, so the handler has them when it starts and can take these positions
    // as its base.
    void StartHandler(Vec2 dpad, Vec2 abx) {
        handler = Make("Input")->AddComponent<TapHandler>();
        handler->dpadButtons = MakeGroup("Dpad", dpad);
        handler->abxButtons = MakeGroup("Abx", abx);
        RunFrames(1);
    }
    engine::UIRect* MakeGroup(const std::string& name, Vec2 position) {
        auto* rect = Make(name)->AddComponent<engine::UIRect>();
        rect->anchoredPosition = position;
        return rect;
    }
    // The save file loads (a fresh record: the data folder is empty) when it starts; the test's
    // record then takes its place.
    SaveFile* MakeLoadedSaveFile(const SaveFile::Data& data) {
        auto* save = Make("SaveFile")->AddComponent<SaveFile>();
        RunFrames(1);
        save->data = data;
        return save;
    }

    // Built before the test body runs, so the folder is in place by the time a save file starts
    // and loads.
    testsupport::TempFolder dataFolder{true};
};

TEST_F(TapHandlerLayoutTest, SavedOffsetsMoveTheGroupsAndSavingStoresTheNewOnes) {
    SaveFile::Data data;
    data.dpadAdjustmentX = 30;
    data.dpadAdjustmentY = -10;
    data.abxAdjustmentX = -40;
    data.abxAdjustmentY = 10;
    MakeLoadedSaveFile(data);
    RunFrames(1);
    // The saved offsets are added to the base positions at the start: (150 + 30, 120 - 10) gives
    // (180, 110), and (-150 - 40, 120 + 10) gives (-190, 130).
    StartHandler({150, 120}, {-150, 120});

    EXPECT_EQ(handler->dpadButtons->anchoredPosition, (Vec2{180, 110}));
    EXPECT_EQ(handler->abxButtons->anchoredPosition, (Vec2{-190, 130}));
    EXPECT_EQ(handler->GetDpadButtonsOffset(), (Vec2{30, -10}));

    // A new offset replaces the old one and is applied to the base position, giving (155, 127).
    // Adding it to the moved position would give (185, 117) and let the group drift with each
    // change.
    handler->SetDpadButtonsOffset({5, 7});
    SaveFile::Data saved;
    // With false the handler writes its offsets into the record; with true, as in the tests below,
    // it reads them from it.
    handler->DrinkSaveFile(saved, false);
    EXPECT_EQ((Vec2{saved.dpadAdjustmentX, saved.dpadAdjustmentY}), (Vec2{5, 7}));
    EXPECT_EQ((Vec2{saved.abxAdjustmentX, saved.abxAdjustmentY}), (Vec2{-40, 10}));
    EXPECT_EQ(handler->dpadButtons->anchoredPosition, (Vec2{155, 127}));
}

TEST_F(TapHandlerLayoutTest, ASaveFileLoadedLaterHydratesTheLayout) {
    StartHandler({150, 120}, {0, 0});
    SaveFile::Data data;
    data.dpadAdjustmentX = 12;
    MakeLoadedSaveFile(data);
    RunFrames(1);
    EXPECT_EQ(handler->GetDpadButtonsOffset(), (Vec2{0, 0}));
    // The handler started with no save file present, and filling in the record moves nothing by
    // itself. This call hands the record to the handler.
    SaveFile::HydrateTheBoys();
    EXPECT_EQ(handler->GetDpadButtonsOffset(), (Vec2{12, 0}));
}

TEST_F(TapHandlerLayoutTest, AnOffsetThatIsNotANumberCountsAsNone) {
    StartHandler({150, 120}, {0, 0});
    SaveFile::Data data;
    // Each axis is checked separately: the bad x counts as 0 and leaves 150, while y still moves
    // from 120 to 124. Unchecked, the NaN would spread into the group's position.
    data.dpadAdjustmentX = std::nanf("");
    data.dpadAdjustmentY = 4;
    handler->DrinkSaveFile(data, true);
    EXPECT_EQ(handler->dpadButtons->anchoredPosition, (Vec2{150, 124}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "TapHandler"));
    // Without groups in the scene, offsets read 0 and setting them changes nothing.
    handler->abxButtons = nullptr;
    handler->SetAbxButtonsOffset({3, 3});
    EXPECT_EQ(handler->GetAbxButtonsOffset(), (Vec2{0, 0}));
}

TEST_F(TapHandlerLayoutTest, AGroupMissingFromTheSceneKeepsItsSavedOffset) {
    StartHandler({150, 120}, {0, 0});
    // Removed before the record is read, so the handler has no group to apply the saved (-40, 10)
    // to.
    handler->abxButtons = nullptr;
    SaveFile::Data record;
    record.dpadAdjustmentX = 1;
    record.abxAdjustmentX = -40;
    record.abxAdjustmentY = 10;
    handler->DrinkSaveFile(record, true);
    handler->SetDpadButtonsOffset({5, 7});
    // Writes into the same record it was read from. Only the group that is present is updated;
    // storing the 0 that a missing group reads as would erase the player's layout.
    handler->DrinkSaveFile(record, false);
    EXPECT_EQ((Vec2{record.dpadAdjustmentX, record.dpadAdjustmentY}), (Vec2{5, 7}));
    EXPECT_EQ((Vec2{record.abxAdjustmentX, record.abxAdjustmentY}), (Vec2{-40, 10}))
        << "a layout this scene cannot show is not wiped";
}

TEST_F(TapHandlerLayoutTest, ADestroyedHandlerLeavesTheSaveFile) {
    auto* save = MakeLoadedSaveFile({});
    RunFrames(1);
    StartHandler({0, 0}, {0, 0});
    scene.Destroy(&handler->object());
    // Gives the scene a frame to carry out the removal, after which the static instance pointer
    // must be cleared.
    RunFrames(1);
    EXPECT_EQ(TapHandler::instance, nullptr);
    SaveFile::HydrateTheBoys();  // must not reach the destroyed handler
    EXPECT_TRUE(save->isLoaded);
}

}  // namespace
