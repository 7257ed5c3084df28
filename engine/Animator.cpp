#include "engine/Animator.h"

#include "engine/Log.h"
#include "engine/Object.h"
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
    current_ = std::string(stateName);
    normalizedTime_ = normalizedTime < 0 ? 0 : normalizedTime;
}

void Animator::Update() {
    if (!controller || current_.empty()) return;
    const AnimatorController::State* state = controller->FindState(current_);
    if (!state) return;
    if (state->length <= 0) {
        normalizedTime_ = 1;
        return;
    }
    normalizedTime_ += Time::deltaTime() * speed / state->length;
    if (!state->loop && normalizedTime_ > 1) normalizedTime_ = 1;
    if (normalizedTime_ < 0) normalizedTime_ = 0;
}

}  // namespace engine
