#pragma once
// A rectangle of the on-screen UI, placed by an anchored position. UI units are screen pixels.
//
// The rectangle's pivot sits at its anchor point plus anchoredPosition. The anchor point is a
// normalised point of the nearest UIRect above it in the hierarchy (0.5, 0.5 = its centre); a rect
// with none above it is anchored in the screen rectangle given to SetScreenSize (its bottom-left
// corner is the origin).
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class UIRect : public Component {
public:
    Vec2 anchoredPosition;
    Vec2 size{100, 100};
    Vec2 anchor{0.5f, 0.5f};
    // The point of the rectangle that sits at the anchored position (0.5, 0.5 = its centre).
    Vec2 pivot{0.5f, 0.5f};

    // The rectangle in screen units.
    Rect ScreenRect() const;
    bool ContainsScreenPoint(Vec2 point) const { return ScreenRect().Contains(point); }

    // The screen that root rects are anchored in.
    static void SetScreenSize(Vec2 size);
    static Vec2 ScreenSize();
};

}  // namespace engine
