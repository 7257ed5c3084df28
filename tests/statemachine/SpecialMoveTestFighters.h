#pragma once
// A small fighter family for the special-move tests: one fighter type that moves and is hit, with
// the fighter base's members under their names and signatures, writing down what the moves ask of
// it. A fighter may own a machine of its own, stepped with the scene's frames and physics steps;
// one of them may be the scene's player.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Decimal.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "fighters/Paperdoll.h"
#include "kit/Voice.h"
#include "records/Enemies.h"
#include "statemachine/PlayerOf.h"
#include "statemachine/StateMachine.h"

namespace specialtest {

class Kicker : public engine::Component {
public:
    static inline Kicker* instance = nullptr;
    // How far ahead of its position a fighter reaches.
    static constexpr float REACH = 10;

    struct SoundPlayed {
        std::vector<engine::AudioClipPtr> choices;
        float volume = 0;
        float pitch = 1;
    };
    struct HitDealt {
        Kicker* target = nullptr;
        engine::Vec3 hitPosition;
        float damage = 0;
        float knockbackTime = 0;
        engine::AudioClipPtr hitSound;
        float hitSoundVol = 0;
        bool shouldBleed = false;
        float time = 0;
    };

    // The body: a tagged sprite with the main animator.
    void BuildBody() {
        engine::Object* sprite = scene().CreateObject("Sprite", &transform());
        sprite->SetTag(Paperdoll::BODY_PART_TAG);
        Sprite = sprite->AddComponent<engine::SpriteRenderer>();
        Sprite->sortingOrder = 10;
        Anim = sprite->AddComponent<engine::Animator>();
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->states.push_back({Animation::ATK_SHADOWKICK, 1, true, {}});
        Anim->controller = controller;
        // A part of the body that is no animated layer of its own.
        overlay = scene().CreateObject("Overlay", &sprite->transform())->AddComponent<engine::SpriteRenderer>();
    }
    void Face(float sign) { Sprite->transform().SetLocalScale({sign, 1, 1}); }

    // --- Body.
    engine::Ref<engine::SpriteRenderer> Sprite;
    engine::Ref<engine::Animator> Anim;
    engine::Ref<engine::SpriteRenderer> overlay;
    std::string intendedAnimation;
    std::vector<std::string> played;
    void Play(std::string_view anim) {
        intendedAnimation = anim;
        played.emplace_back(anim);
    }
    float FacingSign() const { return Sprite->transform().localScale().x < 0 ? -1.0f : 1.0f; }
    void DoForAllAnimators(const std::function<void(engine::Animator&)>& fn) {
        for (engine::Animator* a : object().GetComponentsInChildren<engine::Animator>()) {
            if (a->object().tag() == Paperdoll::BODY_PART_TAG) fn(*a);
        }
    }

    // --- Vitals, power and cooldowns.
    float stamina = 100;
    float health = 100;
    // Taken off every stamina cost, as the player's discounts do.
    float staminaDiscount = 0;
    engine::Decimal power = 100;
    bool isDead = false;
    bool blocking = false;
    bool enemy = false;
    bool allowKnockback = true;
    // Its Enemy::Type value, for an enemy.
    int enemyType = 0;
    // Its shadow kick and thousand fang are a master's unlimited ones.
    bool unlimitedMoves = false;
    float stopHurtinTime = 0;
    float lastStateChangeTime = 0;
    float shadowKickCooldownEndTime = 0;
    float thousandFangCooldownEndTime = 0;
    int thousandFangStrikeCounter = 0;
    int activeSoulFistLevel = 0;
    int activeTransformationLevel = 0;
    bool auraActive = false;
    Voice voice;

    engine::Decimal GetEffectivePowerLevel() const { return power; }
    bool IsBlocking() const { return blocking; }
    bool IsEnemy() const { return enemy; }
    bool IsEnemyOfType(EnemyType type) const { return enemy && enemyType == static_cast<int>(type); }
    bool HasUnlimitedShadowKick() const { return unlimitedMoves; }
    bool HasUnlimitedThousandFang() const { return unlimitedMoves; }
    bool AllowKnockback() const { return allowKnockback; }
    float ModStaminaReductionAmount(float amount) { return amount - staminaDiscount; }
    bool HasSufficientStamina(float amountRequired) { return stamina >= ModStaminaReductionAmount(amountRequired); }
    void ReduceStamina(float amount, float noRegenTime) {
        staminaCosts.push_back({amount, noRegenTime});
        stamina = std::max(0.0f, stamina - ModStaminaReductionAmount(amount));
    }
    void AddNoStaminaRegenTime(float amount, float limit) { regenPauses.push_back({amount, limit}); }

