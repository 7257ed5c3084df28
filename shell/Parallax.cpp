/*
 * Keeps an object at a fixed offset from its target and scrolls its texture as the target moves
 * sideways. Reset records the offset and starting point that the later steps build on; DoUpdate
 * brings the target's own Parallax up to date first, so a chain moves from leader to follower
 * within one frame.
 */
#include "shell/Parallax.h"

#include "engine/Log.h"
#include "engine/Scene.h"

void Parallax::Reset(bool alsoReturnToDefaultPosition) {
    reset = false;
    if (myInitialPosition == engine::Vec3{}) {
        myInitialPosition = transform().position();
    } else if (alsoReturnToDefaultPosition) {
        transform().SetPosition(myInitialPosition);
    }
    meshRenderer = GetComponent<engine::MeshRenderer>();
    startY = transform().position().y;
    if (!parallaxTarget) return;
    const engine::Vec3 target = parallaxTarget->transform().position();
    // Measured after the possible return to the initial position, so it matches where the object
    // now stands.
    targetOffset = target - transform().position();
    lastTargetPosition = target;
}

void Parallax::UpdatePosition() {
    if (!parallaxTarget) return;
    const float heightBefore = transform().position().y;
    engine::Vec3 p = parallaxTarget->transform().position() - targetOffset;
    if (maintainY) p.y = heightBefore;
    transform().SetPosition(p);
}

void Parallax::DoUpdate() {
    if (removing_ || updating_) return;
    if (!parallaxTarget) {
        engine::Log::Info("Destroying Parallax component on " + object().name() +
                          " because it now has a null parallax target. Previously its target was " + lastTarget);
        // Further calls, for instance from a follower, do nothing while the removal is pending.
        removing_ = true;
        scene().Destroy(static_cast<engine::Component*>(this));
        return;
    }
    // Guards a chain that loops back on itself from recursing for ever.
    updating_ = true;
    lastTarget = parallaxTarget->name();
    if (auto* leader = parallaxTarget->GetComponent<Parallax>();
        leader && leader->isActiveAndEnabled() && !leader->hasUpdatedThisFrame) {
        leader->DoUpdate();
    }
    UpdatePosition();
    if (parallaxAmount > 0 && meshRenderer) UpdateParallax();
    hasUpdatedThisFrame = true;
    updating_ = false;
}

void Parallax::UpdateParallax() {
    if (!parallaxTarget) return;
    const engine::Vec3 target = parallaxTarget->transform().position();
    const float scaleX = transform().localScale().x;
    if (meshRenderer && meshRenderer->sharedMaterial && scaleX != 0) {
        const float dx = target.x - lastTargetPosition.x;
        engine::Vec2 offset = meshRenderer->sharedMaterial->GetTextureOffset(MAIN_TEXTURE);
        // A target going from x 2 to x 5 gives a dx of 3; doubling the object's x scale halves the
        // shift.
        offset.x += (SCROLL_WIDTH / scaleX) * SCROLL_FACTOR * dx * parallaxAmount;
        meshRenderer->sharedMaterial->SetTextureOffset(MAIN_TEXTURE, offset);
    }
    // Stored even when no texture was scrolled, so the next step does not include this one.
    lastTargetPosition = target;
}

void Parallax::Update() {
    if (reset) Reset(true);
    if (!hasUpdatedThisFrame) DoUpdate();
}

void Parallax::OnDisable() {
    // The offset lives in the shared material, so it would outlast this component unless set back
    // to zero.
    if (meshRenderer && meshRenderer->sharedMaterial) {
        meshRenderer->sharedMaterial->SetTextureOffset(MAIN_TEXTURE, engine::Vec2{});
    }
}
