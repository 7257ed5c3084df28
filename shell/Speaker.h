#pragma once
// What a speech bubble needs of whoever speaks: his object (the bubble follows it) and whether
// he is still standing. Every fighter is one.
namespace engine {
class Component;
}

class Speaker {
public:
    virtual ~Speaker() = default;
    // The speaker's component, whose object the bubble follows and whose lifetime it watches.
    virtual engine::Component& SpeakerComponent() = 0;
    virtual float SpeakerHealth() const = 0;
};
