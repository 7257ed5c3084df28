#pragma once
// The three underwear sets a fighter can wear (the character creator offers them; the body puts
// the chosen one on).
#include "engine/Object.h"

class UnderwearSets {
public:
    static constexpr int COUNT = 3;

    // A new object "UnderwearSet" + index holding the set's layers in order: 0 the standard
    // undies; 1 a sports bra and a bikini bottom; 2 a sports bra and a high-rise bottom. Any other
    // index gives an empty set. The layers are bare equipment pieces in white, which the item
    // code makes (FighterWorld::CreateBodyLayer).
    static engine::Object* Create(int index);
};
