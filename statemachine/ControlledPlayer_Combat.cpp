// The player's combat machine: the hand-steered machine (CombatControls) on the player's five
// controls, where the dodges ask for the stage's enemy in range and the stance idles after 1.5 s
// with none in range.
#include <memory>
#include <utility>

#include "kit/TapHandler.h"
#include "statemachine/CombatControls.h"
#include "statemachine/ControlledPlayer.h"
#include "statemachine/PlayerConditions.h"

void ControlledPlayer::CreateCombatStateMachine() {
    Player::CreateCombatStateMachine();
    BuildCombatStateMachine();
}

void ControlledPlayer::BuildCombatStateMachine() {
    using Controls = CombatControls<Player>;
    auto graph = std::make_shared<States>();
    const Controls::Cond inRange = Controls::Make<InCombatRange>();
    const Controls controls(*graph,
                            {TapHandler::GET_LEFT_STATE, TapHandler::GET_RIGHT_STATE, TapHandler::GET_A_STATE,
                             TapHandler::GET_B_STATE, TapHandler::GET_X_STATE},
                            inRange);
    const auto& s = controls.s;
    s.stance.MovesTo(s.idle, Controls::InState(1.5f), Controls::Not(inRange));
    SwapStateMachine(std::move(graph), &s.moving, s.idle);
}
