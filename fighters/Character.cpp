#include "fighters/Character.h"

#include <cmath>
#include <exception>
#include <limits>

#include "engine/Canvas.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "fighters/Aura.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "shell/Menu.h"
#include "shell/Prefabs.h"
#include "shell/ScrollingRichText.h"

namespace {

[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { Character::onBlockBroken.Clear(); });

// How long a pitched copy outlives its clip, so the tail is never cut.
constexpr float PITCHED_COPY_GRACE = 0.2f;
// Stamina regenerates in ticks of this much real time.
constexpr float STAMINA_TICK = 0.25f;
// Ki rises by one every this many seconds of real time (divided by the fighter's ki modifier).
constexpr float KI_TICK = 3;
// Stamina per second by whether the fighter is puffing and the player is engaged.
constexpr float REGEN_PUFFING = 20, REGEN_PUFFING_ENGAGED = 16, REGEN_NORMAL = 14, REGEN_NORMAL_ENGAGED = 10;
// The puffing animation's frame on which the puffing voice plays.
constexpr int PUFF_SOUND_FRAME = 61;

bool PlayerIsEngaged() { return Player::instance && Player::instance->IsEngagedWithEnemy(); }

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Equal within a millionth of the larger magnitude (or a few of the smallest floats near 0).
bool Approximately(float a, float b) {
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     std::numeric_limits<float>::min() * 8);
    return std::fabs(b - a) < tolerance;
}

}  // namespace

engine::AudioSource* Character::PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch) {
    if (!clip) return nullptr;
    engine::AudioSource* source = audioSource.get();
    if (!source) source = GetComponent<engine::AudioSource>();
    if (!source) source = object().AddComponent<engine::AudioSource>();
    if (pitch == 1) {
        source->PlayOneShot(clip, volume);
        return nullptr;
    }
    // A copy, so the pitch does not bend whatever else the fighter's own source is playing.
    engine::Object* copyObject = scene().CreateObject(object().name() + " sound");
    copyObject->transform().SetPosition(transform().position());
    auto* copy = copyObject->AddComponent<engine::AudioSource>();
    copy->volume = source->volume;
    copy->outputAudioMixerGroup = source->outputAudioMixerGroup;
    copy->SetPitch(pitch);
    copy->PlayOneShot(clip, volume);
    scene().Destroy(copyObject, clip->length + PITCHED_COPY_GRACE);
    return copy;
}

engine::Decimal Character::GetEffectivePowerLevel() const {
    // Percent first, so a stamina of exactly 60 of 100 is 60 and not a hair above it.
    const double percent = maxStamina > 0 ? static_cast<double>(stamina) * 100 / maxStamina : 0;
    // Exact decimal factors, so a full-stamina power level comes back unchanged.
    static const engine::Decimal F97 = engine::Decimal::Parse("0.97"), F95 = engine::Decimal::Parse("0.95"),
                                 F93 = engine::Decimal::Parse("0.93"), F90 = engine::Decimal::Parse("0.90"),
                                 F87 = engine::Decimal::Parse("0.87");
    if (percent > 70) return powerLevel;
    if (percent > 60) return powerLevel * F97;
    if (percent > 50) return powerLevel * F95;
    if (percent > 40) return powerLevel * F93;
    if (percent > 30) return powerLevel * F90;
    return powerLevel * F87;
}

float Character::GetPowerPercentage() const {
    // A fighter without a base power has no share of it to show.
    const float base = basePowerLevel.ToSingle();
    if (!(base > 0)) return 0;
    return powerLevel.ToSingle() / base * 100;
}

float Character::GetEffectiveMaxStamina() const {
    const float healthShare = maxHealth > 0 ? health / maxHealth : 0;
    return std::max(0.0f, maxStamina * std::max(healthShare, 0.3f));
}

void Character::ReduceStamina(float amount, float noRegenTime) {
    const float r = ModStaminaReductionAmount(amount);
    stamina = std::clamp(stamina - r, 0.0f, GetEffectiveMaxStamina());
    AddNoStaminaRegenTime(noRegenTime, noRegenTime);
}

