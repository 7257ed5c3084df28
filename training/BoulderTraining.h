#pragma once
// The snow gym's boulder. Like the punching bag it is a fighter the player hits with his ordinary
// moves, but it has four lives of full health, each shown in five crack stages. Breaking a life
// pays training ticks and is a success for the gym master; breaking the fourth shatters the
// boulder, which comes back whole a moment later. The stronger the player is against the lesson,
// the more each blow counts.
#include <array>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/TemplateOf.h"
#include "fighters/Character.h"

class Shake;
namespace engine {
class BoxCollider2D;
}

class BoulderTraining : public Character {
public:
    static constexpr int LIVES = 4;
    static constexpr int CRACK_STAGES = 5;
    static constexpr double TICKS_PER_HIT = 0.05;
    static constexpr double TICKS_PER_LIFE = 0.5;
    static constexpr double TICKS_PER_SHATTER = 1;
    // A heavy blow that cannot be blocked takes a whole life.
    static constexpr float HEAVY_STAMINA_DAMAGE = 50;
    static constexpr float LIFE_DAMAGE = 100;
    static constexpr float SHATTERED_TIME = 2.5f;
    static constexpr float SHAKE_TIME = 0.05f;
    static constexpr float FLASH_TIME = 0.05f;
    static constexpr float CRACK_VOLUME = 0.75f;
    static constexpr float BREAK_VOLUME = 0.65f;
    static constexpr float MIN_DIVISOR = 0.01f;

    using Life = std::array<engine::SpritePtr, CRACK_STAGES>;
    Life life1, life2, life3, life4;
    engine::TemplateOf<engine::ParticleSystem> stoneBlood, rocksFly, rocksFlyLarge;
    engine::Ref<engine::SpriteRenderer> boulderSprite;
    engine::Ref<engine::Object> life1ExplosionPosition, life2ExplosionPosition, life3ExplosionPosition;
    engine::AudioClipPtr crackingSound, smallBreakSound, bigBreakSound;
    int currentLife = 1;
    engine::Ref<Shake> shake;
    engine::Ref<engine::BoxCollider2D> boxCollider2D;

    void Start() override;
    void OnEnable() override;
    void ListSlots(engine::SlotList& slots) const override;

    // The divisor of the player's blows for a power progress (1 = the lesson's target power): the
    // part above the target counts less and less, and the divisor never falls below MIN_DIVISOR.
    static float DamageDivisor(double powerProgress);

    float TakeDamage(Character* damageSource, float rawDamage, float staminaDamage, bool ignoreBlock) override;
    void TakeAbsoluteDamage(Character* damageSource, float damage) override;
    float CalculateDamageToMe(Character* attacker, float damage) override;
    void UpdateBloodiness() override;
    void PlayVoiceSound(const Voice::Sound& /*sound*/) override {}
    void Die(Character* damageSource, float fatalDamage) override;
    bool AllowKnockback() const override { return false; }
    void Bleed(engine::Vec3 hitPosition) override;
    bool IsCurrentStateDone() const override { return false; }
    std::string GetStateName() const override { return "Idk man I'm a boulder"; }
    void Vomit(bool /*offsetForGutBlender*/) override {}
    // The boulder has no animations.
    void Play(std::string_view /*animName*/) override {}

    void Revive();
    engine::Routine DieForAWhile();

protected:
    void HandlePause(bool /*preserveAnimationState*/) override {}

private:
    const Life& CurrentLifeSprites() const;
    void Burst(const engine::TemplateOf<engine::ParticleSystem>& effect, engine::Vec3 at);
    engine::RoutineHandle deadRoutine_;
};
