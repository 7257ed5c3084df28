/*
 * Runs an enemy from key presses through a state machine with a victory scene added to it. Each
 * frame Update turns the held keys into a movement, lets Enemy::Update do its work, then logs what
 * changed. CreateStateMachine takes the shared combat graph and adds four states that are entered
 * from the stance once the player is dead.
 */
#include "tools/TrailerEnemy.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "kit/TapHandler.h"
#include "statemachine/CombatControls.h"
#include "statemachine/Laughing.h"
#include "statemachine/PlayAndSay.h"

namespace {

using Controls = CombatControls<Enemy>;
using Skill = Character::Skill;

// The skills the keypad enemy fights with beside whatever it was given.
constexpr Skill HAND_STEERED_SKILLS[] = {Skill::KIAI,  Skill::BLAST,       Skill::BEAM,    Skill::WAVE,
                                         Skill::DODGE, Skill::SHADOW_KICK, Skill::POWER_UP};

// The victory's distances: farther than this it walks up to the dead player, and stops within
// the second.
constexpr float VICTORY_APPROACH_RANGE = 47;
constexpr float VICTORY_STOP_RANGE = 44;

// A missing player counts as not dead, so the victory does not start without one.
bool PlayerIsDead() {
    const Player* player = Player::instance;
    return player && player->isDead;
}

}  // namespace

Character::Move TrailerEnemy::MovementFromKeys() {
    // Left is tested first, so with both keys held the enemy goes forward.
    if (TapHandler::IsButton(TapHandler::GET_ENEMY_LEFT_STATE, KeyState::DOWN)) return Move::FORWARD;
    if (TapHandler::IsButton(TapHandler::GET_ENEMY_RIGHT_STATE, KeyState::DOWN)) return Move::BACK;
    return Move::NONE;
}

void TrailerEnemy::Start() {
    if (engine::Transform* body = transform().Find("Sprite")) {
        if (auto* renderer = body->object().GetComponent<engine::SpriteRenderer>()) Sprite = renderer;
    }
    Enemy::Start();
    for (Skill skill : HAND_STEERED_SKILLS) skills.insert(skill);
}

void TrailerEnemy::Update() {
    // Set before Enemy::Update, so that the frame's work finds this frame's keys and not the last
    // one's.
    movement = MovementFromKeys();
    if (PlayerIsDead()) SetHealthBarsActive(false);
    Enemy::Update();
    // Again after the frame's own work, which may have shown them: they stay hidden every frame.
    if (PlayerIsDead()) SetHealthBarsActive(false);
    LogProgress();
}

void TrailerEnemy::LogProgress() {
    const std::string state = GetStateName();
    if (state != loggedState_) {
        loggedState_ = state;
        engine::Log::Info("TrailerEnemy: " + state + " at x " + std::to_string(std::lround(transform().position().x)));
    }
    const Player* player = Player::instance;
    if (!player) return;
    // The mark starts at -1, so the first frame with a player only records his health. A drop from
    // 100 to 80 logs 80; a gain logs nothing but moves the mark up, so later hits are measured
    // from there.
    if (loggedPlayerHealth_ >= 0 && player->health < loggedPlayerHealth_) {
        engine::Log::Info("TrailerEnemy: hit the player, down to " + std::to_string(std::lround(player->health)) +
                          " health");
    }
    loggedPlayerHealth_ = player->health;
}

void TrailerEnemy::CreateStateMachine() {
    auto graph = std::make_shared<States>();
    const Controls controls(*graph,
                            {TapHandler::GET_ENEMY_RIGHT_STATE, TapHandler::GET_ENEMY_LEFT_STATE,
                             TapHandler::GET_ENEMY_A_STATE, TapHandler::GET_ENEMY_B_STATE,
                             TapHandler::GET_ENEMY_X_STATE},
                            nullptr);
    const auto& s = controls.s;

    auto& victoryPause = graph->Add<Stance<Enemy>>();
    auto& victoryApproach = graph->Add<MovingState<Enemy>>(Move::FORWARD, true);
    auto& victoryLaugh =
        graph->Add<PlayAndSay<Enemy>>(Laughing<Enemy>::ANIM, std::vector<std::string>{VICTORY_LINE}, true);
    auto& walkAway = graph->Add<MovingState<Enemy>>(Move::BACK, true);
    victoryWalkAway = &walkAway;

    // Only the stance gets this way out here, so an enemy in the middle of another move has to
    // come back to its stance before the victory begins.
    s.stance.MovesTo(victoryPause, Controls::When([](Enemy&) { return PlayerIsDead(); }));
    // From 60 away it pauses 0.1 s, walks up until 44, pauses again and laughs after 0.2 s. The
    // approach has the shorter wait, so a distant enemy walks before it can laugh. Stopping at 44,
    // inside the 47 that starts the walk, keeps it from switching back and forth at the edge.
    victoryPause
        .MovesTo(victoryApproach, Controls::Not(Controls::Range(VICTORY_APPROACH_RANGE)), Controls::InState(0.1f))
        .MovesTo(victoryLaugh, Controls::InState(0.2f));
    victoryApproach.MovesTo(victoryPause, Controls::Range(VICTORY_STOP_RANGE));
    // The walk away is given no transition of its own here, so the scene ends in it.
    victoryLaugh.MovesTo(walkAway, controls.c.finished);

    fsm = std::make_shared<Machine>(*this, s.stance, std::move(graph));
}
