#pragma once
// The common part of FadeIn and FadeOut: a component that takes the alpha of every sprite on its
// object and the object's children from a start value to an end value over FadeTime seconds of
// game time, each time it is enabled. Only alpha changes; colour channels are left alone.
//
// Per frame while enabled: the opacity shown is the one for progress as it was before this
// frame's step, so the first frame after enabling shows the start value exactly. Once progress
// has reached 1 the next frame shows the end value and, with DestroyOnFinish, destroys the object.
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"

class Fader : public engine::Component {
public:
    std::vector<engine::Ref<engine::SpriteRenderer>> renderers;
    float FadeTime = 0.4f;
    bool DestroyOnFinish = true;
    // Fraction of the fade done: 0 when enabled, 1 or more when finished.
    float progress = 0;

    // Sets the alpha of every gathered sprite (gathering them first if that was not done yet).
    // Not clamped: values past 1 are markers (a finished fade to black is 100). Sprites that no
    // longer exist are skipped.
    void SetAllOpacity(float opacity);
    bool IsFinished() const { return progress >= 1; }

    void OnEnable() override { progress = 0; }
    void Update() override;

protected:
    // The opacity at a progress between 0 and 1, and at the end.
    virtual float OpacityAt(float clampedProgress) const = 0;
    virtual float EndOpacity() const = 0;
    // Takes the sprites of this object and of all its children.
    void GatherRenderers();
    bool HasGathered() const { return gathered_; }

private:
    bool gathered_ = false;
};
