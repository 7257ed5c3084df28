/*
 * Keeps the input in one process-wide State that separates what has arrived from what the frame
 * shows. Event calls collect in pending fields and in the finger list; BeginFrame latches them, so
 * keys, buttons, touches, typed text and wheel hold still during a frame. The mouse position is
 * different: it is written straight through. Keys and mouse buttons share one latch, while fingers
 * are kept as a list because a single touch may need several frames to show its whole life.
 */
#include "engine/Input.h"

#include <algorithm>
#include <array>

#include "engine/InputField.h"

namespace engine {
namespace {

// One button's frame state and the events waiting for the next frame.
struct ButtonState {
    bool held = false;
    bool down = false;
    bool up = false;
    bool pendingHeld = false;
    bool pendingDown = false;
    bool pendingUp = false;

    // Only a change from up to down counts, so repeated presses of a held key give one down. Press
    // and release between two frames leave pendingDown and pendingUp set and pendingHeld false,
    // which latches as down and up but not held.
    void Press() {
        if (!pendingHeld) pendingDown = true;
        pendingHeld = true;
    }
    void Release() {
        if (pendingHeld) pendingUp = true;
        pendingHeld = false;
    }
    // pendingHeld is kept, since a held key sends no new event; the two edges are cleared so that
    // each shows for one frame.
    void Latch() {
        held = pendingHeld;
        down = pendingDown;
        up = pendingUp;
        pendingDown = pendingUp = false;
    }
};

// A touch together with the events its phase has yet to show. An ended finger stays for the frame
// that shows its end, then LatchFingers drops it.
struct Finger {
    Touch touch;
    bool beganPending = false;  // went down since the last frame
    bool movedPending = false;
    bool endPending = false;    // lifted since the last frame
    bool cancelPending = false;
    bool ended = false;         // showed ENDED or CANCELLED this frame; dropped next frame
};

struct State {
    std::array<ButtonState, static_cast<std::size_t>(KeyCode::COUNT)> keys{};
    std::array<ButtonState, Input::MOUSE_BUTTONS> mouse{};
    Vec2 mousePosition;
    std::vector<Finger> fingers;
    std::vector<Touch> touches;
    std::string typed;
    std::string pendingTyped;
    float wheel = 0;
    float pendingWheel = 0;
};

State& S() {
    static State s;
    return s;
}

ButtonState* Key(KeyCode key) {
    const auto index = static_cast<std::size_t>(key);
    // The cast turns a negative value into a huge index, so this one comparison rejects both ends;
    // COUNT itself gives null too.
    return index < S().keys.size() ? &S().keys[index] : nullptr;
}

ButtonState* Mouse(int button) {
    return button >= 0 && button < Input::MOUSE_BUTTONS ? &S().mouse[static_cast<std::size_t>(button)] : nullptr;
}

// The finger's touch that is still down. A finger lifted and put down again between two frames
// has two touches until the next frame; its events belong to the newer one.
Finger* FindFinger(int fingerId) {
    for (Finger& f : S().fingers) {
        if (f.touch.fingerId == fingerId && !f.ended && !f.endPending && !f.cancelPending) return &f;
    }
    return nullptr;
}

// Shows one phase per finger and frame, the earliest first. A tap within one frame gap reads
// BEGAN, then ENDED in the next frame, and is gone in the third.
void LatchFingers() {
    auto& fingers = S().fingers;
    // This must come before the phases are set: the fingers marked below have to survive until the
    // next latch.
    std::erase_if(fingers, [](const Finger& f) { return f.ended; });
    for (Finger& f : fingers) {
        if (f.beganPending) {
            // A finger that went down since the last frame shows BEGAN first, even if it was
            // already lifted: its end is shown a frame later, so the tap is not lost.
            f.touch.phase = TouchPhase::BEGAN;
            f.beganPending = false;
        } else if (f.cancelPending) {
            f.touch.phase = TouchPhase::CANCELLED;
            f.ended = true;
        } else if (f.endPending) {
            f.touch.phase = TouchPhase::ENDED;
            f.ended = true;
        } else if (f.movedPending) {
            f.touch.phase = TouchPhase::MOVED;
        } else {
            f.touch.phase = TouchPhase::STATIONARY;
        }
        // A finger moved and then lifted shows only ENDED, at its last position, so the move must
        // not linger.
        f.movedPending = false;
    }
    S().touches.clear();
    for (const Finger& f : fingers) S().touches.push_back(f.touch);
}

}  // namespace

bool Input::GetKeyDown(KeyCode key) { return !InputField::Focused() && GetTypingKeyDown(key); }
bool Input::GetKey(KeyCode key) { return !InputField::Focused() && Key(key) && Key(key)->held; }
bool Input::GetKeyUp(KeyCode key) { return !InputField::Focused() && Key(key) && Key(key)->up; }
bool Input::GetTypingKeyDown(KeyCode key) { return Key(key) && Key(key)->down; }

const std::vector<Touch>& Input::touches() { return S().touches; }
int Input::touchCount() { return static_cast<int>(S().touches.size()); }

bool Input::GetMouseButtonDown(int button) { return Mouse(button) && Mouse(button)->down; }
bool Input::GetMouseButton(int button) { return Mouse(button) && Mouse(button)->held; }
bool Input::GetMouseButtonUp(int button) { return Mouse(button) && Mouse(button)->up; }
Vec2 Input::mousePosition() { return S().mousePosition; }
const std::string& Input::inputString() { return S().typed; }

void Input::PressKey(KeyCode key) {
    if (ButtonState* k = Key(key)) k->Press();
}
void Input::ReleaseKey(KeyCode key) {
    if (ButtonState* k = Key(key)) k->Release();
}
void Input::PressMouseButton(int button) {
    if (ButtonState* b = Mouse(button)) b->Press();
}
void Input::ReleaseMouseButton(int button) {
    if (ButtonState* b = Mouse(button)) b->Release();
}
// Not latched: a call made during a frame changes what mousePosition returns at once.
void Input::SetMousePosition(Vec2 position) { S().mousePosition = position; }

void Input::TouchDown(int fingerId, Vec2 position) {
    if (FindFinger(fingerId)) {
        TouchMove(fingerId, position);
        return;
    }
    // If the same finger was lifted since the last frame, its old entry stays beside this one, so
    // the next frame can hold two touches with one id: ENDED and BEGAN.
    Finger f;
    f.touch.fingerId = fingerId;
    f.touch.position = position;
    f.beganPending = true;
    S().fingers.push_back(f);
}

void Input::TouchMove(int fingerId, Vec2 position) {
    Finger* f = FindFinger(fingerId);
    if (!f) return;
    f->touch.position = position;
    // Before BEGAN has been shown, a move only shifts the place where the touch begins.
    if (!f->beganPending) f->movedPending = true;
}

void Input::TouchUp(int fingerId) {
    if (Finger* f = FindFinger(fingerId)) f->endPending = true;
}

void Input::TouchCancel(int fingerId) {
    if (Finger* f = FindFinger(fingerId)) f->cancelPending = true;
}

void Input::TypeText(std::string_view text) { S().pendingTyped.append(text); }
void Input::ScrollMouseWheel(float notches) { S().pendingWheel += notches; }
float Input::mouseScrollDelta() { return S().wheel; }

void Input::BeginFrame() {
    S().typed = std::move(S().pendingTyped);
    // A moved-from string has no promised content, so it is emptied explicitly.
    S().pendingTyped.clear();
    S().wheel = S().pendingWheel;
    S().pendingWheel = 0;
    for (ButtonState& k : S().keys) k.Latch();
    for (ButtonState& b : S().mouse) b.Latch();
    LatchFingers();
}

void Input::Reset() { S() = State{}; }

}  // namespace engine
