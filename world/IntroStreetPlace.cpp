#include "world/IntroStreetPlace.h"

#include <memory>
#include <utility>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Decimal.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Player.h"
#include "shell/Game.h"
#include "shell/Places.h"
#include "statemachine/BodyFrames.h"

namespace {

using engine::Object;

// Far from the hall, the gym and the stages, so the camera shows only the street.
constexpr float STREET_X = -3000;
// The actors from the left: the hero, the five brawlers close together, the boss further on. The
// hero's entrance walks him 84 to the right (2.1 s at a walk), which leaves him short of the first
// brawler's reach, where the script has him walk up to him.
constexpr float HERO_X = -90;
constexpr float FIRST_BRAWLER_X = 40;
constexpr float BRAWLER_SPACING = 12;
constexpr float BOSS_X = 400;
constexpr float FLOOR_Y = -24;
constexpr int SCENERY_ORDER = -5;
constexpr int ACTOR_ORDER = 60;
// The actors' powers: the hero's power-up ends in his transformation at a million (one and a half
// times his own), the brawlers fall to his blows, the boss stands far above them all.
constexpr long long HERO_POWER = 700000;
constexpr long long BRAWLER_POWER = 20000;
constexpr long long BOSS_POWER = 90000000;

void Block(Object& o, engine::Vec2 size, engine::Color colour) {
    auto* r = o.AddComponent<engine::SpriteRenderer>();
    r->sprite = engine::MakeSprite("art/Hud/Gauge", {1, 1});
    r->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
    r->size = size;
    r->color = colour;
    r->sortingOrder = SCENERY_ORDER;
}

IntroCutsceneEntity* Actor(engine::Scene& scene, Object& street, const char* name, float x, const char* outfit,
                           long long power) {
    Object* o = scene.CreateObject(name, &street.transform());
    o->transform().SetLocalPosition({x, 0, 0});
    o->AddComponent<engine::AudioSource>();
    BodyFrames::BuildBody(scene, *o, outfit, ACTOR_ORDER);
    auto* actor = o->AddComponent<IntroCutsceneEntity>();
    actor->basePowerLevel = engine::Decimal(power);
    actor->powerLevel = engine::Decimal(power);
    return actor;
}

Object* BuildIntroStreet(engine::Scene& scene, engine::Transform* parent) {
    Object* holder = scene.CreateObject("Intro opening", parent);
    auto* opening = holder->AddComponent<IntroStreet>();

    Object* street = scene.CreateObject("Intro street", &holder->transform());
    street->SetActive(false);
    street->transform().SetPosition({STREET_X, 0, 0});
    Object* ground = scene.CreateObject("Street ground", &street->transform());
    ground->transform().SetLocalPosition({200, FLOOR_Y - 2, 0});
    Block(*ground, {700, 4}, {0.3f, 0.3f, 0.33f, 1});
    Object* throne = scene.CreateObject("Throne", &street->transform());
    throne->transform().SetLocalPosition({BOSS_X + 6, FLOOR_Y + 14, 0});
    Block(*throne, {22, 28}, {0.45f, 0.1f, 0.12f, 1});

    auto* cutscene = street->AddComponent<IntroCutscene>();
    cutscene->player = Actor(scene, *street, "Intro hero", HERO_X, BodyFrames::PLAYER_OUTFIT, HERO_POWER);
    engine::Ref<IntroCutsceneEntity>* brawlers[] = {&cutscene->enemy1, &cutscene->enemy2, &cutscene->enemy3,
                                                    &cutscene->enemy4, &cutscene->enemy5};
    float x = FIRST_BRAWLER_X;
    for (engine::Ref<IntroCutsceneEntity>* slot : brawlers) {
        *slot = Actor(scene, *street, "Intro brawler", x, BodyFrames::RIVAL_OUTFIT, BRAWLER_POWER);
        x += BRAWLER_SPACING;
    }
    cutscene->boss = Actor(scene, *street, "Intro boss", BOSS_X, BodyFrames::RIVAL_OUTFIT, BOSS_POWER);
    opening->cutscene = cutscene;
    return holder;
}

}  // namespace

void IntroStreet::Awake() {
    if (!current) current = this;
}

void IntroStreet::OnDestroy() {
    if (current == this) current = nullptr;
}

void IntroStreet::Play(std::function<void()> then) {
    if (played || !cutscene) {
        if (then) then();
        return;
    }
    played = true;
    StartRoutine(Run(std::move(then)));
}

engine::Routine IntroStreet::Run(engine::Callback<void()> then) {
    engine::Log::Info("IntroStreet: the opening plays for the new fighter");
    const engine::Ref<IntroCutscene> watched = cutscene;
    const auto finished = std::make_shared<bool>(false);
    const auto listener = watched->onFinished.Add([finished] { *finished = true; });
    // The street stands at the height of the ground the fighter stands on, and the camera goes to
    // it, halfway between the hero and the first brawler, before the cutscene looks through it:
    // the hero walks in from the left towards the brawlers standing in view.
    if (const Player* real = Player::instance) {
        const engine::Vec3 at = watched->transform().position();
        watched->transform().SetPosition({at.x, real->transform().position().y, at.z});
    }
    if (Game* game = Game::instance; game && watched->player) {
        if (engine::Camera* camera = game->GetMainCamera()) {
            const engine::Vec3 at = camera->transform().position();
            float x = watched->player->transform().position().x;
            if (watched->enemy1) x = (x + watched->enemy1->transform().position().x) / 2;
            camera->transform().SetPosition({x, at.y, at.z});
        }
    }
    watched->object().SetActive(true);
    // The creator left the screen black.
    if (Game* game = Game::instance) game->FadeCameraIn();
    while (watched && !*finished) co_await engine::NextFrame();
    if (watched) {
        watched->onFinished.Remove(listener);
        scene().Destroy(&watched->object());
    }
    // The cutscene hid the game's UI; the stage gives the player his controls back.
    if (Game* game = Game::instance) game->ShowUI();
    if (then) then();
}

void IntroStreetPlace::Register() { places::Register("intro-street", BuildIntroStreet); }
