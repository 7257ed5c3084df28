#pragma once
// What the window tests ask of rectangles and objects on a screen.
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace testwindow {

inline bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Inside, give or take slack (a glyph's pixel at the edge).
inline bool Inside(const engine::Rect& inner, const engine::Rect& outer, float slack = 1) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

inline std::string Describe(const engine::Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + ") " +
           std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height));
}

// The object is the root or stands under it.
inline bool Under(const engine::Object& object, const engine::Object& root) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
        if (&t->object() == &root) return true;
    }
    return false;
}

}  // namespace testwindow
