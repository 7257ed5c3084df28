#pragma once
// An instant side-step: a jump of DODGE_DISTANCE to the world's right (forward) or left
// (backward), whichever way the fighter faces, or straight onto a given point, leaving an
// after-image where it started and where it lands. It costs stamina and ki, and is done after
// its one physics step.
//
// Its name matters: a fighter in a state named "Dodge" takes no damage.
#include <algorithm>
#include <string>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "kit/TapHandler.h"
#include "shell/CameraBoundaryPoint.h"
#include "shell/Prefabs.h"
#include "statemachine/PlayerOf.h"
#include "statemachine/PoseStates.h"
#include "statemachine/State.h"

// What the dodge tells the code above it (the achievements).
struct DodgeEvents {
    // The player dodged forward: a wave it escaped may earn its achievement. Emptied with the
    // scene.
    static inline engine::Event<> onPlayerForwardDodge;
};

template <typename T>
class Dodge : public State<T> {
public:
    static constexpr float STAMINA_COST = 10;
    static constexpr float KI_COST = 2.8f;
    static constexpr float DODGE_DISTANCE = 35;
    // A backward dodge ends this much inside the enemy's reach, and is never shorter than
    // MIN_BACKWARD_DODGE.
    static constexpr float BACKWARD_DODGE_MARGIN = 25;
    static constexpr float MIN_BACKWARD_DODGE = 4;

    explicit Dodge(bool isForward) : isForward(isForward) {}
    // A point at the world origin counts as none.
    explicit Dodge(engine::Vec3 specificTargetPosition) : specificTargetPosition(specificTargetPosition) {}

    std::string ToString() const override { return "Dodge"; }

    void Start(T& source) override {
        // The dodge's keys must not complete another combo.
        if (playerof::IsPlayer(source)) TapHandler::ClearCombo();
        isDone = false;
        source.ReduceStamina(STAMINA_COST, 0);
        source.ki = std::max(0.0f, source.ki - KI_COST);
        source.Play(Stance<T>::STANCE_ANIM);
        fadeOutMask = SpawnFadeOut(source);
        if (Prefabs::instance) source.PlaySound(Prefabs::instance->dodgeSound, 1, engine::Random::Range(1.3f, 1.4f));
    }

    bool IsDone(const T& /*source*/) const override { return isDone; }

    // How far the player dodges backwards at that distance from the enemy: to just inside the
    // enemy's pursuit range, at least MIN_BACKWARD_DODGE and at most DODGE_DISTANCE.
    static float BackwardDodgeLength(float distanceFromEnemy) {
        const float reach = CameraBoundaryPoint::rightEdgeDistance + Player::PURSUIT_DISTANCE_OFF_SCREEN;
        return std::min(std::max(reach - BACKWARD_DODGE_MARGIN - distanceFromEnemy, 0.0f) + MIN_BACKWARD_DODGE,
                        DODGE_DISTANCE);
    }

    const engine::Vec3 specificTargetPosition{};
    const bool isForward = false;
    bool isDone = false;
    // The after-image left at the start.
    engine::Ref<engine::Object> fadeOutMask;

protected:
    void Perform(T& /*source*/) override {}

    void FixedPerform(T& source) override {
        if (isDone) return;
        if (specificTargetPosition == engine::Vec3{}) {
            float distance = isForward ? DODGE_DISTANCE : -DODGE_DISTANCE;
            if constexpr (playerof::CAN_BE_PLAYER<T>) {
                if (playerof::IsPlayer(source)) {
                    if (isForward) {
                        DodgeEvents::onPlayerForwardDodge.Invoke();
                    } else {
                        distance = -BackwardDodgeLength(source.GetDistanceFromEnemy());
                    }
                }
            }
            source.MoveTransform(distance);
        } else {
            source.transform().SetPosition(specificTargetPosition);
        }
        SpawnFadeOut(source);
        source.Play(Stance<T>::STANCE_ANIM);
        isDone = true;
    }

private:
    // The after-image at the fighter's position, unrotated; none without the registry's effect.
    static engine::Object* SpawnFadeOut(T& source) {
        if (!Prefabs::instance || !Prefabs::instance->dodgeFadeOut) return nullptr;
        engine::Object* mask = Prefabs::instance->dodgeFadeOut(source.scene(), nullptr);
        if (!mask) return nullptr;
        mask->transform().SetPosition(source.transform().position());
        mask->transform().SetRotation(0);
        return mask;
    }
};
