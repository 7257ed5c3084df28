/*
 * Base fixture that gives pose and movement states a registry to draw from, one player and one
 * enemy with built bodies. The constructor makes the fighters through MakeFighter, closes the
 * build and then sets StandInPlayer::instance; the destructor clears it so that no later test
 * finds a fighter of a scene that is gone.
 */
#pragma once
// A scene with the asset registry's movement sounds and dodge effect, the stand-in player (the
// scene's player) and a stand-in enemy, for the pose and movement state tests.
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Time.h"
#include "shell/Prefabs.h"
#include "tests/statemachine/StateTestFighters.h"
#include "tests/support/SceneFixture.h"

namespace statetest {

class FighterStateTest : public testsupport::SceneTest {
protected:
    FighterStateTest() {
        prefabs = Make("Prefabs")->AddComponent<Prefabs>();
        prefabs->footstepSound1 = step1;
        prefabs->footstepSound2 = step2;
        prefabs->flightSound = flight;
        prefabs->dodgeSound = dodge;
        prefabs->dodgeFadeOut = [this](engine::Scene& s, engine::Transform* parent) {
            engine::Object* mask = s.CreateObject("Dodge fade out", parent);
            // Each effect made is noted in order, so a test can count the dodges that asked for
            // one.
            fadeOuts.emplace_back(mask);
            return mask;
        };
        player = MakeFighter<StandInPlayer>("Player");
        enemy = MakeFighter<StandInEnemy>("Enemy");
        CloseBuild();
        StandInPlayer::instance = player;
    }
    ~FighterStateTest() override { StandInPlayer::instance = nullptr; }

    template <typename F>
    F* MakeFighter(std::string name) {
        F* fighter = Make(std::move(name))->AddComponent<F>();
        fighter->BuildBody();
        return fighter;
    }

    static float Now() { return static_cast<float>(engine::Time::time()); }

    // Member initialisers run before the constructor body, so the clips exist by the time it hands
    // them to the registry.
    engine::AudioClipPtr step1 = engine::MakeAudioClip("step 1", 0.1f);
    engine::AudioClipPtr step2 = engine::MakeAudioClip("step 2", 0.1f);
    engine::AudioClipPtr flight = engine::MakeAudioClip("flight", 0.5f);
    engine::AudioClipPtr dodge = engine::MakeAudioClip("dodge", 0.3f);
    std::vector<engine::Ref<engine::Object>> fadeOuts;
    Prefabs* prefabs = nullptr;
    StandInPlayer* player = nullptr;
    StandInEnemy* enemy = nullptr;
};

}  // namespace statetest
