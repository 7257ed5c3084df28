#pragma once
// Animators: a controller names the states (each a clip with a length, a loop flag and the sprite
// frames it shows); an Animator plays one state at a time and advances its normalised time with
// game time x speed. Switching to another state blends into it over the controller's transition
// time; meanwhile the animator is in transition.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Sprite.h"

namespace engine {

struct AnimatorController {
    struct State {
        std::string name;
        float length = 1;  // seconds of the state's clip
        bool loop = true;
        // The sprites shown one after another over one pass through the clip, in equal shares;
        // none leaves the object's sprite as it is.
        std::vector<SpritePtr> frames;
    };

    std::string name;
    std::vector<State> states;
    // Seconds of blending when the animator switches to another state; 0 switches at once.
    float transitionDuration = 0;

    const State* FindState(std::string_view stateName) const;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

class Animator : public Component {
public:
    AnimatorControllerPtr controller;
    // Playback speed; 0 freezes the current state where it is.
    float speed = 1;

    // Switches to the named state from its start. Playing the state that already plays leaves it
    // running; pass a normalised time to restart it there instead (at once, without blending). A
    // name the controller does not have (or a missing controller) logs a warning and changes
    // nothing.
    void Play(std::string_view stateName, float normalizedTime = -1);

    // The state now playing (the one being blended into during a transition); empty before the
    // first Play.
    const std::string& currentState() const { return current_; }
    // Time in the state as a fraction of its clip's length: grows past 1 (each whole number is one
    // pass through the clip); a state that does not loop holds at 1.
    float normalizedTime() const { return normalizedTime_; }
    bool IsInState(std::string_view stateName) const { return current_ == stateName; }
    // True while blending into the current state from the one before.
    bool IsInTransition() const { return transitionLeft_ > 0; }

    // Named number parameters the controller's owner reads ("Offset"); 0 for one never set.
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    float GetFloat(const std::string& name) const {
        auto it = floats_.find(name);
        return it == floats_.end() ? 0.0f : it->second;
    }
    // Seconds of the clip of the state now playing; 0 before the first Play.
    float CurrentStateLength() const;

    void Update() override;
    Component* CopyTo(Object& target) const override;

private:
    // Shows the current state's frame on the object's sprite renderer.
    void ShowFrame();

    std::string current_;
    std::map<std::string, float> floats_;
    float normalizedTime_ = 0;
    float transitionLeft_ = 0;
};

}  // namespace engine
