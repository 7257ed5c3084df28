#include "shell/WorldMapPlace.h"

#include <string>

#include "engine/Button.h"
#include "engine/Color32.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "shell/Places.h"
#include "shell/MapZoneButton.h"
#include "shell/MapZoneMenu.h"

namespace {

using engine::Object;
using engine::Scene;
using engine::Vec2;

// Covers the longest area of any zone.
constexpr int STAGE_BUTTONS_PER_LINE = 8;

using places::UiObject;

// One area line: its name, then a row of numbered stage buttons, all hidden until a zone shows them.
Object* AreaLine(Scene& scene, engine::Transform* parent) {
    Object* line = scene.CreateObject("Area line", parent);
    line->AddComponent<engine::UIRect>()->size = {600, 30};
    line->transform().SetLocalPosition({-200, 120, 0});
    line->AddComponent<engine::Text>()->fontSize = 18;
    for (int i = 0; i < STAGE_BUTTONS_PER_LINE; ++i) {
        Object* button = UiObject(scene, line, "Stage " + std::to_string(i + 1), {60.0f * i, -30}, {50, 26});
        button->AddComponent<engine::Image>()->color = engine::Color{0.2f, 0.2f, 0.25f, 1};
        button->AddComponent<engine::Button>();
        UiObject(scene, button, "Caption", {}, {50, 26})->AddComponent<engine::Text>()->text = std::to_string(i + 1);
        button->SetActive(false);
    }
    return line;
}

}  // namespace

void BuildWorldMap(Scene& scene, Object* ui, Object* worldMap) {
    // The menu itself stays active, so it is there for the stage reports before the map first
    // opens and its travel runs to the end while the map closes; its panel is part of the map.
    auto* menu = scene.CreateObject("Zone menu", &ui->transform())->AddComponent<MapZoneMenu>();
    Object* panel = UiObject(scene, worldMap, "Zone panel", {0, 0}, {900, 500});
    panel->AddComponent<engine::Image>()->color = engine::Color{0.05f, 0.05f, 0.07f, 0.96f};
    menu->panel = panel;
    menu->zoneName = UiObject(scene, panel, "Zone name", {0, 210}, {600, 40})->AddComponent<engine::Text>();
    menu->dataHolder = UiObject(scene, panel, "Areas", {0, 0}, {900, 400});
    menu->planetPatrolDescription = UiObject(scene, panel, "Patrol description", {0, -150}, {800, 60});
    menu->planetPatrolDescription->AddComponent<engine::Text>()->text =
        "The patrol never ends: fight on from the furthest stage you have reached.";
    menu->mapDotInactiveImage = engine::MakeSprite("mapDotInactive");
    menu->mapDotActiveImage = engine::MakeSprite("mapDotActive");
    menu->stageTextColorActive = engine::Color32{255, 255, 255, 255};
    menu->stageTextColorInactive = engine::Color32{110, 110, 110, 255};
    menu->areaPrefab = engine::TemplateOf<engine::Text>(AreaLine, "area line");
    const engine::Ref<MapZoneMenu> menuRef(menu);
    auto* close = UiObject(scene, panel, "Close", {400, 210}, {60, 40})->AddComponent<engine::Button>();
    close->onClick.Add([menuRef] {
        if (menuRef) menuRef->Close();
    });
    close->object().AddComponent<engine::Text>()->text = "X";
    // Over the lines, so it takes the taps while a zone loads or the player travels.
    Object* loading = UiObject(scene, panel, "Loading", {0, 0}, {900, 500});
    loading->AddComponent<engine::Image>()->color = engine::Color{0, 0, 0, 0.7f};
    loading->AddComponent<engine::Text>()->text = "Loading...";
    loading->SetActive(false);
    menu->loadingPanel = loading;

    for (int zone = 1; zone <= MapZoneMenu::PLANET_PATROL_ZONE_ID; ++zone) {
        Object* dot = UiObject(scene, worldMap, "Zone dot " + std::to_string(zone), {-500.0f + 180 * (zone - 1), -300}, {48, 48});
        auto* image = dot->AddComponent<engine::Image>();
        image->sprite = menu->mapDotInactiveImage;
        auto* zoneButton = dot->AddComponent<MapZoneButton>();
        zoneButton->dotImage = image;
        zoneButton->zoneId = zone;
        const engine::Ref<MapZoneButton> ref(zoneButton);
        dot->AddComponent<engine::Button>()->onClick.Add([ref] {
            if (ref) ref->OnClick();
        });
    }
    // The panel is drawn over the dots.
    panel->transform().SetAsLastSibling();
}

void WorldMapPlace::Register() {
    places::Register("world-map", [](Scene& scene, engine::Transform* ui) -> Object* {
        Object& worldMap = places::Built(scene, "World map");
        BuildWorldMap(scene, &ui->object(), &worldMap);
        return &worldMap;
    });
}
