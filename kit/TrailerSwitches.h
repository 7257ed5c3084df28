#pragma once
// The voice switches a developer flips on the running scene while recording a trailer: attack
// shouts, hurt voices, death voices (and a boss's death echo). The fighters read them directly on
// every attack, hit and death. The scene's trailer helper carries them as its own fields and is
// `current` while it lives; a scene without one reads as ordinary play, every voice on.
struct TrailerSwitches {
    bool enableAttackHaSounds = true;
    bool enableHurtSounds = true;
    bool enableDeathSounds = true;

    static inline const TrailerSwitches* current = nullptr;

    static const TrailerSwitches& Current() {
        static const TrailerSwitches ordinaryPlay;
        return current ? *current : ordinaryPlay;
    }
};
