#pragma once
// The root of a piece of on-screen UI. Whole canvases are shown and hidden by setting their
// object active or inactive; canvases with a higher sorting order are drawn over lower ones.
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {

class Camera;

class Canvas : public Component {
public:
    static constexpr ComponentKind KIND = ComponentKind::CANVAS;
    enum class RenderMode { SCREEN_SPACE_OVERLAY = 0, SCREEN_SPACE_CAMERA = 1, WORLD_SPACE = 2 };

    RenderMode renderMode = RenderMode::SCREEN_SPACE_OVERLAY;
    // The camera a camera-space or world-space canvas is drawn with.
    Ref<Camera> worldCamera;
    int sortingOrder = 0;
    // UI units a world unit of a sprite placed by its transform (UIRect::PlaceByTransform).
    float spritePixelsPerUnit = 12;
};

}  // namespace engine
