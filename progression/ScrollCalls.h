#pragma once
// The scroll calls and the premium-token purchases by key as the game makes them: each sends its
// server function (CloudHelper) and applies the reply to the player (wisdom, nuggets, scroll
// bonuses, flat bonuses, slots bought, the token balance) before the caller hears of it. The
// scroll calls run onError (may be empty) on any failure, and `then` only on success. Main thread
// only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "server/CloudHelper.h"
#include "server/RelicRecords.h"

class ScrollCalls {
public:
    using Callback = std::function<void()>;
    using RelicMetadata = CloudHelper::RelicMetadata;
    using RelicType = CloudHelper::RelicType;
    using RelicBonusData = CloudHelper::RelicBonusData;

    static void GetRelics(std::function<void(double wisdom, double nuggets, double nextRelicCost, double nextSalvageCost,
                                             int buySlotCost, const std::vector<RelicMetadata>& relics,
                                             const std::vector<RelicMetadata>& nextRelics, const RelicBonusData&)>
                              then,
                          Callback onError = {});
    static void RelicReflection(std::function<void(double remainingNuggets, double nextRelicCost, double nextSalvageCost,
                                                   const std::vector<RelicMetadata>& nextRelics)>
                                    then,
                                Callback onError = {});
    static void ScribeRelic(int slotNumber,
                            std::function<void(const RelicMetadata& newRelic, const RelicBonusData&, double nextRelicCost)> then,
                            Callback onError = {});
    static void UpgradeRelic(RelicType id, int levelUps,
                             std::function<void(double remainingNuggets, double nextSalvageCost, const RelicMetadata& upgraded,
                                                const RelicBonusData&)>
                                 then,
                             Callback onError = {});
    static void BuyRelicSlot(std::function<void(int buySlotCost, const std::vector<RelicMetadata>& nextRelics)> then,
                             Callback onError);
    static void SalvageRelic(RelicType id,
                             std::function<void(double remainingNuggets, double nextRelicCost, const RelicBonusData&)> then,
                             Callback onError);
    // Takes the expected cost off the balance at once and asks the server to apply the purchase.
    // Applied: the balance becomes the server's and `then` gets the reply's "metadata" (null when
    // absent). Refused (the price changed): the price-change alert, the server's balance, the new
    // price kept for the key, and onError. Failed: the cost given back, the refund alert, onError.
    static void ApplyPurchase(const std::string& purchaseKey, int expectedCost, std::optional<platform::Json> metadata,
                              std::function<void(const platform::Json& metadata)> then, Callback onError);
    static void ApplyPurchase(const std::string& purchaseKey, int expectedCost,
                              std::function<void(const platform::Json& metadata)> then, Callback onError);
    // The player's scroll bonuses become these (maximum health and ki follow).
    static void ApplyBonusData(const RelicBonusData& bonusData);
};
