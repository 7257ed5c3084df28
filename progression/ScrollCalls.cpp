/*
 * Wraps the CloudHelper calls so that the player's figures are up to date before the caller's
 * callback runs. Each scroll call passes on a handler that first writes the reply into Player
 * through the small helpers here, then hands the caller the fields it needs. Calls that cost
 * tokens also pass ApplyBalance, which moves the shown balance as the purchase goes through its
 * steps. A missing player only skips the writes; the callback still runs.
 */
#include "progression/ScrollCalls.h"

#include <utility>

#include "fighters/Player.h"
#include "server/MetaRecords.h"

namespace {

// Both bonuses are replaced by the reply's figures, not added to, so applying the same reply twice
// changes nothing.
void ApplyFlatBonuses(const server::FlatBonuses& flat) {
    if (Player::instance) {
        Player::instance->expFlatBonus = flat.exp;
        Player::instance->goldFlatBonus = flat.gold;
    }
}

// Takes the full remaining count from a reply, not a difference.
void SetNuggets(double nuggets) {
    if (Player::instance) Player::instance->nuggetsOfWisdom = nuggets;
}

// The shown token balance through a purchase: down by the cost at once, the server's figure once
// it answers, and the cost back when the call failed.
void ApplyBalance(const CloudHelper::PurchaseBalance& balance) {
    Player* player = Player::instance;
    if (!player) return;
    // The tokens field is a cost in TAKEN and REFUNDED but a whole balance in ANSWERED. From 100
    // with a cost of 30, TAKEN shows 70; an answer of 65 then sets 65, while a refund adds 30 and
    // shows 100 again.
    switch (balance.step) {
        case CloudHelper::PurchaseBalance::Step::TAKEN: player->morvaneTokens -= balance.tokens; break;
        case CloudHelper::PurchaseBalance::Step::ANSWERED: player->morvaneTokens = balance.tokens; break;
        case CloudHelper::PurchaseBalance::Step::REFUNDED: player->morvaneTokens += balance.tokens; break;
    }
}

}  // namespace

// Shared by the calls whose reply carries bonuses, and open to other code. Without a player it
// does nothing.
void ScrollCalls::ApplyBonusData(const RelicBonusData& bonusData) {
    if (Player::instance) Player::instance->SetBonusData(bonusData);
}

void ScrollCalls::GetRelics(std::function<void(double, double, double, double, int, const std::vector<RelicMetadata>&,
                                               const std::vector<RelicMetadata>&, const RelicBonusData&)>
                                then,
                            Callback onError) {
    // The handler owns the callback by move, so it does not depend on this function's parameters
    // once the call has returned.
    CloudHelper::GetRelics(
        [then = std::move(then)](const CloudHelper::GetRelicsReply& r) {
            // The reply's wisdom goes into unrealisedWisdom, while its nuggets are the count that
            // can be spent.
            if (Player::instance) {
                Player::instance->unrealisedWisdom = r.wisdom;
                Player::instance->nuggetsOfWisdom = r.nuggets;
            }
            ApplyBonusData(r.bonus);
            // An empty callback is allowed; the player has been updated by then, so a caller can
            // use this purely as a refresh.
            if (then) then(r.wisdom, r.nuggets, r.nextRelicCost, r.nextSalvageCost, r.buySlotCost, r.relics, r.nextRelics, r.bonus);
        },
        std::move(onError));
}

// Only the nugget count changes on the player here. The scrolls offered and the next costs go to
// the caller alone.
void ScrollCalls::RelicReflection(std::function<void(double, double, double, const std::vector<RelicMetadata>&)> then,
                                  Callback onError) {
    CloudHelper::RelicReflection(
        [then = std::move(then)](const CloudHelper::RelicReflectionReply& r) {
            SetNuggets(r.remainingNuggets);
            if (then) then(r.remainingNuggets, r.nextRelicCost, r.nextSalvageCost, r.nextRelics);
        },
        std::move(onError));
}

// Updates the scroll and flat bonuses but leaves the nugget count as it was.
void ScrollCalls::ScribeRelic(int slotNumber, std::function<void(const RelicMetadata&, const RelicBonusData&, double)> then,
                              Callback onError) {
    CloudHelper::ScribeRelic(
        slotNumber,
        [then = std::move(then)](const CloudHelper::ScribeRelicReply& r) {
            ApplyBonusData(r.bonus);
            ApplyFlatBonuses(r.flat);
            if (then) then(r.relic, r.bonus, r.nextRelicCost);
        },
        std::move(onError));
}

// Nuggets, scroll bonuses and flat bonuses are all written before the callback, so a screen that
// redraws in it reads figures from the same reply.
void ScrollCalls::UpgradeRelic(RelicType id, int levelUps,
                               std::function<void(double, double, const RelicMetadata&, const RelicBonusData&)> then,
                               Callback onError) {
    CloudHelper::UpgradeRelic(
        id, levelUps,
        [then = std::move(then)](const CloudHelper::UpgradeRelicReply& r) {
            SetNuggets(r.remainingNuggets);
            ApplyBonusData(r.bonus);
            ApplyFlatBonuses(r.flat);
            if (then) then(r.remainingNuggets, r.nextSalvageCost, r.relic, r.bonus);
        },
        std::move(onError));
}

// Paid in tokens, so the balance moves through ApplyBalance on its own, apart from the success
// handler, which records the total of slots bought and passes on the next price.
void ScrollCalls::BuyRelicSlot(std::function<void(int, const std::vector<RelicMetadata>&)> then, Callback onError) {
    CloudHelper::BuyRelicSlot(
        ApplyBalance,
        [then = std::move(then)](const CloudHelper::RelicSlotPurchase& bought) {
            if (Player::instance) Player::instance->relicSlotsBought = bought.relicSlotsBought;
            if (then) then(bought.buySlotCost, bought.nextRelics);
        },
        std::move(onError));
}

// Costs tokens like BuyRelicSlot, and its reply also changes nuggets and both kinds of bonus.
void ScrollCalls::SalvageRelic(RelicType id, std::function<void(double, double, const RelicBonusData&)> then,
                               Callback onError) {
    CloudHelper::SalvageRelic(
        id, ApplyBalance,
        [then = std::move(then)](const CloudHelper::SalvagePurchase& salvaged) {
            SetNuggets(salvaged.remainingNuggets);
            ApplyBonusData(salvaged.bonus);
            ApplyFlatBonuses(salvaged.flat);
            if (then) then(salvaged.remainingNuggets, salvaged.nextRelicCost, salvaged.bonus);
        },
        std::move(onError));
}

// Touches only the token balance on the player. What the purchase grants is left to the caller,
// who reads it from the metadata in the reply.
void ScrollCalls::ApplyPurchase(const std::string& purchaseKey, int expectedCost, std::optional<platform::Json> metadata,
                                std::function<void(const platform::Json&)> then, Callback onError) {
    CloudHelper::ApplyPurchase(purchaseKey, expectedCost, std::move(metadata), ApplyBalance, std::move(then),
                               std::move(onError));
}

// For purchases with nothing extra to send; nullopt keeps that apart from sending metadata that
// happens to be empty.
void ScrollCalls::ApplyPurchase(const std::string& purchaseKey, int expectedCost,
                                std::function<void(const platform::Json&)> then, Callback onError) {
    ApplyPurchase(purchaseKey, expectedCost, std::nullopt, std::move(then), std::move(onError));
}
