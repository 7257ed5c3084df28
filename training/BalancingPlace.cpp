#include "training/BalancingPlace.h"

#include <string>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "shell/Places.h"
#include "training/BalancingTraining.h"

namespace {

using engine::Object;
using engine::Scene;

constexpr const char* SQUARE_SPRITE = "art/Hud/Gauge";
// The pivot stands this high over the floor; the beam is this wide.
constexpr float PIVOT_HEIGHT = 12;
constexpr engine::Vec2 BEAM_SIZE{36, 2};
// The spike strips lie this far either side of the pivot, with this many spikes each.
constexpr float SPIKES_X = 26;
constexpr int SPIKES_PER_STRIP = 4;
constexpr float SPIKE_SPACING = 4;
constexpr int SCENERY_ORDER = -4;
constexpr int WEIGHTS_ORDER = 30;

using places::Block;

// A drawn look of that size, shown at its own size.
engine::SpriteRenderer* Shape(Object& o, const engine::SpritePtr& sprite, engine::Color colour, int order) {
    auto* r = o.AddComponent<engine::SpriteRenderer>();
    r->sprite = sprite;
    r->color = colour;
    r->sortingOrder = order;
    return r;
}

Object* SpikeStrip(Scene& scene, Object& exercise, const char* name, float x, float floorY,
                   const engine::SpritePtr& clean) {
    Object* strip = scene.CreateObject(name, &exercise.transform());
    strip->transform().SetLocalPosition({x, floorY, 0});
    for (int i = 0; i < SPIKES_PER_STRIP; ++i) {
        Object* spike = scene.CreateObject("Spike", &strip->transform());
        spike->transform().SetLocalPosition({(i - (SPIKES_PER_STRIP - 1) / 2.0f) * SPIKE_SPACING, 3, 0});
        Shape(*spike, clean, {0.75f, 0.75f, 0.8f, 1}, SCENERY_ORDER);
    }
    return strip;
}

}  // namespace

namespace balancing_place {

BalancingTraining* Build(Scene& scene, Object& spot, float floorY) {
    Object* exercise = scene.CreateObject("Balancing", &spot.transform());
    exercise->SetActive(false);
    auto* balancing = exercise->AddComponent<BalancingTraining>();

    Object* post = scene.CreateObject("Beam post", &exercise->transform());
    post->transform().SetLocalPosition({0, floorY + PIVOT_HEIGHT / 2, 0});
    Block(*post, {3, PIVOT_HEIGHT}, {0.35f, 0.25f, 0.15f, 1}, SCENERY_ORDER);

    Object* pivot = scene.CreateObject("Beam pivot", &exercise->transform());
    pivot->transform().SetLocalPosition({0, floorY + PIVOT_HEIGHT, 0});
    Object* beam = scene.CreateObject("Beam", &pivot->transform());
    Block(*beam, BEAM_SIZE, {0.6f, 0.45f, 0.25f, 1}, SCENERY_ORDER + 1);
    balancing->rotator = pivot;
    // The fighter's middle over the beam's top.
    Object* anchor = scene.CreateObject("Beam anchor", &pivot->transform());
    anchor->transform().SetLocalPosition({0, BEAM_SIZE.y / 2 - floorY, 0});
    balancing->playerAnchor = anchor;

    // The weights hang at his hands: together in the middle, out to one side when he leans.
    Object* weights = scene.CreateObject("Arm weights", &anchor->transform());
    weights->transform().SetLocalPosition({0, 2, 0});
    balancing->armWeightSprites = {engine::MakeSprite(SQUARE_SPRITE, {16, 3}),
                                   engine::MakeSprite(SQUARE_SPRITE, {12, 3}),
                                   engine::MakeSprite(SQUARE_SPRITE, {12, 4})};
    balancing->armWeights = Shape(*weights, balancing->armWeightSprites[0], {0.15f, 0.15f, 0.18f, 1}, WEIGHTS_ORDER);
    balancing->armWeights->SetEnabled(false);

    // Spikes wear down as the falls pile up.
    balancing->spikeStripSprites = {engine::MakeSprite(SQUARE_SPRITE, {2, 6}), engine::MakeSprite(SQUARE_SPRITE, {2, 5}),
                                    engine::MakeSprite(SQUARE_SPRITE, {2, 4}), engine::MakeSprite(SQUARE_SPRITE, {2, 3})};
    balancing->spikesLeft = SpikeStrip(scene, *exercise, "Spikes left", -SPIKES_X, floorY, balancing->spikeStripSprites[0]);
    balancing->spikesRight = SpikeStrip(scene, *exercise, "Spikes right", SPIKES_X, floorY, balancing->spikeStripSprites[0]);

    Object& ui = places::Built(scene, "UI");
    // Under the top row of the HUD.
    Object* panel = places::UiObject(scene, &ui, "Balance panel", {0, 200}, {300, 120});
    balancing->secondsRemainingText = places::Label(scene, panel, "Balance seconds", "20", {0, 20}, {200, 60}, 48);
    balancing->bonusText = places::Label(scene, panel, "Balance bonus", "", {0, -40}, {300, 40}, 28);
    panel->SetActive(false);
    balancing->balanceUi = panel;
    return balancing;
}

}  // namespace balancing_place
