/*
 * Moves one banner piece in two legs that share a single start, end and clock: Initialise sets up
 * the first leg, and Update reloads the same fields for the second once t reaches 1.
 */
#include "combat/LevelStartFlash.h"

#include <algorithm>

#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UIRect.h"

namespace {

// A banner piece on the UI is placed by its rectangle; one in the world by its transform.
void PlaceAt(engine::Component& piece, engine::Vec3 at) {
    piece.transform().SetLocalPosition(at);
    if (auto* rect = piece.GetComponent<engine::UIRect>()) rect->anchoredPosition = {at.x, at.y};
}

}  // namespace

float LevelStartFlash::Ease(float t) {
    float e = std::clamp(t, 0.0f, 1.0f);
    // Each pass pushes values away from 0.5: 0.25 becomes 0.156, 0.066, then 0.012, while 0.5
    // stays put.
    for (int i = 0; i < 3; ++i) e = e * e * (3 - 2 * e);
    return e;
}

void LevelStartFlash::Initialise() {
    // From the left with a target x of 0, the piece starts at -1400 and later leaves towards 1400.
    adjustedOffsetX = startSide == FromSide::LEFT ? -xOffset : xOffset;
    startPos = {targetPosition.x + adjustedOffsetX, targetPosition.y, targetPosition.z};
    endPos = targetPosition;
    passedMiddle = false;
    startTime = engine::Time::time();
}

void LevelStartFlash::DoFlash() {
    Initialise();
    allDone = false;
}

void LevelStartFlash::Update() {
    if (allDone) return;
    const double now = engine::Time::time();
    const float t = static_cast<float>((now - startTime) / timeToReachMiddle);
    const float e = Ease(t);
    // Ease clamps t, so a late frame still lands on endPos without overshooting.
    PlaceAt(*this, startPos + (endPos - startPos) * e);
    if (t < 1) return;
    if (passedMiddle) {
        allDone = true;
        return;
    }
    passedMiddle = true;
    startTime = now;
    startPos = transform().localPosition();
    endPos = {targetPosition.x - adjustedOffsetX, targetPosition.y, targetPosition.z};
}
