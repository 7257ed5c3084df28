#pragma once
// Walking, walking backwards, dashing and super-dashing, driven by the fighter's movement
// request. The fighter moves only in the physics step, through its MoveTransform, which stops at
// obstacles; the frame step only spends the player's dash ki. It never ends by itself: the
// machine leaves it when the request stops or changes, and on the way out the animation speed
// and the request are reset.
//
// Its name matters: the player's machine swap keeps a player whose state name contains "Moving"
// walking.
#include <array>
#include <string>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "statemachine/PlayerOf.h"
#include "statemachine/PoseStates.h"
#include "statemachine/State.h"
#include "fighters/Animation.h"

template <typename T>
class MovingState : public State<T> {
public:
    using Move = typename T::Move;

    static inline const std::string& WALK_ANIM = Animation::WALK;
    static inline const std::string& WALK_BACK_ANIM = Animation::WALK_BACK;
    static inline const std::string& DASH_ANIM = Animation::FLY_FAST;
    static inline const std::string& SUPER_DASH_ANIM = Animation::FLY_SUPER_FAST;
    // Walking speed, units per second.
    static constexpr float SPEED = 40;
    // Walking backwards while an enemy is in combat range; dashing; super-dashing (x SPEED).
    static constexpr float BACK_IN_COMBAT_FACTOR = 0.7f;
    static constexpr float DASH_FACTOR = 3;
    static constexpr float SUPER_DASH_FACTOR = 6.5f;
    // The player's dash costs, ki per second before the ki bonus.
    static constexpr float DASH_KI_PER_SECOND = 1.55f;
    static constexpr float SUPER_DASH_KI_PER_SECOND = 4.5f;
    // Tired fighters in a fight move at this share of their speed and animation speed.
    static constexpr float SLOW_FACTOR = 0.5f;
    // Footsteps sound only on these frames of the walk, at most one per STEP_SOUND_INTERVAL.
    static constexpr std::array<int, 3> STEP_FRAMES = {6, 13, 51};
    static constexpr float STEP_SOUND_INTERVAL = 0.2f;
    static constexpr float FLY_SOUND_INTERVAL = 0.5f;

    // The clips, once per fighter type, taken from the asset registry when the first state of
    // this type is built (again in the next scene).
    static inline bool initialised = false;
    static inline std::array<engine::AudioClipPtr, 2> stepSounds;
    static inline engine::AudioClipPtr flySound;

    MovingState() : MovingState(Move::NONE) {}
    explicit MovingState(Move moveType) : MovingState(moveType, false) {}
    MovingState(Move moveType, bool ignoreLowStaminaSlowdown)
        : moveType(moveType), ignoreLowStaminaSlowdown(ignoreLowStaminaSlowdown) {
        InitialiseStatics();
    }

    std::string ToString() const override { return "MovingState"; }

    void Start(T& source) override {
        if (moveType != Move::NONE) source.movement = moveType;
        lastStepSound = 0;
    }

    void CleanUp(T& source) override {
        UpdateAnimationSpeed(source, 1);
        source.movement = Move::NONE;
    }

    // Spends the player's dash ki for this frame; without enough, the dash drops to a walk the
    // same way and nothing is spent.
    static void ExpendPlayerDashKi(T& source) {
        if constexpr (playerof::CAN_BE_PLAYER<T>) {
            ExpendDashKi(source);
        }
    }
    static void ExpendDashKi(playerof::PlayerType<T>& source) {
        const bool super = source.movement == Move::SUPER_FAST || source.movement == Move::BACK_SUPER_FAST;
        const float rate = super ? SUPER_DASH_KI_PER_SECOND : DASH_KI_PER_SECOND;
        const float cost = (100 - source.bonusData.kiBonusPercent) / 100 * rate * engine::Time::deltaTime();
        if (source.ki >= cost) {
            source.ki -= cost;
        } else {
            source.movement = WalkOf(source.movement);
        }
    }

    // Tired fighters slow down, except where a slowdown would only hinder: a fresh player (level
    // 1, no prestige) or one out of a fight.
    bool ShouldMoveSlowly(T& source) const {
        if (ignoreLowStaminaSlowdown) return false;
        if constexpr (playerof::CAN_BE_PLAYER<T>) {
            if (playerof::IsPlayer(source)) {
                if (source.level <= 1 && source.prestiges == 0) return false;
                if (!source.IsEngagedWithEnemy()) return false;
            }
        }
        return source.IsExhausted();
    }

    // The player may turn around unless it is fighting; any other fighter only once the player is
    // dead (walking away after a victory).
    static bool AllowDirectionChanges(T& source) {
        if constexpr (playerof::CAN_BE_PLAYER<T>) {
            if (playerof::IsPlayer(source)) return !source.IsEngagedWithEnemy();
        }
        const auto* player = playerof::ThePlayer<T>();
        return player && player->isDead;
    }

