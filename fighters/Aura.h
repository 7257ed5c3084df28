#pragma once
// The aura effect around a fighter: a separate scene object that follows its source. This is the
// least form the fighter base needs: which fighter it belongs to.
#include "engine/Component.h"
#include "engine/Ref.h"

class Character;

class Aura : public engine::Component {
public:
    // The fighter the aura surrounds; the fighter sets it when it lights the aura.
    engine::Ref<Character> source;
};
