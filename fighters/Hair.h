#pragma once
// A character's hair. This is the least form the server client needs so far: the style's name and
// its colour. The fighter model fills in its normal and powered-up renderers and their animation.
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

    // Makes a new hair object of the style in the current scene.
    static Hair* Generate(const std::string& style);
    // Colours the hair (its base sprite, when it has one).
    void SetColor(const engine::Color& c) {
        color_ = c;
        if (baseSprite) baseSprite->color = c;
    }
    // The base sprite's colour; without one the colour last set (white at first).
    engine::Color GetColor() const { return baseSprite ? baseSprite->color : color_; }

    // --- least form until the body lands
    // Which look is selected: the normal one or the powered-up ("super") one.
    bool isShowingNormal = true;
    void ShowNormal() { isShowingNormal = true; }
    void ShowSuper() { isShowingNormal = false; }

private:
    engine::Color color_ = engine::Color::White();
};
