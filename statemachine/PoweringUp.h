/*
 * Perform runs in two phases, chosen anew each frame by CanPowerUp. Below the ceiling it raises
 * the power and feeds the buzz, the drone's pitch and the shout; at the ceiling it fades the
 * outline and hands over to AdvanceStage, which walks the stages on one shared clock,
 * stageStartTime. Start must run first, as it creates the drone, saves the super hair's colour and
 * resets the clocks. CleanUp undoes the effects and is also called by Perform as the end step, so
 * it has to bear being run repeatedly.
 */
#pragma once
// The scripted powering-up of the opening scene: without input the fighter powers up from its
// base power to one and a half times it, with a shout typed letter by letter, a brightening
// outline, a drone whose pitch rises with the power and a flight buzz; then a fixed sequence of
// timed stages (the push, the golden aura, the hair standing up, three flashes, two flickers of
// the hair) that ends in the first transformation. Six stages also wait for the power to pass a
// fixed value; one that is not reached in time ends the sequence 3 s after its stage began.
//
// It never reports done: its owner leaves it once the transformation level is at least 1. Its
// name is "PoweringUp", so the fighter does not count as powering up (that is "ManagePowerUp").
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Audio.h"
#include "engine/Color32.h"
#include "engine/Decimal.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "fighters/Hair.h"
#include "shell/Prefabs.h"
#include "shell/ScrollingRichText.h"
#include "statemachine/PoweringUpBase.h"
#include "statemachine/RubbleContainer.h"
#include "statemachine/State.h"

template <typename T>
class PoweringUp : public State<T>, public PoweringUpBase {
public:
    enum class Stage {
        NORMAL = 0,
        PUSH = 1,
        GOLDEN_AURA = 2,
        HAIR_STANDS_UP = 3,
        FLASH_1 = 4,
        FLASH_2 = 5,
        FLASH_3 = 6,
        HAIR_FLICKER_1_START = 7,
        HAIR_FLICKER_1_END = 8,
        HAIR_FLICKER_2_START = 9,
        HAIR_FLICKER_2_END = 10,
        TRANSFORMED_1 = 11,
    };
    enum class HaaTextState { POWER_UP = 0, POWER_UP_DONE = 1, HIGH_POWER_UP = 2, HIGH_POWER_UP_DONE = 3 };

    static constexpr float DRONE_VOLUME = 0.35f;
    static constexpr float BUZZ_VOLUME = 0.3f;
    static constexpr float BUZZ_INTERVAL = 1.3f;
    // Seconds after the last stage (or a stage not reached) until the end step.
    static constexpr float END_WAIT = 3.0f;

    // The fraction of a power point not yet added, carried to the next frame.
    float leftovers = 0;
    // The buzz that PlayFlightSound repeats; powerUpHaSound is the clip the drone loops.
    engine::AudioClipPtr poweringUpSound;
    engine::AudioClipPtr powerUpHaSound;
    float lastFlySound = 0;
    float outlineBrightness = 0;
    // Share of the base power gained per second; it climbs during the first 1.5 s.
    float percentGainPerSecond = 0.02f;
    float startTime = 0;
    float maxPowerPercentage = POWER_UP_MAX;
    float lastHaCharacterTime = 0;
    Stage stage = Stage::NORMAL;
    // Set once the shout has been sent away, so that EndHa acts once per run.
    bool cleaningUpHas = false;
    // Both the stage waits and END_WAIT count from here.
    float stageStartTime = 0;
    // The super hair's own colour, saved in Start because the stages paint over it.
    engine::Color32 superHairColor;
    HaaTextState haaTextState = HaaTextState::POWER_UP;
    engine::Ref<engine::AudioSource> audio;

    std::string ToString() const override { return "PoweringUp"; }

    bool CanPowerUp(const T& source) const { return source.GetPowerPercentage() < maxPowerPercentage; }
    bool IsHighPoweringUp(const T& /*source*/) const { return false; }

