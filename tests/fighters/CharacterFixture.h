#pragma once
// A scene with fighters for the fighter-base tests: a fighter whose state name the test sets, a
// stand-in player whose engagement the test sets, an asset registry with aura templates, and the
// game above the fighters as the test sets it.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/Collider2D.h"
#include "engine/Light2D.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "fighters/Aura.h"
#include "fighters/Character.h"
#include "fighters/Player.h"
#include "shell/Menu.h"
#include "shell/Prefabs.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace fightertest {

class TestFighter : public Character {
public:
    std::string state = "IdleState";
    bool enemy = false;
    bool regenerates = true;
    int deaths = 0;
    std::vector<bool> pauses;
    int staminaRefills = 0;
    float kiRegenMod = 1;
    std::vector<std::string> played;

    void Play(std::string_view anim) override {
        played.emplace_back(anim);
        Character::Play(anim);
    }
    std::string GetStateName() const override { return state; }
    bool IsEnemy() const override { return enemy; }
    float GetKiRegenMod() override { return kiRegenMod; }
    float GetStaminaRegenAmount(float tickTime) override {
        return regenerates ? Character::GetStaminaRegenAmount(tickTime) : 0;
    }
    void OnStaminaFinishedRegenerating() override { ++staminaRefills; }
    void Die(Character* source, float fatalDamage) override {
        ++deaths;
        Character::Die(source, fatalDamage);
    }

protected:
    void HandlePause(bool preserveAnimationState) override { pauses.push_back(preserveAnimationState); }
};

// The scene's player, engaged with an enemy when the test says so.
class EngagedPlayer : public Player {
public:
    bool engaged = false;
    bool IsEngagedWithEnemy() const override { return engaged; }
};

class CharacterTest : public testsupport::SceneTest {
protected:
    CharacterTest() {
        auto* prefabs = Make("Prefabs")->AddComponent<Prefabs>();
        prefabs->aura = AuraTemplate("Regular aura");
        prefabs->auraSoulFist = AuraTemplate("Soul fist aura");
        prefabs->auraSuper = AuraTemplate("Super aura");
        player = Make("Player")->AddComponent<EngagedPlayer>();
        // The stand-in player only answers whether it is engaged.
        player->SetEnabled(false);
        menu = Make("Menu")->AddComponent<Menu>();
        menu->object().SetActive(false);
        CloseBuild();
    }
    ~CharacterTest() override { engine::Time::SetTimeScale(1); }

    static engine::Template AuraTemplate(std::string name) {
        return [name](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* o = scene.CreateObject(name, parent);
            o->AddComponent<Aura>();
            scene.CreateObject("Light", &o->transform())->AddComponent<engine::Light2D>();
            return o;
        };
    }

    TestFighter* MakeFighter(const std::string& name = "Fighter", engine::Vec3 at = {}) {
        engine::Object* o = Make(name);
        o->transform().SetPosition(at);
        auto* fighter = o->AddComponent<TestFighter>();
        o->AddComponent<engine::AudioSource>();
        return fighter;
    }
    // A box collider of that width on the object, on the named layer.
    static engine::BoxCollider2D* Box(engine::Object& o, float width, const char* layer) {
        o.SetLayer(engine::LayerMask::NameToLayer(layer));
        auto* box = o.AddComponent<engine::BoxCollider2D>();
        box->size = {width, 10};
        return box;
    }
    engine::Object* Obstacle(const std::string& name, float x, float width, const char* layer = "Obstacle") {
        engine::Object* o = Make(name);
        o->transform().SetPosition({x, 0, 0});
        Box(*o, width, layer);
        return o;
    }
    static float Now() { return static_cast<float>(engine::Time::time()); }

    // The game above the fighters as the test sets it.
    testsupport::TestFighterWorld world;
    EngagedPlayer* player = nullptr;
    Menu* menu = nullptr;
};

}  // namespace fightertest
