#pragma once
// Takes its sprites from transparent to opaque over FadeTime each time it is enabled.
#include "shell/Fader.h"

class FadeIn : public Fader {
public:
    // Gathers its sprites afresh.
    void Start() override { GatherRenderers(); }

protected:
    float OpacityAt(float clampedProgress) const override { return clampedProgress; }
    float EndOpacity() const override { return 1; }
};
