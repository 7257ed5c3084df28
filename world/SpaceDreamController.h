#pragma once
// The dream level. This is the least form the start screen, the server client and the fighters
// need so far: its checkpoints, kept in the save record as dreamIntroCheckpoint, whether a resume
// may replace the dream's temporary player state, whether the player's aura may burn and whether
// the player may die. The story code fills in the level.
#include "engine/Singleton.h"

class SpaceDreamController : public engine::Singleton<SpaceDreamController> {
public:
    // At PRETEXT the dream level fades the camera in itself.
    enum class Checkpoint { PRETEXT = 0, BEGINNING = 1, AFTER_FIRE = 2, POWERED_UP = 3 };

    // `instance` is the scene's dream level; empty while none runs.

    // The dream has reached the point at which the server's player state may replace its own.
    bool reachedEnd = false;
    // The player's aura toggle works without the usual power-up level (from the dream's power-up
    // on).
    bool allowPlayerAura = false;

    // The dream level's story lets the player fall (its ending); until then a blow never kills.
    bool allowPlayerDeath = false;

    // True without a dream level, or once it has reached that point.
    static bool ShouldAllowResumeGame() { return !instance || instance->reachedEnd; }
    // True while the combat screen stands in the dream zone, a dream level runs and it does not
    // let the player die.
    static bool ShouldPlayerBeInvincible();
    // True while a dream level runs and allows the player's aura.
    static bool ShouldPlayerHaveAura() { return instance && instance->allowPlayerAura; }
};
