#pragma once
// The frame's input as game code reads it: keys that went down, are held or went up this frame,
// the current touches with their phases, and the mouse.
//
// Hosts (and tests) write input as events between frames (PressKey, TouchDown, ...); BeginFrame,
// called by the host right before each frame, turns the events since the last frame into this
// frame's state. A key pressed and released between two frames reads as down and up in the same
// frame; a touch that begins and ends between two frames reads BEGAN, then ENDED a frame later.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class KeyCode {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    ALPHA_0, ALPHA_1, ALPHA_2, ALPHA_3, ALPHA_4, ALPHA_5, ALPHA_6, ALPHA_7, ALPHA_8, ALPHA_9,
    KEYPAD_0, KEYPAD_1, KEYPAD_2, KEYPAD_3, KEYPAD_4, KEYPAD_5, KEYPAD_6, KEYPAD_7, KEYPAD_8, KEYPAD_9,
    SPACE, RETURN, ESCAPE, BACKSPACE, TAB, LEFT_SHIFT, RIGHT_SHIFT,
    LEFT_ARROW, RIGHT_ARROW, UP_ARROW, DOWN_ARROW,
    COUNT
};

enum class TouchPhase { BEGAN = 0, MOVED = 1, STATIONARY = 2, ENDED = 3, CANCELLED = 4 };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    TouchPhase phase = TouchPhase::BEGAN;
};

class Input {
public:
    static constexpr int MOUSE_BUTTONS = 3;

    // --- Reading, during a frame. While a text field has the focus the keys are its own: the
    // game reads none of them down, held or up (typing "d" in the chat walks nobody).
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // A key that went down this frame, whatever has the focus: for the focused field itself.
    static bool GetTypingKeyDown(KeyCode key);

    // The current touches, in the order their fingers first touched.
    static const std::vector<Touch>& touches();
    static int touchCount();

    // Buttons 0 (first) to 2; any other button reads false.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mousePosition();
    // The notches the mouse wheel turned since the last frame: positive away from the player
    // (towards the top of a list).
    static float mouseScrollDelta();
    // The text typed since the last frame (UTF-8), in the order it was typed; the focused input
    // field takes it.
    static const std::string& inputString();

    // --- Writing, between frames (hosts and tests). Out-of-range keys and buttons are ignored.
    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    static void PressMouseButton(int button);
    static void ReleaseMouseButton(int button);
    static void SetMousePosition(Vec2 position);
    static void ScrollMouseWheel(float notches);
    // A finger already down is moved instead; moving or lifting an unknown finger is ignored.
    static void TouchDown(int fingerId, Vec2 position);
    static void TouchMove(int fingerId, Vec2 position);
    static void TouchUp(int fingerId);
    static void TouchCancel(int fingerId);
    // Text the player typed (the system's text input, already composed into characters).
    static void TypeText(std::string_view text);

    // Makes the events since the last call this frame's state. Called by the host before a frame.
    static void BeginFrame();
    // Forgets every state and pending event (a fresh host starts from nothing held).
    static void Reset();
};

}  // namespace engine
