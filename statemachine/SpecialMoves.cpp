#include "statemachine/SpecialMoves.h"

#include "engine/SceneStatics.h"

namespace {
[[maybe_unused]] const bool REGISTERED =
    engine::SceneStatics::Register([] { SpecialMoves::hooks = SpecialMoves::Hooks{}; });
}  // namespace

int SpecialMoves::CompareWithMultiple(const engine::Decimal& a, const engine::Decimal& b,
                                      const engine::Decimal& factor) {
    try {
        const engine::Decimal multiple = b * factor;
        if (a < multiple) return -1;
        return a > multiple ? 1 : 0;
    } catch (const engine::DecimalOverflow&) {
        return b > engine::Decimal::Zero ? -1 : 1;
    }
}
