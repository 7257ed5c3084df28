#pragma once
// Small fighter types for the machine and condition tests: just the members the conditions read,
// under the fighter base's names.
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "fighters/Character.h"
#include "statemachine/Condition.h"
#include "statemachine/State.h"

namespace machinetest {

// Stands in for the player: it has the interactive-zone list and a scene-wide instance.
struct TestFighter : engine::Lifetime {
    enum class Move { NONE = 0, FORWARD = 1, BACK = 2, FAST = 3, SUPER_FAST = 4, BACK_FAST = 5, BACK_SUPER_FAST = 6 };
    using Skill = Character::Skill;

    static inline TestFighter* instance = nullptr;
    std::set<int> activeInteractiveZones;

    float ki = 100;
    float stamina = 100;
    // Taken off every stamina cost, as the player's discounts do.
    float staminaDiscount = 0;
    float stopHurtinTime = 0;
    float lastStateChangeTime = 0;
    bool isStruggleReady = false;
    bool isCounterReady = false;
    bool currentStateDone = false;
    Move movement = Move::NONE;
    std::set<Skill> skills;
    // The body's normalised time in the animation asked for.
    float animTime = 0;

    float ModStaminaReductionAmount(float amount) const { return amount - staminaDiscount; }
    bool HasSufficientStamina(float amountRequired) const {
        return stamina >= ModStaminaReductionAmount(amountRequired);
    }
    bool HasSkill(Skill skill) const { return skills.count(skill) > 0; }
    bool IsCurrentStateDone() const { return currentStateDone; }
    bool IsAnimTime(float targetTime) const { return animTime >= targetTime; }
};

// Stands in for an enemy: a scene component with its perception and intention.
class TestEnemy : public engine::Component {
public:
    enum class BehaviourState { NONE = 0, GENERIC_ATTACK = 1, BLOCK = 2, DODGE_AWAY = 10 };
    struct PlayerState {
        float distanceValue = 0;
    };
    PlayerState knownPlayerState;
    BehaviourState desiredBehaviour = BehaviourState::NONE;
};

// A state that writes each call into a shared journal as "<name>.<call>".
class RecordingState : public State<TestFighter> {
public:
    RecordingState(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    std::string ToString() const override { return name_; }
    void Start(TestFighter&) override { journal_.push_back(name_ + ".Start"); }
    void CleanUp(TestFighter&) override { journal_.push_back(name_ + ".CleanUp"); }

protected:
    void Perform(TestFighter&) override { journal_.push_back(name_ + ".Perform"); }
    void FixedPerform(TestFighter&) override { journal_.push_back(name_ + ".FixedPerform"); }

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

// A condition the test sets, counting how often it is asked.
template <typename T = TestFighter>
class Switch : public Condition<T> {
public:
    explicit Switch(bool value = false, std::string name = "Switch") : value(value), name_(std::move(name)) {}
    std::string ToString() const override { return name_; }
    bool IsMet(T&) const override {
        ++asks;
        return value;
    }

    bool value;
    mutable int asks = 0;

private:
    std::string name_;
};

}  // namespace machinetest
