#pragma once
// The soul orb in the shop's scenery. This is the least form the server client needs so far: the
// request to show it for the player's prestiges. The shop code fills in the sprites.
class SoulOrbInShop {
public:
    static inline int refreshes = 0;
    static void Refresh() { ++refreshes; }
};
