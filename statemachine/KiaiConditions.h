#pragma once
// The incoming-blast test that lets a fighter answer an energy blast with its kiai.
#include <cmath>
#include <string>

#include "fighters/EnergyBlast.h"
#include "statemachine/Condition.h"
#include "statemachine/KiaiBase.h"

// The first live blast (in the live set's order) that the fighter does not own is within the
// kiai's reflection reach, measured along x. Never met while every blast is the fighter's own.
template <typename T>
class IsEnemyBlastInMyKiaiRange : public Condition<T> {
public:
    std::string ToString() const override { return "IsEnemyBlastInMyKiaiRange"; }
    bool IsMet(T& source) const override {
        for (const engine::Ref<EnergyBlast>& ref : EnergyBlast::CURRENT_BLASTS) {
            const EnergyBlast* blast = ref.get();
            if (!blast || blast->owner.get() == &source) continue;
            const float dx = blast->transform().position().x - source.transform().position().x;
            return std::abs(dx) <= KiaiBase::BLAST_REFLECT_RANGE;
        }
        return false;
    }
};
