#pragma once
// The camera's shake. While the camera follower is on, the follower owns the camera's position
// and the shake adds to wherever it put the camera; while it is off, the shake works around the
// position the camera had when the shake was enabled and puts it back at the end.
#include "engine/Ref.h"
#include "shell/Parallax.h"
#include "shell/Shake.h"

class CameraShake : public Shake {
public:
    // The camera's follower; taken from its own object when not set.
    engine::Ref<Parallax> parallax;
    // Whether the follower was on when the shake was enabled.
    bool wasParallaxEnabled = false;

    void OnEnable() override;
    void Update() override;

private:
    bool IsFollowerOn() const { return parallax && parallax->enabled(); }
};
