#pragma once
// The push of a fighter who shows his true power: each physics step it blows a sufficiently
// weaker opponent back, the harder the closer he stands to the point a little in front of the
// pusher. The reach grows with the power ratio; far weaker opponents also reel.
class Character;

class PowerBlowBack {
public:
    // The push is measured from this far in front of the pusher.
    static constexpr float ORIGIN_AHEAD = 20;
    // Units per second at no distance.
    static constexpr float MAX_SPEED = 150;
    // Above this speed the opponent counts as hurt for HURT_TIME.
    static constexpr float HURT_SPEED = 75;
    static constexpr float HURT_TIME = 0.1f;

    // The reach at a power ratio (pusher over opponent): 70 from 5, 50 from 2, 30 from 1.5, else 0.
    static float ReachFor(float ratio);
    // One physics step of the push on c, by the two fighters' effective powers.
    static void Push(Character& source, Character& c);
};
