#include "fighters/FighterPlaces.h"

#include "engine/Canvas.h"
#include "engine/Scene.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "fighters/EnergyTemplates.h"
#include "fighters/Player.h"
#include "shell/FadeOut.h"
#include "shell/Places.h"
#include "shell/Prefabs.h"
#include "shell/Rise.h"

namespace {

using engine::Object;
using engine::Scene;

// A gain text: it carries its fade-out and its rise disabled until the text is let go; the rise
// takes it up and the fade-out removes it.
engine::TemplateOf<engine::Text> GainText(const char* name) {
    return engine::TemplateOf<engine::Text>(
        [name](Scene& s, engine::Transform* parent) {
            Object* o = s.CreateObject(name, parent);
            o->AddComponent<engine::Text>();
            o->AddComponent<FadeOut>()->SetEnabled(false);
            o->AddComponent<Rise>()->SetEnabled(false);
            return o;
        },
        name);
}

}  // namespace

void FighterPlaces::DressPlayer(Scene& scene, Player& player) {
    // The energy attacks and their explosion are laid out in code.
    if (auto* prefabs = places::Built(scene, "Prefabs").GetComponent<Prefabs>()) EnergyTemplates::Fill(*prefabs);
    auto* playerCanvas =
        scene.CreateObject("Player canvas", &player.transform())->AddComponent<engine::Canvas>();
    playerCanvas->renderMode = engine::Canvas::RenderMode::WORLD_SPACE;
    player.canvas = playerCanvas;
    player.goldTextTemplate = GainText("Gold text");
    player.wisdomTextTemplate = GainText("Wisdom text");
    player.expTextTemplate = GainText("Exp text");
    player.powerIncreaseTextTemplate = GainText("Power gain text");
    player.revivanceTextTemplate = GainText("Revivance gain text");
}
