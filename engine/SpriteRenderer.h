#pragma once
// Draws a sprite at its object's transform. Tests read its state; the window host draws it.
#include <string>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Sprite.h"

namespace engine {

class SpriteRenderer : public Component {
public:
    static constexpr ComponentKind KIND = ComponentKind::SPRITE_RENDERER;
    enum class DrawMode { SIMPLE = 0, SLICED = 1, TILED = 2 };
    // How the sprite meets sprite masks: drawn regardless, only inside them, or only outside.
    enum class MaskInteraction { NONE = 0, VISIBLE_INSIDE_MASK = 1, VISIBLE_OUTSIDE_MASK = 2 };

    SpritePtr sprite;
    // Alpha is not clamped: fades use values past 1 as markers.
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;
    std::string sortingLayer = "Default";
    DrawMode drawMode = DrawMode::SIMPLE;
    // The drawn size in sliced or tiled mode; in simple mode the sprite's own size is drawn.
    Vec2 size{1, 1};
    MaskInteraction maskInteraction = MaskInteraction::NONE;
    // The material, shared with every renderer that uses it; none draws with the default.
    MaterialPtr sharedMaterial;
    // A name the window writes on the sprite in the world (a stand-in figure drawn as a plain
    // block says what it stands for); empty for none.
    std::string label;

    Vec2 DrawnSize() const {
        if (drawMode != DrawMode::SIMPLE) return size;
        return sprite ? sprite->size : Vec2{0, 0};
    }

    // Sets the drawn width and keeps the drawn height. A sprite in simple mode has no width of its
    // own to set, so it first becomes sliced at its sprite's size (it looks the same until the
    // width changes).
    void SetDrawnWidth(float width) {
        if (drawMode == DrawMode::SIMPLE) {
            size = DrawnSize();
            drawMode = DrawMode::SLICED;
        }
        size.x = width;
    }

    Component* CopyTo(Object& target) const override {
        auto* copy = target.AddComponent<SpriteRenderer>();
        copy->sprite = sprite;
        copy->color = color;
        copy->flipX = flipX;
        copy->flipY = flipY;
        copy->sortingOrder = sortingOrder;
        copy->sortingLayer = sortingLayer;
        copy->drawMode = drawMode;
        copy->size = size;
        copy->maskInteraction = maskInteraction;
        copy->sharedMaterial = sharedMaterial;
        copy->label = label;
        return copy;
    }
};

}  // namespace engine
