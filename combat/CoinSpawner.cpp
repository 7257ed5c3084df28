/*
 * Creates the drops at this object's position, then lets the object remove itself. For coins,
 * PlanCoins draws counts and worths, CurrencyTierForValue picks the template for each worth, and
 * SpawnCoinsRoutine makes them over several frames. spawningCoins holds off Update while that
 * routine runs. The other drops are made within their call, so these methods have to be called
 * before the first Update destroys the spawner.
 */
#include "combat/CoinSpawner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/CombatPrefabs.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "shell/Prefabs.h"

// Gives -1 without templates, which GetCurrencyTemplateForValue turns into null. A value of 5000
// has a logarithm to base 1000 of about 1.23, so tier 1 and index 2, or the last index if there
// are fewer templates.
int CoinSpawner::CurrencyTierForValue(double value, int count) {
    if (count <= 0) return -1;
    if (value < 1) return 0;
    // Beyond single precision every tier is the last.
    if (value >= static_cast<double>(std::numeric_limits<float>::max())) return count - 1;
    int tier = static_cast<int>(std::floor(std::log(static_cast<float>(value)) / std::log(1000.0f)));
    // Between a power of 1000 single precision can land a hair under the whole number.
    if (std::pow(1000.0, tier + 1) <= value) ++tier;
    // From here two tiers share a template: 5 and 6 give 5, 7 and 8 give 6, 9 and 10 give 7.
    if (tier >= 6) tier -= static_cast<int>(std::ceil((tier - 5) * 0.5));
    return std::min(tier + 1, count - 1);
}

// The pointer leads into the registry's own list, so that list must not change while a plan is
// still being spawned.
const engine::TemplateOf<Coin>* CoinSpawner::GetCurrencyTemplateForValue(double value) {
    if (!CombatPrefabs::instance) return nullptr;
    const auto& coins = CombatPrefabs::instance->moneyPrefabs;
    const int index = CurrencyTierForValue(value, static_cast<int>(coins.size()));
    return index < 0 ? nullptr : &coins[static_cast<std::size_t>(index)];
}

// With value 100 and a multiplier of 1, 95 goes to the big coins and 5 to the small: two big ones
// are worth 47.5 each, four small ones 1.25. The small share is what is left after the big one, so
// both add up to the value.
std::vector<CoinSpawner::CoinEntry> CoinSpawner::PlanCoins(const BigNumber& value, int coinCountMulti) {
    std::vector<CoinEntry> entries;
    const BigNumber big = value * BigNumber(0.95);
    const BigNumber small = value - big;
    auto add = [&](const BigNumber& amount, int least, int most) {
        const int count = coinCountMulti * engine::Random::Range(least, most + 1);
        if (count <= 0) return;
        const BigNumber part = amount / BigNumber(count);
        // Drops the whole share, not single coins. A value of 0.5 leaves 0.025 for at least four
        // small coins, about 0.006 each, so only the big ones are made.
        if (static_cast<double>(part) < SMALLEST_COIN) return;
        const engine::TemplateOf<Coin>* made = GetCurrencyTemplateForValue(static_cast<double>(part));
        for (int i = 0; i < count; ++i) entries.emplace_back(made, part);
    };
    add(big, 1, 2);
    add(small, 4, 8);
    return entries;
}

void CoinSpawner::SpawnCoins(const BigNumber& value, int coinCountMulti) {
    // Set before the routine starts, so that Update can't destroy the spawner between its frames.
    spawningCoins = true;
    StartRoutine(SpawnCoinsRoutine(PlanCoins(value, coinCountMulti)));
}

engine::Routine CoinSpawner::SpawnCoinsRoutine(std::vector<CoinEntry> entries) {
    int made = 0;
    for (const CoinEntry& entry : entries) {
        if (entry.first) {
            if (Coin* coin = entry.first->Instantiate(scene())) {
                coin->transform().SetPosition(transform().position());
                coin->value = entry.second;
            }
        } else {
            engine::Log::Error("CoinSpawner: No coin template for a coin of " + entry.second.ToStringKzr());
        }
        // Entries without a template count too. Ten entries wait after the fourth and the eighth.
        if (++made % COINS_PER_FRAME == 0) co_await engine::NextFrame();
    }
    spawningCoins = false;
}

// Null means an empty template, which is logged, or one that made nothing, so callers test the
// result.
engine::Object* CoinSpawner::MakeHere(const engine::Template& made, const char* what) {
    if (!made) {
        engine::Log::Error(std::string("CoinSpawner: No ") + what + " template");
        return nullptr;
    }
    engine::Object* object = made(scene(), nullptr);
    if (object) object->transform().SetPosition(transform().position());
    return object;
}

// Returns the piece once it is in the box. A null piece still makes a box, so a null result
// doesn't prove that none was made.
Equipment* CoinSpawner::SpawnSurpriseBox(Equipment* e) {
    if (!Prefabs::instance) return nullptr;
    engine::Object* object = MakeHere(Prefabs::instance->surpriseBox, "surprise box");
    auto* box = object ? object->GetComponent<SurpriseBox>() : nullptr;
    if (!box) return nullptr;
    if (e) {
        // The piece only carries the record and its look for the pick-up text; it is never drawn.
        e->transform().SetParent(&object->transform(), false);
        e->object().SetActive(false);
    }
    box->SetItem(e);
    return e;
}

void CoinSpawner::SpawnSurpriseBox(CollectionType collectionType, int collectibleIndex) {
    if (!Prefabs::instance) return;
    engine::Object* object = MakeHere(Prefabs::instance->collectibleDrop, "collectible box");
    if (auto* box = object ? object->GetComponent<CollectibleItemDrop>() : nullptr) {
        box->collectionType = collectionType;
        box->collectibleIndex = collectibleIndex;
    }
}

void CoinSpawner::SpawnMorvaneTokens() {
    if (Prefabs::instance) MakeHere(Prefabs::instance->morvaneTokenDrop, "token drop");
}

// A total of 20 gives seven drops of 2 and a last one of 6; a total of 5 gives five of 1. Below 1
// there are none.
std::vector<double> CoinSpawner::SplitWisdom(double total) {
    std::vector<double> drops;
    const int n = static_cast<int>(std::min(total, 8.0));
    if (n <= 0) return drops;
    const double each = std::floor(total / n);
    for (int i = 0; i < n - 1; ++i) drops.push_back(each);
    drops.push_back(total - (n - 1) * each);
    return drops;
}

void CoinSpawner::SpawnUnrealisedWisdom(double amount) {
    Player* player = Player::instance;
    if (!player || !Prefabs::instance) return;
    // Flat 2 plus amount 3 at a factor of 1.5 is 7.5, floored to 7. The invigoration is cleared
    // even when the total is 0, but not on the early return above.
    const double total = std::floor((player->bonusData.nuggetsFlat + amount) * player->GetTotalUnrealisedWisdomMulti(true));
    // The invigoration counts for one drop only.
    player->invigoration = 0;
    for (double each : SplitWisdom(total)) {
        engine::Object* object = MakeHere(Prefabs::instance->unrealisedWisdomDrop, "wisdom drop");
        if (auto* drop = object ? object->GetComponent<UnrealisedWisdomDrop>() : nullptr) drop->amount = each;
    }
}

void CoinSpawner::Update() {
    if (!spawningCoins) scene().Destroy(&object());
}
