#pragma once
// The scenery's own random draws. Each piece of living scenery (the lightning, the tide, the
// clouds, the gulls, the dream head's twitch, the developer's cat) draws from a seeded stream of
// its own, as the creatures do, started over with every scene: what a backdrop does never moves
// the game's one sequence, whose draws decide the fights. Main thread only.
#include "engine/Random.h"

enum class Scenery { LIGHTNING, TIDE, CLOUDS, GULLS, HEAD, CAT };

// The piece's stream.
engine::RandomStream& SceneryRandom(Scenery piece);
// A chance in per cent, drawn from the piece's stream.
bool SceneryChance(Scenery piece, float percent);
