#pragma once
// A character's layered body. This is the least form the shell needs so far; the fighter model
// fills in the body parts, equipment and animators.
#include "engine/Component.h"

class Paperdoll : public engine::Component {
public:
    ~Paperdoll() override = default;
};
