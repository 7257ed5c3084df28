#pragma once
// A gauge of one fighter's values: the nearest fighter among its own object and its ancestors (so
// a gauge under an enemy shows that enemy), else the player.
#include "engine/Ref.h"
#include "shell/Bar.h"

class Character;

class CharacterBar : public Bar {
public:
    engine::Ref<Character> source;

    void Start() override;

    // The nearest Character above (or on) the object, else the player; may be empty.
    static Character* ChooseFighter(const engine::Component& gauge);
};
