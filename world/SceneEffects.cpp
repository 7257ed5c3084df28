/*
 * Implements small, independent scene components that mostly follow one pattern: Start looks up
 * the renderer, mask, animator or label on the object, and Update advances a value by the engine's
 * clock and writes it back. Components that change a material first replace it with a private
 * copy. Where CopyTo is defined it carries over the settings but not the running state, so a copy
 * begins its effect afresh.
 */
#include "world/SceneEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "fighters/Player.h"

namespace {

// The renderer's own copy of its material, made on first use.
engine::MaterialPtr OwnMaterial(engine::Component& owner) {
    // Points at the renderer's own material field, so the copy below replaces it in place for
    // either kind of renderer. A sprite renderer is preferred over a mesh renderer; with neither,
    // the result is null and the shader animators do nothing.
    engine::MaterialPtr* slot = nullptr;
    if (auto* sprite = owner.GetComponent<engine::SpriteRenderer>()) {
        slot = &sprite->sharedMaterial;
    } else if (auto* mesh = owner.GetComponent<engine::MeshRenderer>()) {
        slot = &mesh->sharedMaterial;
    }
    if (!slot) return nullptr;
    *slot = *slot ? std::make_shared<engine::Material>(**slot) : std::make_shared<engine::Material>();
    return *slot;
}

}  // namespace

// ===== AnimateMaterial ==============================================================================

void AnimateMaterial::Start() {
    meshRenderer = GetComponent<engine::MeshRenderer>();
    if (engine::MeshRenderer* mesh = meshRenderer.get()) {
        mesh->sharedMaterial = mesh->sharedMaterial ? std::make_shared<engine::Material>(*mesh->sharedMaterial)
                                                    : std::make_shared<engine::Material>();
    }
    // The first vertical step comes after one full tick, not at once.
    nextYOffsetTick = engine::Time::time() + yOffsetTickTime;
}

void AnimateMaterial::Update() {
    engine::MeshRenderer* mesh = meshRenderer.get();
    if (!mesh || !mesh->sharedMaterial) return;
    engine::Vec2 offset = mesh->sharedMaterial->GetTextureOffset(TEXTURE);
    offset.x += xOffsetPerSecond * engine::Time::deltaTime();
    const double now = engine::Time::time();
    // At most one step is taken per frame, and the next is timed from now: with a 0.5 s tick due
    // at 10.0 but handled at 10.02, the next is due at 10.52. A long frame is therefore not caught
    // up with several steps.
    if (yOffsetPerTick > 0 && yOffsetTickTime > 0 && now > nextYOffsetTick) {
        offset.y += yOffsetPerTick;
        nextYOffsetTick = now + yOffsetTickTime;
    }
    mesh->sharedMaterial->SetTextureOffset(TEXTURE, offset);
}

// Drops the scroll gathered so far, so the texture starts from its origin when the component is
// enabled again.
void AnimateMaterial::OnDisable() {
    if (engine::MeshRenderer* mesh = meshRenderer.get(); mesh && mesh->sharedMaterial) {
        mesh->sharedMaterial->SetTextureOffset(TEXTURE, {0, 0});
    }
}

// ===== AnimateSpriteMask ============================================================================

void AnimateSpriteMask::Start() {
    mask = GetComponent<engine::SpriteMask>();
    spriteIndex = 0;
    ShowFrame();
}

// spriteIndex names the next frame to show, not the visible one. With three sprites, three calls
// show frames 0, 1 and 2, and the fourth finds index 3 and either starts over or finishes. An
// empty list finishes at once, even with loop set, which keeps the indexing below in range.
void AnimateSpriteMask::ShowFrame() {
    if (spriteIndex >= static_cast<int>(sprites.size())) {
        if (loop && !sprites.empty()) {
            spriteIndex = 0;
        } else {
            // The last frame has had its time.
            done = true;
            if (engine::SpriteMask* m = mask.get()) m->sprite = nullptr;
            if (destroyOnFinish) scene().Destroy(&object());
            return;
        }
    }
    if (engine::SpriteMask* m = mask.get()) m->sprite = sprites[static_cast<std::size_t>(spriteIndex)];
    ++spriteIndex;
    nextFrameTime = engine::Time::time() + (framesPerSecond > 0 ? 1.0 / framesPerSecond : 0.0);
}

void AnimateSpriteMask::Update() {
    // With a rate of zero or less the frame shown by Start stays up for good and the animation
    // does not finish.
    if (done || framesPerSecond <= 0) return;
    if (engine::Time::time() >= nextFrameTime) ShowFrame();
}

