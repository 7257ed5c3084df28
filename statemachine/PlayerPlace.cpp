#include "statemachine/PlayerPlace.h"

#include "engine/Light2D.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Aura.h"
#include "fighters/FighterPlaces.h"
#include "shell/Places.h"
#include "shell/Prefabs.h"
#include "statemachine/BodyFrames.h"
#include "statemachine/ControlledPlayer.h"

namespace {

using engine::Object;
using engine::Scene;

// The body's sorting order; its layers are counted from it. The aura glows behind it.
constexpr int BODY_ORDER = 100;
constexpr int AURA_ORDER = BODY_ORDER - 2;
// The aura's glow is a little larger than the fighter (assets/art/Aura/*.png).
constexpr engine::Vec2 AURA_SIZE{44, 60};

// An aura in its colours: its standard and its dashing look, each a backing and an outline.
engine::Template AuraTemplate(const char* name, engine::Color backing, engine::Color outline) {
    return [=](Scene& s, engine::Transform* parent) {
        Object* o = s.CreateObject(name, parent);
        auto* aura = o->AddComponent<Aura>();
        aura->light = engine::Ref<engine::Light2D>(o->AddComponent<engine::Light2D>());
        const auto look = [&](const char* lookName) {
            Object* l = s.CreateObject(lookName, &o->transform());
            const struct {
                const char* part;
                const char* sprite;
                engine::Color colour;
                int order;
            } parts[] = {{"Backing", "art/Aura/Backing", backing, AURA_ORDER + 1},
                         {"Outline", "art/Aura/Outline", outline, AURA_ORDER}};
            for (const auto& part : parts) {
                auto* r = s.CreateObject(part.part, &l->transform())->AddComponent<engine::SpriteRenderer>();
                r->sprite = engine::MakeSprite(part.sprite, AURA_SIZE);
                r->color = part.colour;
                r->sortingOrder = part.order;
            }
            return engine::Ref<Object>(l);
        };
        aura->standard = look("Standard");
        aura->superDash = look("SuperDash");
        aura->superDash->SetActive(false);
        return o;
    };
}

Object* BuildPlayer(Scene& scene, engine::Transform* parent) {
    Object* playerObject = scene.CreateObject("Player", parent);
    auto* player = playerObject->AddComponent<ControlledPlayer>();

    BodyFrames::BuildBody(scene, *playerObject, BodyFrames::PLAYER_OUTFIT, BODY_ORDER);

    FighterPlaces::DressPlayer(scene, *player);
    if (auto* prefabs = places::Built(scene, "Prefabs").GetComponent<Prefabs>()) {
        prefabs->aura = AuraTemplate("Aura", {1, 1, 1, 0.55f}, {0.75f, 0.9f, 1, 0.8f});
        prefabs->auraSoulFist = AuraTemplate("Soul fist aura", {1, 0.35f, 0.2f, 0.6f}, {1, 0.8f, 0.3f, 0.85f});
        prefabs->auraSuper = AuraTemplate("Super aura", {1, 0.9f, 0.2f, 0.6f}, {1, 1, 0.7f, 0.9f});
    }
    return playerObject;
}

}  // namespace

void PlayerPlace::Register() { places::Register("player", BuildPlayer); }
