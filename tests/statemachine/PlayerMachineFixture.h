#pragma once
// The player as the game runs him (his machines built from the real move states), with the
// game's numbered body frames (every animation half a second), the game's keyboard input and one enemy that the
// test puts in or out of range. Keys go in through the keyboard: D and A are right and left, J,
// K and L the A, B and X buttons.
#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/Input.h"
#include "engine/Material.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "fighters/Character.h"
#include "fighters/EnergyTemplates.h"
#include "kit/TapHandler.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "shell/CameraBoundaryPoint.h"
#include "shell/Prefabs.h"
#include "statemachine/BodyFrames.h"
#include "statemachine/ControlledPlayer.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace playertest {

using Key = engine::KeyCode;
constexpr Key RIGHT = Key::D;
constexpr Key LEFT = Key::A;
constexpr Key A = Key::J;
constexpr Key B = Key::K;
constexpr Key X = Key::L;

class PlayerMachineTest : public testsupport::SceneTest {
protected:
    // The enemy's spot when it is in range, and when it is far off.
    static constexpr float NEAR = 15;
    static constexpr float FAR = 400;

    PlayerMachineTest() {
        platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
        Make("Input")->AddComponent<TapHandler>();
        registry = Make("Prefabs")->AddComponent<Prefabs>();
        registry->materialSpriteLit = std::make_shared<engine::Material>("lit", "Sprites/Lit");
        registry->materialSpriteDefault = std::make_shared<engine::Material>("default", "Sprites/Default");
        registry->materialPowerUpOutline = std::make_shared<engine::Material>("outline", "Outline");
        // The blasts, beams and waves the player fires, as the game lays them out.
        EnergyTemplates::Fill(*registry);

        engine::Object* body = Make("Player");
        player = body->AddComponent<ControlledPlayer>();
        engine::Object* sprite = Make("Sprite", &body->transform());
        sprite->SetTag(Paperdoll::BODY_PART_TAG);
        sprite->AddComponent<engine::SpriteRenderer>()->sharedMaterial = registry->materialSpriteLit;
        sprite->AddComponent<engine::Animator>()->controller = BodyFrames::Controller("Body", {1, 1}, true);
        Make("Equipment", &body->transform());

        enemy = Make("Enemy")->AddComponent<Character>();
        enemy->transform().SetPosition({FAR, 0, 0});
        world.currentEnemy = enemy;
        CameraBoundaryPoint::rightEdgeDistance = 0;
        RunFrames(1);
    }
    ~PlayerMachineTest() override {
        for (Key key : {RIGHT, LEFT, A, B, X}) engine::Input::ReleaseKey(key);
        platform::Analytics::SetDefault(nullptr);
    }

    void EnemyNear() { enemy->transform().SetPosition({player->transform().position().x + NEAR, 0, 0}); }
    void EnemyFar() { enemy->transform().SetPosition({player->transform().position().x + FAR, 0, 0}); }

    // A key goes down before the next frame and stays down until let go.
    static void Hold(Key key) { engine::Input::PressKey(key); }
    static void Let(Key key) { engine::Input::ReleaseKey(key); }
    // Down for one frame, up for the next: a tap.
    void Tap(Key key) {
        Hold(key);
        RunFrames(1);
        Let(key);
        RunFrames(1);
    }
    std::string State() const { return player->GetStateName(); }
    static float Now() { return static_cast<float>(engine::Time::time()); }
    // Runs frames until the player is in the named state (at most maxSeconds); true when he got there.
    bool RunUntilState(const std::string& name, double maxSeconds = 3) {
        const double until = engine::Time::time() + maxSeconds;
        while (State() != name && engine::Time::time() < until) RunFrames(1);
        return State() == name;
    }

    testsupport::TestFighterWorld world;
    Prefabs* registry = nullptr;
    ControlledPlayer* player = nullptr;
    Character* enemy = nullptr;
};

}  // namespace playertest