void Character::AddNoStaminaRegenTime(float amount, float limit) {
    if (noStaminaRegenTime >= limit) return;
    const float t = noStaminaRegenTime + amount;
    if (t > limit) {
        noStaminaRegenTime = limit;
    } else {
        noStaminaRegenTime = std::min(t, MAX_NO_STAMINA_REGEN_TIME);
    }
}

bool Character::IsPuffing() const {
    return stamina <= 25 && (intendedAnimation == "Exhausted" || intendedAnimation == "ArmsIdle");
}

float Character::GetStaminaRegenAmount(float tickTime) {
    const std::string state = GetStateName();
    if (state == "Block" || Contains(state, "GutBlender") || Contains(state, "PoweringUp") || Contains(state, "Hurt")) {
        return 0;
    }
    const bool engaged = PlayerIsEngaged();
    const bool puffing = IsPuffing() && stamina <= 25;
    const float rate = puffing ? (engaged ? REGEN_PUFFING_ENGAGED : REGEN_PUFFING)
                               : (engaged ? REGEN_NORMAL_ENGAGED : REGEN_NORMAL);
    return rate * tickTime;
}

bool Character::AllowRegeneration() {
    const bool socialOpen = FighterWorld::current && FighterWorld::current->IsSocialScreenOpen();
    if (Menu::IsOpen() || socialOpen) return !PlayerIsEngaged();
    return true;
}

void Character::Start() {
    Paperdoll::Start();
    if (!canvas) canvas = engine::Ref<engine::Canvas>(object().GetComponentInChildren<engine::Canvas>(true));
    const Voice* chosen = VoiceManager::GetVoice(voiceType);
    if (chosen && chosen->talkingOnly) chosen = VoiceManager::GetVoice(VoiceManager::VoiceType::ENEMY);
    voice = chosen ? *chosen : Voice{};
    if (canvas && !haaaText) {
        if (engine::Transform* shout = canvas->transform().Find("HaaaText")) {
            haaaText = engine::Ref<ScrollingRichText>(shout->object().GetComponent<ScrollingRichText>());
        }
    }
    audioSource = engine::Ref<engine::AudioSource>(object().GetComponentInChildren<engine::AudioSource>(true));
    if (!energyAnchorHolder) {
        if (engine::Transform* holder = transform().Find("EnergyAnchorHolder")) {
            energyAnchorHolder = engine::Ref<engine::Object>(&holder->object());
            const auto anchor = [holder](const char* name) {
                engine::Transform* t = holder->Find(name);
                return engine::Ref<engine::Object>(t ? &t->object() : nullptr);
            };
            blastAnchor = anchor("BlastAnchor");
            beamAnchor = anchor("BeamAnchor");
            waveChargeAnchor = anchor("WaveChargeAnchor");
            waveFireAnchor = anchor("WaveFireAnchor");
        }
    }
    if (Prefabs::instance) {
        const auto overlay = [this](const engine::TemplateOf<engine::SpriteRenderer>& from) {
            if (!from) return engine::Ref<engine::SpriteRenderer>();
            engine::SpriteRenderer* made = from.Instantiate(scene(), &transform());
            if (made) made->SetEnabled(false);
            return engine::Ref<engine::SpriteRenderer>(made);
        };
        bloody1 = overlay(Prefabs::instance->bloody1);
        bloody2 = overlay(Prefabs::instance->bloody2);
    }
    UpdateAnimators();
    baseAuraColourOuter = auraColourOuter;
    baseAuraColourInner = auraColourInner;
}

void Character::OnEnable() {
    Paperdoll::OnEnable();
    staminaRoutine_.Stop();
    kiRoutine_.Stop();
    drainRoutine_.Stop();
    staminaRoutine_ = StartRoutine(StaminaRegeneration());
    kiRoutine_ = StartRoutine(KiRegeneration());
    drainRoutine_ = StartRoutine(SoulFistDrain());
}

