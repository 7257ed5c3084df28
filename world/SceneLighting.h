#pragma once
// The scenery's lighting: the level's ambient light with the glow of every aura on screen, point
// lights that dim where they overlap or where the ambient light is bright, and lightning that
// flashes the whole scene now and then with thunder after it.
#include <vector>

#include "engine/Audio.h"
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Light2D.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

class Aura;

// Sets the scene's ambient light when switched on, brightened by the mean colour of the auras that
// burn. In the planet-patrol zone it may use its alternate light and weight. Something else may
// hold the ambient light for a while (the dream's burning farm holds black): meanwhile the light
// is not written, auras or not. Switched off, the changer in charge leaves plain white.
class ChangeAmbientLight : public engine::Component {
public:
    engine::Color32 light{255, 255, 255, 255};
    bool useAlternatePpLight = false;
    engine::Color32 alternatePpLight{255, 255, 255, 255};
    float auraLightMod = 0;
    float auraLightModPp = 0;

    // Auras tell of themselves here (through their events) each time they switch on or off.
    static void OnAuraEnabled(Aura& aura);
    static void OnAuraDisabled(Aura& aura);
    // Re-lights the scene from the most recently enabled changer, when it is still on.
    static void ForceUpdate();
    static ChangeAmbientLight* currentInstance();
    static std::size_t ActiveAuraCount();

    // Puts the ambient light at the colour and keeps it there until released, or until the holder
    // is switched off or gone: no aura, changer or lightning writes it meanwhile. Releasing writes
    // nothing; the holder puts back what it saved.
    static void HoldAmbientLight(engine::Color colour, engine::Component& holder);
    static void ReleaseAmbientLight();
    static bool IsAmbientLightHeld();

    void UpdateLight();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    bool UsesPlanetPatrolLight() const;
};

// Keeps overlapping point lights from adding up to a glare and dims its light as the ambient light
// grows bright. Every other light is counted at its undimmed intensity, so the result does not
// depend on which demultiplier runs first.
class LightDemultiplier : public engine::Component {
public:
    static constexpr double LIGHT_CACHE_SECONDS = 60;
    static constexpr float AMBIENT_DIM_START = 0.3f;
    static constexpr float MAX_AMBIENT_DIM = 0.8f;

    float startIntensity = 0;
    engine::Ref<engine::Light2D> light;

    // The lights every demultiplier weighs, refreshed at most once a minute of real time unless
    // forced (each enabling forces it).
    static void UpdateLightCache(bool force);
    static double lastLightCacheTime();
    static const std::vector<engine::Ref<engine::Light2D>>& lights();
    static float GetApproximateAmbientIntensity();
    // What the other light adds up to here: its intensity before any dimming.
    static float UndimmedIntensity(const engine::Light2D& other);

    void Start() override;
    void OnEnable() override;
    void Update() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    bool started_ = false;
};

// Flashes the scene's ambient light now and then, with thunder rolling after each flash.
class Lightning : public engine::Component {
public:
    static constexpr float DOUBLE_STRIKE_CHANCE = 20;

    engine::AudioClipPtr thunderSound;
    float thunderVolume = 1;
    float peakFlashIntensity = 0.85f;
    float minCooldown = 8;
    float maxCooldown = 35;
    float minThunderPitch = 0.85f;
    float maxThunderPitch = 1.15f;

    // Thunder right after the flash is loud (1.2 x), half a second or more after it soft (0.8 x);
    // a short flash thunders high, a long one low.
    float ThunderVolume(float delay) const;
    float ThunderPitch(float flashDuration) const;

    // The level's own ambient light times (1 + intensity); nothing in the planet-patrol zone or
    // while the ambient light is held.
    void SetIntensity(float currentIntensity);

    void OnEnable() override;
    void OnDisable() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    engine::Routine StrikeLoop();
    engine::Routine DoStrike(float flashDuration, float thunderDelay);
    engine::Routine DoPlayThunder(float flashDuration, float thunderDelay);
};
