#pragma once
// A follower: keeps the offset to its target that it had at its last reset and moves with the
// target once per physics step, on the first frame after the step (so not at all in frames
// without one, and not while the game clock stands still). The main camera follows the player
// this way, speech bubbles their speaker. With a mesh renderer it also scrolls the background
// texture by the target's sideways movement.
//
// Followers chained to followers move target first, whatever order the engine calls them in. A
// follower whose target is gone logs it once and removes itself.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/MeshRenderer.h"
#include "engine/Object.h"
#include "engine/Ref.h"

class Parallax : public engine::Component {
public:
    // The texture the scroll moves.
    static constexpr const char* MAIN_TEXTURE = "_MainTex";
    // Texture units per world unit of target movement, per 64 units of the follower's width.
    static constexpr float SCROLL_FACTOR = 0.00156f;
    static constexpr float SCROLL_WIDTH = 64;

    engine::Ref<engine::Object> parallaxTarget;
    // Keep the follower's own height: follow only in x and z.
    bool maintainY = false;
    // How strongly the background texture scrolls; 0 or less: not at all.
    float parallaxAmount = 1;
    engine::Vec3 targetOffset;
    engine::Vec3 lastTargetPosition;
    float startY = 0;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    // Moved since the last physics step.
    bool hasUpdatedThisFrame = false;
    // Own position at the first reset; (0, 0, 0) means not taken yet.
    engine::Vec3 myInitialPosition;
    // The target's name at the last move, for the log.
    std::string lastTarget;
    // Set by the scene: the next frame resets the follower.
    bool reset = false;

    // Takes the offset to the target afresh (after first putting the follower back where it was
    // at the first reset, with alsoReturnToDefaultPosition).
    void Reset(bool alsoReturnToDefaultPosition = true);
    // Moves to the target's position minus the offset (keeping the height with maintainY).
    void UpdatePosition();
    // One follower step: the target's own follower first, then this one, then the scroll.
    void DoUpdate();
    // Scrolls the background texture by the target's x movement since the last scroll.
    void UpdateParallax();

    void Start() override { Reset(true); }
    void FixedUpdate() override { hasUpdatedThisFrame = false; }
    void Update() override;
    void OnDisable() override;

private:
    bool updating_ = false;
    bool removing_ = false;
};
