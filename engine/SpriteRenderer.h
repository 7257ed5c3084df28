#pragma once
// Draws a sprite at its object's transform. Tests read its state; the window host draws it.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Sprite.h"

namespace engine {

class SpriteRenderer : public Component {
public:
    enum class DrawMode { SIMPLE = 0, SLICED = 1, TILED = 2 };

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
};

}  // namespace engine