    // --- The machine, when the fighter has one.
    std::unique_ptr<StateMachine<Kicker>> fsm;
    // The opponent's name test: shadow kicking by its machine's state, or as the test says.
    bool shadowKicking = false;
    std::string GetStateName() const { return StateMachine<Kicker>::StateNameOf(fsm.get()); }
    bool IsCurrentStateDone() const { return fsm && fsm->GetState().IsDone(*this); }
    bool IsShadowKicking() const { return shadowKicking || GetStateName() == "ShadowKick"; }
    void Update() override {
        if (fsm && fsm->Update()) lastStateChangeTime = static_cast<float>(engine::Time::time());
    }
    void FixedUpdate() override {
        if (fsm) fsm->FixedUpdate();
    }

    // --- Moving and hitting.
    float obstacleX = std::numeric_limits<float>::max();
    float MoveTransform(float xDelta) {
        moves.push_back(xDelta);
        const float x = transform().position().x;
        float delta = xDelta;
        if (xDelta > 0 && x + xDelta > obstacleX) delta = std::max(0.0f, obstacleX - x);
        transform().Translate({delta, 0, 0});
        return delta;
    }
    // The opponent, when it stands within reach (plus extra) in front.
    engine::Ref<Kicker> opponent;
    std::pair<Kicker*, engine::Vec3> GetEnemyInAttackRange(float extraRange) {
        const engine::Vec3 at = transform().position();
        const engine::Vec3 probe = at + engine::Vec3{(REACH + extraRange) * FacingSign(), 0, 0};
        Kicker* other = opponent.get();
        if (!other) return {nullptr, {}};
        const float ahead = (other->transform().position().x - at.x) * FacingSign();
        if (ahead < 0 || ahead > REACH + extraRange) return {nullptr, {}};
        return {other, probe};
    }
    void DoHitDamage(Kicker* target, engine::Vec3 hitPosition, float damage, float knockbackTime,
                     const engine::AudioClipPtr& hitSound, float hitSoundVol, bool shouldBleed) {
        hitsDealt.push_back({target, hitPosition, damage, knockbackTime, hitSound, hitSoundVol, shouldBleed,
                             static_cast<float>(engine::Time::time())});
        if (target && !target->blocking) target->health -= damage;
    }
    std::pair<Kicker*, engine::Vec3> DoHitDamage(float damage, float extraRange, float knockbackTime,
                                                 const engine::AudioClipPtr& hitSound, float hitSoundVol,
                                                 bool shouldBleed) {
        auto found = GetEnemyInAttackRange(extraRange);
        if (found.first) DoHitDamage(found.first, found.second, damage, knockbackTime, hitSound, hitSoundVol, shouldBleed);
        return found;
    }
    void DoKnockback(engine::Vec3 from, float time) { knockbacks.push_back({from, time}); }
    void Flash(float duration) { flashes.push_back(duration); }
    void Bleed(engine::Vec3 at) { bleeds.push_back(at); }

    // --- Sounds.
    engine::AudioSource* PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch) {
        sounds.push_back({{clip}, volume, pitch});
        return nullptr;
    }
    void PlayRandomSound(float volume, std::span<const engine::AudioClipPtr> clips) {
        sounds.push_back({{clips.begin(), clips.end()}, volume, 1});
    }
    void PlayVoiceSound(const Voice::Sound& sound) { voiceSounds.push_back(&sound); }

    // --- Boosts, as the fighter base has them.
    void IncreaseSoulFist() {
        ++soulFistRaises;
        activeSoulFistLevel = std::min(activeSoulFistLevel + 1, 4);
    }
    void DisableSoulFist() {
        activeSoulFistLevel = 0;
        reverted.emplace_back("soul fist");
    }
    void RevertTransformations() {
        activeTransformationLevel = 0;
        reverted.emplace_back("transformations");
    }
    void RevertPowerUp() { reverted.emplace_back("power-up"); }
    void ToggleAura() {
        ++auraToggles;
        auraActive = !auraActive;
    }

    // --- What the moves did to this fighter.
    std::vector<std::pair<float, float>> staminaCosts;
    std::vector<std::pair<float, float>> regenPauses;
    std::vector<float> moves;
    std::vector<HitDealt> hitsDealt;
    std::vector<std::pair<engine::Vec3, float>> knockbacks;
    std::vector<float> flashes;
    std::vector<engine::Vec3> bleeds;
    std::vector<SoundPlayed> sounds;
    std::vector<const Voice::Sound*> voiceSounds;
    std::vector<std::string> reverted;
    int soulFistRaises = 0;
    int auraToggles = 0;

    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

}  // namespace specialtest

template <>
struct PlayerTypeOf<specialtest::Kicker> {
    using Type = specialtest::Kicker;
};
