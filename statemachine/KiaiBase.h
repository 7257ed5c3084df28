#pragma once
// What every kiai shares whatever its fighter type: its numbers, the breakpoint table that turns
// the power ratio into reach, stun and block break, and the block breaks it announces.
#include "engine/Event.h"

class KiaiBase {
public:
    static constexpr int KI_COST = 6;
    // Push speed in units per second at zero distance.
    static constexpr float MAX_SPEED = 150;
    // Reach of the blast reflection; the machines' incoming-blast test uses the same value.
    static constexpr float BLAST_REFLECT_RANGE = 30;
    // The body animation frame of the burst.
    static constexpr int BURST_FRAME = 85;
    // The push is measured from this far in front of the fighter.
    static constexpr float PUSH_ORIGIN_AHEAD = 20;
    // A shadow kick running into the kiai within this distance is stopped.
    static constexpr float SHADOW_KICK_STOP_DISTANCE = 15;
    // The share of the push a block that holds still lets through.
    static constexpr float BLOCKED_PUSH_SHARE = 0.15f;
    // A slow break waits for this share of the kiai animation.
    static constexpr float SLOW_BREAK_ANIM_TIME = 0.6f;
    static constexpr int SHOUT_SIZE = 24;
    static constexpr float SHOUT_SHAKE = 0.7f;
    static constexpr float SHOUT_SCROLL_AWAY_LETTER_TIME = 0.2f;

    // Stored as their integer values.
    enum class SpecialBehaviour { BLOW_AWAY = 0, BREAK_BLOCK_FAST = 1, BREAK_BLOCK_SLOW = 2, NONE = 3 };

    // What the burst does at a power ratio (the kiai's fighter over its target).
    struct Breakpoint {
        SpecialBehaviour behaviour;
        float hurtTime;
        float range;
    };
    static Breakpoint BreakpointFor(float ratio);

    // The player's kiai broke a block (the achievement tracker counts it). Cleared with the scene.
    // (Defined beside its reset, so that whatever uses it also links the reset.)
    static engine::Event<> onBlockBroken;
};
