#pragma once
// A character's layered body. This is the least form the shell needs so far; the fighter model
// fills in the body parts, equipment and animators.
#include <string>
#include <string_view>

#include "engine/Component.h"

class Paperdoll : public engine::Component {
public:
    ~Paperdoll() override = default;

    // Turn the body to face left or right.
    virtual void FaceLeft() { facingRight_ = false; }
    virtual void FaceRight() { facingRight_ = true; }
    bool IsFacingRight() const { return facingRight_; }
    // Rebuilds the body's list of animated parts after pieces were added or removed.
    virtual void UpdateAnimators() {}
    // Plays the animation state on every part of the body and records it as the current one.
    virtual void Play(std::string_view state) { currentAnimation = state; }

    std::string currentAnimation;

private:
    bool facingRight_ = true;
};
