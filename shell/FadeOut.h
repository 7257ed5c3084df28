#pragma once
// Takes its sprites from opaque to transparent over FadeTime each time it is enabled.
#include "shell/Fader.h"

class FadeOut : public Fader {
public:
    // Gathers its sprites if that was not done yet.
    void Initialise() {
        if (!HasGathered()) GatherRenderers();
    }
    void Start() override { Initialise(); }

protected:
    float OpacityAt(float clampedProgress) const override { return 1 - clampedProgress; }
    float EndOpacity() const override { return 0; }
};
