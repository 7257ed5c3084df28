#pragma once
// A UI image: a sprite drawn in its rectangle, tinted by its colour, filled up to fillAmount.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Sprite.h"

namespace engine {

class Image : public Component {
public:
    static constexpr ComponentKind KIND = ComponentKind::IMAGE;
    SpritePtr sprite;
    Color color = Color::White();
    // The drawn fraction, 0 to 1.
    float fillAmount = 1;
};

}  // namespace engine
