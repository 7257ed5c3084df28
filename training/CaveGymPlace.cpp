#include "training/CaveGymPlace.h"

#include <string>

#include "engine/AssetCatalog.h"
#include "engine/Button.h"
#include "engine/Collider2D.h"
#include "engine/Object.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "shell/Interactive.h"
#include "shell/Places.h"
#include "shell/Shake.h"
#include "shell/TriggerZone.h"
#include "training/BeginTrainingZone.h"
#include "training/GymSensei.h"
#include "training/ShadowTraining.h"
#include "training/TrainingDoor.h"
#include "shell/WorldLayout.h"

namespace cavegym {
namespace {

using engine::Object;
using engine::Scene;

// Where the cave stands in the world (world_layout).
constexpr engine::Vec3 CAVE_GYM = world_layout::CAVE_GYM;
constexpr float FLOOR_Y = -24;
constexpr int BACKDROP_ORDER = -8;
constexpr int SCENERY_ORDER = -5;
constexpr int SHADOW_ORDER = 12;
constexpr float ARRIVAL_X = -20;
constexpr float MASTER_X = -90;
constexpr float SPOT_X = 20;
constexpr engine::Vec2 SHADOW_SIZE{12, 34};
// The shadows' start points in an arc around the meditating player, from the spot (the outer ones
// stand on the floor, the last floats over his head); the pull stone lies beside the rug.
constexpr engine::Vec2 SHADOW_STARTS[] = {{-75, -7}, {-45, 14}, {45, 14}, {75, -7}, {0, 40}};
constexpr engine::Vec2 PULL_STONE_AT{22, -19};
constexpr engine::Vec2 PULL_STONE_SIZE{12, 10};

// A touchable box on the layer the training reads touches on.
void Touchable(Object& o, engine::Vec2 size) {
    o.SetLayer(engine::LayerMask::NameToLayer(ShadowTraining::PULL_LAYER));
    auto* box = o.AddComponent<engine::BoxCollider2D>();
    box->size = size;
    box->isTrigger = true;
}

ShadowAspect* BuildShadow(Scene& scene, Object& spot, int index, const engine::AudioClipPtr& hiss) {
    Object* o = scene.CreateObject("Shadow " + std::to_string(index + 1), &spot.transform());
    o->transform().SetLocalPosition({SHADOW_STARTS[index].x, SHADOW_STARTS[index].y, 0});
    Touchable(*o, SHADOW_SIZE);
    Object* body = scene.CreateObject("Body", &o->transform());
    auto* shadow = o->AddComponent<ShadowAspect>();
    places::Block(*body, SHADOW_SIZE, shadow->normalColor.ToColor(), SHADOW_ORDER)->label = o->name();
    auto* shake = body->AddComponent<Shake>();
    shake->SetEnabled(false);
    shadow->shake = shake;
    shadow->breathHissSound = hiss;
    o->SetActive(false);
    return shadow;
}

void BuildTraining(Scene& scene, Object& cave) {
    Object* spotObject = scene.CreateObject("Shadow training spot", &cave.transform());
    spotObject->transform().SetLocalPosition({SPOT_X, 0, 0});
    auto* box = spotObject->AddComponent<engine::BoxCollider2D>();
    box->size = {30, 80};
    box->isTrigger = true;
    spotObject->AddComponent<TriggerZone>();
    Object* rug = scene.CreateObject("Meditation rug", &spotObject->transform());
    rug->transform().SetLocalPosition({0, FLOOR_Y + 1, 0});
    places::Block(*rug, {24, 2}, {0.3f, 0.2f, 0.35f, 1}, SCENERY_ORDER);

    // The player sits on the training's object, which stands low enough for him to sit on the rug.
    Object* trainingObject = scene.CreateObject("Shadow training", &spotObject->transform());
    trainingObject->transform().SetLocalPosition(
        {-ShadowTraining::MEDITATION_SPOT.x, -ShadowTraining::MEDITATION_SPOT.y, 0});
    auto* training = trainingObject->AddComponent<ShadowTraining>();
    const engine::AudioClipPtr hiss = engine::AssetCatalog::LoadClip("audio/sfx/breathHissSound");
    for (int i = 0; i < ShadowAspect::SHADOWS_TO_WIN; ++i) {
        training->shadowAspects.emplace_back(BuildShadow(scene, *spotObject, i, hiss));
    }
    Object* stone = scene.CreateObject("Pull stone", &spotObject->transform());
    stone->transform().SetLocalPosition({PULL_STONE_AT.x, PULL_STONE_AT.y, 0});
    Touchable(*stone, PULL_STONE_SIZE);
    places::Block(*stone, PULL_STONE_SIZE, {0.45f, 0.4f, 0.55f, 1}, SHADOW_ORDER);
    training->centralPull = stone;

    const engine::Ref<ShadowTraining> trainingRef(training);
    Object& ui = places::Built(scene, "UI");
    engine::Button* stop = places::LabelledButton(scene, &ui, "Stop shadow training", "Stop", {0, -240}, {200, 56});
    stop->onClick.Add([trainingRef] {
        if (trainingRef) trainingRef->Stop();
    });
    stop->object().SetActive(false);
    training->stopButton = &stop->object();

    // One session a press of the spot's A option.
    auto* interactive = spotObject->AddComponent<Interactive>();
    interactive->ALabel = "Train";
    auto* spot = spotObject->AddComponent<BeginTrainingZone>();
    spot->defaultTrainingMethod = training;
    const engine::Ref<BeginTrainingZone> spotRef(spot);
    engine::Event<> train;
    train.Add([spotRef] {
        if (spotRef) spotRef->ManuallyStartTraining();
    });
    interactive->OnAPress = std::move(train);
    interactive->SetEnabled(false);
}

}  // namespace

void Build(Scene& scene, engine::Transform* parent, GymSensei& master, TrainingDoor& door) {
    Object* cave = scene.CreateObject("Cave gym", parent);
    cave->transform().SetPosition(CAVE_GYM);
    Object* backdrop = scene.CreateObject("Cave gym backdrop", &cave->transform());
    backdrop->transform().SetLocalPosition({0, 20, 0});
    places::Shape(*backdrop, {320, 110}, {0.08f, 0.07f, 0.1f, 1}, BACKDROP_ORDER);
    Object* floor = scene.CreateObject("Cave gym floor", &cave->transform());
    floor->transform().SetLocalPosition({0, FLOOR_Y - 2, 0});
    places::Shape(*floor, {320, 4}, {0.25f, 0.22f, 0.2f, 1}, SCENERY_ORDER);
    BuildTraining(scene, *cave);

    // The anchors stay shown: the door and the master read their places while the cave is hidden.
    Object* arrival = scene.CreateObject("Cave gym arrival", parent);
    arrival->transform().SetPosition(CAVE_GYM + engine::Vec3{ARRIVAL_X, 0, 0});
    door.caveAnchor = arrival;
    Object* masterSpot = scene.CreateObject("Cave gym master spot", parent);
    masterSpot->transform().SetPosition(CAVE_GYM + engine::Vec3{MASTER_X, 0, 0});
    master.caveGymSenseiAnchor = masterSpot;

    // The master of the shadows stands in for the gym master here: a dark figure that goes with
    // him to the cave.
    Object* figure = scene.CreateObject("Shadow master", &master.transform());
    Object* figureBody = scene.CreateObject("Sprite", &figure->transform());
    figureBody->transform().SetLocalPosition({0, FLOOR_Y + SHADOW_SIZE.y / 2, 0});
    places::Block(*figureBody, SHADOW_SIZE, {0.15f, 0.12f, 0.2f, 1}, 10)->label = figure->name();
    figure->SetActive(false);
    master.shadowKickMasterCave = figure;

    cave->SetActive(false);
    master.caveGym = cave;
    door.caveGym = cave;
}

}  // namespace cavegym
