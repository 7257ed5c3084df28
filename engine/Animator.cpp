/*
 * Plays one named state at a time and shows it by swapping the sprite on the object's renderer.
 * Play picks the state, Update moves its normalised time on, and both end in ShowFrame, which
 * turns that time into a frame. The transition is only a countdown: frames of the old and new
 * state are not mixed.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"

namespace engine {

const AnimatorController::State* AnimatorController::FindState(std::string_view stateName) const {
    for (const State& s : states) {
        if (s.name == stateName) return &s;
    }
    return nullptr;
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
    if (!controller || !controller->FindState(stateName)) {
        Log::Warning("Animator: " + object().name() + " has no state " + std::string(stateName));
        return;
    }
    if (current_ == stateName && normalizedTime < 0) return;
    // Only a plain Play from an earlier state blends. The first Play, or one given an explicit
    // time, sets the countdown to 0, which also cancels a transition under way.
    const bool blend = normalizedTime < 0 && !current_.empty() && controller->transitionDuration > 0;
    transitionLeft_ = blend ? controller->transitionDuration : 0;
    current_ = std::string(stateName);
    normalizedTime_ = normalizedTime < 0 ? 0 : normalizedTime;
    ShowFrame();
}

void Animator::Update() {
    if (!controller || current_.empty()) return;
    const AnimatorController::State* state = controller->FindState(current_);
    if (!state) return;
    if (transitionLeft_ > 0) transitionLeft_ = std::max(0.0f, transitionLeft_ - Time::deltaTime() * speed);
    // A clip without length would divide by zero below, so it counts as finished at once.
    if (state->length <= 0) {
        normalizedTime_ = 1;
    } else {
        normalizedTime_ += Time::deltaTime() * speed / state->length;
        if (!state->loop && normalizedTime_ > 1) normalizedTime_ = 1;
        if (normalizedTime_ < 0) normalizedTime_ = 0;
    }
    ShowFrame();
}

void Animator::ShowFrame() {
    const AnimatorController::State* state = controller ? controller->FindState(current_) : nullptr;
    if (!state || state->frames.empty()) return;
    auto* renderer = object().GetComponent<SpriteRenderer>();
    if (!renderer) return;
    const int count = static_cast<int>(state->frames.size());
    // A finished clip that does not loop holds its last frame.
    const float pass = normalizedTime_ >= 1 && !state->loop ? 0.999999f : normalizedTime_ - std::floor(normalizedTime_);
    // With 4 frames, a looping time of 2.6 leaves a pass of 0.6 and shows frame 2; a finished clip
    // that does not loop gives 3.99 and shows frame 3.
    const int index = std::clamp(static_cast<int>(pass * static_cast<float>(count)), 0, count - 1);
    renderer->sprite = state->frames[static_cast<std::size_t>(index)];
}

float Animator::CurrentStateLength() const {
    if (!controller || current_.empty()) return 0;
    const AnimatorController::State* state = controller->FindState(current_);
    return state ? state->length : 0;
}

Component* Animator::CopyTo(Object& target) const {
    auto* copy = target.AddComponent<Animator>();
    copy->controller = controller;
    copy->floats_ = floats_;
    copy->speed = speed;
    copy->current_ = current_;
    copy->normalizedTime_ = normalizedTime_;
    copy->transitionLeft_ = transitionLeft_;
    return copy;
}

}  // namespace engine
