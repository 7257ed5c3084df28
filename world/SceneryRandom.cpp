/*
 * Gives each piece of scenery its own stream, picked by using the enum value as an index into one
 * shared array, and reseeds them through SceneStatics so that their draws start over.
 */
#include "world/SceneryRandom.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/SceneStatics.h"

namespace {

// Must equal the number of Scenery values: LIGHTNING takes slot 0 and CAT slot 5, the last.
constexpr std::size_t PIECES = 6;
constexpr std::uint64_t FIRST_SEED = 0x5CE7E5u;

std::uint64_t SeedOf(std::size_t piece) { return FIRST_SEED + 7919u * piece; }

std::array<engine::RandomStream, PIECES>& Streams() {
    static std::array<engine::RandomStream, PIECES> streams = {
        engine::RandomStream{SeedOf(0)}, engine::RandomStream{SeedOf(1)}, engine::RandomStream{SeedOf(2)},
        engine::RandomStream{SeedOf(3)}, engine::RandomStream{SeedOf(4)}, engine::RandomStream{SeedOf(5)}};
    return streams;
}

[[maybe_unused]] const bool REGISTERED = engine::SceneStatics::Register([] {
    for (std::size_t i = 0; i < PIECES; ++i) Streams()[i].Seed(SeedOf(i));
});

}  // namespace

engine::RandomStream& SceneryRandom(Scenery piece) { return Streams()[static_cast<std::size_t>(piece)]; }

bool SceneryChance(Scenery piece, float percent) { return SceneryRandom(piece).Range(0.0f, 100.0f) <= percent; }
