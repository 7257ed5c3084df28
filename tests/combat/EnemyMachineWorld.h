#pragma once
// A fake world for the enemy's own machine: a player at the origin, an enemy whose machine is the
// real one, with its chance draws and its block-time draw scripted. The enemy's decision loops
// are stopped and its frame step switched off once it has started, so a test sets the intention,
// distances, vitals and cooldowns itself and asks the machine's states which way they would go.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "combat/Enemy.h"
#include "engine/Animator.h"
#include "engine/Assets.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "kit/Lang.h"
#include "shell/CameraBoundaryPoint.h"
#include "statemachine/BodyFrames.h"
#include "statemachine/PoseStates.h"
#include "tests/combat/EnemyWorld.h"

namespace enemymachine {

class MachineEnemy : public Enemy {
public:
    // The next chance draws (1 to 99); 99 once they run out. Counts every draw.
    std::deque<int> chanceDraws;
    int chanceAsked = 0;
    float blockDraw = 1.5f;
    int blockDraws = 0;

    int ChanceDraw() override {
        ++chanceAsked;
        if (chanceDraws.empty()) return 99;
        const int draw = chanceDraws.front();
        chanceDraws.pop_front();
        return draw;
    }

protected:
    float RandomRange(float min, float max) override {
        if (min == BLOCK_HOLD_MIN && max == BLOCK_HOLD_MAX) {
            ++blockDraws;
            return blockDraw;
        }
        return min;
    }
};

// A state that reports itself done, for the rows that wait for the running state's end.
class DoneState : public State<Enemy> {
public:
    std::string ToString() const override { return "Done"; }
    bool IsDone(const Enemy&) const override { return true; }

protected:
    void Perform(Enemy&) override {}
};

class EnemyMachineTest : public enemyworld::EnemyWorldTest {
protected:
    EnemyMachineTest() {
        CameraBoundaryPoint::rightEdgeDistance = 0;
        // Far off, so no enemy engages in its first frame.
        PlayerAt(-1000);
    }
    ~EnemyMachineTest() override {
        CameraBoundaryPoint::rightEdgeDistance = 0;
        engine::Assets::ClearOverrides();
        Lang::ResetInstance();
    }

    // An enemy at x with the full machine, filled in before it starts; its loops and frame step
    // are off afterwards.
    MachineEnemy* MakeMachineEnemy(const std::function<void(MachineEnemy&)>& fill = {}, float x = 40) {
        auto* enemy = AddBodiedEnemy<MachineEnemy>(x);
        enemy->maxStamina = enemy->stamina = 100;
        enemy->maxKi = enemy->ki = 100;
        if (fill) fill(*enemy);
        RunFrames(1);
        enemy->StopAllRoutines();
        enemy->SetEnabled(false);
        enemy->desiredBehaviour = Enemy::BehaviourState::NONE;
        // Its first frame may already have moved the machine on a decision of that frame: built
        // again, unstepped, it stands in its initial state.
        enemy->blockDraws = 0;
        enemy->CreateStateMachine();
        return enemy;
    }

    // The state the row (counted from 1) of a state leads to.
    static State<Enemy>& Row(const State<Enemy>& from, std::size_t row) { return from.transitions.at(row - 1).ToState(); }
    // Where the machine would go from the state now: the first row that holds, or none.
    static State<Enemy>* Next(const State<Enemy>& from, Enemy& enemy) {
        for (const auto& transition : from.transitions) {
            if (transition.ShouldTransition(enemy)) return &transition.ToState();
        }
        return nullptr;
    }
    // The row (from 1) of the state that would fire now; 0 for none.
    static std::size_t FiringRow(const State<Enemy>& from, Enemy& enemy) {
        for (std::size_t i = 0; i < from.transitions.size(); ++i) {
            if (from.transitions[i].ShouldTransition(enemy)) return i + 1;
        }
        return 0;
    }
    // The enemy's running state counts as done (the rows that wait for it hold).
    static void ReportDone(Enemy& enemy) {
        auto graph = std::make_shared<Enemy::States>();
        State<Enemy>& done = graph->Add<DoneState>();
        enemy.controlOverrideMachine = std::make_shared<Enemy::Machine>(enemy, done, graph);
    }
    // As though the enemy had been in its state for that long.
    static void InStateFor(Enemy& enemy, float seconds) {
        enemy.lastStateChangeTime = static_cast<float>(engine::Time::time()) - seconds;
    }
    void PlayerAt(float x) {
        player->transform().SetPosition({x, 0, 0});
    }
    // The BOSSES text with these entries (name, text).
    static void BossesText(const std::string& entries) {
        engine::Assets::SetText("language/bosses.xml", "<texts><English>" + entries + "</English></texts>");
        Lang::ResetInstance();
    }
};

}  // namespace enemymachine
