/*
 * Assembles the tap-struggle meter in code: a root object carries the StruggleMeter component, and
 * its bars, texts and sound sources sit on child objects kept in that component's fields. Register
 * only hands over the builder, which gets its scene and parent when called.
 */
#include "statemachine/StruggleMeterPlace.h"

#include <string>

#include "engine/AssetCatalog.h"
#include "engine/Audio.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "shell/Places.h"
#include "statemachine/StruggleMeter.h"

namespace {

engine::Object* BuildStruggleMeter(engine::Scene& scene, engine::Transform* ui) {
    engine::Object* meterObject = scene.CreateObject("Struggle meter", ui);
    auto* meter = meterObject->AddComponent<StruggleMeter>();
    const auto bar = [&](const char* name) {
        auto* renderer = scene.CreateObject(name, &meterObject->transform())->AddComponent<engine::SpriteRenderer>();
        renderer->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
        // Zero width until RefreshDisplay sizes the bar from the points: 75 in a clinch gives |75
        // - 50| / 50 x 12 = 6 units.
        renderer->size = {0, 1};
        return renderer;
    };
    meter->barFromMiddle = bar("Bar from middle");
    meter->barFromLeft = bar("Bar from left");
    const auto text = [&](const char* name, const char* shown) {
        auto* t = scene.CreateObject(name, &meterObject->transform())->AddComponent<engine::Text>();
        t->text = shown;
        return t;
    };
    meter->loseText = text("Lose text", "LOSE");
    meter->winText = text("Win text", "WIN");
    meter->secondsRemainingText = text("Seconds remaining", "");
    engine::Object* tap = scene.CreateObject("Tap text", &meterObject->transform());
    tap->AddComponent<engine::Text>()->text = "TAP!";
    // The meter keeps the object, not its text, because BlinkPrompt switches the whole object on
    // and off.
    meter->tapText = tap;
    meter->startSound = engine::AssetCatalog::LoadClip("audio/sfx/struggleStartSound");
    meter->tapSound = engine::AssetCatalog::LoadClip("audio/sfx/struggleTapSound");
    meter->audioSource1 = scene.CreateObject("Start sound", &meterObject->transform())->AddComponent<engine::AudioSource>();
    // A source of its own, since OnTap changes its pitch with the points, which must not bend the
    // start sound.
    meter->audioSource2 = scene.CreateObject("Tap sound", &meterObject->transform())->AddComponent<engine::AudioSource>();
    return meterObject;
}

}  // namespace

void StruggleMeterPlace::Register() { places::Register("struggle-meter", BuildStruggleMeter); }
