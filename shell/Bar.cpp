/*
 * Records the sprite's drawn width and colour once at start, then derives both anew each frame
 * from the subclass's fraction and the flash's end time.
 */
#include "shell/Bar.h"

#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

void Bar::Start() {
    if (!sprite) sprite = GetComponent<engine::SpriteRenderer>();
    if (!sprite) {
        engine::Log::Error("Bar: \"" + object().name() + "\" has no sprite to draw");
        return;
    }
    // Must be read before the first UpdateSprite, which overwrites both. Scaling always starts
    // from this width: 200 at a fraction of 0.25 draws 50.
    baseWidth = sprite->DrawnSize().x;
    baseColor = engine::Color32::FromColor(sprite->color);
    UpdateSprite(false);
}

void Bar::Update() { UpdateSprite(false); }

void Bar::UpdateSprite(bool log) {
    if (!sprite) return;
    const float p = Clamp01(GetBarPercentage());
    if (log) {
        engine::Log::Info("Updatingn bar -- bar percentage is " + std::to_string(p) + " and baseWidth is " +
                          std::to_string(baseWidth) + " so the new width will be " + std::to_string(baseWidth * p));
    }
    sprite->SetDrawnWidth(baseWidth * p);
    sprite->color = engine::Time::time() < endFlashTime ? engine::Color::White() : baseColor.ToColor();
}

void Bar::Flash() { endFlashTime = engine::Time::time() + FLASH_TIME; }
