#pragma once
// An orthographic 2D camera. It looks along +z from its object's position; the view is
// 2 x orthographicSize world units high and as wide as the aspect ratio of its part of the screen
// (the viewport rectangle, in fractions of the screen) makes it.
//
// Points: viewport points are fractions of the camera's view (0,0 bottom-left, 1,1 top-right),
// screen points are pixels of the whole screen, and the z of either is the distance in front of
// the camera. Rotation is not modelled: the game's cameras never turn.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Camera : public Component {
public:
    static constexpr ComponentKind KIND = ComponentKind::CAMERA;
    static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";

    float orthographicSize = 5;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Rect rect{0, 0, 1, 1};
    Color backgroundColor = Color::Black();

    // The first enabled camera on an active object tagged MAIN_CAMERA_TAG in the current scene,
    // or nullptr.
    static Camera* main();

    // The viewport in screen pixels.
    Rect pixelRect() const;
    // Width over height of the viewport; 1 when the viewport is empty.
    float aspect() const;

    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
};

}  // namespace engine
