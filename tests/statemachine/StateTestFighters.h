#pragma once
// Stand-in fighters for the pose and movement state tests: a body of tagged animators under a
// scene object, and the fighter-base members the states call, under the fighter base's names,
// recording what the states ask of them.
#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "statemachine/PlayerOf.h"
#include "fighters/Animation.h"
#include "fighters/Paperdoll.h"

namespace statetest {

class StandInFighter : public engine::Component {
public:
    enum class Move { NONE = 0, FORWARD = 1, BACK = 2, FAST = 3, SUPER_FAST = 4, BACK_FAST = 5, BACK_SUPER_FAST = 6 };

    struct Sound {
        engine::AudioClipPtr clip;
        float volume;
        float pitch;
    };
    struct StaminaCost {
        float amount;
        float noRegenTime;
    };

    // Builds the body: the sprite with the main animator and a hair layer, both tagged, and an
    // untagged effect animator that is not part of the body.
    void BuildBody() {
        engine::Object* sprite = scene().CreateObject("Sprite", &transform());
        sprite->SetTag(Paperdoll::BODY_PART_TAG);
        Sprite = sprite->AddComponent<engine::SpriteRenderer>();
        Anim = sprite->AddComponent<engine::Animator>();
        engine::Object* hair = scene().CreateObject("Hair", &transform());
        hair->SetTag(Paperdoll::BODY_PART_TAG);
        hairAnim = hair->AddComponent<engine::Animator>();
        effectAnim = scene().CreateObject("Effect", &transform())->AddComponent<engine::Animator>();
    }

    // --- Fighter base.
    float stamina = 100;
    float ki = 100;
    float stopHurtinTime = 0;
    float moveSpeedMod = 1;
    bool gutBlended = false;
    bool isDead = false;
    Move movement = Move::NONE;

    bool IsExhausted() const { return stamina <= 25; }
    bool IsGrounded() const { return grounded; }
    void ReduceStamina(float amount, float noRegenTime) {
        staminaCosts.push_back({amount, noRegenTime});
        stamina = std::max(0.0f, stamina - amount);
    }
    void Vomit(bool offsetForGutBlender) { vomits.push_back(offsetForGutBlender); }
    // Moves along x, stopped by the obstacle when one is set.
    float MoveTransform(float xDelta) {
        const float x = transform().position().x;
        float delta = xDelta;
        if (xDelta > 0 && x + xDelta > obstacleX) delta = std::max(0.0f, obstacleX - x);
        moves.push_back(xDelta);
        transform().Translate({delta, 0, 0});
        return delta;
    }
    engine::AudioSource* PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch) {
        sounds.push_back({clip, volume, pitch});
        return nullptr;
    }
    bool IsAuraActive() const { return auraActive; }
    void ToggleAura() {
        ++auraToggles;
        auraActive = !auraActive;
    }

    // --- Body.
    engine::Ref<engine::SpriteRenderer> Sprite;
    engine::Ref<engine::Animator> Anim;
    std::string intendedAnimation;

    void Play(std::string_view anim) {
        intendedAnimation = anim;
        played.emplace_back(anim);
    }
    virtual void FaceLeft() { SetScaleX(-1); }
    virtual void FaceRight() { SetScaleX(1); }
    virtual bool IsFacingRight() const { return Sprite->transform().localScale().x > 0; }
    void OpenMouth() { mouthOpen = true; }
    void CloseMouth() { mouthOpen = false; }
    void OpenEyes() { eyesOpen = true; }
    void CloseEyes() { eyesOpen = false; }
    int GetCurrentFrameNumber() const { return frameNumber; }
    void DoForAllAnimators(const std::function<void(engine::Animator&)>& fn) {
        for (engine::Animator* animator : object().GetComponentsInChildren<engine::Animator>()) {
            if (animator->object().tag() == Paperdoll::BODY_PART_TAG) fn(*animator);
        }
    }

    // --- What the test sets and reads.
    bool grounded = true;
    bool auraActive = false;
    int auraToggles = 0;
    int frameNumber = 0;
    float obstacleX = std::numeric_limits<float>::max();
    bool mouthOpen = false;
    bool eyesOpen = false;
    std::vector<std::string> played;
    std::vector<bool> vomits;
    std::vector<float> moves;
    std::vector<Sound> sounds;
    std::vector<StaminaCost> staminaCosts;
    engine::Ref<engine::Animator> hairAnim;
    engine::Ref<engine::Animator> effectAnim;

protected:
    void SetScaleX(float x) {
        engine::Transform& t = Sprite->transform();
        t.SetLocalScale({x, t.localScale().y, t.localScale().z});
    }
};

// Stands in for the player: the scene's one player, with its fight and progression questions.
class StandInPlayer : public StandInFighter {
public:
    struct BonusData {
        float kiBonusPercent = 0;
    };

    static inline StandInPlayer* instance = nullptr;

    int level = 2;
    int prestiges = 0;
    BonusData bonusData;
    bool engaged = false;
    bool enemyInCombatRange = false;
    // What GetDistanceFromEnemy answers without an enemy.
    float distanceFromEnemy = 200;

    bool IsEngagedWithEnemy() const { return engaged; }
    bool IsEnemyInCombatRange() const { return enemyInCombatRange; }
    float GetDistanceFromEnemy() const { return distanceFromEnemy; }
};

// Stands in for an enemy: its art faces the other way, so the facing operations are mirrored.
class StandInEnemy : public StandInFighter {
public:
    void FaceLeft() override { SetScaleX(1); }
    void FaceRight() override { SetScaleX(-1); }
    bool IsFacingRight() const override { return Sprite->transform().localScale().x < 0; }
};

}  // namespace statetest

template <>
struct PlayerTypeOf<statetest::StandInPlayer> {
    using Type = statetest::StandInPlayer;
};
template <>
struct PlayerTypeOf<statetest::StandInEnemy> {
    using Type = statetest::StandInPlayer;
};
