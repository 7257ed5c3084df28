/*
 * Works out screen rectangles by recursing through the UIRects above, ending at one screen size
 * shared by the whole program. Nothing is cached, so a new screen size or a moved parent shows at
 * the next call.
 */
#include "engine/UIRect.h"

#include <cmath>

#include "engine/Transform.h"

namespace engine {
namespace {
Vec2 screenSize{1920, 1080};
}

void UIRect::SetScreenSize(Vec2 size) { screenSize = size; }
Vec2 UIRect::ScreenSize() { return screenSize; }

Rect UIRect::ScreenRect() const {
    Rect parentRect{0, 0, screenSize.x, screenSize.y};
    if (Transform* parent = transform().parent()) {
        if (const UIRect* above = parent->object().GetComponentInParent<UIRect>()) parentRect = above->ScreenRect();
    }
    // In a 1920 by 1080 screen, a 100 by 100 rect with centred anchor and pivot and no offset has
    // its anchor point at (960, 540) and its corner at (910, 490).
    const Vec2 anchorPoint{parentRect.x + parentRect.width * anchor.x, parentRect.y + parentRect.height * anchor.y};
    const Vec2 pivotPoint = anchorPoint + anchoredPosition;
    return Rect{pivotPoint.x - size.x * pivot.x, pivotPoint.y - size.y * pivot.y, size.x, size.y};
}

Rect UIRect::PlaceByTransform(const Transform& transform, const UIRect& owner, Vec2 spriteSize, float pixelsPerUnit) {
    const Rect ownerRect = owner.ScreenRect();
    Vec3 base{1, 1, 1};
    // Dividing by the scale above the owner leaves the owner's own scale in: with 2 above, 3 on
    // the owner and 1 on the sprite, the world scale 6 gives 3.
    if (const Transform* above = owner.transform().parent()) base = above->lossyScale();
    const auto per = [](float v, float by) { return by == 0 ? 0.0f : v / by; };
    const Vec3 offset = transform.position() - owner.transform().position();
    const Vec3 scale = transform.lossyScale();
    const float width = std::fabs(per(scale.x, base.x)) * spriteSize.x * pixelsPerUnit;
    const float height = std::fabs(per(scale.y, base.y)) * spriteSize.y * pixelsPerUnit;
    // The offset is already in UI units, so pixelsPerUnit applies to the size alone.
    const float centreX = ownerRect.x + ownerRect.width / 2 + per(offset.x, base.x);
    const float centreY = ownerRect.y + ownerRect.height / 2 + per(offset.y, base.y);
    return Rect{centreX - width / 2, centreY - height / 2, width, height};
}

}  // namespace engine
