#pragma once
// The horizontal gauges of the game. A gauge is a sprite whose drawn width (never its scale or
// height) is set every frame to a fraction of its width as placed in the scene; the sprite must be
// drawn sliced or tiled. A gauge flashes white for a moment on some events (in game time, so a
// flash started while the clock stands still lasts until it runs again). Main thread only.
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"

class Bar : public engine::Component {
public:
    static constexpr float FLASH_TIME = 0.1f;

    // The gauge; the component's own renderer unless the scene sets another.
    engine::Ref<engine::SpriteRenderer> sprite;
    // The gauge's colour and full width as placed in the scene, taken when it starts.
    engine::Color32 baseColor;
    float baseWidth = 0;
    // The gauge shows white until this game time.
    double endFlashTime = 0;

    void Start() override;
    void Update() override;
    // Redraws the gauge at the fraction GetBarPercentage gives, clamped to 0..1 (a fraction that
    // is not a number, as from a maximum of 0, draws empty); with log it also writes a log line.
    virtual void UpdateSprite(bool log);
    // The fraction of the full width to draw.
    virtual float GetBarPercentage() = 0;
    // White for the next FLASH_TIME seconds of game time.
    void Flash();

    // The fraction clamped to 0..1, NaN to 0.
    static float Clamp01(float p) { return p > 0 ? (p < 1 ? p : 1) : 0; }
};
