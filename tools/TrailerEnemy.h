#pragma once
// The enemy a trailer recording steers by hand from the numeric keypad: the hand-steered combat
// machine (CombatControls) on the keypad's five keys in place of the enemy's own decisions. It
// faces left, towards the player, so keypad 4 is forward and 6 back; 7 attacks, 8 blocks and 9
// is energy. GetEnemy puts it in place of the template's own enemy while the trailer tools ask
// for hand-steered enemies; it starts from an enemy's defaults, and whatever the caller sets on
// the returned enemy applies to it as to any enemy.
//
// Once the player is dead it pauses, walks up to him when farther than 47, laughs with its line,
// then walks away backwards for good; its health bars stay hidden while he is dead.
#include <string>

#include "combat/Enemy.h"

class TrailerEnemy : public Enemy {
public:
    // The laugh line of its victory.
    static constexpr const char* VICTORY_LINE = "Your Power Level is nothing!";

    void Start() override;
    void Update() override;
    void CreateStateMachine() override;

    // The movement the keys ask for: forward or back while held, else none (the frame a key goes
    // down is none too). It never dashes.
    static Move MovementFromKeys();

private:
    // For the log a recording leaves: each new state, and each hit the player takes.
    std::string loggedState_;
    float loggedPlayerHealth_ = -1;
    void LogProgress();
};
