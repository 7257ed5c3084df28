#include "hud/HudPlace.h"

#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Player.h"
#include "hud/FighterBars.h"
#include "shell/HudLayout.h"
#include "shell/Places.h"

namespace {

using engine::Object;
using engine::Scene;

// A white square the gauges stretch and tint (assets/art/Hud/Gauge.png).
constexpr const char* GAUGE_SPRITE = "art/Hud/Gauge";
// The view is 120 high over the screen's 720: 6 UI units a world unit.
constexpr float UI_UNITS_PER_UNIT = 6;
constexpr float GAUGE_WIDTH = hudlayout::GAUGES.size.x / UI_UNITS_PER_UNIT;
constexpr float GAUGE_HEIGHT = 4;
// Over the fighters.
constexpr int GAUGE_ORDER = 500;

template <typename Gauge>
Gauge* MakeGauge(Scene& scene, Object& holder, const char* name, float y, engine::Color colour) {
    Object* o = scene.CreateObject(name, &holder.transform());
    o->transform().SetLocalPosition({0, y, 0});
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::MakeSprite(GAUGE_SPRITE, {1, 1});
    sprite->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
    sprite->size = {GAUGE_WIDTH, GAUGE_HEIGHT};
    sprite->color = colour;
    sprite->sortingOrder = GAUGE_ORDER;
    return o->AddComponent<Gauge>();
}

Object* BuildHud(Scene& scene, engine::Transform* parent) {
    Object& camera = places::Built(scene, "Main Camera");
    // The gauges hang from the view's top left corner where the HUD's table puts them, their left
    // ends lined up (a gauge shrinks towards its middle, so each is placed by its centre).
    Object* holder = scene.CreateObject("Fighter gauges", parent ? parent : &camera.transform());
    holder->transform().SetLocalPosition({hudlayout::GAUGES.Left() / UI_UNITS_PER_UNIT + GAUGE_WIDTH / 2,
                                          hudlayout::GAUGES.Top() / UI_UNITS_PER_UNIT - GAUGE_HEIGHT / 2, 10});
    MakeGauge<HealthBar>(scene, *holder, "Health gauge", 0, {0.85f, 0.2f, 0.2f, 1});
    MakeGauge<KiBar>(scene, *holder, "Ki gauge", -6, {0.25f, 0.55f, 0.95f, 1});
    auto* stamina = MakeGauge<StaminaBar>(scene, *holder, "Stamina gauge", -12, {0.95f, 0.8f, 0.2f, 1});
    MakeGauge<StaminaExhaustionZoneBar>(scene, *holder, "Exhaustion gauge", -17, {0.9f, 0.45f, 0.1f, 1});
    if (auto* player = places::Built(scene, "Player").GetComponent<Player>()) {
        player->staminaBar = engine::Ref<Bar>(stamina);
    }
    return holder;
}

}  // namespace

void HudPlace::Register() { places::Register("hud", BuildHud); }
