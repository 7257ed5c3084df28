#pragma once
// The base of every fighter: a body (Paperdoll) with health, stamina, ki, a decimal power level,
// the skills it knows, the cooldowns of its special moves, damage and knock-back, auras, the soul
// fist, transformations and pausing. The player, the enemies, the street barrier and the gym's
// targets derive from it; other code spends stamina, deals damage and lights auras through it.
//
// Time: cooldown end times, the hurt time and the state-change time are game-time values; the
// regeneration routines count real time. Both wait while a menu or the social screen is open
// during a fight (AllowRegeneration), and keep running while game time is stopped.
#include <algorithm>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/Canvas.h"
#include "engine/Color32.h"
#include "engine/Decimal.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "fighters/Paperdoll.h"
#include "records/Enemies.h"
#include "records/Skills.h"
#include "kit/Voice.h"
#include "kit/VoiceManager.h"
#include "shell/Speaker.h"

class Aura;
class ScrollingRichText;
namespace engine {
class Canvas;
class SpriteRenderer;
}  // namespace engine

class Character : public Paperdoll, public Speaker {
public:
    // The learnable moves (records/Skills.h: the server's records name them too).
    using Skill = CharacterSkill;

    // True between Pause and Unpause.
    bool isPaused = false;

    // Freezes the fighter for a scripted scene. Nothing happens when it is already paused.
    void Pause() { Pause(false); }
    void Pause(bool preserveAnimationState) {
        if (isPaused) return;
        isPaused = true;
        HandlePause(preserveAnimationState);
    }
    // Clears the pause and sets every body animator back to speed 1 (also when not paused); the
    // fighter's own behaviour takes over again.
    virtual void Unpause();

