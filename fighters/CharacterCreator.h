#pragma once
// The character-creation screen. This is the least form the start screen and the body need so
// far: the start screen shows it (by activating its object) to a player without a name, and it
// says so; the body takes its underwear sets from it. The fighter model fills in the choices and
// the calls that create the character.
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "records/Equipment.h"

class CharacterCreator : public engine::Component {
public:
    // Times the screen was shown in this run.
    int timesOpened = 0;

    void OnEnable() override {
        ++timesOpened;
        engine::Log::Info("CharacterCreator: Opened.");
    }

    // A new object "UnderwearSet" + index holding the set's layers in order: 0 the standard
    // undies; 1 a sports bra and a bikini bottom; 2 a sports bra and a high-rise bottom. Any other
    // index gives an empty set. The layers are bare equipment pieces in white, which the item
    // code makes (FighterWorld::CreateBodyLayer).
    static engine::Object* CreateUnderwearSet(int index);
    // The sets there are: 0 to UNDERWEAR_SETS - 1.
    static constexpr int UNDERWEAR_SETS = 3;
};