// The mask, index and done flag are left out: the copy must find the mask on its own object and
// play from the first frame.
engine::Component* AnimateSpriteMask::CopyTo(engine::Object& target) const {
    auto* copy = target.AddComponent<AnimateSpriteMask>();
    copy->sprites = sprites;
    copy->framesPerSecond = framesPerSecond;
    copy->loop = loop;
    copy->destroyOnFinish = destroyOnFinish;
    return copy;
}

// ===== Blowable =====================================================================================

void Blowable::Start() {
    // An animator on the object itself wins; otherwise the first one among its children is used.
    // Until this has run, Idle, BlowLeft and BlowRight have no effect.
    anim = GetComponent<engine::Animator>();
    if (!anim) {
        const auto all = object().GetComponentsInChildren<engine::Animator>(true);
        if (!all.empty()) anim = all.front();
    }
    Idle();
}

void Blowable::PlayState(const char* state) {
    if (engine::Animator* a = anim.get()) a->Play(state);
}

void Blowable::Idle() { PlayState("Idle"); }
void Blowable::BlowLeft() { PlayState("Blow_Left"); }
void Blowable::BlowRight() { PlayState("Blow_Right"); }

// ===== ComponentOnOff ===============================================================================

void ComponentOnOff::OnEnable() { StartRoutine(DoFlash()); }

// The target is looked up again after each wait because it may be destroyed meanwhile. The two
// durations are also read afresh, so a change applies from the next wait.
engine::Routine ComponentOnOff::DoFlash() {
    const engine::Ref<ComponentOnOff> self(this);
    while (self) {
        if (engine::Component* target = self->component.get()) target->SetEnabled(true);
        co_await engine::Seconds(self->secondsOn);
        if (engine::Component* target = self->component.get()) target->SetEnabled(false);
        co_await engine::Seconds(self->secondsOff);
    }
}

// ===== DestroyAfterAnimation ========================================================================

void DestroyAfterAnimation::Start() {
    const engine::Animator* anim = GetComponent<engine::Animator>();
    // Without an animator the delay is zero. The length is that of the state current at this
    // moment; later state changes do not move the removal.
    scene().Destroy(&object(), anim ? anim->CurrentStateLength() : 0.0);
}

// ===== FramesPerSecond ==============================================================================

std::string FramesPerSecond::Format(float deltaTime) {
    char text[64];
    // A zero frame time gives 0 fps instead of a division by zero; 0.02 s reads "20.0 ms (50
    // fps)".
    const double fps = deltaTime > 0 ? 1.0 / deltaTime : 0.0;
    std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", deltaTime * 1000.0, fps);
    return text;
}

void FramesPerSecond::Start() { t = GetComponent<engine::Text>(); }

void FramesPerSecond::Update() {
    // Each frame closes a tenth of the gap to the latest frame time. Starting from 0 with steady
    // 20 ms frames it goes 2 ms, 3.8 ms and so on, so the first readings are too low.
    deltaTime += (engine::Time::unscaledDeltaTime() - deltaTime) * 0.1f;
    if (engine::Text* label = t.get()) label->text = Format(deltaTime);
}

// ===== ItemLevitate =================================================================================

void ItemLevitate::Start() {
    // World height, like the position Update works with, so leaving the parent does not disturb
    // it.
    startY = transform().position().y;
    if (unparent) transform().SetParent(nullptr, true);
}

void ItemLevitate::Update() {
    engine::Vec3 p = transform().position();
    const float step = speed * engine::Time::deltaTime();
    if (goingUp) {
        p.y += step;
        // The turn comes after the limit is passed, so the item overshoots by up to one frame's
        // step. With startY 10 and maxDistance 1.5 it swings between about 8.5 and 11.5.
        if (p.y > startY + maxDistance) goingUp = false;
    } else {
        p.y -= step;
        if (p.y < startY - maxDistance) goingUp = true;
    }
    transform().SetPosition(p);
}

// ===== PulsateScale =================================================================================

