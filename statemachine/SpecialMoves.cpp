/*
 * Defines the shared move events with the scene reset that drops their listeners, and an
 * overflow-tolerant comparison of power multiples.
 */
#include "statemachine/SpecialMoves.h"

#include "engine/SceneStatics.h"

engine::Event<> SpecialMoves::onShadowKickUsed;
engine::Event<> SpecialMoves::onThousandFangUsed;

namespace {
[[maybe_unused]] const bool REGISTERED = engine::SceneStatics::Register([] {
    SpecialMoves::onShadowKickUsed.Clear();
    SpecialMoves::onThousandFangUsed.Clear();
});
}  // namespace

int SpecialMoves::CompareWithMultiple(const engine::Decimal& a, const engine::Decimal& b,
                                      const engine::Decimal& factor) {
    try {
        const engine::Decimal multiple = b * factor;
        if (a < multiple) return -1;
        return a > multiple ? 1 : 0;
    } catch (const engine::DecimalOverflow&) {
        // The factor is positive, so the sign of b tells which way the product overflowed: a
        // positive b puts it above a.
        return b > engine::Decimal::Zero ? -1 : 1;
    }
}
