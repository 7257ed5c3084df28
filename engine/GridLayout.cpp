/*
 * Turns a rectangle's width into a column count, then places the children by a running cell
 * number.
 */
#include "engine/GridLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/UIRect.h"

namespace engine {

int GridLayout::Columns() const {
    const auto* own = GetComponent<UIRect>();
    const float step = cellSize.x + spacing.x;
    if (!own || step <= 0) return 1;
    // A row of n cells has n - 1 gaps, so one spacing is added first: width 320, cells 100,
    // spacing 10 give 330 / 110 = 3.
    return std::max(1, static_cast<int>(std::floor((own->size.x + spacing.x) / step)));
}

void GridLayout::Arrange() {
    const int columns = Columns();
    int cell = 0;
    for (Transform* child : transform().children()) {
        Object& o = child->object();
        auto* rect = o.GetComponent<UIRect>();
        if (!rect || !o.activeSelf() || o.IsBeingDestroyed()) continue;
        rect->anchor = {0, 1};
        rect->pivot = {0, 1};
        rect->size = cellSize;
        // With 3 columns, cell 4 gets column 1, row 1; y is negated so rows go down.
        rect->anchoredPosition = {static_cast<float>(cell % columns) * (cellSize.x + spacing.x),
                                  -static_cast<float>(cell / columns) * (cellSize.y + spacing.y)};
        ++cell;
    }
}

}  // namespace engine
