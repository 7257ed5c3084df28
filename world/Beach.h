#pragma once
// The beach's living backdrop: the tide that ebbs in three steps and then sends in a crashing
// wave, clouds drifting left across the sky, and gulls calling now and then.
#include <optional>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"

// Calm, a three-step ebb, the wave with its crash and foam while the seaweed bends, then the flood
// back to calm, over and over. Switched off, the water goes back to its calm height.
class BeachTideController : public engine::Component {
public:
    static constexpr int WAVE_FOAM_FRAME = 32;
    static constexpr int FOAM_GONE_FRAME = 15;
    static constexpr int FLOOD_FRAME = 49;
    static constexpr int EBB_STEPS = 3;
    static constexpr double EBB_STEP_SECONDS = 5;

    std::vector<engine::Ref<engine::Animator>> seaweeds;
    engine::Ref<engine::Animator> surface;
    engine::Ref<engine::Animator> surfaceBackground;
    engine::Ref<engine::Animator> waveFoam;
    engine::Ref<engine::AudioSource> audioSource;
    float delayBeforeStartingWaveCrashSound = 3.5f;
    engine::Ref<engine::SpriteRenderer> surfaceSprite;
    engine::Ref<engine::SpriteRenderer> foamSprite;
    int goneDown = 0;

    // The number after the last underscore of the sprite's name ("Surface_32" is 32); none for a
    // renderer without a sprite or a name that does not end so.
    static std::optional<int> GetFrameNumber(const engine::SpriteRenderer* renderer);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    engine::Routine DoStuff();
    engine::Routine PlayCrashSound();
    engine::Routine WaitForFrame(engine::Ref<engine::SpriteRenderer> renderer, int frame);
    template <typename Action>
    void ForEachSeaweed(Action action) {
        for (const engine::Ref<engine::Animator>& seaweed : seaweeds) {
            if (engine::Animator* a = seaweed.get()) action(*a);
        }
    }
    void MoveUp(float units);
    void SwitchFoamOff();

    bool taken_ = false;
    bool loggedUnnumbered_ = false;
    // A copy's parts, by their paths under the copy, until it wakes and finds them.
    struct CopiedPaths {
        std::vector<std::string> seaweeds;
        std::string surface, surfaceBackground, waveFoam, audioSource;
    };
    std::optional<CopiedPaths> copiedPaths_;
};

// A cloud drifting left; it goes once it has travelled its distance.
class Cloud : public engine::Component {
public:
    float speed = 5;
    // How far it drifts before it goes (the spawner sets it from where clouds are born).
    float travel = 33;

    void Update() override;

private:
    float travelled_ = 0;
};

// Sends clouds across the sky from 33 units right of itself, each a random picture at a random
// height and speed, one after another with random pauses, for as long as it is switched on.
class CloudSpawner : public engine::Component {
public:
    static constexpr float SPAWN_OFFSET_X = 33;

    float minY = 0;
    float maxY = 0;
    float minPause = 1;
    float maxPause = 1;
    float speedMin = 2;
    float speedMax = 5;
    std::string cloudSortingLayerName = "UI";
    int cloudSortOrder = 20;
    std::vector<engine::SpritePtr> cloudSprites;
    // How far a cloud drifts before it goes: by default back to above the spawner.
    float cloudTravel = SPAWN_OFFSET_X;

    void OnEnable() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    engine::Routine DoSpawnClouds();
};

// Each gull call sounds on its own timer, every 3 to 30 seconds of game time, through the player.
class SeagullSounds : public engine::Component {
public:
    std::vector<engine::AudioClipPtr> seagull;
    std::vector<double> nextPlayTimes;

    static double RandomTime();

    void Start() override;
    void Update() override;
    Component* CopyTo(engine::Object& target) const override;
};