void Character::OnDisable() {
    staminaRoutine_.Stop();
    kiRoutine_.Stop();
    drainRoutine_.Stop();
    Paperdoll::OnDisable();
}

void Character::OnDestroy() {
    DisableAura();
    Paperdoll::OnDestroy();
}

void Character::Update() {
    if (powerOverride > 0) {
        try {
            basePowerLevel = engine::Decimal(powerOverride);
            powerLevel = basePowerLevel;
        } catch (const std::exception&) {
            engine::Log::Error("Character: the power override of " + object().name() + " is out of range; it is ignored");
        }
        powerOverride = 0;
    }

    // Cooldowns, hurt time and time-in-state stand still while a menu holds the fight, and keep
    // running on real time while game time is stopped.
    const bool allowed = AllowRegeneration();
    const float scale = engine::Time::timeScale();
    float shift = 0;
    if (!allowed && scale == 1) shift = engine::Time::deltaTime();
    if (allowed && scale == 0) shift = -engine::Time::unscaledDeltaTime();
    if (shift != 0) {
        for (float* t : {&blastCooldownEndTime, &beamCooldownEndTime, &waveCooldownEndTime, &waveFistCooldownEndTime,
                         &gutBlenderCooldownEndTime, &thousandFangCooldownEndTime, &shadowKickCooldownEndTime,
                         &stopHurtinTime, &lastStateChangeTime}) {
            *t += shift;
        }
    }

    if (IsPuffing()) {
        if (GetCurrentFrameNumber() == PUFF_SOUND_FRAME) {
            if (puffSoundDue) {
                PlayVoiceSound(voice.puffing);
                puffSoundDue = false;
            }
        } else {
            puffSoundDue = true;
        }
    }
}

engine::Routine Character::StaminaRegeneration() {
    const float tickTime = STAMINA_TICK;
    double nextTick = engine::Time::realtimeSinceStartup() + tickTime;
    // Set at first, so topping up a fighter that was full all along is no refill.
    bool refilled = true;
    while (isActiveAndEnabled()) {
        co_await engine::NextFrame();
        if (!isActiveAndEnabled()) break;
        bool regenerate;
        if (IsStruggling()) {
            // In a clinch of a fight nothing comes back; a training struggle rests in its poses.
            const bool inStage = FighterWorld::current && FighterWorld::current->IsCombatStageLoaded();
            regenerate = !inStage && (intendedAnimation == "Idle" || intendedAnimation == "Exhausted");
        } else {
            regenerate = AllowRegeneration();
        }
        if (!regenerate) continue;
        const double now = engine::Time::realtimeSinceStartup();
        if (noStaminaRegenTime > 0) {
            // Fighting on at low stamina keeps the pause four times longer.
            float step = engine::Time::unscaledDeltaTime();
            if (IsExhausted() && !IsPuffing()) step *= 0.25f;
            noStaminaRegenTime = std::max(0.0f, noStaminaRegenTime - step);
            nextTick = now;
        } else if (now >= nextTick) {
            nextTick = now + tickTime;
            const float amount = GetStaminaRegenAmount(tickTime);
            const float ceiling = GetEffectiveMaxStamina();
            if (stamina < ceiling) {
                stamina = std::min(stamina + amount, ceiling);
                if (Approximately(stamina, ceiling)) {
                    if (!refilled) OnStaminaFinishedRegenerating();
                    refilled = true;
                } else {
                    refilled = false;
                }
            }
        }
    }
}

engine::Routine Character::KiRegeneration() {
    // A fighter whose modifier is not positive gets no ki back.
    const auto interval = [this] {
        const float mod = GetKiRegenMod();
        return mod > 0 ? KI_TICK / mod : std::numeric_limits<float>::infinity();
    };
    float countdown = interval();
    while (isActiveAndEnabled()) {
        co_await engine::NextFrame();
        if (!isActiveAndEnabled()) break;
        if (!AllowRegeneration()) continue;
        countdown -= engine::Time::unscaledDeltaTime();
        if (countdown <= 0) {
            ki = std::min(ki + 1, maxKi);
            countdown = interval();
        }
    }
}
