/*
 * Turns the power ratio into a reach, then the distance into a speed that falls linearly to zero
 * at the reach's edge.
 */
#include "statemachine/PowerBlowBack.h"

#include <cmath>

#include "engine/Time.h"
#include "fighters/Animation.h"
#include "fighters/Character.h"

float PowerBlowBack::ReachFor(float ratio) {
    if (ratio >= 5) return 70;
    if (ratio >= 2) return 50;
    if (ratio >= 1.5f) return 30;
    return 0;
}

void PowerBlowBack::Push(Character& source, Character& c) {
    const float ratio = source.GetEffectivePowerLevel().ToSingle() / c.GetEffectivePowerLevel().ToSingle();
    const float reach = ReachFor(ratio);
    // A far weaker opponent reels on every step, within reach or not.
    if (ratio >= 5) c.Play(Animation::HURT);
    const float d = std::abs(source.transform().position().x + ORIGIN_AHEAD * source.FacingSign() -
                             c.transform().position().x);
    // Also covers a reach of 0, which would otherwise divide by zero below.
    if (d >= reach) return;
    // At ratio 2 and distance 10 this is (1 - 10 / 50) * 150 = 120, enough to hurt.
    const float speed = (1 - d / reach) * MAX_SPEED;
    if (speed > HURT_SPEED) {
        c.stopHurtinTime = static_cast<float>(engine::Time::time()) + HURT_TIME;
        c.Play(Animation::HURT);
    }
    c.MoveTransform(-speed * c.FacingSign() * engine::Time::fixedDeltaTime());
}
