/*
 * Assembles the player's object tree and fills the asset registry with the effect templates used
 * around fighters. Registration only hands over the builder function. When that runs, it creates
 * the root object with its controlling component, adds the body, dresses the result, and then
 * writes the aura, rubble, hit and swoosh entries into the registry. The auras, rubble and hit
 * flashes are stored as callables that create their objects when called, whereas the swoosh
 * sprites are made at once. Sorting orders are all offsets from the body's, so the effects keep
 * their depth relative to it.
 */
#include "statemachine/PlayerPlace.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Light2D.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/TemplateOf.h"
#include "fighters/Aura.h"
#include "fighters/FighterPlaces.h"
#include "shell/Places.h"
#include "shell/Prefabs.h"
#include "statemachine/BodyFrames.h"
#include "statemachine/ControlledPlayer.h"
#include "statemachine/RubbleContainer.h"
#include "statemachine/RubblePiece.h"

namespace {

using engine::Object;
using engine::Scene;

// The body's sorting order; its layers are counted from it. The aura glows behind it.
constexpr int BODY_ORDER = 100;
// Leaves room for two layers behind the body: the outline at 98 and the backing at 99, under the
// body at 100.
constexpr int AURA_ORDER = BODY_ORDER - 2;
// The aura's glow is a little larger than the fighter (assets/art/Aura/*.png).
constexpr engine::Vec2 AURA_SIZE{44, 60};
// Serves as both the clip's length and the delay before the object is destroyed, so the two stay
// equal.
constexpr float HIT_EFFECT_SECONDS = 0.2f;

// An aura in its colours: its standard and its dashing look, each a backing and an outline.
engine::Template AuraTemplate(const char* name, engine::Color backing, engine::Color outline) {
    // Captures by value because the template is called after this function has returned. The name
    // is copied only as a pointer, so it must outlive the template, as a string literal does.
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
        // Both looks draw the same sprites in the same place, so only the standard one starts
        // active.
        aura->superDash->SetActive(false);
        return o;
    };
}

// The rubble that lifts off the ground round a fighter who powers up: a handful of stones.
Object* Rubble(Scene& scene, engine::Transform* parent) {
    Object* o = scene.CreateObject("Rubble", parent);
    o->AddComponent<RubbleContainer>();
    // Each pair is a stone's horizontal offset and its side length: {-14, 2.5} is a 2.5 square, 14
    // units to the left.
    constexpr float STONES[][2] = {{-14, 2.5f}, {-7, 1.5f}, {0, 3}, {6, 2}, {13, 1.5f}};
    for (const auto& stone : STONES) {
        Object* piece = scene.CreateObject("Rubble piece", &o->transform());
        piece->transform().SetLocalPosition({stone[0], 0, 0});
        places::Shape(*piece, {stone[1], stone[1]}, {0.45f, 0.4f, 0.35f, 1}, BODY_ORDER + 20);
        piece->AddComponent<RubblePiece>();
    }
    return o;
}

// A short flash at a blow: a few frames, then it goes.
engine::TemplateOf<engine::Animator> HitEffect(const std::string& name, engine::Vec2 size) {
    return {[name, size](Scene& scene, engine::Transform* parent) {
                Object* o = scene.CreateObject(name, parent);
                o->AddComponent<engine::SpriteRenderer>()->sortingOrder = BODY_ORDER + 10;
                auto controller = std::make_shared<engine::AnimatorController>();
                controller->name = name;
                std::vector<engine::SpritePtr> frames;
                for (int i = 0; i < 3; ++i) frames.push_back(engine::MakeSprite("art/Effects/" + name + "_" + std::to_string(i), size));
                // The state carries the effect's own name, the same one passed to Play below.
                controller->states.push_back({name, HIT_EFFECT_SECONDS, false, frames});
                auto* animator = o->AddComponent<engine::Animator>();
                animator->controller = controller;
                animator->Play(name);
                // The destruction is delayed, so the caller still receives a live object but must
                // not hold on to it beyond that time.
                scene.Destroy(o, HIT_EFFECT_SECONDS);
                return o;
            },
            name};
}

// The thousand fang's swooshes: three frames for each of its six punches.
std::vector<engine::SpritePtr> ThousandFangSwooshes() {
    std::vector<engine::SpritePtr> swooshes;
    for (int punch = 1; punch <= 6; ++punch) {
        for (int frame = 0; frame < 3; ++frame) {
            // The list is flat, at index (punch - 1) * 3 + frame: punch 2, frame 1 is entry 4 of
            // 18. File names count punches from 1 but frames from 0.
            swooshes.push_back(engine::MakeSprite(
                "art/Effects/ThousandFang" + std::to_string(punch) + "_" + std::to_string(frame), {18, 12}));
        }
    }
    return swooshes;
}

Object* BuildPlayer(Scene& scene, engine::Transform* parent) {
    Object* playerObject = scene.CreateObject("Player", parent);
    auto* player = playerObject->AddComponent<ControlledPlayer>();

    BodyFrames::BuildBody(scene, *playerObject, BodyFrames::PLAYER_OUTFIT, BODY_ORDER);

    FighterPlaces::DressPlayer(scene, *player);
    // Without a registry component the templates are skipped and the player is still returned.
    if (auto* prefabs = places::Built(scene, "Prefabs").GetComponent<Prefabs>()) {
        prefabs->aura = AuraTemplate("Aura", {1, 1, 1, 0.55f}, {0.75f, 0.9f, 1, 0.8f});
        prefabs->auraSoulFist = AuraTemplate("Soul fist aura", {1, 0.35f, 0.2f, 0.6f}, {1, 0.8f, 0.3f, 0.85f});
        prefabs->auraSuper = AuraTemplate("Super aura", {1, 0.9f, 0.2f, 0.6f}, {1, 1, 0.7f, 0.9f});
        prefabs->rubble = Rubble;
        prefabs->hitLineEffect = HitEffect("HitLine", {20, 4});
        prefabs->hitSplashEffect = HitEffect("HitSplash", {12, 12});
        prefabs->thousandFangEffects = ThousandFangSwooshes();
    }
    return playerObject;
}

}  // namespace

void PlayerPlace::Register() { places::Register("player", BuildPlayer); }