    void Start(T& source) override {
        source.Play(POWER_UP_ANIM);
        const Prefabs* prefabs = Prefabs::instance;
        poweringUpSound = prefabs ? prefabs->powerUpBuzzSound : nullptr;
        powerUpHaSound = prefabs ? prefabs->powerUpDroneSound : nullptr;
        if (engine::AudioSource* drone = source.object().template AddComponent<engine::AudioSource>()) {
            drone->volume = DRONE_VOLUME;
            drone->clip = powerUpHaSound;
            drone->loop = true;
            if (prefabs) drone->outputAudioMixerGroup = prefabs->sfxAudioGroup;
            audio = drone;
        }
        const float now = Now();
        outlineBrightness = 0;
        leftovers = 0;
        startTime = now;
        cleaningUpHas = false;
        stage = Stage::NORMAL;
        // Set ahead of the clock, so the first letter comes a little over 0.3 s after the start
        // (0.2 plus HAAA_TEXT_SPEED).
        lastHaCharacterTime = now + 0.2f;
        stageStartTime = now;
        percentGainPerSecond = 0.02f;
        haaTextState = HaaTextState::POWER_UP;
        maxPowerPercentage = POWER_UP_MAX;
        if (source.haaaText) source.haaaText->ClearText();
        RubbleContainer::Create(source);
        // Must be read before any stage tints the super hair, or the tint would be restored as its
        // own colour.
        if (const engine::SpriteRenderer* super = SuperHair(source)) superHairColor = engine::Color32::FromColor(super->color);
        // A fighter already at the ceiling gets no drone here; its first Perform goes straight to
        // PUSH.
        if (CanPowerUp(source)) {
            UpdateAudioPitch(source);
            if (engine::AudioSource* drone = audio.get()) drone->Play();
        }
    }

    void CleanUp(T& source) override {
        if (engine::AudioSource* drone = audio.get()) {
            drone->Stop();
            drone->scene().Destroy(drone);
        }
        // A repeated CleanUp then skips the drone that is already destroyed.
        audio = nullptr;
        outlineBrightness = 0;
        source.SetWhiteOutlineBrightness(0);
        // The drone, outline and shout are ended before the return below, so they end for a
        // transformed fighter too.
        EndHa(source);
        // A transformed fighter keeps its super hair and aura.
        if (source.activeSoulFistLevel != 0 || source.activeTransformationLevel != 0) return;
        if (Hair* hair = source.hair.get()) {
            hair->ShowNormal();
            if (engine::SpriteRenderer* super = hair->superHair.get()) super->color = superHairColor.ToColor();
        }
        source.DisableAura();
    }

