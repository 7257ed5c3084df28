/*
 * Base fixture that puts up a scene in which a special move can run from end to end and leaves its
 * traces in plain members. The constructor fills the Prefabs registry first and then hooks the
 * static events, so sounds, hit lines, achievements and move uses can be counted after the steps.
 * A test makes a Kicker, gives it a state machine through Drive or DriveAlone, runs time and reads
 * the vectors and counters. The destructor clears the static Kicker instance.
 */
#pragma once
// A scene for the special-move tests: the asset registry's sounds and effects, a camera that
// shakes, the game object, the game above the fighters as the test sets it, and the feats and move
// uses the moves announce written down.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/TemplateOf.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/TapHandler.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "shell/AchievementEvents.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "shell/Shake.h"
#include "statemachine/GenericAttackBase.h"
#include "statemachine/SpecialMoves.h"
#include "statemachine/State.h"
#include "statemachine/StateGraph.h"
#include "statemachine/StateMachine.h"
#include "tests/statemachine/SpecialMoveTestFighters.h"
#include "tests/support/FightServices.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace specialtest {

class SpecialMoveTest : public testsupport::SceneTest {
protected:
    SpecialMoveTest() {
        shake = testsupport::MakeFightServices(scene);

        prefabs = Make("Prefabs")->AddComponent<Prefabs>();
        // Each slot gets a clip of its own, so a test can tell by comparing pointers which sound a
        // move asked for.
        for (auto [clip, name] :
             {std::pair{&prefabs->wooshSound1, "woosh1"}, {&prefabs->wooshSound2, "woosh2"},
              {&prefabs->hitSound1, "hit1"}, {&prefabs->hitSound2, "hit2"}, {&prefabs->hitHardSound1, "hitHard1"},
              {&prefabs->hitHardSound2, "hitHard2"}, {&prefabs->blockBreakSound, "blockBreak"},
              {&prefabs->shadowKickSound, "shadowKick"}, {&prefabs->gutBlenderHitSound, "gutBlenderHit"},
              {&prefabs->gutBlenderChargeSound, "gutBlenderCharge"},
              {&prefabs->shinyAnimeSchwingSound, "schwing"}}) {
            *clip = engine::MakeAudioClip(name, 0.5f);
        }
        for (int i = 0; i < 18; ++i) {
            prefabs->thousandFangEffects.push_back(std::make_shared<engine::Sprite>());
        }
        // The function builds a line under the parent it is given and notes its renderer, so
        // hitLines lists the lines in order of creation.
        prefabs->hitLineEffect = engine::TemplateOf<engine::Animator>(
            [this](engine::Scene& s, engine::Transform* parent) {
                engine::Object* o = s.CreateObject("Hit line", parent);
                hitLines.push_back(o->AddComponent<engine::SpriteRenderer>());
                o->AddComponent<engine::Animator>();
                return o;
            },
            "hit line");

        AchievementEvents::onEarned.Add([this](Player::Achievement a) { achievementsAdded.push_back(a); });
        SpecialMoves::onShadowKickUsed.Add([this] { ++shadowKickUses; });
        SpecialMoves::onThousandFangUsed.Add([this] { ++thousandFangUses; });
    }
    // The instance pointer is static and would otherwise point into a scene that is gone when the
    // next test starts.
    ~SpecialMoveTest() override { Kicker::instance = nullptr; }

    // A fighter standing at x, facing right unless told.
    Kicker* MakeKicker(const std::string& name, float x, float facing = 1) {
        engine::Object* o = Make(name);
        o->transform().SetPosition({x, 0, 0});
        Kicker* kicker = o->AddComponent<Kicker>();
        kicker->BuildBody();
        kicker->Face(facing);
        return kicker;
    }

    // Gives the fighter a machine on a graph holding the state and whatever else the test adds.
    template <typename S>
    S& Drive(Kicker& kicker, std::shared_ptr<StateGraph<Kicker>> graph, S& initial) {
        // The initial state must belong to this graph, since the machine refuses a stranger; the
        // machine then keeps the graph, and with it the returned state, alive.
        kicker.fsm = std::make_unique<StateMachine<Kicker>>(kicker, initial, std::move(graph));
        return initial;
    }
    template <typename S>
    S& DriveAlone(Kicker& kicker) {
        auto graph = std::make_shared<StateGraph<Kicker>>();
        S& state = graph->Add<S>();
        return Drive(kicker, graph, state);
    }

    static float Now() { return static_cast<float>(engine::Time::time()); }
    // Counts the plays that offered this clip as the sole choice. A play that picks between
    // hitSound1 and hitSound2 has two choices and adds nothing for either.
    static int CountSounds(const Kicker& k, const engine::AudioClipPtr& clip) {
        int n = 0;
        for (const auto& s : k.sounds) n += s.choices.size() == 1 && s.choices[0] == clip ? 1 : 0;
        return n;
    }

    testsupport::TestFighterWorld world;
    Prefabs* prefabs = nullptr;
    Shake* shake = nullptr;
    std::vector<engine::SpriteRenderer*> hitLines;
    std::vector<Player::Achievement> achievementsAdded;
    int shadowKickUses = 0;
    int thousandFangUses = 0;
};

}  // namespace specialtest