engine::Vec3 PulsateScale::Slerp(engine::Vec3 from, engine::Vec3 to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (from.x == to.x && from.y == to.y && from.z == to.z) return from;
    auto length = [](engine::Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
    const float a = length(from);
    const float b = length(to);
    // A zero vector has no direction to turn and would divide by zero below, so this case blends
    // linearly.
    if (a <= 0 || b <= 0) return from + (to - from) * t;
    const engine::Vec3 u = from * (1 / a);
    const engine::Vec3 w = to * (1 / b);
    // Rounding can push the dot product just past 1, for which acos gives NaN.
    const float dot = std::clamp(u.x * w.x + u.y * w.y + u.z * w.z, -1.0f, 1.0f);
    const float angle = std::acos(dot);
    engine::Vec3 direction = u;
    // For nearly parallel vectors the sine is close to zero, so the start direction is kept and
    // just the length changes: from {1, 1, 1} to {2, 2, 2}, t = 0.5 gives about {1.5, 1.5, 1.5}.
    if (angle > 1e-5f) {
        const float s = std::sin(angle);
        direction = u * (std::sin((1 - t) * angle) / s) + w * (std::sin(t * angle) / s);
    }
    return direction * (a + (b - a) * t);
}

void PulsateScale::Start() {
    changeTime = engine::Time::time();
    currentSpeedFactor = engine::Random::Range(speedFactorMin, speedFactorMax);
}

// Taken on each enabling, so that OnDisable restores the scale from before this run and not an
// older one.
void PulsateScale::OnEnable() { startScale = transform().localScale(); }

void PulsateScale::OnDisable() { transform().SetLocalScale(startScale); }

void PulsateScale::Update() {
    const double now = engine::Time::time();
    // The factor is in swings per second: at 2, a swing takes half a second. The value is left
    // unclamped because reaching 1 ends the swing below; Slerp clamps its own copy.
    const float t = static_cast<float>((now - changeTime) * currentSpeedFactor);
    engine::Vec3 scale;
    if (goingUp) {
        scale = Slerp(minScale, maxScale, t);
        // Turning by angle can carry a single axis past its end value, so each axis is held at the
        // limit. This expects minScale to be no larger than maxScale on each axis; an axis that
        // breaks this would sit at the limit.
        scale = {std::min(scale.x, maxScale.x), std::min(scale.y, maxScale.y), std::min(scale.z, maxScale.z)};
    } else {
        scale = Slerp(maxScale, minScale, t);
        scale = {std::max(scale.x, minScale.x), std::max(scale.y, minScale.y), std::max(scale.z, minScale.z)};
    }
    transform().SetLocalScale(scale);
    if (t >= 1) {
        changeTime = now;
        currentSpeedFactor = engine::Random::Range(speedFactorMin, speedFactorMax);
        goingUp = !goingUp;
    }
}

// ===== RepeatLocation ===============================================================================

void RepeatLocation::Update() {
    const Player* player = Player::instance;
    if (!player) return;
    const float p = player->transform().position().x;
    const engine::Vec3 here = transform().position();
    if (!spawned) {
        // With levelWidth 300 and this object at x = 600, the copy appears once the player reaches
        // 300, at x = 900 for repeatEveryXLoops 1. The original goes when he reaches 1200.
        if (p < here.x - levelWidth) return;
        spawned = true;
        engine::Object* copy = scene().Instantiate(object(), transform().parent());
        copy->SetName(object().name());
        copy->transform().SetPosition({here.x + levelWidth * static_cast<float>(repeatEveryXLoops), here.y, here.z});
        return;
    }
    if (p >= here.x + 2 * levelWidth) scene().Destroy(&object());
}

// The spawned flag is deliberately not carried over: a copy that took it would never place the
// next one, and the chain would end.
engine::Component* RepeatLocation::CopyTo(engine::Object& target) const {
    auto* copy = target.AddComponent<RepeatLocation>();
    copy->levelWidth = levelWidth;
    copy->repeatEveryXLoops = repeatEveryXLoops;
    return copy;
}

// ===== Robot ========================================================================================

void Robot::Start() {
    if (auto* anim = GetComponent<engine::Animator>()) anim->SetFloat(OFFSET_PARAMETER, engine::Random::Range(0.0f, 1.0f));
}

// ===== Shader animators =============================================================================

void ShaderColorAnimator::Start() { _material = OwnMaterial(*this); }

// Written every frame because the animation changes _value directly, without any call that could
// pass it on.
void ShaderColorAnimator::Update() {
    if (_material) _material->SetColor(_shaderVariable, _value);
}

void ShaderFloatAnimator::Start() { _material = OwnMaterial(*this); }

void ShaderFloatAnimator::Update() {
    if (_material) _material->SetFloat(_shaderVariable, _value);
}
