#pragma once
// The trailer helper: switches for recording trailers that the live game reads on every attack,
// hit and death. This is the least form the fighters need so far: the three voice switches, each
// on unless the scene turns it off (ordinary play keeps them on), and whether new enemies are
// steered by hand. The hand controls, the music switches and the scripted trailer beats come with
// the trailer tools.
#include "combat/TrailerEnemies.h"
#include "engine/Singleton.h"

class TrailerHelper : public engine::Singleton<TrailerHelper>, public TrailerEnemies {
public:
    // `instance` is the scene's trailer helper; every scene with fighters holds one.

    // Melee attacks shout.
    bool enableAttackHaSounds = true;
    // A damaged fighter may play its hurt voice.
    bool enableHurtSounds = true;
    // A dying fighter plays its death voice.
    bool enableDeathSounds = true;
    // New enemies are steered by hand (off in ordinary play).
    bool usePlayerControlledEnemies = false;

    bool UsePlayerControlledEnemies() const override { return usePlayerControlledEnemies; }
    Enemy* AddTrailerEnemy(engine::Object& object) const override;

    void Awake() override { TrailerEnemies::current = this; }
    void OnDestroy() override {
        if (TrailerEnemies::current == this) TrailerEnemies::current = nullptr;
    }
};
