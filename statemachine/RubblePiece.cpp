/*
 * Runs a piece's jiggle, rise and fall as separate routines coordinated through state. Rise and
 * Fall stop the opposite routine before they change state, and the movement loops test state again
 * after each frame's wait. The jiggle shifts local x while rising and falling set world y, so
 * neither overwrites the other's axis.
 */
#include "statemachine/RubblePiece.h"

#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "shell/Game.h"

namespace {
// The two jiggle spots lie this far apart; the piece starts half of it to the left.
constexpr float JIGGLE_STEP = 1;
}  // namespace

void RubblePiece::Start() {
    isLeft = true;
    engine::Vec3 local = transform().localPosition();
    local.x -= JIGGLE_STEP / 2;
    transform().SetLocalPosition(local);
    groundY = Y();
    topY = groundY + static_cast<float>(engine::Random::Range(MIN_HOVER, MAX_HOVER));
    StartJiggling();
}

void RubblePiece::Rise() {
    // The container repeats this call every frame of a power-up; without the guard each call would
    // start another RiseRoutine.
    if (state == State::RISING || state == State::TOP || hasFallen) return;
    StopRoutine(fallRoutine_);
    state = State::RISING;
    riseRoutine_ = StartRoutine(RiseRoutine());
}

void RubblePiece::Fall() {
    if (state == State::FALLING) return;
    StopRoutine(riseRoutine_);
    state = State::FALLING;
    fallRoutine_ = StartRoutine(FallRoutine());
}

void RubblePiece::StopVibrating() {
    isVibrating = false;
    StopRoutine(jiggleRoutine_);
}

void RubblePiece::StartJiggling() {
    // One jiggle at a time: a routine whose flag was cleared may still be waiting.
    StopRoutine(jiggleRoutine_);
    isVibrating = true;
    jiggleRoutine_ = StartRoutine(Jiggle());
}

engine::Routine RubblePiece::Jiggle() {
    while (isActiveAndEnabled() && isVibrating) {
        co_await engine::Seconds(engine::Random::Range(0.3f, 0.5f));
        if (!isVibrating) break;
        // Rise and Fall change state before their random wait ends and stops the jiggle, so this
        // check holds the piece still meanwhile.
        if (!(state == State::TOP || (state == State::GROUNDED && !hasFallen))) continue;
        engine::Vec3 local = transform().localPosition();
        // Drawing the side the piece is already on moves nothing, which keeps x from drifting
        // beyond the two spots.
        if (Game::Chance(50)) {
            if (!isLeft) local.x -= JIGGLE_STEP;
            isLeft = true;
        } else {
            if (isLeft) local.x += JIGGLE_STEP;
            isLeft = false;
        }
        transform().SetLocalPosition(local);
    }
}

engine::Routine RubblePiece::RiseRoutine() {
    // The pieces leave the ground one by one.
    co_await engine::Seconds(engine::Random::Range(0.1f, 0.6f));
    StopVibrating();
    const float speedFactor = engine::Random::Range(0.8f, 1.2f);
    while (isActiveAndEnabled() && state == State::RISING && Y() < topY) {
        SetY(Y() + speedFactor * riseSpeedMulti * engine::Time::deltaTime());
        co_await engine::NextFrame();
    }
    // The loop also ends when the piece is disabled or told to fall, so the height is tested
    // before it counts as arrived.
    if (state == State::RISING && Y() >= topY) {
        state = State::TOP;
        if (!isVibrating) StartJiggling();
    }
}

engine::Routine RubblePiece::FallRoutine() {
    co_await engine::Seconds(engine::Random::Range(0.0f, 0.5f));
    StopVibrating();
    float speed = 0.1f;
    const float acceleration = engine::Random::Range(30.0f, 45.0f);
    while (isActiveAndEnabled() && Y() > groundY && state == State::FALLING) {
        const float dt = engine::Time::deltaTime();
        // Moves at the old speed, then accelerates: with acceleration 40 and dt 0.02 the first
        // steps are 0.002 and 0.018. A piece that never rose skips the loop.
        SetY(Y() - speed * dt);
        speed += acceleration * dt;
        co_await engine::NextFrame();
    }
    // GROUNDED is also the starting state, so hasFallen is what bars a landed piece from rising or
    // jiggling again.
    hasFallen = true;
    state = State::GROUNDED;
    scene().Destroy(&object(), DESTROY_AFTER_LANDING);
}

float RubblePiece::Y() const { return transform().position().y; }

void RubblePiece::SetY(float y) {
    engine::Vec3 p = transform().position();
    p.y = y;
    transform().SetPosition(p);
}
