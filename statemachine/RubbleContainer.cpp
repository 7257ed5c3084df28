/*
 * Clones the rubble template, then polls the fighter frame by frame and orders the gathered pieces
 * up, until the power-up ends and it orders them down. Start collects the pieces that Update
 * drives, and each ordered rise moves lastRise on, which postpones the container's own
 * destruction.
 */
#include "statemachine/RubbleContainer.h"

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/TemplateOf.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "shell/Prefabs.h"

namespace {
float Now() { return static_cast<float>(engine::Time::time()); }
}  // namespace

RubbleContainer* RubbleContainer::Instantiate(engine::Scene& scene, engine::Vec3 position) {
    if (!Prefabs::instance || !Prefabs::instance->rubble) return nullptr;
    RubbleContainer* made = engine::TemplateOf<RubbleContainer>(Prefabs::instance->rubble, "rubble").Instantiate(scene);
    if (!made) return nullptr;
    made->transform().SetPosition(position);
    made->transform().SetRotation(0);
    return made;
}

bool RubbleContainer::IsSourcePoweringUp() const {
    const engine::Component* fighter = source.get();
    return fighter && sourceIsPoweringUp && sourceIsPoweringUp(*fighter);
}

void RubbleContainer::Start() {
    pieces.clear();
    for (RubblePiece* piece : object().GetComponentsInChildren<RubblePiece>()) pieces.emplace_back(piece);
    lastRise = Now();
    startRisingAt = lastRise + RISE_DELAY;
}

void RubbleContainer::Update() {
    const float now = Now();
    // Comes before the hasFallen check, because a container whose pieces have fallen must still
    // reach its end.
    if (now > lastRise + LIFETIME_AFTER_LAST_RISE) {
        if (!object().IsBeingDestroyed()) scene().Destroy(&object());
        return;
    }
    // The fall is final: a fighter that powers up again leaves these pieces down.
    if (hasFallen) return;
    const bool poweringUp = IsSourcePoweringUp();
    for (const engine::Ref<RubblePiece>& ref : pieces) {
        RubblePiece* piece = ref.get();
        if (!piece) continue;
        if (poweringUp) {
            // If speedMulti stays 0, lastRise keeps the start time and the container ends after 15
            // s even during a power-up.
            if (now >= startRisingAt && speedMulti > 0) {
                piece->riseSpeedMulti = speedMulti;
                piece->Rise();
                lastRise = now;
            }
        } else {
            piece->StopVibrating();
            piece->Fall();
            hasFallen = true;
        }
    }
}
