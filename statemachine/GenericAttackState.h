#pragma once
// The one state behind every punch, kick and close-range special of every fighter. An instance is
// configured by its fields (animation, damage, reach, the frame on which the blow lands, stamina
// cost, knock-back, sounds, whether blocks and struggles apply) and by optional steps; the moves
// the game uses are the presets at the end (GenericAttackState_Presets.h). While it runs it plays
// its animation, waits for the hit frame, then resolves every fighter at the point of impact:
// damage, a block, a counter chance, or a tap struggle when two attacks clash.
//
// Generic over the attacker's type; the fighters it hits are MeleeFighters<T>::Fighter (the
// fighter base). It asks them only for what the fighter base offers, so nothing of them is needed
// until a machine of that fighter type is built.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/Collider2D.h"
#include "engine/Decimal.h"
#include "engine/Math.h"
#include "engine/Physics2D.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"
#include "engine/TemplateOf.h"
#include "engine/Time.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "shell/ScrollingRichText.h"
#include "statemachine/GenericAttackBase.h"
#include "statemachine/MeleeFighters.h"
#include "statemachine/State.h"

template <typename T>
class GenericAttackState : public State<T>, public GenericAttackBase {
public:
    using Fighter = typename MeleeFighters<T>::Fighter;
    using ThePlayer = typename MeleeFighters<T>::ThePlayer;

    // Optional steps; each may capture state of its own (the presets' do).
    using DoStart = std::function<void(T& source)>;
    using DoPerform = std::function<void(T& source, AttackState attackState)>;
    using CustomShouldCheckHit = std::function<bool(T& source, AttackState attackState)>;
    using DoCleanUp = std::function<void(T& source, AttackState attackState)>;
    // After every hit check: the last fighter resolved (none when the blow found nobody), the
    // progress after the check, the checks made so far and whether that last fighter was blocking.
    using DoAfterCheckHit = std::function<void(T& source, Fighter* targetHit, AttackState attackState,
                                               int attackChecksPerformed, bool wasBlocking)>;

    // The radius around the point of impact within which fighters are struck.
    static constexpr float HIT_RADIUS = 2;
    // Seconds of stamina-regeneration pause that paying for an attack costs.
    static constexpr float STAMINA_COST_REGEN_PAUSE = 3;

    // The sounds come from the asset registry (none without one).
    GenericAttackState() {
        if (const Prefabs* prefabs = Prefabs::instance) {
            swingSounds = {prefabs->wooshSound1, prefabs->wooshSound2};
            hitSounds = {prefabs->hitSound1, prefabs->hitSound2};
            blockSound = prefabs->blockSound;
        }
    }

    // The moves of the game, each a new state on every call. With isMaster a move is the cheaper
    // form with a shorter cooldown.
    static std::unique_ptr<GenericAttackState> Punch1();
    static std::unique_ptr<GenericAttackState> Punch2();
    static std::unique_ptr<GenericAttackState> Kick();
    static std::unique_ptr<GenericAttackState> Overhead();
    static std::unique_ptr<GenericAttackState> CounterKick();
    static std::unique_ptr<GenericAttackState> GutBlender(bool isMaster);
    static std::unique_ptr<GenericAttackState> SuckerPunch();
    static std::unique_ptr<GenericAttackState> WaveFist1(bool isMaster);
    static std::unique_ptr<GenericAttackState> WaveFist2(bool isMaster);
    static std::unique_ptr<GenericAttackState> WaveFist3(bool isMaster);

    std::string ToString() const override { return "GenericAttackState"; }

    void Start(T& source) override {
        attackChecksPerformed = 0;
        attackState = AttackState::NOT_CHECKED;
        // Starting an attack uses up a pending counter.
        source.EndCounter();
        source.Play(animation);
        if (!swingSounds.empty()) source.PlayRandomSound(swingSoundVolume, swingSoundPitch, swingSounds);
        source.ReduceStamina(staminaCost, STAMINA_COST_REGEN_PAUSE);
        if (doStart) doStart(source);
    }

    void CleanUp(T& source) override {
        if (doCleanUp) doCleanUp(source, attackState);
    }

    // A single-check attack is done once its hit frame is reached, a continuous one once it hit.
    bool IsDone(const T& source) const override {
        if (connectionType == AttackConnectionType::CHECK_CONTINUOUSLY) return attackState == AttackState::HIT;
        return source.GetCurrentFrameNumber() >= attackStartFrameNumber;
    }

    // Read by the fighters' IsUsingStruggleEnabledAttack.
    bool IsIgnoreStruggle() const { return ignoreStruggle; }

    // From the hit frame on (at or after it, so a skipped frame still counts): a single-check
    // attack checks once, a continuous one on every frame until it hits.
    bool ShouldCheckHit(T& source) const {
        if (source.GetCurrentFrameNumber() < attackStartFrameNumber) return false;
        if (connectionType == AttackConnectionType::CHECK_CONTINUOUSLY) return attackState != AttackState::HIT;
        return attackState == AttackState::NOT_CHECKED;
    }

