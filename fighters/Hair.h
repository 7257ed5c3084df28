#pragma once
// A character's hair. This is the least form the server client needs so far: the style's name
// and its colour. The fighter model fills in the sprites' animation.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"

class Hair : public engine::Component {
public:
    // The style's name as the server knows it.
    std::string hairName;
    // The sprite that carries the hair's colour; none for a style without one.
    engine::Ref<engine::SpriteRenderer> baseSprite;

    // The base sprite's colour; white without one.
    engine::Color GetColor() const { return baseSprite ? baseSprite->color : engine::Color::White(); }
};
