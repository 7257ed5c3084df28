#include "statemachine/KiaiBase.h"

#include "engine/SceneStatics.h"

engine::Event<> KiaiBase::onBlockBroken;

namespace {
[[maybe_unused]] const bool REGISTERED = engine::SceneStatics::Register([] { KiaiBase::onBlockBroken.Clear(); });
}  // namespace

KiaiBase::Breakpoint KiaiBase::BreakpointFor(float ratio) {
    // Each row applies above its bound when the rows before it did not; a ratio that is no number
    // (two powerless fighters) falls through to the last.
    static constexpr struct {
        float above;
        Breakpoint breakpoint;
    } TABLE[] = {
        {2.0f, {SpecialBehaviour::BREAK_BLOCK_FAST, 3.5f, 75}},
        {1.5f, {SpecialBehaviour::BREAK_BLOCK_FAST, 2.5f, 50}},
        {1.15f, {SpecialBehaviour::BREAK_BLOCK_FAST, 2.5f, 30}},
        {0.85f, {SpecialBehaviour::BREAK_BLOCK_SLOW, 2.0f, 20}},
        {0.45f, {SpecialBehaviour::BREAK_BLOCK_SLOW, 2.0f, 14}},
    };
    for (const auto& row : TABLE) {
        if (ratio > row.above) return row.breakpoint;
    }
    return {SpecialBehaviour::NONE, 0, 3};
}
