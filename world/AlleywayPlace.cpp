#include "world/AlleywayPlace.h"

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "shell/Places.h"
#include "world/WakeUpInAlleyway.h"

namespace {

using engine::Object;

// The credits line sits low on the right; a credit slides left from its start as it goes.
constexpr engine::Vec2 CREDITS_AT{330, -250};
constexpr engine::Vec2 CREDITS_SIZE{560, 60};

Object* BuildAlleyway(engine::Scene& scene, engine::Transform* ui) {
    Object& level = places::Built(scene, "Level_ALLEYWAY");
    Object* holder = scene.CreateObject("Wake up in alleyway", &level.transform());
    auto* opening = holder->AddComponent<WakeUpInAlleyway>();
    opening->pukeSprite = engine::MakeSprite("art/Hud/Gauge", {8, 2});

    // The texts live on the UI, outside the scenery the combat screen copies for each stage.
    Object* texts = places::UiObject(scene, ui ? &ui->object() : nullptr, "Alleyway texts", {}, {1280, 720});
    Object* creditsHolder = places::UiObject(scene, texts, "Credits", CREDITS_AT, CREDITS_SIZE);
    opening->creditsText = places::Label(scene, creditsHolder, "Credits text", "", {WakeUpInAlleyway::CREDIT_START_X, 0},
                                         CREDITS_SIZE, 26);
    engine::Text* logo = places::Label(scene, texts, "Title logo", "DOJO", {0, 120}, {900, 200}, 120);
    opening->logo = &logo->object();
    opening->logoAppearAudio = logo->object().AddComponent<engine::AudioSource>();
    logo->object().SetActive(false);
    return holder;
}

}  // namespace

void AlleywayPlace::Register() { places::Register("alleyway", BuildAlleyway); }
