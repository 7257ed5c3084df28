#include "tools/TrailerPlace.h"

#include <string>

#include "engine/Assert.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "shell/Places.h"
#include "tools/TrailerHelper.h"
#include "tools/TrailerSet.h"

namespace {

using engine::Object;
using engine::Scene;

// The close-up is drawn over the fighters and the stage's foreground; the farm over the scenery's
// backdrops (-50 to -45) and behind the fighters.
constexpr int CLOSEUP_ORDER = 60;
constexpr int FARM_ORDER = -30;

constexpr engine::Vec2 CLOSEUP_SIZE{64, 96};
constexpr engine::Vec2 FARM_SIZE{260, 60};
constexpr engine::Vec2 BARN_SIZE{46, 34};
constexpr engine::Vec3 BARN_ON_FARM{40, -13, 0};
constexpr engine::Vec2 SMALL_SIZE{14, 32};
// The small figure stands on the farm's ground, left of its middle.
constexpr engine::Vec3 SMALL_ON_FARM{-50, -14, 0};

// The words on the UI canvas: one row high up, the second group where the first stood.
constexpr float WORDS_Y = 210;
constexpr engine::Vec2 WORD_SIZE{300, 110};
constexpr int WORD_FONT_SIZE = 64;
constexpr float WORD_XS[] = {-450, -150, 150, 450};

// A stand-in figure: a block of the size, drawn with a named picture for each of its two frames
// (a picture missing from the art is drawn as a labelled shape of its own colour).
engine::SpriteRenderer* Figure(Object& o, engine::Vec2 size, engine::Color tint, int order, const std::string& picture,
                               engine::SpritePtr& one, engine::SpritePtr& two) {
    engine::SpriteRenderer* renderer = places::Shape(o, size, tint, order);
    one = engine::MakeSprite("Trailer/" + picture, size);
    two = engine::MakeSprite("Trailer/" + picture + " laughing", size);
    renderer->sprite = one;
    return renderer;
}

engine::Ref<engine::Text> Word(Scene& scene, Object& canvas, const std::string& word, int column) {
    engine::Text* text =
        places::Label(scene, &canvas, "Trailer word " + word, word, {WORD_XS[column], WORDS_Y}, WORD_SIZE, WORD_FONT_SIZE);
    text->color = engine::Color::White();
    text->object().SetActive(false);
    return engine::Ref<engine::Text>(text);
}

Object* BuildTrailer(Scene& scene, engine::Transform* parent) {
    auto* helper = places::Built(scene, "Services").GetComponent<TrailerHelper>();
    engine::Check(helper != nullptr, "The trailer set needs the services' trailer helper");

    Object* set = scene.CreateObject("Trailer set", parent);
    auto* trailerSet = set->AddComponent<TrailerSet>();
    trailerSet->helper = helper;

    Object* closeup = scene.CreateObject("Villain close-up", &set->transform());
    helper->rerUvizuCloseup = Figure(*closeup, CLOSEUP_SIZE, engine::Color::White(), CLOSEUP_ORDER, "Villain close-up",
                                     helper->reruvizuFrameOne, helper->reruvizuFrameTwo);
    closeup->SetActive(false);
    trailerSet->closeup = closeup;

    Object* farm = scene.CreateObject("Farm backdrop", &set->transform());
    places::Block(*farm, FARM_SIZE, {0.95f, 0.45f, 0.1f, 1}, FARM_ORDER);
    Object* barn = scene.CreateObject("Barn", &farm->transform());
    barn->transform().SetLocalPosition(BARN_ON_FARM);
    places::Block(*barn, BARN_SIZE, {0.55f, 0.12f, 0.08f, 1}, FARM_ORDER + 1);
    Object* small = scene.CreateObject("Small villain", &farm->transform());
    small->transform().SetLocalPosition(SMALL_ON_FARM);
    helper->rerUvizuSmall = Figure(*small, SMALL_SIZE, {0.75f, 0.7f, 0.8f, 1}, FARM_ORDER + 2, "Small villain",
                                   helper->reruvizuSmallFrameOne, helper->reruvizuSmallFrameTwo);
    farm->SetActive(false);
    helper->farmBackground = farm;
    trailerSet->farm = farm;

    // Until a beat gives them the camera's, the x values stand around the scene's middle.
    helper->reruvizuStartX = TrailerSet::CLOSEUP_START_FROM_CAMERA;
    helper->reruvizuEndX = TrailerSet::CLOSEUP_END_FROM_CAMERA;
    helper->farmStartX = TrailerSet::FARM_START_FROM_CAMERA;
    helper->farmEndX = TrailerSet::FARM_END_FROM_CAMERA;

    helper->reruvizuLaugh = engine::MakeAudioClip("audio/sfx/reruvizuLaugh", TrailerSet::LAUGH_SECONDS);
    if (!helper->object().GetComponent<engine::AudioSource>()) helper->object().AddComponent<engine::AudioSource>();

    // Straight on the canvas, over everything built on it before: the words are the beat.
    Object& canvas = places::Built(scene, "UI");
    helper->you = Word(scene, canvas, "YOU", 0);
    helper->had = Word(scene, canvas, "HAD", 1);
    helper->many = Word(scene, canvas, "MANY", 2);
    helper->llamas = Word(scene, canvas, "LLAMAS", 3);
    helper->he = Word(scene, canvas, "HE", 0);
    helper->burned = Word(scene, canvas, "BURNED", 1);
    helper->them = Word(scene, canvas, "THEM", 2);
    helper->down = Word(scene, canvas, "DOWN", 3);
    return set;
}

}  // namespace

void TrailerPlace::Register() { places::Register("trailer", BuildTrailer); }
