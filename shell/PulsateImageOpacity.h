#pragma once
// Fades one image, or every image on and under its object, out and in for ever over pulseTime
// seconds of game time each way, keeping their colours. It ends when the component is found
// disabled or inactive before a fade-out.
#include <vector>

#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

class PulsateImageOpacity : public engine::Component {
public:
    bool includeChildren = true;
    float pulseTime = 0.35f;
    std::vector<engine::Ref<engine::Image>> allImages;

    void Start() override;

private:
    static engine::Routine Pulse(engine::Ref<PulsateImageOpacity> self);
    static engine::Routine Fade(engine::Ref<PulsateImageOpacity> self, bool fadingOut);
    void SetAlpha(float alpha);
};