    // The point of impact: reach in front of the fighter's body edge, at its height and depth.
    engine::Vec3 CalculateHitPosition(T& source, float reach) const {
        const engine::Vec3 at = source.transform().position();
        return {(HalfWidth(source) + reach) * FacingSign(source) + at.x, at.y, at.z};
    }

    // One hit check: a step forward, then every living fighter at the point of impact is resolved.
    void CheckHit(T& source) {
        attackState = AttackState::CHECKED_NOT_HIT;
        ++attackChecksPerformed;
        float step = 0;
        if (connectionType == AttackConnectionType::CHECK_CONTINUOUSLY) {
            step = moveDistance * FacingSign(source) * engine::Time::deltaTime();
        } else if (IsCombatScreenCurrentlyActive() || !onlyMoveWhenInCombat) {
            step = moveDistance * FacingSign(source);
        }
        if (step != 0) source.MoveTransform(step);

        const engine::Vec3 hitPosition = CalculateHitPosition(source, range);
        const auto colliders =
            engine::Physics2D::For(source.scene())->OverlapCircleAll({hitPosition.x, hitPosition.y}, HIT_RADIUS, {});
        Fighter* lastHit = nullptr;
        bool lastWasBlocking = false;
        for (engine::Collider2D* collider : colliders) {
            Fighter* target = collider->object().template GetComponent<Fighter>();
            if (!target || target == static_cast<Fighter*>(&source) || target->isDead) continue;
            lastHit = target;
            lastWasBlocking = target->IsBlocking();
            attackState = AttackState::HIT;
            Resolve(source, *target, lastWasBlocking, hitPosition);
        }
        if (doAfterCheckHit) doAfterCheckHit(source, lastHit, attackState, attackChecksPerformed, lastWasBlocking);
    }

    // Opens a clinch between the two, the player's side first, for 3 s (5 s while the player has
    // never prestiged and is still below base power 3). Its end gives each fighter its result.
    void StartStruggle(Fighter& source, Fighter& target) {
        source.Struggle();
        target.Struggle();
        int limit = 3;
        if (const ThePlayer* player = ThePlayer::instance;
            player && player->prestiges == 0 && player->basePowerLevel < engine::Decimal(3)) {
            limit = 5;
        }
        MeleeFighters<T>::OpenStruggle(
            source, target,
            [first = engine::Ref<Fighter>(&source), second = engine::Ref<Fighter>(&target)](bool didWin, float) {
                if (Fighter* f = first.get()) f->EndStruggle(didWin);
                if (Fighter* s = second.get()) s->EndStruggle(!didWin);
            },
            limit);
    }

    // A kick or overhead of the player that hits nothing outside a combat stage is shadowboxing.
    static void CheckShadowboxing(T& source, Fighter* targetHit) {
        if (!targetHit && IsThePlayer(source) && !IsCombatScreenCurrentlyActive()) ThePlayer::instance->OnShadowbox();
    }

    // --- Configuration, and the progress of the current activation.
    std::string animation;
    HaSoundType haSoundType = HaSoundType::NONE;
    float damage = 0;
    float range = 0;
    int attackStartFrameNumber = 0;
    float moveDistance = 0;
    bool onlyMoveWhenInCombat = false;
    float knockbackDistance = 0;
    AttackState attackState = AttackState::NOT_CHECKED;
    bool ignoreBlock = false;
    bool ignoreStruggle = false;
    float staminaCost = 0;
    float noStaminaRegenDebuffTime = 0;
    int staminaDamage = 0;
    AttackConnectionType connectionType = AttackConnectionType::CHECK_ONCE;
    DoStart doStart;
    DoPerform doPerform;
    DoPerform doFixedPerform;
    CustomShouldCheckHit customShouldCheckHit;
    DoAfterCheckHit doAfterCheckHit;
    DoCleanUp doCleanUp;
    int attackChecksPerformed = 0;
    std::vector<engine::AudioClipPtr> swingSounds;
    std::vector<engine::AudioClipPtr> hitSounds;
    engine::AudioClipPtr blockSound;
    float hitSoundVolume = 0.2f;
    float swingSoundVolume = 0.5f;
    float swingSoundPitch = 1;

protected:
    void Perform(T& source) override {
        if (doPerform) doPerform(source, attackState);
        const bool check = customShouldCheckHit ? customShouldCheckHit(source, attackState) : ShouldCheckHit(source);
        if (!check) return;
        if (attackState == AttackState::NOT_CHECKED && EnableAttackHaSounds()) Shout(source);
        CheckHit(source);
    }

    void FixedPerform(T& source) override {
        if (doFixedPerform) doFixedPerform(source, attackState);
    }

private:
    // What the presets are made from, in the order of their table; unnamed settings keep the
    // state's defaults.
    struct Settings {
        std::string animation;
        float staminaCost = 0;
        float damage = 0;
        int staminaDamage = 0;
        float range = 0;
        int attackStartFrameNumber = 0;
        float moveDistance = 0;
        bool onlyMoveWhenInCombat = false;
        float knockbackDistance = 0;
        bool ignoreBlock = false;
        bool ignoreStruggle = false;
        AttackConnectionType connectionType = AttackConnectionType::CHECK_ONCE;
        float noStaminaRegenDebuffTime = 0;
        HaSoundType haSoundType = HaSoundType::NONE;
    };
    static std::unique_ptr<GenericAttackState> Configured(const Settings& settings);
    static std::unique_ptr<GenericAttackState> HeavyBlow(const std::string& animation, int attackStartFrameNumber);

