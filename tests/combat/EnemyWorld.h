#pragma once
// A small world for one enemy: a player it perceives (his place, vitals and the name of his
// state set by the test), the fighters' world, and an enemy whose draws the test scripts. The
// enemy's machine is a fixture: every named state exists, and the test moves it to any of them
// by setting `goTo`.
#include <functional>
#include <string>
#include <vector>

#include "combat/Enemy.h"
#include "engine/Animator.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Player.h"
#include "kit/TapHandler.h"
#include "shell/AchievementEvents.h"
#include "statemachine/BodyFrames.h"
#include "statemachine/HurtState.h"
#include "statemachine/LogicConditions.h"
#include "statemachine/MovingState.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace enemyworld {

// The player as the enemy sees him: a state name of the test's choosing.
class SeenPlayer : public Player {
public:
    std::string stateName = "IdleState";
    std::string GetStateName() const override { return stateName; }
};

// A fixture state that counts its frames.
class Hold : public State<Enemy> {
public:
    explicit Hold(std::string name) : name(std::move(name)) {}
    std::string ToString() const override { return name; }
    int performed = 0;
    std::string name;

protected:
    void Perform(Enemy&) override { ++performed; }
};

class ScriptedEnemy : public Enemy {
public:
    // Every roll, every percentage test, and every float draw (given its range).
    int roll = 0;
    bool chance = false;
    std::function<float(float, float)> draw = [](float min, float) { return min; };
    // The state the fixture machine moves to on its next step (none: it stays).
    State<Enemy>* goTo = nullptr;
    // The fixture machine's states in the order built, for stepping checks.
    std::vector<Hold*> holds;

    using Enemy::HandlePause;

    void CreateStateMachine() override {
        auto states = std::make_shared<States>();
        std::vector<State<Enemy>*> all;
        const auto hold = [&](const char* name) {
            Hold& made = states->Add<Hold>(name);
            holds.push_back(&made);
            all.push_back(&made);
            return &made;
        };
        decide = hold("Decide");
        bossIntroLaughing = hold("Laughing");
        bossIntroWaitForPlayer = hold("WaitForPlayer");
        bossIntroWalkToPlayer = hold("WalkToPlayer");
        bossIntroDialogue = hold("Dialogue");
        powerUpDialogue = hold("PowerUpDialogue");
        revealPowerDialogue = hold("RevealPowerDialogue");
        powerUp = hold("PowerUp");
        revealPower = hold("RevealPower");
        victoryWalkAway = hold("VictoryWalkAway");
        rainbowBossTransform = hold("RainbowBossTransformation");
        other = hold("Other");
        hurtin = &states->Add<HurtState<Enemy>>();
        all.push_back(hurtin);
        moveIntoPowerUpRange = &states->Add<MovingState<Enemy>>();
        moveIntoRevealPowerRange = &states->Add<MovingState<Enemy>>();
        moveIntoRainbowTransformRange = &states->Add<MovingState<Enemy>>();
        all.push_back(moveIntoPowerUpRange);
        all.push_back(moveIntoRevealPowerRange);
        all.push_back(moveIntoRainbowTransformRange);
        for (State<Enemy>* from : all) {
            for (State<Enemy>* to : all) {
                from->MovesTo(*to, std::make_shared<GenericCondition<Enemy>>([to](Enemy& e) {
                    return static_cast<ScriptedEnemy&>(e).goTo == to;
                }));
            }
        }
        fsm = std::make_shared<Machine>(*this, *decide, std::move(states));
    }
    State<Enemy>* other = nullptr;

protected:
    int Roll() override { return roll; }
    bool ChanceOf(float) override { return chance; }
    float RandomRange(float min, float max) override { return draw(min, max); }
};

class EnemyWorldTest : public testsupport::SceneTest {
protected:
    EnemyWorldTest() {
        Make("Input")->AddComponent<TapHandler>();
        player = Make("Player")->AddComponent<SeenPlayer>();
        player->basePowerLevel = player->powerLevel = engine::Decimal(100);
        earned = AchievementEvents::onEarned.Add([this](Achievement a) { achievements.push_back(a); });
    }
    ~EnemyWorldTest() override { AchievementEvents::onEarned.Remove(earned); }

    // An enemy of the kind at x, with its body sprite and a power of 100, not yet started.
    template <typename E>
    E* AddBodiedEnemy(float x) {
        engine::Object* o = Make("Enemy");
        o->transform().SetPosition({x, 0, 0});
        auto* enemy = o->AddComponent<E>();
        engine::Object* body = Make("Sprite", &o->transform());
        body->SetTag(Paperdoll::BODY_PART_TAG);
        body->AddComponent<engine::SpriteRenderer>();
        body->AddComponent<engine::Animator>()->controller = BodyFrames::Controller("Body", {1, 1}, true);
        enemy->basePowerLevel = enemy->powerLevel = engine::Decimal(100);
        return enemy;
    }

    // An enemy at x, filled in by the caller's set-up before it starts, then started.
    ScriptedEnemy* MakeEnemy(const std::function<void(ScriptedEnemy&)>& fill = {}, float x = 40) {
        auto* enemy = AddBodiedEnemy<ScriptedEnemy>(x);
        if (fill) fill(*enemy);
        RunFrames(1);
        return enemy;
    }
    // Moves the fixture machine to the state with one frame step.
    void MoveTo(ScriptedEnemy& enemy, State<Enemy>* state) {
        enemy.goTo = state;
        RunFrames(1);
    }

    testsupport::TestFighterWorld world;
    SeenPlayer* player = nullptr;
    std::vector<Achievement> achievements;
    engine::Event<Achievement>::Id earned{};
};

}  // namespace enemyworld
