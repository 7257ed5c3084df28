#pragma once
// The dream level. This is the least form the server client needs so far: whether a resume may
// replace the dream's temporary player state. The story code fills in the level.
#include "engine/Singleton.h"

class SpaceDreamController : public engine::Singleton<SpaceDreamController> {
public:
    // `instance` is the scene's dream level; empty while none runs.

    // The dream has reached the point at which the server's player state may replace its own.
    bool reachedEnd = false;

    // True without a dream level, or once it has reached that point.
    static bool ShouldAllowResumeGame() { return !instance || instance->reachedEnd; }
};
