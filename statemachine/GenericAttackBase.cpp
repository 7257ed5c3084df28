#include "statemachine/GenericAttackBase.h"

#include "engine/SceneStatics.h"

engine::Event<> GenericAttackBase::onGutBlenderUsed;
engine::Event<> GenericAttackBase::onWaveFistUsed;

namespace {

[[maybe_unused]] const bool REGISTERED = engine::SceneStatics::Register([] {
    GenericAttackBase::onGutBlenderUsed.Clear();
    GenericAttackBase::onWaveFistUsed.Clear();
});

const engine::Decimal TWO = 2;
const engine::Decimal ONE_AND_A_QUARTER = engine::Decimal::FromParts(125, 0, 0, false, 2);
const engine::Decimal THREE_QUARTERS = engine::Decimal::FromParts(75, 0, 0, false, 2);

// Whether a >= b x factor, for a factor above 0. A multiple too large for a decimal lies beyond
// every decimal: above them all for a positive b, below them all for a negative one.
bool AtLeastTimes(const engine::Decimal& a, const engine::Decimal& b, const engine::Decimal& factor) {
    try {
        return a >= b * factor;
    } catch (const engine::DecimalOverflow&) {
        return b < engine::Decimal::Zero;
    }
}

}  // namespace

GenericAttackBase::PowerDifference GenericAttackBase::GetPowerDifference(const engine::Decimal& source,
                                                                          const engine::Decimal& target) {
    if (AtLeastTimes(source, target, TWO)) return PowerDifference::OVERWHELMING;
    if (AtLeastTimes(source, target, ONE_AND_A_QUARTER)) return PowerDifference::STRONGER;
    if (AtLeastTimes(source, target, THREE_QUARTERS)) return PowerDifference::EQUAL;
    return PowerDifference::WEAKER;
}

bool GenericAttackBase::AtMostTimes(const engine::Decimal& a, const engine::Decimal& b,
                                    const engine::Decimal& factor) {
    try {
        return a <= b * factor;
    } catch (const engine::DecimalOverflow&) {
        return b > engine::Decimal::Zero;
    }
}