    // --- The steps of a frame.
    void IncreasePower(T& source) {
        const float dt = engine::Time::deltaTime();
        // The gain follows the base power, not the current one, so growth does not compound.
        const float gain = source.basePowerLevel.ToSingle() * percentGainPerSecond * dt;
        const float total = leftovers + gain;
        // Only whole points are added. With a base of 100, a rate of 0.02 and frames of 0.02 s,
        // each frame gains 0.04, so a point arrives after about 25 frames; without the carry it
        // never would.
        const float whole = std::floor(total);
        if (whole >= 1) source.powerLevel = source.powerLevel + engine::Decimal(static_cast<long long>(whole));
        leftovers = total - whole;
        // Full brightness takes 4 s; the fade in Perform runs four times as fast.
        outlineBrightness = std::min(outlineBrightness + dt * 0.25f, 1.0f);
        source.SetWhiteOutlineBrightness(outlineBrightness);
        UpdatePowerGainSpeed(source);
    }
    void UpdatePowerGainSpeed(T& /*source*/) {
        // The rate rises from 0.02 to about 0.05 in 1.5 s and then stays, so going from 100 % to
        // 150 % takes roughly 10.5 s.
        if (Now() - startTime < 1.5f) percentGainPerSecond += engine::Time::deltaTime() * 0.02f;
    }
    void PlayFlightSound(T& source) {
        const float now = Now();
        // Start does not reset lastFlySound, so the interval also holds across a restart.
        if (lastFlySound >= now - BUZZ_INTERVAL) return;
        source.PlaySound(poweringUpSound, BUZZ_VOLUME, 1);
        lastFlySound = now;
    }
    void UpdateAudioPitch(T& source) {
        engine::AudioSource* drone = audio.get();
        if (!drone) return;
        // At 100 % or less the pitch is 0.99; at 125 % t is 0.5 and the pitch 1.155; from 150 % it
        // stays at 1.32.
        const float t = (source.GetPowerPercentage() - 100) / (POWER_UP_MAX - 100);
        drone->SetPitch(t >= 0 ? 2.2f * (0.45f + 0.15f * std::min(t, 1.0f)) : 2.2f * 0.45f);
    }
    void AddHaLetters(T& source) {
        if (haaTextState == HaaTextState::POWER_UP_DONE || !source.haaaText) return;
        const int n = source.haaaText->Length();
        const float now = Now();
        if (n > 11 || now - lastHaCharacterTime <= HAAA_TEXT_SPEED) return;
        lastHaCharacterTime = now;
        // n is the length before this letter: 0 gives "H", 1 to 8 give eight "a", 9 to 11 give
        // three dots, and the twelfth character closes the shout.
        const char* letter = n == 0 ? "H" : n <= 8 ? "a" : ".";
        source.haaaText->AddCharacter(letter, HaColorText(), LITTLE_HA_SIZE);
        if (n == 11) haaTextState = HaaTextState::POWER_UP_DONE;
    }
    void EndHa(T& source) {
        // Perform calls this when the ceiling is reached and CleanUp calls it again; the flag
        // keeps the scroll from restarting.
        if (cleaningUpHas) return;
        cleaningUpHas = true;
        if (source.haaaText) source.haaaText->ScrollTextAway(HAAA_TEXT_SPEED);
    }
    void UpdateSuperHairColor(T& source, bool isSuper) {
        engine::SpriteRenderer* super = SuperHair(source);
        if (!super) return;
        // Either the saved super colour, or the main hair's colour so that the raised hair still
        // looks ordinary.
        if (isSuper) {
            super->color = superHairColor.ToColor();
        } else if (const engine::SpriteRenderer* main = source.hair->mainHair.get()) {
            super->color = main->color;
        }
    }

protected:
    void Perform(T& source) override {
        if (CanPowerUp(source)) {
            PlayFlightSound(source);
            IncreasePower(source);
            UpdateAudioPitch(source);
            AddHaLetters(source);
            return;
        }
        outlineBrightness = std::max(outlineBrightness - engine::Time::deltaTime(), 0.0f);
        source.SetWhiteOutlineBrightness(outlineBrightness);
        const float now = Now();
        // Runs once per run, on the first frame at the ceiling; the stage does not return to
        // NORMAL until Start.
        if (stage == Stage::NORMAL) {
            source.Play(POWER_UP_ANIM);
            EndHa(source);
            if (engine::AudioSource* drone = audio.get()) drone->Stop();
            stage = Stage::PUSH;
            stageStartTime = now;
        }
        // An active soul fist holds the stages while the outline goes on fading. stageStartTime is
        // left alone, so the held time still counts towards the waits.
        if (source.activeSoulFistLevel != 0) return;
        // Must come before the end check: PUSH waits as long as END_WAIT, and only a stage change
        // resets the clock in time.
        AdvanceStage(source, now);
        // The stage is not changed here, so this repeats every frame until a stage advances or the
        // state is left.
        if (now - stageStartTime > END_WAIT) {
            source.Play(POWER_UP_ANIM);
            CleanUp(source);
        }
    }

private:
    static float Now() { return static_cast<float>(engine::Time::time()); }

    static engine::SpriteRenderer* SuperHair(T& source) {
        Hair* hair = source.hair.get();
        return hair ? hair->superHair.get() : nullptr;
    }

    // Strictly above: exactly 700000 does not pass PUSH, whereas PowerAtLeast accepts its exact
    // value.
    bool PowerAbove(const T& source, double value) const { return source.powerLevel > engine::Decimal(static_cast<long long>(value)); }
    bool PowerAtLeast(const T& source, double value) const { return source.powerLevel >= engine::Decimal(static_cast<long long>(value)); }

