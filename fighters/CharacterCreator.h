#pragma once
// The character-creation screen. This is the least form the start screen needs so far: the start
// screen shows it (by activating its object) to a player without a name, and it says so. The
// fighter model fills in the choices and the calls that create the character.
#include "engine/Component.h"
#include "engine/Log.h"

class CharacterCreator : public engine::Component {
public:
    // Times the screen was shown in this run.
    int timesOpened = 0;

    void OnEnable() override {
        ++timesOpened;
        engine::Log::Info("CharacterCreator: Opened.");
    }
};
