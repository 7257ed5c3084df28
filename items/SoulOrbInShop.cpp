/*
 * Matches the shop's soul-orb scenery to the player's prestige count. Refresh reads the count, or
 * 0 without a player, and Apply does the work, touching the decorations only when the count
 * reaches or leaves the exact value.
 */
#include "items/SoulOrbInShop.h"

#include "fighters/Player.h"

void SoulOrbInShop::Refresh() {
    if (instance) instance->Apply(Player::instance ? Player::instance->GetPostRiraPrestigeCount() : 0);
}

void SoulOrbInShop::Start() { Refresh(); }

void SoulOrbInShop::Apply(int postRiraPrestiges) {
    if (actualSoulOrbToTurnOn) actualSoulOrbToTurnOn->object().SetActive(postRiraPrestiges >= PRESTIGES_REQUIRED);
    const bool swap = postRiraPrestiges == PRESTIGES_REQUIRED;
    // With 2 required, going from 1 to 2 swaps the sprites and going on to 3 restores them.
    if (swap && !alreadySwappedSprites) {
        // Remembered once, so a second refresh at the same count keeps the decorations' own sprites.
        originalSprites.clear();
        const engine::SpritePtr orb = actualSoulOrbToTurnOn ? actualSoulOrbToTurnOn->sprite : engine::SpritePtr{};
        for (const engine::Ref<engine::SpriteRenderer>& decoration : turnTheseIntoSoulOrbs) {
            // A missing decoration still gets an empty entry, so both lists keep matching indices.
            originalSprites.push_back(decoration ? decoration->sprite : engine::SpritePtr{});
            if (decoration) decoration->sprite = orb;
        }
        alreadySwappedSprites = true;
    } else if (!swap && alreadySwappedSprites) {
        for (std::size_t i = 0; i < turnTheseIntoSoulOrbs.size() && i < originalSprites.size(); ++i) {
            if (turnTheseIntoSoulOrbs[i]) turnTheseIntoSoulOrbs[i]->sprite = originalSprites[i];
        }
        alreadySwappedSprites = false;
    }
}