    // Plays the clip once at the volume on the fighter's own audio source (added when it has
    // none). With a pitch other than 1 it plays on a copy of that source placed at the fighter,
    // set to the pitch and destroyed 0.2 s after the clip's length, and returns that copy.
    // Without a clip nothing plays.
    virtual engine::AudioSource* PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch);

    // Vitals, 100 each unless set otherwise; the HUD gauges read them every frame.
    float health = 100;
    float maxHealth = 100;
    float stamina = 100;
    float maxStamina = 100;
    float ki = 100;
    float maxKi = 100;
    // The current power level: the base raised by power-ups, the soul fist and transformations.
    engine::Decimal powerLevel;

    // Stamina becomes 0 for a negative amount, else the smaller of the amount and the effective
    // maximum (GetEffectiveMaxStamina), so a hurt fighter cannot fill up completely.
    void SetStamina(float value) {
        const float ceiling = GetEffectiveMaxStamina();
        stamina = value < 0 ? 0 : std::min(value, ceiling);
    }

    // True while the fighter is in the tap struggle: its current state is "Struggle".
    virtual bool IsStruggling() const { return GetStateName() == "Struggle"; }

    // A speech bubble follows the fighter and closes when he falls.
    engine::Component& SpeakerComponent() override { return *this; }
    float SpeakerHealth() const override { return health; }

    // --- What the HUD reads: stamina pause, cooldowns, hits and effective power.
    // The cap of the stamina-regeneration pause where an addition applies it.
    static constexpr float MAX_NO_STAMINA_REGEN_TIME = 8;
    // Seconds of stamina-regeneration pause left.
    float noStaminaRegenTime = 0;
    // When each move can be used again, in game time; a move is ready when its end time is at most
    // the current game time.
    float blastCooldownEndTime = 0;
    float beamCooldownEndTime = 0;
    float waveCooldownEndTime = 0;
    float waveFistCooldownEndTime = 0;
    float gutBlenderCooldownEndTime = 0;
    float thousandFangCooldownEndTime = 0;
    float shadowKickCooldownEndTime = 0;
    // Called with (wasBlocking, blockSuccessful) after every hit, in the order added. A listener
    // that can outlive the fighter, or die before it, removes itself.
    using OnHit = std::function<void(bool wasBlocking, bool blockSuccessful)>;
    engine::Event<bool, bool> onHitListeners;

    // The power level scaled by how much stamina is left, as a share of maxStamina: above 70 %
    // the full power, then 0.97, 0.95, 0.93 and 0.90 above 60, 50, 40 and 30 %, else 0.87.
    engine::Decimal GetEffectivePowerLevel() const;

    // --- Check-in state: the moves learnt and how far the fighter may power up.
    std::set<Skill> skills;
    // Above 3 a regular aura may be toggled on.
    int powerUpLimit = 0;
    // Ends the fighter's part of a struggle: both flags clear, then the winner may counter and the
    // loser is hurt for 0.5 s.
    virtual void EndStruggle(bool isWinner);
    // Shows the blood overlays that fit the health left: below 30 the heavy one, below 60 the light
    // one, none from 60 (none at all when blood overlays are off).
    virtual void UpdateBloodiness();

    // --- Fighter base: stats, resources and regeneration
    enum class Move { NONE = 0, FORWARD = 1, BACK = 2, FAST = 3, SUPER_FAST = 4, BACK_FAST = 5, BACK_SUPER_FAST = 6 };
    enum class AuraType { REGULAR = 0, SOUL_FIST = 1, SUPER = 2 };

    // The fighter's own audio source: the first among its children (found at start).
    engine::Ref<engine::AudioSource> audioSource;
    // The trained power level; the player's comes from the server.
    engine::Decimal basePowerLevel;
    float attack = 1;
    // Damage taken is multiplied by (2 - defense).
    float defense = 1;
    // The aura shown now, or none. It is a separate scene object that the fighter makes and removes.
    engine::Ref<Aura> aura;
    // The scene-set aura colours, remembered at start and restored when a transformation ends.
    engine::Color32 baseAuraColourOuter, baseAuraColourInner;
    // The current aura colours (scene-set), used by auras, beams and blasts.
    engine::Color32 auraColourOuter, auraColourInner;
    // The fighter counts as hurt until this game time.
    float stopHurtinTime = 0;
    // A gut-blender hit landed; the hurt state plays its reaction and clears it.
    bool gutBlended = false;
    // Where a scripted walk heads.
    engine::Vec3 moveTarget;
    // Set once, just before Die runs.
    bool isDead = false;
    // The requested horizontal movement.
    Move movement = Move::NONE;
    // A tap struggle was requested; the fighter won one and may counter.
    bool isStruggleReady = false;
    bool isCounterReady = false;
    // Parent of the energy anchors, mirrored with the body; where blasts spawn, beams start and
    // waves charge and leave (scene-set, else the children of that name).
    engine::Ref<engine::Object> energyAnchorHolder, blastAnchor, beamAnchor, waveChargeAnchor, waveFireAnchor;
    // The preferred distance to the opponent.
    float idealCombatDistance = 14.5f;
    // Scene-set: when above 0 it becomes the base and current power level once.
    double powerOverride = 0;
    // The game time of the fighter's last state change; the owner stamps it.
    float lastStateChangeTime = 0;
    // The two blood overlays (made at start, hidden).
    engine::Ref<engine::SpriteRenderer> bloody1, bloody2;
    int thousandFangStrikeCounter = 0;
    // Scene-set: where the vomit shows.
    engine::Ref<engine::Object> vomitAnchor;
    // Soul-fist level 0 to 4, and the power to go back to when it ends.
    int activeSoulFistLevel = 0;
    engine::Decimal powerBeforeSoulFistEnabled;
    // Transformation level (0: none), and the power to go back to when it ends.
    int activeTransformationLevel = 0;
    engine::Decimal powerBeforeTransformation;
    // The fighter's own text canvas and its shout text (scene-set, else found at start).
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<ScrollingRichText> haaaText;
    // Scene-set: what the death sequences of the fighters switch off.
    std::vector<engine::Ref<engine::Object>> turnTheseOffDuringDeathAnimation;
    VoiceManager::VoiceType voiceType = VoiceManager::VoiceType::ENEMY;
    bool allowBloodOverlays = true;
    // Multiplier on walking speed.
    float moveSpeedMod = 1;
    // The voice in use, copied from the voice registry at start (empty without one).
    Voice voice;
    // The puffing voice may play on the next pass of the puffing animation.
    bool puffSoundDue = true;
    // The copy that plays the last pitched voice sound, so it can be stopped.
    engine::Ref<engine::AudioSource> lastVoiceAudioSource;
    // Height and rotation (degrees about z) to return to after lying down or being knocked over.
    float yPosBeforeKnockedOver = 0;
    float rotationBeforeKnockedOver = 0;

    // powerLevel / basePowerLevel x 100; 0 without a base power.
    float GetPowerPercentage() const;
    float GetStamina() const { return stamina; }
    // maxStamina x the larger of health / maxHealth and 0.3.
    float GetEffectiveMaxStamina() const;
    // Spends stamina (as ModStaminaReductionAmount says) and holds regeneration off for at least
    // noRegenTime (never above MAX_NO_STAMINA_REGEN_TIME through this; 0 leaves it alone).
    void ReduceStamina(float amount, float noRegenTime);
    // The stamina a nominal cost really takes.
    virtual float ModStaminaReductionAmount(float amount) { return amount; }
    bool HasSufficientStamina(float amountRequired) { return stamina >= ModStaminaReductionAmount(amountRequired); }
    // Lengthens the no-regeneration time by amount, up to limit; a sum within the limit is capped at
    // MAX_NO_STAMINA_REGEN_TIME. Nothing when it already is at or above the limit.
    void AddNoStaminaRegenTime(float amount, float limit);
    float GetNoStaminaRegenTime() const { return noStaminaRegenTime; }
    bool IsExhausted() const { return stamina <= 25; }
    // Exhausted and in the "Exhausted" or "ArmsIdle" animation.
    bool IsPuffing() const;
    // Stamina gained in one regeneration tick of tickTime seconds.
    virtual float GetStaminaRegenAmount(float tickTime);
    // Divisor of the ki tick interval.
    virtual float GetKiRegenMod() { return 1; }
    // Called when regeneration fills stamina again after more than one tick.
    virtual void OnStaminaFinishedRegenerating() {}
    // Whether regeneration and cooldowns run now: with a menu or the social screen open, only
    // while the player is not engaged with an enemy.
    static bool AllowRegeneration();
    bool HasSkill(Skill skill) const { return skills.count(skill) > 0; }
    bool IsGrounded() const { return true; }

    // The fighter's machine: whether its current state reports done, and its name ("No State"
    // with none). Fighters with a machine answer for it.
    virtual bool IsCurrentStateDone() const { return true; }
    virtual std::string GetStateName() const { return "No State"; }
    bool IsBlocking() const { return GetStateName() == "Block"; }
    bool IsDodging() const { return GetStateName() == "Dodge"; }
    bool IsShadowKicking() const { return GetStateName() == "ShadowKick"; }
    bool IsPoweringUp() const { return GetStateName() == "ManagePowerUp" && !IsCurrentStateDone(); }
    virtual bool IsUsingStruggleEnabledAttack() const { return false; }
    virtual bool AllowKnockback() const { return true; }
    // True for the enemies of a stage (a super dash ploughs into them).
    virtual bool IsEnemy() const { return false; }

    // --- What the moves ask of the fighter they hit or drive; an enemy answers from its own
    // fields, every other fighter as none of these.
    // The stage's boss.
    virtual bool IsBoss() const { return false; }
    virtual bool IsEnemyOfType(EnemyType /*type*/) const { return false; }
    // A master's signature move is free of its usual cost and cooldown.
    virtual bool HasUnlimitedShadowKick() const { return false; }
    virtual bool HasUnlimitedThousandFang() const { return false; }
    // Follows the player anywhere (the player counts as engaged with it).
    virtual bool IsPursuingPlayer() const { return false; }
    // The player's sucker punch landed on this fighter.
    virtual void DoSuckerPunched() {}

    // The player broke an enemy's block with a light hit (the achievements count it).
    static inline engine::Event<> onBlockBroken;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The per-frame bookkeeping; fighters that step their own frame call it within theirs.
    void Update() override;

    // --- Fighter damage, knock-back and death
    // The health damage dealt (0 when dodged or fully blocked).
    float TakeDamage(Character* damageSource, float rawDamage) { return TakeDamage(damageSource, rawDamage, 0, false); }
    float TakeDamage(Character* damageSource, float rawDamage, float staminaDamage) {
        return TakeDamage(damageSource, rawDamage, staminaDamage, false);
    }
    virtual float TakeDamage(Character* damageSource, float rawDamage, float staminaDamage, bool ignoreBlock);
    // Health loss, hurt time, hurt voice and death (once).
    virtual void TakeAbsoluteDamage(Character* damageSource, float damage);
    // The damage formula; without an attacker the power factor is 1.
    virtual float CalculateDamageToMe(Character* attacker, float damage);
    // This fighter's power factor as attacker against a target of that power.
    float CalculatePowerDifferenceFactor(const engine::Decimal& otherPower) const {
        return CalculatePowerDifferenceFactor(otherPower, true);
    }
    float CalculatePowerDifferenceFactor(const engine::Decimal& otherPower, bool factoringInMyStamina) const;
    virtual void Bleed(engine::Vec3 hitPosition);
    virtual void Vomit(bool offsetForGutBlender);
    void Flash(float flashDuration);
    void PlayRandomSound(float volume, std::span<const engine::AudioClipPtr> clips);
    void PlayRandomSound(float volume, float pitch, std::span<const engine::AudioClipPtr> clips);
    virtual void PlayVoiceSound(const Voice::Sound& sound);
    void StopVoiceAudio();
    // The base part of every death: the death voice and the shout text cleared.
    virtual void Die(Character* damageSource, float fatalDamage);
    // Pushes the fighter away from the source at 80 units a second for time seconds of game time.
    virtual void DoKnockback(engine::Vec3 attackSourcePosition, float time);
    // Moves horizontally, stopping at the nearest obstacle; returns the distance moved.
    float MoveTransform(float xDelta);
    // The knock-over with a push by the damage, and the knock-over itself.
    engine::Routine DoKnockedOver(Character* damageSource, float damage);
    engine::Routine DoKnockedOver(bool fromLeft, bool alwaysLieDown, float xForce, float yForce);
    void StandUpAfterKnockedOver();
    void AssumeLyingDownPosition(bool toRight);
    void StandUp();
    void SpawnDustBlowRing();
    engine::SpriteRenderer* SpawnDustBlowLeft();
    engine::SpriteRenderer* SpawnDustBlowRight();
    // The first other fighter near the point in front of this one, with that point.
    std::pair<Character*, engine::Vec3> GetEnemyInAttackRange(float extraRange);
    void DoHitDamage(Character* target, engine::Vec3 hitPosition, float damage, float knockbackTime,
                     const engine::AudioClipPtr& hitSound, float hitSoundVol, bool shouldBleed);
    std::pair<Character*, engine::Vec3> DoHitDamage(float damage, float extraRange, float knockbackTime,
                                                    const engine::AudioClipPtr& hitSound, float hitSoundVol,
                                                    bool shouldBleed);
    void Struggle() {
        isStruggleReady = true;
        isCounterReady = false;
    }
    void Counter() {
        isStruggleReady = false;
        isCounterReady = true;
    }
    void EndCounter() { isCounterReady = false; }
    void ResetFlags() {
        isStruggleReady = false;
        isCounterReady = false;
    }
    bool IsStruggleReady() const { return isStruggleReady; }
    bool IsCounterReady() const { return isCounterReady; }
    // The body's facing: the sign of its sprite's x scale (+1 or -1).
    float FacingSign() const;
    // Turns the body, and mirrors the energy anchors with it.
    void _SetFaceDirection(engine::Vec3 direction) override;

    // --- Fighter auras, soul fist, transformations and pause
    // The soul fist's drain: stamina per second per level.
    static constexpr float SOUL_FIST_STAMINA_DRAIN = 7;
    // The aura colours of the first transformation.
    static constexpr engine::Color32 SUPER_AURA_OUTER{253, 247, 130, 255};
    static constexpr engine::Color32 SUPER_AURA_INNER{255, 254, 244, 255};

    // Replaces the aura with a new one of that type (none when its template is missing).
    Aura* ActivateAura(AuraType auraType);
    void DisableAura();
    bool IsAuraActive() const { return static_cast<bool>(aura); }
    // The aura switch of the move set (only with TOGGLE_AURA).
    void ToggleAura();
    // Aura off and the power back to the base.
    void RevertPowerUp();
    // One soul-fist level up, to at most 4.
    void IncreaseSoulFist();
    void DisableSoulFist();
    // Enters or changes a transformation level; level 1 brings the super look.
    void SetTransformation(int transformation, const engine::Decimal& newPower);
    void RevertTransformations();
    // Out of stamina: the soul fist and the transformation both end, the one entered last first,
    // so the power goes back to what it was before either.
    void EndPowerBoosts();
    bool IsPaused() const { return isPaused; }
    // The soul fist's drain per second at its level and this fighter's base power.
    float SoulFistDrainPerSecond() const;

protected:
    // What pausing does to this kind of fighter.
    virtual void HandlePause(bool /*preserveAnimationState*/) {}

private:
    engine::Routine StaminaRegeneration();
    engine::Routine KiRegeneration();
    engine::Routine SoulFistDrain();
    engine::Routine Knockback(float endTime, float speed);
    engine::SpriteRenderer* SpawnDustBlow(float offset, bool mirrored);

    engine::RoutineHandle staminaRoutine_, kiRoutine_, drainRoutine_;
    // The soul fist was lit while transformed (so it is the later of the two boosts).
    bool soulFistAboveTransformation_ = false;
};
