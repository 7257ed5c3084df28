#pragma once
// Lays the rectangles of its object's children out in rows, left to right from the top-left corner
// of its own rectangle: cells of cellSize with spacing between them, as many to a row as fit (at
// least one). Children without a rectangle, inactive ones and ones being destroyed take no cell.
// The layout is redone every LateUpdate, so children added or reordered during a frame stand in
// place when it is drawn; Arrange does it at once.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class GridLayout : public Component {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};

    // The cells in a row for the object's rectangle (1 without one).
    int Columns() const;
    void Arrange();
    void LateUpdate() override { Arrange(); }
};

}  // namespace engine
