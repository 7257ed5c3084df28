/*
 * Blends a fighter's body from colour to colour, one frame at a time. Start takes the enemy and,
 * if none is set, its sprite; the outer routine then awaits one blend per neighbouring pair, the
 * sixth leading back to the first. Life is tested once a round, about 2.1 seconds (six blends of
 * 0.35), so grey can follow death that late.
 */
#include "combat/DreamscapeSpirit.h"

#include "engine/Time.h"

void DreamscapeSpirit::Start() {
    enemy = engine::Ref<Enemy>(GetComponent<Enemy>());
    if (enemy && !body) body = enemy->Sprite;
    StartRoutine(CycleColour());
}

bool DreamscapeSpirit::Alive() const { return isActiveAndEnabled() && enemy && !enemy->isDead; }

engine::Routine DreamscapeSpirit::CycleColour() {
    const engine::Ref<DreamscapeSpirit> self(this);
    // The test runs only between whole cycles, so the body never stops between two colours.
    while (self && self->Alive()) {
        for (int i = 0; i < 6; ++i) {
            co_await self->CycleColour(COLOURS[i], COLOURS[(i + 1) % 6]);
        }
    }
    if (self && self->body) self->body->color = DEAD_COLOUR;
}

engine::Routine DreamscapeSpirit::CycleColour(engine::Color from, engine::Color to) {
    const double start = engine::Time::time();
    if (body) body->color = from;
    while (true) {
        co_await engine::NextFrame();
        const double passed = engine::Time::time() - start;
        if (passed >= BLEND_SECONDS) {
            // Lands exactly on the target, as the last frame can overshoot the blend's end.
            if (body) body->color = to;
            co_return;
        }
        if (body) body->color = engine::Color::Lerp(from, to, static_cast<float>(passed / BLEND_SECONDS));
    }
}
