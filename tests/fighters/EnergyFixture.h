#pragma once
// A scene for the energy attacks: the asset registry with the real beam, wave, blast and
// explosion templates, a main camera, and fighters with a body sprite (its x scale is the facing),
// a box collider, an audio source, the energy anchors and a shout text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Character.h"
#include "fighters/EnergyBeam.h"
#include "fighters/EnergyBlast.h"
#include "fighters/EnergyTemplates.h"
#include "fighters/EnergyView.h"
#include "fighters/Explosion.h"
#include "fighters/Player.h"
#include "shell/AchievementEvents.h"
#include "shell/Prefabs.h"
#include "shell/ScrollingRichText.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace energytest {

// A fighter whose state name, knock-back and bossdom the test sets.
class Fighter : public Character {
public:
    std::string state = "IdleState";
    bool knockback = true;
    bool boss = false;
    std::string GetStateName() const override { return state; }
    bool AllowKnockback() const override { return knockback; }
    bool IsBoss() const override { return boss; }
};

class EnergyTest : public testsupport::SceneTest {
protected:
    EnergyTest() {
        prefabs = Make("Prefabs")->AddComponent<Prefabs>();
        EnergyTemplates::Fill(*prefabs);
        engine::Object* camera = Make("Main Camera");
        camera->SetTag(engine::Camera::MAIN_CAMERA_TAG);
        camera->transform().SetPosition({0, 0, -10});
        mainCamera = camera->AddComponent<engine::Camera>();
        mainCamera->orthographicSize = 10;
        AchievementEvents::onEarned.Add([this](Player::Achievement a) { granted.push_back(a); });
    }

    // A fighter at x facing the way given, on the layer given (the player's is "Player").
    template <typename T = Fighter>
    T* MakeFighter(const std::string& name, float x, float facing, const char* layer = "Default") {
        engine::Object* o = Make(name);
        o->transform().SetPosition({x, 0, 0});
        o->SetLayer(engine::LayerMask::NameToLayer(layer));
        T* fighter = o->template AddComponent<T>();
        o->AddComponent<engine::AudioSource>();
        o->AddComponent<engine::BoxCollider2D>()->size = {4, 10};
        Make("Sprite", &o->transform())->AddComponent<engine::SpriteRenderer>();
        engine::Object* holder = Make("EnergyAnchorHolder", &o->transform());
        Make("BeamAnchor", &holder->transform())->transform().SetLocalPosition({3, 0, 0});
        Make("BlastAnchor", &holder->transform())->transform().SetLocalPosition({4, 0, 0});
        Make("WaveChargeAnchor", &holder->transform())->transform().SetLocalPosition({2, 1, 0});
        Make("WaveFireAnchor", &holder->transform())->transform().SetLocalPosition({3, 0, 0});
        engine::Object* canvas = Make("Canvas", &o->transform());
        canvas->AddComponent<engine::Canvas>();
        engine::Object* shout = Make("HaaaText", &canvas->transform());
        shout->AddComponent<engine::Text>();
        shout->AddComponent<ScrollingRichText>();
        fighter->auraColourOuter = {10, 200, 255, 255};
        fighter->auraColourInner = {250, 250, 255, 255};
        fighter->powerLevel = engine::Decimal(100);
        fighter->basePowerLevel = engine::Decimal(100);
        Face(*fighter, facing);
        return fighter;
    }
    // Turns the body sprite and the energy anchors; the fighter need not have started.
    static void Face(Character& fighter, float facing) {
        fighter.object().transform().Find("Sprite")->SetLocalScale({facing, 1, 1});
        fighter.object().transform().Find("EnergyAnchorHolder")->SetLocalScale({facing, 1, 1});
    }
    // A scene object of no fighter (a wall, a crate) with a box on the layer.
    engine::Object* Thing(const std::string& name, float x, const char* layer = "Default") {
        engine::Object* o = Make(name);
        o->transform().SetPosition({x, 0, 0});
        o->SetLayer(engine::LayerMask::NameToLayer(layer));
        o->AddComponent<engine::BoxCollider2D>()->size = {2, 10};
        return o;
    }
    static float Now() { return static_cast<float>(engine::Time::time()); }
    static float ViewWidth() {
        const energyview::Edges e = energyview::ViewEdges();
        return e.right - e.left;
    }
    // Runs frames until the predicate holds, at most the seconds given; whether it came.
    template <typename P>
    bool RunUntil(P predicate, double seconds = 5) {
        CloseBuild();
        const double until = engine::Time::time() + seconds;
        while (!predicate()) {
            if (engine::Time::time() > until) return false;
            host.RunFrames(1);
        }
        return true;
    }
    int CountExplosions() const { return static_cast<int>(scene.FindComponents<Explosion>().size()); }

    Prefabs* prefabs = nullptr;
    engine::Camera* mainCamera = nullptr;
    std::vector<Player::Achievement> granted;
};

}  // namespace energytest
