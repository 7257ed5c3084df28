#pragma once
// The shadow kick: a dashing flying kick that starts slow, accelerates to a very high speed and
// leaves fading dark after-images, and kicks the first opponent within reach, the harder the
// faster it was going. Two shadow kicks that meet are decided by power: the clearly stronger
// kicker wins without a blow, two close kickers bounce off each other.
//
// Its name matters: a fighter in a state named "ShadowKick" is shadow kicking.
#include <algorithm>
#include <string>

#include "engine/Animator.h"
#include "engine/Color32.h"
#include "engine/Decimal.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "fighters/Player.h"
#include "shell/FadeOut.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "statemachine/SpecialMoves.h"
#include "statemachine/State.h"

template <typename T>
class ShadowKick : public State<T> {
public:
    static constexpr int STAMINA_COST = 25;
    // The machines give the kick up after this many seconds.
    static constexpr float MAX_DURATION = 1.4f;
    static constexpr float SHADOW_INTERVAL = 0.06f;
    static constexpr float BASE_SPEED = 20;
    static constexpr float MAX_SPEED = 200;
    // Speed grows by this share of itself every second.
    static constexpr float ACCELERATION = 2.9f;
    static constexpr engine::Color32 SHADOW_TINT{71, 62, 87, 103};
    static constexpr float SHADOW_FADE_TIME = 0.25f;
    static constexpr int SHADOW_SORTING_ORDER = 8;

    ShadowKick() = default;

    std::string ToString() const override { return "ShadowKick"; }

    void Start(T& source) override {
        source.Play(Animation::ATK_SHADOWKICK);
        const bool unlimited = SpecialMoves::HasUnlimitedShadowKick(source);
        source.ReduceStamina(unlimited ? STAMINA_COST / 2.0f : static_cast<float>(STAMINA_COST), 3);
        if (source.IsEnemy()) source.shadowKickCooldownEndTime = SpecialMoves::Now() + 3;
        lastShadow = 0;
        hasHit = false;
        speed = BASE_SPEED;
        if (const Prefabs* prefabs = Prefabs::instance) {
            source.PlaySound(prefabs->wooshSound1, 0.5f, 1);
            source.PlaySound(prefabs->shadowKickSound, 0.25f, 1);
        }
    }

    bool IsDone(const T& /*source*/) const override { return hasHit; }

    // The damage and knock-back time of a kick landing at this speed.
    struct Blow {
        float damage;
        float knockbackTime;
    };
    static Blow BlowAtSpeed(float atSpeed) {
        const float fraction = (atSpeed - BASE_SPEED) / (MAX_SPEED - BASE_SPEED);
        Blow blow{4, 0.15f};
        if (fraction >= 0.4f) {
            const float e = std::min(1.0f, (fraction - 0.4f) / 0.6f);
            blow = {4 + 28 * e, 0.15f + 0.45f * e};
        }
        if (fraction >= 0.8f) blow.damage *= 1.5f;
        return blow;
    }

    // The kick has reached a target in this activation.
    bool hasHit = false;
    // Game time of the last after-image.
    float lastShadow = 0;
    // Units per second.
    float speed = 0;

protected:
    void Perform(T& /*source*/) override {}

    void FixedPerform(T& source) override {
        const float now = SpecialMoves::Now();
        if (now > lastShadow + SHADOW_INTERVAL) SpawnShadow(source);
        const float dt = engine::Time::fixedDeltaTime();
        source.MoveTransform(speed * dt * source.FacingSign());
        speed = std::min(MAX_SPEED, speed + speed * dt * ACCELERATION);
        if (hasHit) return;
        auto [target, hitPosition] = source.GetEnemyInAttackRange(0);
        if (!target) return;
        Resolve(source, *target, hitPosition, now);
    }

private:
    template <typename F>
    void Resolve(T& source, F& target, engine::Vec3 hitPosition, float now) {
        source.shadowKickCooldownEndTime = now + (SpecialMoves::HasUnlimitedShadowKick(source) ? 3.0f : 30.0f);
        const float fraction = (speed - BASE_SPEED) / (MAX_SPEED - BASE_SPEED);
        Blow blow = BlowAtSpeed(speed);
        hasHit = true;
        const bool byPlayer = playerof::IsPlayer(source);
        if (byPlayer && target.IsEnemyOfType(EnemyType::MASTER_SHADOW)) {
            SpecialMoves::AddAchievement(Player::Achievement::SHADOW_VS_SHADOW);
        }
        const Prefabs* prefabs = Prefabs::instance;
        bool clash = false;
        if (target.IsShadowKicking()) {
            static const engine::Decimal BEATS = engine::Decimal::Parse("1.1");
            static const engine::Decimal CLOSE = engine::Decimal::Parse("0.9");
            const engine::Decimal mine = source.GetEffectivePowerLevel();
            const engine::Decimal theirs = target.GetEffectivePowerLevel();
            // Beaten: no damage, no effects, no count.
            if (SpecialMoves::CompareWithMultiple(theirs, mine, BEATS) >= 0) return;
            if (SpecialMoves::CompareWithMultiple(theirs, mine, CLOSE) > 0) {
                clash = true;
                if (prefabs) source.PlaySound(prefabs->blockBreakSound, 0.3f, 1);
                source.DoKnockback(target.transform().position(), 0.2f);
                source.Flash(0.1f);
                target.DoKnockback(source.transform().position(), 0.2f);
                target.Flash(0.1f);
            }
        }
        if (SpecialMoves::IsThePlayer<T>(&target)) {
            static const engine::Decimal TWICE = 2;
            if (SpecialMoves::CompareWithMultiple(target.GetEffectivePowerLevel(), source.GetEffectivePowerLevel(), TWICE) >= 0) {
                blow.knockbackTime = 0;
            }
        }
        if (!clash) {
            source.DoHitDamage(&target, hitPosition, blow.damage, blow.knockbackTime,
                               prefabs ? prefabs->hitHardSound1 : engine::AudioClipPtr{}, 0.2f, true);
        }
        if (fraction >= 0.8f) {
            if (Game::instance) Game::instance->Screenshake(0.4f, 0.9f);
            if (prefabs) source.PlaySound(prefabs->gutBlenderHitSound, 0.35f, 1);
        }
        if (byPlayer) SpecialMoves::onShadowKickUsed();
    }

    // A dark, fading copy of every body part where the fighter is now.
    void SpawnShadow(T& source) {
        engine::Scene& scene = source.scene();
        engine::Object* shadow = scene.CreateObject("Shadow kick after-image");
        shadow->transform().SetPosition(source.transform().position());
        shadow->transform().SetLocalScale(source.transform().localScale());
        source.DoForAllAnimators([&](engine::Animator& animator) {
            engine::Object* copy = scene.Instantiate(animator.object(), &shadow->transform());
            if (!copy) return;
            Game::DestroyChildren(copy->transform());
            if (auto* copiedAnimator = copy->GetComponent<engine::Animator>()) {
                copiedAnimator->Play(Animation::ATK_SHADOWKICK);
            }
            if (auto* renderer = copy->GetComponent<engine::SpriteRenderer>()) {
                renderer->color = SHADOW_TINT.ToColor();
                engine::Vec3 at = copy->transform().position();
                at.z = -static_cast<float>(renderer->sortingOrder);
                copy->transform().SetPosition(at);
                renderer->sortingOrder = SHADOW_SORTING_ORDER;
            }
        });
        auto* fade = shadow->AddComponent<FadeOut>();
        fade->FadeTime = SHADOW_FADE_TIME;
        fade->DestroyOnFinish = true;
        lastShadow = SpecialMoves::Now();
    }
};
