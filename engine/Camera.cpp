/*
 * Converts points between screen pixels, viewport fractions and world units for an orthographic
 * view, and finds the scene's main camera. Viewport space is the middle step: screen to world and
 * back are chains of two simpler conversions. The screen size and the transform are read on each
 * call, so nothing goes stale when either changes.
 */
#include "engine/Camera.h"

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Screen.h"

namespace engine {

Camera* Camera::main() {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    for (Camera* camera : scene->FindComponents<Camera>()) {
        if (camera->enabled() && camera->object().tag() == MAIN_CAMERA_TAG) return camera;
    }
    return nullptr;
}

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    return Rect{rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
    const Rect p = pixelRect();
    if (p.width <= 0 || p.height <= 0) return 1;
    return p.width / p.height;
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    const Vec3 c = transform().position();
    const float halfHeight = orthographicSize;
    // With orthographicSize 5 and aspect 2 the half width is 10, so viewport x 0.75 lies (0.75 -
    // 0.5) x 2 x 10 = 5 units right of the camera.
    const float halfWidth = orthographicSize * aspect();
    return Vec3{c.x + (viewport.x - 0.5f) * 2 * halfWidth, c.y + (viewport.y - 0.5f) * 2 * halfHeight, c.z + viewport.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Vec3 c = transform().position();
    const float halfHeight = orthographicSize;
    const float halfWidth = orthographicSize * aspect();
    // A view without extent cannot be divided by; its points map to the centre and keep their
    // depth.
    if (halfHeight == 0 || halfWidth == 0) return Vec3{0.5f, 0.5f, world.z - c.z};
    return Vec3{(world.x - c.x) / (2 * halfWidth) + 0.5f, (world.y - c.y) / (2 * halfHeight) + 0.5f, world.z - c.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
    const Rect p = pixelRect();
    // An empty viewport would divide by zero, so the bottom-left corner is answered.
    if (p.width <= 0 || p.height <= 0) return Vec3{0, 0, screen.z};
    return Vec3{(screen.x - p.x) / p.width, (screen.y - p.y) / p.height, screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
    const Rect p = pixelRect();
    return Vec3{p.x + viewport.x * p.width, p.y + viewport.y * p.height, viewport.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }
Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

}  // namespace engine