    // Per activation of a wave fist: how far it slid, whether its effect showed, whether the
    // splash after the hit played.
    struct WaveFistSlide {
        float moved = 0;
        bool doneEffect = false;
        bool hitYet = false;
    };
    static void Slide(T& source, WaveFistSlide& slide, float speed, float maxMoveDistance);
    static std::shared_ptr<WaveFistSlide> DressWaveFist(GenericAttackState& state, float swingPitch, float hitVolume,
                                                        int effectFrame,
                                                        engine::TemplateOf<engine::SpriteRenderer> Prefabs::*effect,
                                                        int effectSortingOrder);
    static void ShowEffect(T& source, engine::TemplateOf<engine::SpriteRenderer> Prefabs::*effect, int sortingOrder);
    static void ShowGutBlenderEffects(T& source);

    static float Now() { return static_cast<float>(engine::Time::time()); }

    static bool IsThePlayer(const Fighter& fighter) {
        const ThePlayer* player = ThePlayer::instance;
        return player && static_cast<const Fighter*>(player) == &fighter;
    }

    // The sign of the body sprite's x scale: +1 facing the world's right, -1 facing left.
    static float FacingSign(const T& source) {
        return source.Sprite && source.Sprite->transform().localScale().x < 0 ? -1.0f : 1.0f;
    }

    static float HalfWidth(const T& source) {
        const auto* box = source.object().template GetComponent<engine::BoxCollider2D>();
        return box ? box->size.x * std::fabs(source.transform().lossyScale().x) * 0.5f : 0.0f;
    }

    void Shout(T& source) const {
        auto& voice = source.voice;
        switch (haSoundType) {
            case HaSoundType::TINY: source.PlayVoiceSound(voice.tinyHa); break;
            case HaSoundType::MEDIUM: source.PlayVoiceSound(voice.mediumHa); break;
            case HaSoundType::BIG: source.PlayVoiceSound(voice.bigHa); break;
            case HaSoundType::HUGE: source.PlayVoiceSound(voice.hugeHa); break;
            case HaSoundType::NONE: break;
        }
    }

    // Whether the blow becomes a clinch. A block against a weaker attacker may turn into the
    // blocker's counter instead; a target in an attack of its own may clash with this one.
    bool ShouldStruggle(T& source, Fighter& target, bool targetBlocking, PowerDifference diff) {
        bool struggle = false;
        if (targetBlocking) {
            if (diff == PowerDifference::WEAKER) {
                if (Game::Chance(20)) target.Counter();
            } else if (diff == PowerDifference::STRONGER) {
                if (target.CalculateDamageToMe(&source, damage) < target.stamina) struggle = Game::Chance(10);
            }
        }
        if (target.IsUsingStruggleEnabledAttack()) {
            float clashChance = 0;
            switch (diff) {
                case PowerDifference::STRONGER: clashChance = 10; break;
                case PowerDifference::EQUAL: clashChance = 20; break;
                case PowerDifference::WEAKER: clashChance = 40; break;
                case PowerDifference::OVERWHELMING: break;
            }
            if (clashChance > 0 && Game::Chance(clashChance)) struggle = true;
        }
        return struggle;
    }

    void Resolve(T& source, Fighter& target, bool wasBlocking, engine::Vec3 hitPosition) {
        const PowerDifference diff = GetPowerDifference(source.GetEffectivePowerLevel(), target.GetEffectivePowerLevel());
        if (!ignoreBlock && ShouldStruggle(source, target, wasBlocking, diff) && !ignoreStruggle) {
            // The clinch takes the place of this blow's damage.
            if (IsThePlayer(source)) StartStruggle(source, target);
            else StartStruggle(target, source);
            return;
        }

        const float healthBefore = target.health;
        const float dealt = target.TakeDamage(&source, damage, static_cast<float>(staminaDamage), ignoreBlock);
        if (!(dealt > 0)) {
            target.PlaySound(blockSound, 3, 1);
            return;
        }
        target.AddNoStaminaRegenTime(noStaminaRegenDebuffTime, Fighter::MAX_NO_STAMINA_REGEN_TIME);
        if (!hitSounds.empty()) target.PlayRandomSound(hitSoundVolume, hitSounds);
        if (!(dealt > 0.2f * damage)) return;
        target.Bleed(hitPosition);
        if (target.health > 0 && knockbackDistance > 0) target.DoKnockback(source.transform().position(), knockbackDistance);
        const ThePlayer* player = ThePlayer::instance;
        if (healthBefore >= target.maxHealth && target.health <= 0 && animation == Animation::ATK_PUNCH1 &&
            target.IsEnemy() && player && !player->achievements.attained.contains(Player::Achievement::SINGLE_BLOW)) {
            AddAchievement(Player::Achievement::SINGLE_BLOW);
        }
    }
};

#include "statemachine/GenericAttackState_Presets.h"
