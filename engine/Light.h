#pragma once
// A 2D light on an object: its colour and how strongly it shines. Only its values are kept; the
// scenery that lights itself from them reads them (an aura brightens its own).
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Light : public Component {
public:
    Color color = Color::White();
    float intensity = 1;
};

}  // namespace engine
