#pragma once
// A sprite mask: the sprite whose shape shows or hides the sprite renderers that interact with
// masks (SpriteRenderer::maskInteraction). Its sprite may change at any time (a frame-by-frame
// mask); none masks nothing.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Sprite.h"

namespace engine {

class SpriteMask : public Component {
public:
    SpritePtr sprite;

    Component* CopyTo(Object& target) const override {
        auto* copy = target.AddComponent<SpriteMask>();
        copy->sprite = sprite;
        return copy;
    }
};

}  // namespace engine
