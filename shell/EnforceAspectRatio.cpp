/*
 * Update turns the screen to landscape when needed, then compares size and orientation with the
 * last ones seen and recomputes the camera's viewport on a difference. ViewportFor does the
 * arithmetic without touching any state.
 */
#include "shell/EnforceAspectRatio.h"

engine::Rect EnforceAspectRatio::ViewportFor(float aspect) {
    if (aspect < NARROWEST_ASPECT) {
        // A 4:3 screen gives 1.333 / 1.778 = 0.75 of the height, centred with 0.125 left free
        // above and below.
        const float height = aspect / NARROWEST_ASPECT;
        return engine::Rect{0, (1 - height) * 0.5f, 1, height};
    }
    if (aspect > WIDEST_ASPECT) {
        // A 32:9 screen gives 1 / (3.556 / 2.333), about 0.656 of the width, with about 0.172 left
        // free on each side.
        const float width = 1 / (aspect / WIDEST_ASPECT);
        return engine::Rect{(1 - width) * 0.5f, 0, width, 1};
    }
    return engine::Rect{0, 0, 1, 1};
}

void EnforceAspectRatio::FixAspectRatio() {
    if (!camera) return;
    const int height = engine::Screen::height();
    // Without a height there is no ratio to compute, so the viewport stays as it was.
    if (height <= 0) return;
    camera->rect = ViewportFor(static_cast<float>(engine::Screen::width()) / static_cast<float>(height));
}

void EnforceAspectRatio::Update() {
    const engine::ScreenOrientation o = engine::Screen::orientation();
    if (o != engine::ScreenOrientation::LANDSCAPE_LEFT && o != engine::ScreenOrientation::LANDSCAPE_RIGHT) {
        engine::Screen::SetOrientation(engine::ScreenOrientation::LANDSCAPE_LEFT);
    }
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    // Read again after the possible change above, so the stored value is what the screen reports
    // now. The stored sizes start at -1, which makes the first Update set the viewport.
    const engine::ScreenOrientation now = engine::Screen::orientation();
    if (width != lastScreenWidth || height != lastScreenHeight || now != lastScreenOrientation) {
        FixAspectRatio();
        lastScreenWidth = width;
        lastScreenHeight = height;
        lastScreenOrientation = now;
    }
}
