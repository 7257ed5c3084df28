#pragma once
// Keeps the game in landscape and letterboxes it to between 16:9 and 21:9: narrower screens get
// bars above and below, wider ones bars left and right. Sits on the camera; checks every frame
// and changes the viewport only when the screen's size or orientation changed.
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Screen.h"

class EnforceAspectRatio : public engine::Component {
public:
    static constexpr float NARROWEST_ASPECT = 16.0f / 9.0f;
    static constexpr float WIDEST_ASPECT = 21.0f / 9.0f;

    engine::ScreenOrientation lastScreenOrientation = engine::ScreenOrientation::LANDSCAPE_LEFT;
    int lastScreenWidth = -1;
    int lastScreenHeight = -1;
    engine::Ref<engine::Camera> camera;

    // Sets the camera's viewport for the screen's current aspect ratio.
    void FixAspectRatio();
    // The viewport for an aspect ratio (width / height), in fractions of the screen.
    static engine::Rect ViewportFor(float aspect);

    void Start() override { camera = GetComponent<engine::Camera>(); }
    void Update() override;
};
