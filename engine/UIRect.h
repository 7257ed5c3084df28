#pragma once
// A rectangle of the on-screen UI, placed by an anchored position. UI units are screen pixels.
//
// The rectangle's pivot sits at its anchor point plus anchoredPosition. The anchor point is a
// normalised point of the nearest UIRect above it in the hierarchy (0.5, 0.5 = its centre); a rect
// with none above it is anchored in the screen rectangle given to SetScreenSize (its bottom-left
// corner is the origin).
//
// A sprite in the UI on an object without a rectangle of its own (a body or an item piece shown in
// a screen) is placed by its transform instead, from the nearest rectangle above it: see
// PlaceByTransform.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class UIRect : public Component {
public:
    static constexpr ComponentKind KIND = ComponentKind::UI_RECT;
    Vec2 anchoredPosition;
    Vec2 size{100, 100};
    Vec2 anchor{0.5f, 0.5f};
    // The point of the rectangle that sits at the anchored position (0.5, 0.5 = its centre).
    Vec2 pivot{0.5f, 0.5f};

    // The rectangle in screen units.
    Rect ScreenRect() const;
    bool ContainsScreenPoint(Vec2 point) const { return ScreenRect().Contains(point); }

    // Where a sprite of that size (world units) on the transform, which has no rectangle of its own,
    // is drawn inside the owner (the nearest rectangle above it): centred on the owner's centre
    // plus the transform's position relative to the owner's, and pixelsPerUnit UI units a world
    // unit at the transform's scale, both measured in the space of the owner's parent (so scaling
    // the owner scales what it holds). A mirrored scale gives the same rectangle.
    static Rect PlaceByTransform(const Transform& transform, const UIRect& owner, Vec2 spriteSize, float pixelsPerUnit);

    // The screen that root rects are anchored in.
    static void SetScreenSize(Vec2 size);
    static Vec2 ScreenSize();
};

}  // namespace engine