    // The animation for the movement, and the facing it implies. Off the ground the fighter flies
    // and keeps its facing.
    static void UpdateAnimation(T& source) {
        if (!source.IsGrounded()) {
            source.Play(IdleState<T>::FLY_ANIM);
            return;
        }
        switch (source.movement) {
            case Move::NONE: source.Play(IdleState<T>::IDLE_ANIM); break;
            case Move::FORWARD:
                source.Play(WALK_ANIM);
                source.FaceRight();
                break;
            case Move::BACK:
                if (AllowDirectionChanges(source)) {
                    source.Play(WALK_ANIM);
                    source.FaceLeft();
                } else {
                    source.Play(WALK_BACK_ANIM);
                    source.FaceRight();
                }
                break;
            case Move::FAST:
                source.Play(DASH_ANIM);
                source.FaceRight();
                break;
            case Move::SUPER_FAST:
                source.Play(SUPER_DASH_ANIM);
                source.FaceRight();
                break;
            case Move::BACK_FAST:
                source.Play(DASH_ANIM);
                source.FaceLeft();
                break;
            case Move::BACK_SUPER_FAST:
                source.Play(SUPER_DASH_ANIM);
                source.FaceLeft();
                break;
        }
    }

    // Every body-part animator among the fighter's children plays at that speed.
    static void UpdateAnimationSpeed(T& source, float speed) {
        for (engine::Animator* animator : source.object().template GetComponentsInChildren<engine::Animator>()) {
            if (animator->object().tag() == Paperdoll::BODY_PART_TAG) animator->speed = speed;
        }
    }

    void PlayStepSound(T& source) {
        const int frame = source.GetCurrentFrameNumber();
        if (frame != STEP_FRAMES[0] && frame != STEP_FRAMES[1] && frame != STEP_FRAMES[2]) return;
        const float now = Now();
        if (now <= lastStepSound + STEP_SOUND_INTERVAL) return;
        if (Game::Chance(80)) {
            source.PlaySound(stepSounds[1], 0.5f, 1);
        } else {
            source.PlaySound(stepSounds[0], 0.16f, 1);
        }
        lastStepSound = now;
    }

    void PlayFlightSound(T& source) {
        const float now = Now();
        if (now <= lastFlySound + FLY_SOUND_INTERVAL) return;
        source.PlaySound(flySound, 0.03f, 1);
        lastFlySound = now;
    }

    const Move moveType;
    const bool ignoreLowStaminaSlowdown;
    // Game times of the last footstep and flight sound.
    float lastStepSound = 0;
    float lastFlySound = 0;

protected:
    void Perform(T& source) override {
        if constexpr (playerof::CAN_BE_PLAYER<T>) {
            if (playerof::IsPlayer(source) && IsDash(source.movement)) ExpendPlayerDashKi(source);
        }
    }

    void FixedPerform(T& source) override {
        float speed = SPEED;
        if (ShouldMoveSlowly(source)) {
            UpdateAnimationSpeed(source, SLOW_FACTOR);
            speed *= SLOW_FACTOR;
            source.movement = WalkOf(source.movement);
        } else if (source.Anim && source.Anim->speed < 1) {
            UpdateAnimationSpeed(source, 1);
        }
        UpdateAnimation(source);
        const Move movement = source.movement;
        if ((movement == Move::SUPER_FAST || movement == Move::BACK_SUPER_FAST) && !source.IsAuraActive()) {
            source.ToggleAura();
        }
        switch (movement) {
            case Move::NONE: speed = 0; break;
            case Move::FORWARD: PlayStepSound(source); break;
            case Move::BACK: {
                const auto* player = playerof::ThePlayer<T>();
                if (player && player->IsEnemyInCombatRange()) speed *= BACK_IN_COMBAT_FACTOR;
                PlayStepSound(source);
                break;
            }
            case Move::FAST:
            case Move::BACK_FAST:
                speed *= DASH_FACTOR;
                PlayFlightSound(source);
                break;
            case Move::SUPER_FAST:
            case Move::BACK_SUPER_FAST:
                speed *= SUPER_DASH_FACTOR;
                PlayFlightSound(source);
                break;
        }
        float velocity = speed * source.moveSpeedMod;
        // Along the body's facing; backwards without turning where the fighter may not turn.
        if (source.Sprite && source.Sprite->transform().localScale().x < 0) velocity = -velocity;
        if (movement == Move::BACK && !AllowDirectionChanges(source)) velocity = -velocity;
        source.MoveTransform(velocity * engine::Time::fixedDeltaTime());
    }

private:
    static bool IsDash(Move movement) {
        return movement == Move::FAST || movement == Move::SUPER_FAST || movement == Move::BACK_FAST ||
               movement == Move::BACK_SUPER_FAST;
    }
    // The walk in the same direction as a dash; walks and NONE stay.
    static Move WalkOf(Move movement) {
        switch (movement) {
            case Move::FAST:
            case Move::SUPER_FAST: return Move::FORWARD;
            case Move::BACK_FAST:
            case Move::BACK_SUPER_FAST: return Move::BACK;
            default: return movement;
        }
    }
    static float Now() { return static_cast<float>(engine::Time::time()); }

    // Without a registry nothing is taken (no sounds), and a later state tries again.
    static void InitialiseStatics() {
        if (initialised || !Prefabs::instance) return;
        [[maybe_unused]] static const bool registered = engine::SceneStatics::Register([] {
            initialised = false;
            stepSounds = {};
            flySound = nullptr;
        });
        stepSounds = {Prefabs::instance->footstepSound1, Prefabs::instance->footstepSound2};
        flySound = Prefabs::instance->flightSound;
        initialised = true;
    }
};
