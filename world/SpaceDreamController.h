#pragma once
// The dream level. This is the least form the start screen and the server client need so far: its
// checkpoints, kept in the save record as dreamIntroCheckpoint, and whether a resume may replace
// the dream's temporary player state. The story code fills in the level.
#include "engine/Singleton.h"

class SpaceDreamController : public engine::Singleton<SpaceDreamController> {
public:
    // At PRETEXT the dream level fades the camera in itself.
    enum class Checkpoint { PRETEXT = 0, BEGINNING = 1, AFTER_FIRE = 2, POWERED_UP = 3 };

    // `instance` is the scene's dream level; empty while none runs.

    // The dream has reached the point at which the server's player state may replace its own.
    bool reachedEnd = false;

    // True without a dream level, or once it has reached that point.
    static bool ShouldAllowResumeGame() { return !instance || instance->reachedEnd; }
};
