/*
 * Builds the objects the gym's rhythm exercises run on and hands them to the gym master, so that a
 * session finds its ring buttons, flow panel and props ready. Build is the one entry point: it
 * first puts the ring button's template and the ball sprites in the Prefabs registry, then sets up
 * the panel, the exercises of the mat and the water trough. Templates are stored as callables and
 * make their objects only when they are run, with the scene and parent given at that time. The
 * exercises and several props start switched off. What hangs on the mat goes off with it, while
 * the panel, the trough and the weight's stand hang on the hall.
 */
#include "training/RhythmPlace.h"

#include <string>

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/Collider2D.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "shell/FlowPanel.h"
#include "shell/Interactive.h"
#include "shell/Places.h"
#include "shell/Prefabs.h"
#include "shell/TriggerZone.h"
#include "shell/WorldLayout.h"
#include "training/BeginTrainingZone.h"
#include "training/GymSensei.h"
#include "training/RhythmExercises.h"

namespace {

using engine::Object;
using engine::Scene;

// The base of the drawing order that the pieces share: the flow bar's back takes 58, the bar 59,
// the rings 60, the faces 61 and the pop flashes 62, so each lies over the one before.
constexpr int BUTTON_ORDER = 60;
constexpr int RING_FRAMES = 8;
constexpr float RING_WIDEST = 15;
constexpr float RING_NARROWEST = 7;
constexpr float FACE_SIZE = 6;
constexpr float TROUGH_X = world_layout::gym_hall::TROUGH_X;
constexpr float WEIGHT_X = world_layout::gym_hall::WEIGHT_X;
constexpr float PANEL_ABOVE_FLOOR = 70;

using places::Block;

// A short-lived flash where a button went: a small block in the key's colour.
engine::Template Flash(engine::Color colour, float size) {
    // Colour and size are captured by value, because the template runs long after Flash has
    // returned and its parameters are gone.
    return [colour, size](Scene& scene, engine::Transform* parent) {
        Object* o = scene.CreateObject("Button pop", parent);
        Block(*o, {size, size}, colour, BUTTON_ORDER + 2);
        return o;
    };
}

// The ring button: a ring of shrinking frames round a face in the key's colour (the world's texts
// are not drawn where they stand, so the keys are told apart by colour: A green, B red, X blue).
Object* RhythmButtonTemplate(Scene& scene, engine::Transform* parent) {
    Object* root = scene.CreateObject("Rhythm button", parent);
    // The component goes on first, so that the pieces built below can be stored straight into its
    // fields.
    auto* button = root->AddComponent<RhythmButton>();
    Object* ring = scene.CreateObject("Ring", &root->transform());
    button->circleImage = ring->AddComponent<engine::SpriteRenderer>();
    button->circleImage->sortingOrder = BUTTON_ORDER;
    for (int i = 0; i < RING_FRAMES; ++i) {
        // The sizes run evenly from widest to narrowest, both included: frame 0 is 15, frame 7 is
        // 15 - 8 * 7 / 7 = 7, and each step takes off about 1.14. The division by RING_FRAMES - 1
        // means there must be at least two frames.
        const float size = RING_WIDEST - (RING_WIDEST - RING_NARROWEST) * static_cast<float>(i) / (RING_FRAMES - 1);
        button->ringSprites.push_back(engine::MakeSprite("Rhythm ring " + std::to_string(i), {size, size}));
    }
    // Each row ties a face's name and colour to the RhythmButton field that holds it, through a
    // pointer to member, so a new face needs only a row here and a field there.
    const struct {
        const char* name;
        engine::Color colour;
        engine::Ref<Object> RhythmButton::*slot;
    } faces[] = {
        {"Unknown", {0.55f, 0.55f, 0.55f, 1}, &RhythmButton::unknownButton},
        {"L", {0.9f, 0.9f, 0.9f, 1}, &RhythmButton::lButton},
        {"R", {0.9f, 0.9f, 0.9f, 1}, &RhythmButton::rButton},
        {"A", {0.2f, 0.8f, 0.3f, 1}, &RhythmButton::aButton},
        {"B", {0.9f, 0.25f, 0.2f, 1}, &RhythmButton::bButton},
        {"X", {0.25f, 0.45f, 0.95f, 1}, &RhythmButton::xButton},
    };
    for (const auto& face : faces) {
        Object* o = scene.CreateObject(std::string(face.name) + " face", &root->transform());
        Block(*o, {FACE_SIZE, FACE_SIZE}, face.colour, BUTTON_ORDER + 1);
        // Every face starts hidden; they all stand on the same spot, so two active ones would
        // cover each other.
        o->SetActive(false);
        button->*face.slot = o;
    }
    button->aButtonPopEffectPrefab = Flash({0.5f, 1, 0.5f, 0.8f}, 10);
    button->bButtonPopEffectPrefab = Flash({1, 0.5f, 0.45f, 0.8f}, 10);
    button->xButtonPopEffectPrefab = Flash({0.5f, 0.65f, 1, 0.8f}, 10);
    button->puffPrefab = Flash({0.4f, 0.4f, 0.4f, 0.6f}, 12);
    // The text sits on a child of the canvas object, and the canvas object is what the template
    // returns, so whoever uses it has to look for the Text below the root.
    button->resultTextPrefab = [](Scene& s, engine::Transform* p) {
        Object* o = s.CreateObject("Rhythm result", p);
        o->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WORLD_SPACE;
        Object* t = s.CreateObject("Text", &o->transform());
        t->AddComponent<engine::Text>()->fontSize = 6;
        return o;
    };
    // This runs for each button as it is made, not when the place is built, so the registry has
    // normally woken by then. Without a registry the button simply gets no sounds from here.
    if (Prefabs* prefabs = Prefabs::instance) {
        button->aButtonPopSound = button->bButtonPopSound = button->xButtonPopSound = prefabs->softClickSound;
        button->failureSound = prefabs->blockSound;
    }
    return root;
}

// The panel hangs on the hall and not on the mat, so switching the mat off does not take the panel
// with it. It stands above spotX, 70 units over the floor.
void BuildFlowPanel(Scene& scene, Object& hall, float spotX, float floorY) {
    Object* holder = scene.CreateObject("Training canvas", &hall.transform());
    holder->transform().SetLocalPosition({spotX, floorY + PANEL_ABOVE_FLOOR, 0});
    Object* panelObject = scene.CreateObject("Flow panel", &holder->transform());
    auto* panel = panelObject->AddComponent<FlowPanel>();
    Object* back = scene.CreateObject("Flow bar back", &panelObject->transform());
    back->transform().SetLocalPosition({0, 0, 0});
    Block(*back, {FlowPanel::BAR_WIDTH, 3}, {0.15f, 0.15f, 0.2f, 0.8f}, BUTTON_ORDER - 2);
    Object* bar = scene.CreateObject("Flow bar", &panelObject->transform());
    // The bar begins at the left end of its back, half the back's width from the middle, and has
    // no width yet, so an untouched panel shows an empty bar.
    bar->transform().SetLocalPosition({-FlowPanel::BAR_WIDTH / 2, 0, 0});
    panel->bar = Block(*bar, {0, 3}, {1, 0.8f, 0.2f, 1}, BUTTON_ORDER - 1);
    // The experience line and the move prompt, on the screen while the panel is up.
    Object* canvas = scene.CreateObject("Flow texts", &panelObject->transform());
    canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WORLD_SPACE;
    // The two lines are 40 apart and 30 high, which leaves 10 between them, so both can show at
    // once.
    panel->expText = places::Label(scene, canvas, "Flow exp", "", {0, 200}, {240, 30}, 20);
    panel->nextMoveText = places::Label(scene, canvas, "Flow next move", "", {0, 160}, {240, 30}, 24);
    // The prompt is hidden until RhythmTraining asks for it between two movements.
    panel->nextMoveText->object().SetActive(false);
    panel->tryAgainTextPrefab = [](Scene& s, engine::Transform* p) {
        Object* o = s.CreateObject("Flow message", p);
        o->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WORLD_SPACE;
        Object* t = s.CreateObject("Text", &o->transform());
        t->AddComponent<engine::Text>()->fontSize = 20;
        return o;
    };
}

// The water lesson's own spot: a trough right of the bag, with a splash to either side.
SlappingWaterTraining* BuildTrough(Scene& scene, Object& hall, GymSensei& master, float floorY) {
    // The trigger box, the option overlay and the training zone share this one object, and the
    // trough is its child, so switching the spot on or off takes the whole corner with it.
    Object* spotObject = scene.CreateObject("Water trough spot", &hall.transform());
    spotObject->transform().SetLocalPosition({TROUGH_X, 0, 0});
    auto* box = spotObject->AddComponent<engine::BoxCollider2D>();
    box->size = {30, 80};
    box->isTrigger = true;
    spotObject->AddComponent<TriggerZone>();
    auto* interactive = spotObject->AddComponent<Interactive>();
    places::OptionsAbove(*interactive);
    interactive->ALabel = "Train";
    // The overlay starts disabled and the spot inactive, so the lesson offers nothing until both
    // are switched on. The master gets the zone as his handle to the spot.
    interactive->SetEnabled(false);
    auto* zone = spotObject->AddComponent<BeginTrainingZone>();
    spotObject->SetActive(false);
    master.slapWaterTrainingZone = zone;

    Object* trough = scene.CreateObject("Water trough", &spotObject->transform());
    // The height over the floor is half of the block's 8 units, just as the weight's stand is
    // raised 3 for its 6.
    trough->transform().SetLocalPosition({0, floorY + 4, 0});
    Block(*trough, {26, 8}, {0.3f, 0.55f, 0.85f, 1}, 25);
    auto* animator = trough->AddComponent<engine::Animator>();
    auto ripple = std::make_shared<engine::AnimatorController>();
    ripple->name = "Water trough";
    ripple->states = {{"WaterTroughStill", 1, true, {}}, {"WaterTroughRipple", 0.5f, false, {}}};
    animator->controller = ripple;

    // The exercise hangs on the hall rather than on the spot, so its own active state does not
    // follow the spot's. The splashes below are children of the trough and do follow it.
    Object* exercise = scene.CreateObject("Slapping water", &hall.transform());
    exercise->SetActive(false);
    auto* slapping = exercise->AddComponent<SlappingWaterTraining>();
    slapping->waterTrough = animator;
    for (bool left : {true, false}) {
        Object* splash = scene.CreateObject(left ? "Splash to left" : "Splash to right", &trough->transform());
        // The trough is 26 wide and reaches 13 to either side, so splashes at -8 and 8 start
        // inside its edges.
        splash->transform().SetLocalPosition({left ? -8.0f : 8.0f, 6, 0});
        auto* particles = splash->AddComponent<engine::ParticleSystem>();
        // A splash must wait for the exercise to play it, so it does not start by itself when the
        // trough is switched on.
        particles->playOnAwake = false;
        (left ? slapping->splashToLeft : slapping->splashToRight) = particles;
    }
    return slapping;
}

// An exercise of the mat, on the mat: it goes off with it, and with it what it put in the hall.
template <typename T>
T* Exercise(Scene& scene, Object& mat, const char* name) {
    Object* o = scene.CreateObject(name, &mat.transform());
    // The object is switched off before the component is added, so the exercise joins an inactive
    // object.
    o->SetActive(false);
    return o->AddComponent<T>();
}

}  // namespace

