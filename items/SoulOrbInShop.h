#pragma once
// The soul orb in the shop's scenery: once the player has meditated PRESTIGES_REQUIRED times since
// meeting the companion the real orb shows, and at exactly that many the listed decorations turn
// into soul orbs too (from the next meditation on only the real orb stays). The state follows the
// count whenever Refresh runs; it is not saved.
#include <vector>

#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"

class SoulOrbInShop : public engine::Singleton<SoulOrbInShop> {
public:
    // Also read by the premium store, which lists its soul orb only from this count on.
    static constexpr int PRESTIGES_REQUIRED = 2;

    // --- Scene-set.
    engine::Ref<engine::SpriteRenderer> actualSoulOrbToTurnOn;
    std::vector<engine::Ref<engine::SpriteRenderer>> turnTheseIntoSoulOrbs;

    // The decorations' own sprites while they show the orb.
    std::vector<engine::SpritePtr> originalSprites;
    bool alreadySwappedSprites = false;

    // Re-applies the rule to the scene's decoration, when there is one.
    static void Refresh();
    // The rule for this many meditations since meeting the companion.
    void Apply(int postRiraPrestiges);

    void Start() override;
};
