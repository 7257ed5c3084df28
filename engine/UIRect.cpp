#include "engine/UIRect.h"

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
    const Vec2 anchorPoint{parentRect.x + parentRect.width * anchor.x, parentRect.y + parentRect.height * anchor.y};
    const Vec2 pivotPoint = anchorPoint + anchoredPosition;
    return Rect{pivotPoint.x - size.x * pivot.x, pivotPoint.y - size.y * pivot.y, size.x, size.y};
}

}  // namespace engine
