#pragma once
// One frame of the game's input: the state of each of the player's five controls and of the
// keypad-driven enemy's five, with the time and number of the frame it was recorded in.

// Stored as its integer value.
enum class KeyState {
    NONE = 0,     // not touched this frame
    PRESS = 1,    // went down this frame
    DOWN = 2,     // held down (a frame after PRESS)
    RELEASE = 3,  // went up this frame
};

struct InputState {
    KeyState left = KeyState::NONE;
    KeyState right = KeyState::NONE;
    KeyState a = KeyState::NONE;
    KeyState b = KeyState::NONE;
    KeyState x = KeyState::NONE;
    KeyState enemyLeft = KeyState::NONE;
    KeyState enemyRight = KeyState::NONE;
    KeyState enemyA = KeyState::NONE;
    KeyState enemyB = KeyState::NONE;
    KeyState enemyX = KeyState::NONE;
    // Game time when the record entered the history, and the engine's frame count then.
    float frameTime = 0;
    int frameNumber = 0;

    // True when all ten controls are NONE.
    bool IsEmptyFrame() const {
        for (KeyState s : {left, right, a, b, x, enemyLeft, enemyRight, enemyA, enemyB, enemyX}) {
            if (s != KeyState::NONE) return false;
        }
        return true;
    }
};
