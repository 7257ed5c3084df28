#include "world/DreamPlace.h"

#include <memory>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Collider2D.h"
#include "engine/Image.h"
#include "engine/Light2D.h"
#include "engine/Object.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "kit/TapHandler.h"
#include "shell/HudLayout.h"
#include "shell/Places.h"
#include "shell/TipCanvas.h"
#include "shell/WorldLayout.h"
#include "world/DreamSphere.h"
#include "world/SceneEffects.h"
#include "world/SpaceDreamBag.h"
#include "world/SpaceDreamController.h"
#include "world/SpaceDreamQZBR.h"

namespace {

using engine::Object;
using engine::Scene;

// The dream's pieces stand in the level copy's world (the copy sits at the origin), where the
// dream's layout puts them.
using namespace world_layout::dream;
constexpr engine::Color SPHERE_COLOUR{0.7f, 0.9f, 1, 1};
// Every hit takes 1/125 of it, whatever the blow.
constexpr float BAG_HEALTH = 1250;
// A tip's panel, at the bottom of the screen: the fighter stands in the middle.
constexpr engine::Vec2 TIP_PANEL_POSITION{0, -250};
constexpr engine::Vec2 TIP_PANEL_SIZE{680, 190};
constexpr engine::Color TIP_PANEL_COLOUR{0.1f, 0.08f, 0.2f, 0.95f};
constexpr engine::Color TIP_BUTTON_COLOUR{0.3f, 0.25f, 0.5f, 1};

// The panel's columns: captions, figures and buttons, from the left of the HUD's left column.
constexpr float DREAM_CAPTION_WIDTH = 200;
constexpr float DREAM_VALUE_WIDTH = 80;
constexpr float DREAM_BUTTON_WIDTH = 120;
constexpr float DREAM_CAPTION_X = hudlayout::DREAM_PANEL_LEFT + DREAM_CAPTION_WIDTH / 2;
constexpr float DREAM_VALUE_X = DREAM_CAPTION_X + DREAM_CAPTION_WIDTH / 2 + DREAM_VALUE_WIDTH / 2;
constexpr float DREAM_BUTTON_X = DREAM_VALUE_X + DREAM_VALUE_WIDTH / 2 + 10 + DREAM_BUTTON_WIDTH / 2;
constexpr int DREAM_CAPTION_SIZE = 16;
constexpr int DREAM_VALUE_SIZE = 20;
constexpr engine::Color DREAM_BUTTON_COLOUR{0.25f, 0.2f, 0.45f, 1};
constexpr engine::Color DREAM_PRICE_COLOUR{0.75f, 0.9f, 1, 1};

constexpr float RowY(int row) {
    return hudlayout::DREAM_PANEL_TOP - hudlayout::DREAM_ROW_HEIGHT / 2 -
           static_cast<float>(row) * hudlayout::DREAM_ROW_HEIGHT;
}

Object* Place(Scene& scene, Object& parent, const std::string& name, engine::Vec3 at) {
    Object* o = scene.CreateObject(name, &parent.transform());
    o->transform().SetLocalPosition(at);
    return o;
}

engine::Event<> Call(SpaceDreamController& dream, void (*action)(SpaceDreamController&)) {
    const engine::Ref<SpaceDreamController> ref(&dream);
    engine::Event<> e;
    e.Add([ref, action] {
        if (ref) action(*ref);
    });
    return e;
}

// The words the hint sphere spells out, one line a text.
constexpr const char* HINT_SONG[] = {
    "Walk on, little dreamer, the fire is far,",
    "the stars keep on humming the name that you are.",
    "Gather the lights that drift out of reach,",
    "and wake when the burning has something to teach.",
};
constexpr float HINT_SONG_TOP = 40;
constexpr float HINT_SONG_LINE_HEIGHT = 7;

void BuildSphereTemplate(Scene& scene, SpaceDreamController& dream, Object& level) {
    Object* o = Place(scene, level, "Dream sphere", {0, 0, 0});
    places::Block(*o, SPHERE_SIZE, SPHERE_COLOUR, 6);
    o->AddComponent<engine::Light2D>();
    o->AddComponent<engine::AudioSource>()->SetEnabled(false);
    Object* hint = Place(scene, *o, DreamSphere::HINT_CHILD, {0, 8, 0});
    places::Block(*hint, {3, 3}, engine::Color::White(), 7);
    hint->SetActive(false);
    Object* burst = Place(scene, *o, "Particles", {0, 0, 0});
    places::Shape(*burst, {9, 9}, SPHERE_COLOUR.WithAlpha(0.5f), 5);
    burst->SetActive(false);
    // The hint sphere sings its words, a line at a time, above itself.
    for (std::size_t i = 0; i < std::size(HINT_SONG); ++i) {
        Object* line = Place(scene, *o, "Line " + std::to_string(i + 1),
                             {0, HINT_SONG_TOP - static_cast<float>(i) * HINT_SONG_LINE_HEIGHT, 0});
        auto* text = line->AddComponent<engine::Text>();
        text->text = HINT_SONG[i];
        text->fontSize = 10;
    }
    auto* sphere = o->AddComponent<DreamSphere>();
    o->SetActive(false);
    dream.purse().SetSphereTemplate(engine::Ref<DreamSphere>(sphere));
}

void BuildHead(Scene& scene, SpaceDreamController& dream, Object& level) {
    Object* o = Place(scene, level, "Dream head", {0, HEAD_Y, 0});
    auto* levitate = o->AddComponent<ItemLevitate>();
    // It stays in the level copy, so the copy's clean-up takes it along.
    levitate->unparent = false;
    auto* head = o->AddComponent<SpaceDreamQZBR>();
    // Its looks are named after the head; the mouth drawn over it is not.
    auto look = [&](const char* name, engine::Vec2 size, engine::Color colour, int order, bool shown, bool named) {
        Object* part = Place(scene, *o, name, {0, 0, 0});
        engine::SpriteRenderer* sprite = places::Shape(*part, size, colour, order);
        if (named) sprite->label = o->name();
        sprite->SetEnabled(shown);
        return engine::Ref<engine::SpriteRenderer>(sprite);
    };
    head->idle = look("Head", HEAD_SIZE, {0.6f, 0.4f, 0.9f, 1}, 4, true, true);
    head->talk = look("Head mouth", {8, 4}, {0.2f, 0.05f, 0.1f, 1}, 5, false, false);
    head->twitch = look("Head twitch", {20, 6}, {0.9f, 0.3f, 0.4f, 1}, 5, false, true);
    head->soar = look("Head soaring", {26, 14}, {0.6f, 0.4f, 0.9f, 1}, 4, false, true);
    head->gurgling = engine::Ref<engine::AudioSource>(o->AddComponent<engine::AudioSource>());
    head->bloodDroolAnchorLeft = engine::Ref<Object>(Place(scene, *o, "Drool left", {-4, -10, 0}));
    head->bloodDroolAnchorRight = engine::Ref<Object>(Place(scene, *o, "Drool right", {4, -10, 0}));
    Object* drool = Place(scene, *o, "Blood drool", {0, 0, 0});
    places::Shape(*drool, {2, 6}, {0.6f, 0, 0, 1}, 5);
    head->bloodDrool = engine::Ref<Object>(drool);
    o->SetActive(false);
    dream.scenery.qzbr = engine::Ref<SpaceDreamQZBR>(head);
}

void BuildScenery(Scene& scene, SpaceDreamController& dream, Object& level) {
    auto figure = [&](const char* name, engine::Color colour) {
        Object* o = Place(scene, level, name, {0, FIGURE_Y, 0});
        places::Block(*o, FIGURE_SIZE, colour, 3);
        o->SetActive(false);
        return engine::Ref<Object>(o);
    };
    dream.scenery.reruvizuIdle = figure("Villain", {0.1f, 0.1f, 0.12f, 1});
    dream.scenery.reruvizuLaughing = figure("Villain laughing", {0.2f, 0.1f, 0.12f, 1});
    Object* farm = Place(scene, level, "Burning farm", {0, FARM_Y, 0});
    places::Block(*farm, FARM_SIZE, {0.95f, 0.45f, 0.1f, 1}, -40);
    farm->SetActive(false);
    dream.scenery.burningFarm = engine::Ref<Object>(farm);
    Object* barrier = Place(scene, level, "Dont go left", {0, FIGURE_Y, 0});
    auto* box = barrier->AddComponent<engine::BoxCollider2D>();
    box->size = BARRIER_SIZE;
    // On the layer a walk stops at.
    barrier->SetLayer(engine::LayerMask::NameToLayer("Obstacle"));
    barrier->SetActive(false);
    dream.scenery.dontGoLeftObstacle = engine::Ref<Object>(barrier);
    Object* dust = Place(scene, level, "Space dust", {0, DUST_Y, 0});
    dream.scenery.spaceDust = engine::Ref<Object>(dust);
    Object* song = Place(scene, level, "Sing song", {0, 0, 0});
    auto* singing = song->AddComponent<engine::AudioSource>();
    singing->loop = true;
    song->SetActive(false);
    dream.scenery.singSongAudio = engine::Ref<engine::AudioSource>(singing);
    Object* noise = Place(scene, level, "Static", {0, 0, 0});
    dream.scenery.staticAudio = engine::Ref<engine::AudioSource>(noise->AddComponent<engine::AudioSource>());
    noise->SetActive(false);
}

// A caption on the left of a row of the dream's panel (rows counted from the top).
engine::Text* RowCaption(Scene& scene, Object& panel, const std::string& name, const std::string& words, int row) {
    engine::Text* caption = places::Label(scene, &panel, name, words, {DREAM_CAPTION_X, RowY(row)},
                                          {DREAM_CAPTION_WIDTH, hudlayout::DREAM_ROW_HEIGHT}, DREAM_CAPTION_SIZE);
    caption->alignment = engine::TextAnchor::MIDDLE_LEFT;
    return caption;
}

// A row's figure, right of its caption.
engine::Text* RowValue(Scene& scene, Object& panel, const std::string& name, const std::string& value, int row) {
    engine::Text* text = places::Label(scene, &panel, name, value, {DREAM_VALUE_X, RowY(row)},
                                       {DREAM_VALUE_WIDTH, hudlayout::DREAM_ROW_HEIGHT}, DREAM_VALUE_SIZE);
    text->alignment = engine::TextAnchor::MIDDLE_RIGHT;
    return text;
}

// A row's button, right of its figure, with its caption above the price it pays (shown on the button).
engine::Button* RowButton(Scene& scene, Object& panel, const std::string& name, const std::string& caption,
                          const std::string& price, int row, engine::Ref<engine::Text>& priceText) {
    engine::Button* button = places::LabelledButton(scene, &panel, name, caption, {DREAM_BUTTON_X, RowY(row)},
                                                    {DREAM_BUTTON_WIDTH, hudlayout::DREAM_ROW_HEIGHT - 4}, 16);
    button->object().AddComponent<engine::Image>()->color = DREAM_BUTTON_COLOUR;
    button->object().GetComponent<engine::Text>()->alignment = engine::TextAnchor::UPPER_CENTER;
    priceText = engine::Ref<engine::Text>(
        places::Label(scene, &button->object(), name + " cost", price, {0, -9}, {DREAM_BUTTON_WIDTH, 18}, 14));
    priceText->color = DREAM_PRICE_COLOUR;
    return button;
}

// The sphere figures, in the left column under the fighter's gauges: what is held, what a pickup
// brings, and what the next lucidity and the waking cost, each with its button while it can be paid.
void BuildDreamUi(Scene& scene, SpaceDreamController& dream, Object& ui) {
    Object* panel = places::UiObject(scene, &ui, "Dream UI", {}, {0, 0});
    SpaceDreamPurse::Panel pieces;
    pieces.dreamUI = engine::Ref<Object>(panel);
    RowCaption(scene, *panel, "Dream spheres caption", "DREAM SPHERES", 0);
    pieces.dreamSphereCount = engine::Ref<engine::Text>(RowValue(scene, *panel, "Dream spheres", "0", 0));
    pieces.dreamSpherePowerLabel =
        engine::Ref<engine::Text>(RowCaption(scene, *panel, "Lucidity label", "SPHERES PER PICKUP", 1));
    pieces.dreamSpherePowerAmount = engine::Ref<engine::Text>(RowValue(scene, *panel, "Lucidity", "1", 1));
    RowCaption(scene, *panel, "Level up caption", "MORE LUCIDITY COSTS", 2);
    pieces.levelUpCostDisabled = engine::Ref<engine::Text>(RowValue(scene, *panel, "Level up price", "5", 2));
    engine::Button* levelUp = RowButton(scene, *panel, "Level up", "LEVEL UP", "5", 2, pieces.levelUpCostEnabled);
    levelUp->onClick = Call(dream, [](SpaceDreamController& d) { d.purse().LevelUp(); });
    pieces.levelUpButton = engine::Ref<Object>(&levelUp->object());
    RowCaption(scene, *panel, "Wake up caption", "WAKING UP COSTS", 3);
    pieces.wakeUpCostDisabled = engine::Ref<engine::Text>(RowValue(scene, *panel, "Wake up price", "3,000", 3));
    engine::Button* wake = RowButton(scene, *panel, "Wake up", "WAKE UP", "3,000", 3, pieces.wakeUpCostEnabled);
    wake->onClick = Call(dream, [](SpaceDreamController& d) { d.OnWakeUpClicked(); });
    pieces.wakeUpButton = engine::Ref<Object>(&wake->object());
    dream.purse().SetPanel(std::move(pieces));
    engine::Text* go = places::Label(scene, &ui, "Go right", "GO RIGHT >>", {300, 0}, {240, 48}, 28);
    go->object().SetActive(false);
    dream.scenery.goRight = engine::Ref<Object>(&go->object());
}

// The llama fights' pieces: the tears, the front-facing head of the power-up, the training bag
// with the sensei's ghost beside it (it shows and goes with the bag).
void BuildLlamaPieces(Scene& scene, SpaceDreamController& dream, Object& level) {
    Object* tears = Place(scene, level, "Tears", {0, FIGURE_Y, 0});
    places::Shape(*tears, TEARS_SIZE, {0.45f, 0.7f, 1, 0.8f}, 6);
    tears->SetActive(false);
    SpaceDreamLessons::Pieces pieces;
    pieces.tearsEffect = engine::Ref<Object>(tears);

    Object* head = Place(scene, level, "Front head", {0, HEAD_Y, 0});
    engine::SpriteRenderer* face = places::Block(*head, FRONT_HEAD_SIZE, {0.6f, 0.4f, 0.9f, 1}, 8);
    auto talk = std::make_shared<engine::AnimatorController>();
    talk->name = "Front head";
    talk->states.push_back({"Talk", 0.3f, true, {}});
    head->AddComponent<engine::Animator>()->controller = talk;
    head->SetActive(false);
    pieces.frontFacingQzbr = engine::Ref<engine::SpriteRenderer>(face);

    Object* bagObject = Place(scene, level, "Dream bag", {0, FIGURE_Y, 0});
    auto* box = bagObject->AddComponent<engine::BoxCollider2D>();
    box->size = {BAG_SIZE.x, BAG_SIZE.y * 2};
    box->isTrigger = true;
    // A fighter's target: the player's walk and punch-steps stop at it, as at an enemy.
    bagObject->SetLayer(engine::LayerMask::NameToLayer("CantWalkThrough"));
    bagObject->AddComponent<engine::AudioSource>();
    auto* bag = bagObject->AddComponent<SpaceDreamPunchingBag>();
    bag->maxHealth = bag->health = BAG_HEALTH;
    const engine::Color colours[] = {{0.55f, 0.75f, 1, 1}, {0.7f, 0.6f, 1, 1}, {0.95f, 0.7f, 1, 1}};
    engine::Ref<Object>* slots[] = {&bag->Colour1, &bag->Colour2, &bag->Colour3};
    for (int i = 0; i < 3; ++i) {
        Object* holder = Place(scene, *bagObject, "Colour" + std::to_string(i + 1), {0, 0, 0});
        places::Block(*holder, BAG_SIZE, colours[i], 4)->label = "Dream bag";
        *slots[i] = engine::Ref<Object>(holder);
    }
    Object* bar = Place(scene, *bagObject, "Bag health bar", {0, BAG_SIZE.y / 2 + 6, 0});
    places::Shape(*bar, {BAG_SIZE.x, 2}, {0.2f, 0.85f, 0.2f, 1}, 5);
    bag->healthBar = engine::Ref<Object>(bar);
    Object* canvas = Place(scene, *bagObject, "Bag canvas", {0, BAG_SIZE.y / 2 + 14, 0});
    canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WORLD_SPACE;
    Object* label = Place(scene, *canvas, "Completion", {0, 0, 0});
    auto* completion = label->AddComponent<engine::Text>();
    completion->fontSize = 8;
    completion->text = "0%";
    bag->completionText = engine::Ref<engine::Text>(completion);

    Object* ghostObject = Place(scene, *bagObject, "Sensei ghost", {GHOST_FROM_BAG, 0, 0});
    ghostObject->AddComponent<engine::AudioSource>();
    Object* ghostBody = Place(scene, *ghostObject, Sensei::SPRITE_CHILD, {0, 0, 0});
    places::Block(*ghostBody, {12, 26}, {0.85f, 0.95f, 1, 0.55f}, 4)->label = "Sensei ghost";
    pieces.senseiGhost = engine::Ref<SpaceDreamSensei>(ghostObject->AddComponent<SpaceDreamSensei>());
    bagObject->SetActive(false);
    pieces.punchingBag = engine::Ref<SpaceDreamPunchingBag>(bag);
    dream.lessons().SetPieces(std::move(pieces));
}

// The tip overlay's panels the dream teaches with, where the overlay has none yet: each its words
// on a panel of its own at the bottom of the screen, clear of the fighter, naming each control
// with its key. The reading tips close with their button; a lesson's tip stays until its move is
// done.
void BuildDreamTips(Scene& scene) {
    TipCanvas* tips = TipCanvas::instance;
    Object* canvas = tips ? tips->canvas.get() : nullptr;
    if (!canvas) return;
    const auto key = [](std::string_view control) { return TapHandler::NameWithKey(control); };
    const struct {
        engine::Ref<Object> TipCanvas::*slot;
        const char* name;
        std::string words;
        bool closes;
    } panels[] = {
        {&TipCanvas::strategyTip, "Strategy tip",
         "Watch your foe. Hold " + key("B") + " to block its blows, then strike back with " + key("A") + ".", true},
        {&TipCanvas::staminaTip, "Stamina tip", "Out of breath! Step back and let your stamina return.", true},
        {&TipCanvas::movesTip, "Moves tip", "Mix your moves: blasts, beams, waves and kicks.", true},
        {&TipCanvas::dodgeTip, "Dodge tip", "Double-tap " + key("RIGHT") + " to dodge through the blast!", false},
        {&TipCanvas::gutBlenderTip, "Gut blender tip",
         "Hold " + key("A") + " until the charge is full to blend its guts!", false},
        {&TipCanvas::powerUpTip, "Power up tip",
         "Hold " + key("B") + ", then press " + key("RIGHT") + " to power up!", false},
        {&TipCanvas::dashTip, "Dash tip", "Triple-tap " + key("RIGHT") + " to super dash!", false},
    };
    const engine::Ref<TipCanvas> owner(tips);
    for (const auto& panel : panels) {
        if ((tips->*panel.slot).get()) continue;
        Object* o = places::UiObject(scene, canvas, panel.name, TIP_PANEL_POSITION, TIP_PANEL_SIZE);
        o->AddComponent<engine::Image>()->color = TIP_PANEL_COLOUR;
        // The words fill the panel, above the button of a tip that has one.
        const float wordsY = panel.closes ? 34.0f : 0.0f;
        const float wordsHeight = panel.closes ? 100.0f : TIP_PANEL_SIZE.y - 20;
        places::Label(scene, o, "Words", panel.words, {0, wordsY}, {TIP_PANEL_SIZE.x - 40, wordsHeight}, 26);
        if (panel.closes) {
            engine::Button* ok = places::LabelledButton(scene, o, "Tip OK", "OK", {0, -55}, {180, 50}, 24);
            ok->object().AddComponent<engine::Image>()->color = TIP_BUTTON_COLOUR;
            ok->onClick.Add([owner] {
                if (owner) owner->CloseTip();
            });
        }
        o->SetActive(false);
        tips->*panel.slot = engine::Ref<Object>(o);
    }
}

// The white the finale's flashes and fades colour, over the whole screen, kept off until used.
void BuildWhiteFlash(Scene& scene, SpaceDreamController& dream, Object& ui) {
    Object* flash = places::UiObject(scene, &ui, "White flash", {0, 0}, {4000, 4000});
    flash->AddComponent<engine::Image>()->color = {1, 1, 1, 0};
    flash->SetActive(false);
    SpaceDreamFinale::Pieces pieces = dream.finale().pieces();
    pieces.whiteFlash = engine::Ref<Object>(flash);
    dream.finale().SetPieces(std::move(pieces));
}

// The pieces of one copy of the dream's scenery; the UI pieces go on the scene's UI and leave with
// the copy.
void BuildLevelPieces(SpaceDreamController& dream) {
    Scene& scene = dream.scene();
    Object& level = dream.object();
    BuildSphereTemplate(scene, dream, level);
    BuildHead(scene, dream, level);
    BuildScenery(scene, dream, level);
    BuildLlamaPieces(scene, dream, level);
    BuildDreamTips(scene);
    if (Object* ui = scene.FindObject("UI")) {
        BuildDreamUi(scene, dream, *ui);
        BuildWhiteFlash(scene, dream, *ui);
    }
}

Object* BuildDream(Scene& scene, engine::Transform* /*parent*/) {
    Object* level = scene.FindObject("Level_SPACE_DREAM");
    if (!level) return nullptr;
    auto* dream = level->AddComponent<SpaceDreamController>();
    dream->buildLevel = BuildLevelPieces;
    return level;
}

}  // namespace

void DreamPlace::Register() { places::Register("dream", BuildDream); }
