#pragma once
// Conditions on what the fighter has: ki, stamina, skills.
#include <string>

#include "statemachine/Condition.h"

// The fighter's ki is at least the amount.
template <typename T>
class HasKi : public Condition<T> {
public:
    explicit HasKi(float ki) : ki(ki) {}
    std::string ToString() const override { return "HasKi"; }
    bool IsMet(T& source) const override { return source.ki >= ki; }

    const float ki;
};

// The fighter can pay the stamina cost after its own discounts (HasSufficientStamina).
template <typename T>
class HasStamina : public Condition<T> {
public:
    explicit HasStamina(float stamina) : stamina(stamina) {}
    std::string ToString() const override { return "HasStamina"; }
    bool IsMet(T& source) const override { return source.HasSufficientStamina(stamina); }

    const float stamina;
};

// The fighter knows the skill.
template <typename T>
class HasSkill : public Condition<T> {
public:
    using Skill = typename T::Skill;
    explicit HasSkill(Skill skill) : skill(skill) {}
    std::string ToString() const override { return "HasSkill"; }
    bool IsMet(T& source) const override { return source.HasSkill(skill); }

    const Skill skill;
};