    // At most one stage a frame: the current stage's wait and power condition, then its actions.
    void AdvanceStage(T& source, float now) {
        // Taken once, before any change of stage, so a long frame cannot skip through several
        // stages. The waits add up to 10.2 s from PUSH to the transformation at the shortest.
        const float in = now - stageStartTime;
        const auto move = [&](Stage next) {
            stage = next;
            // The same now is used by the end check in Perform, which therefore sees 0 s elapsed
            // after a move.
            stageStartTime = now;
        };
        switch (stage) {
            case Stage::PUSH:
                // On the first frame past 3 s the power must already be above the value, or the
                // end step runs in that same frame.
                if (in > 3.0f && PowerAbove(source, 700000)) {
                    move(Stage::GOLDEN_AURA);
                    if (engine::AudioSource* drone = audio.get()) {
                        // Stays at this pitch, as UpdateAudioPitch runs only below the ceiling.
                        drone->SetPitch(0.6f);
                        drone->Play();
                    }
                    source.ActivateAura(Character::AuraType::SUPER);
                    source.Play(HIGH_POWER_UP_ANIM);
                }
                break;
            case Stage::GOLDEN_AURA:
                // The power has between 2 s and 3 s of this stage to qualify before the end step.
                if (in > 2.0f && PowerAtLeast(source, 780000)) {
                    move(Stage::HAIR_STANDS_UP);
                    if (Hair* hair = source.hair.get(); hair && hair->superHair) {
                        hair->ShowSuper();
                        // Shows the raised shape in the ordinary colour; the super colour is kept
                        // for the flickers.
                        UpdateSuperHairColor(source, false);
                    }
                }
                break;
            case Stage::HAIR_STANDS_UP:
                if (in > 2.0f && PowerAtLeast(source, 840000)) {
                    move(Stage::FLASH_1);
                    source.Flash(0.1f);
                }
                break;
            case Stage::FLASH_1:
                if (in > 1.0f) {
                    move(Stage::FLASH_2);
                    source.Flash(0.1f);
                }
                break;
            case Stage::FLASH_2:
                if (in > 0.5f) {
                    move(Stage::FLASH_3);
                    source.Flash(0.1f);
                }
                break;
            case Stage::FLASH_3:
                // The super colour shows for just over 0.3 s, until the next stage takes it back.
                if (in > 0.1f && PowerAtLeast(source, 900000)) {
                    move(Stage::HAIR_FLICKER_1_START);
                    UpdateSuperHairColor(source, true);
                }
                break;
            case Stage::HAIR_FLICKER_1_START:
                if (in > 0.3f) {
                    move(Stage::HAIR_FLICKER_1_END);
                    UpdateSuperHairColor(source, false);
                }
                break;
            case Stage::HAIR_FLICKER_1_END:
                if (in > 0.5f && PowerAtLeast(source, 950000)) {
                    move(Stage::HAIR_FLICKER_2_START);
                    source.Flash(0.1f);
                    UpdateSuperHairColor(source, true);
                }
                break;
            case Stage::HAIR_FLICKER_2_START:
                if (in > 0.3f) {
                    move(Stage::HAIR_FLICKER_2_END);
                    source.Flash(0.1f);
                    UpdateSuperHairColor(source, false);
                }
                break;
            case Stage::HAIR_FLICKER_2_END:
                // This state raises the power only up to 150 %, so on its own it gets here with a
                // base of about 667,000 or more.
                if (in > 0.5f && PowerAtLeast(source, 1000000)) {
                    move(Stage::TRANSFORMED_1);
                    source.Flash(0.5f);
                    // Restores the saved colour for good, since CleanUp leaves the hair alone once
                    // the fighter is transformed.
                    UpdateSuperHairColor(source, true);
                    source.SetTransformation(1, engine::Decimal(1));
                    if (engine::AudioSource* drone = audio.get()) drone->Stop();
                }
                break;
            // TRANSFORMED_1 has nothing to wait for; 3 s later the end step in Perform follows.
            default: break;
        }
    }
};