void rhythm_place::Build(Scene& scene, Object& hall, Object& mat, GymSensei& master, float spotX, float floorY) {
    // The registry is built before the places but may not have woken yet.
    if (auto* prefabs = places::Built(scene, "Prefabs").GetComponent<Prefabs>()) {
        // The registry gets the function itself, so every call builds a new button with its own
        // faces and ring.
        prefabs->rhythmButton = RhythmButtonTemplate;
        // Sizes that are already there are kept, so building the place again does not append a
        // second set.
        if (prefabs->ballSizes.empty()) {
            for (int size = 1; size <= 6; ++size) {
                // The sides grow by 1.5 a size, from 4.5 for size 1 to 12 for size 6. Size n lands
                // at index n - 1.
                const float side = 3.0f + 1.5f * static_cast<float>(size);
                prefabs->ballSizes.push_back(engine::MakeSprite("Ball " + std::to_string(size), {side, side}));
            }
        }
    }
    BuildFlowPanel(scene, hall, spotX, floorY);

    master.napTraining = Exercise<NapTraining>(scene, mat, "Nap");
    auto* rubber = Exercise<RubberBallTraining>(scene, mat, "Rubber ball");
    // The ball goes up in a puff of dust.
    rubber->puffEffectPrefab = [](Scene& s, engine::Transform* p) {
        Object* o = s.CreateObject("Puff", p);
        auto* particles = o->AddComponent<engine::ParticleSystem>();
        // Each puff is a single burst of dust and must not repeat.
        particles->loop = false;
        particles->duration = 0.5f;
        particles->startLifetime = 0.5f;
        // One above the ball's order, so the dust covers the ball as it goes up.
        particles->sortingOrder = BallTraining::BALL_ORDER + 1;
        return o;
    };
    master.rubberBallTraining = rubber;
    master.blastTraining = Exercise<KiBallTraining>(scene, mat, "Ki ball");
    master.energyBeamTraining = Exercise<EnergyBeamTraining>(scene, mat, "Energy beam");
    auto* weight = Exercise<WeightTraining>(scene, mat, "Weight");
    // The stand hangs on the hall and starts hidden; the weight exercise holds a reference to it.
    // The lifted weight is a separate object made from the karlPretty template.
    Object* stand = scene.CreateObject("Weight on its stand", &hall.transform());
    stand->transform().SetLocalPosition({WEIGHT_X, floorY + 3, 0});
    Block(*stand, {8, 6}, {0.35f, 0.35f, 0.4f, 1}, 20);
    stand->SetActive(false);
    weight->karlStand = stand;
    weight->karlPretty = [](Scene& s, engine::Transform* p) {
        Object* o = s.CreateObject("Lifted weight", p);
        Block(*o, {10, 6}, {0.6f, 0.6f, 0.7f, 1}, 20);
        return o;
    };
    master.liftKarlTraining = weight;
    // The trough comes with its own spot and zone, so BuildTrough fills the master's zone slot
    // itself and only the exercise is assigned here.
    master.slappingWaterTraining = BuildTrough(scene, hall, master, floorY);
}
