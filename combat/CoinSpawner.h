#pragma once
// Puts a defeated enemy's pickups where it stood: the coins (four a frame, so a boss's shower does
// not land in one frame), the surprise box, the collectible box, the token drop and the wisdom
// drops. The spawner lives as long as its coin routine, or one frame.
#include <utility>
#include <vector>

#include "combat/Coin.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/TemplateOf.h"
#include "kit/BigNumber.h"
#include "records/Collections.h"

class Equipment;

class CoinSpawner : public engine::Component {
public:
    // Coins made per frame before the routine waits for the next.
    static constexpr int COINS_PER_FRAME = 4;
    // A coin worth less than this is not made.
    static constexpr double SMALLEST_COIN = 0.01;

    bool spawningCoins = false;

    // One coin to make: its template and its worth.
    using CoinEntry = std::pair<const engine::TemplateOf<Coin>*, BigNumber>;

    // Coins worth `value` in all: 95 % over 1 or 2 coins, the rest over 4 to 8, each count times
    // coinCountMulti (1 for an ordinary enemy, 3 for a boss).
    void SpawnCoins(const BigNumber& value, int coinCountMulti);
    // The coins SpawnCoins makes for that value, in order; the counts are drawn here.
    static std::vector<CoinEntry> PlanCoins(const BigNumber& value, int coinCountMulti);
    // The registry's coin template for a coin of that worth (smallest first); none without coin
    // templates.
    static const engine::TemplateOf<Coin>* GetCurrencyTemplateForValue(double value);
    // Its index among `count` coin templates: 0 below 1, else one per factor of 1000 up to 10^15,
    // then one per factor of 10^6, never past the last.
    static int CurrencyTierForValue(double value, int count);

    Equipment* SpawnSurpriseBox(Equipment* e);
    void SpawnSurpriseBox(CollectionType collectionType, int collectibleIndex);
    void SpawnMorvaneTokens();
    // floor((flat nuggets + amount) x the wisdom factor) over at most 8 drops; the player's
    // invigoration is used up by it.
    void SpawnUnrealisedWisdom(double amount);
    // The worth of each wisdom drop for that total: min(total, 8) drops, the last taking the rest.
    static std::vector<double> SplitWisdom(double total);

    void Update() override;

private:
    engine::Routine SpawnCoinsRoutine(std::vector<CoinEntry> entries);
    engine::Object* MakeHere(const engine::Template& made, const char* what);
};
