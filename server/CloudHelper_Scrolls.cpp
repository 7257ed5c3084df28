// The scrolls of wisdom and the premium-token purchases by key: the server keeps the scrolls,
// their costs and the balances, and each reply replaces the player's copy.
#include "engine/Log.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "server/CheckInRecords.h"
#include "server/CloudHelper.h"
#include "server/RecordReading.h"
#include "server/RelicRecords.h"

namespace {

using platform::Json;
using server::RelicBonusData;
using server::RelicMetadata;

struct SlotParams {
    int slotNumber = 0;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"slotNumber", &SlotParams::slotNumber}};
};
struct UpgradeParams {
    server::RelicType relicId{};
    int levelUps = 0;
    static constexpr auto FIELDS = std::tuple{
        platform::JsonField{"relicId", &UpgradeParams::relicId},
        platform::JsonField{"levelUps", &UpgradeParams::levelUps},
    };
};

std::vector<RelicMetadata> Relics(const Json& object, std::string_view key) {
    return CloudHelper::ParseJsonList<RelicMetadata>(object, key, server::JsonToRelicMetadata);
}
RelicMetadata Relic(const Json& object, const char* key, const char* reader) {
    return server::JsonToRelicMetadata(server::reading::ObjectAt(object, key, reader));
}
RelicBonusData Bonus(const Json& object, const char* reader) {
    return server::JsonToRelicBonusData(server::reading::ObjectAt(object, "bonusData", reader));
}

// The player's flat bonuses and the stage's gear gold bonus, as several replies carry them.
struct FlatBonuses {
    double exp = 0;
    BigNumber gold;
    BigNumber gearGoldForStage;
    static FlatBonuses Read(const Json& object) {
        return {CloudHelper::ParseJsonDouble(object, "flatExpBonus"), CloudHelper::ParseJsonDouble(object, "flatGoldBonus"),
                CloudHelper::ParseJsonDouble(object, "adjustedGearGoldBonusForStage")};
    }
    void Apply() const {
        if (Player::instance) {
            Player::instance->expFlatBonus = exp;
            Player::instance->goldFlatBonus = gold;
        }
        CloudHelper::adjustedGearGoldBonusForStage = gearGoldForStage;
    }
};

void Alert(const std::string& text) {
    if (AlertMessage::instance) {
        AlertMessage::instance->ShowMessage(text);
    } else {
        engine::Log::Error("CloudHelper: No alert to show: " + text);
    }
}

}  // namespace


void CloudHelper::ApplyBonusData(const RelicBonusData& bonusData) {
    if (Player::instance) Player::instance->SetVitalBonuses(bonusData.healthBonusPercent, bonusData.kiBonusPercent);
}

void CloudHelper::GetRelics(std::function<void(double, double, double, double, int, const std::vector<RelicMetadata>&,
                                               const std::vector<RelicMetadata>&, const RelicBonusData&)>
                                then,
                            Callback onError) {
    struct Reply {
        double wisdom, nuggets, nextRelicCost, nextSalvageCost;
        int buySlotCost;
        std::vector<RelicMetadata> relics, nextRelics;
        RelicBonusData bonus;
    };
    DoCheckedCloudscriptCall(
        "GetRelics", std::nullopt,
        [](const Json& r) {
            return Reply{ParseJsonDouble(r, "wisdom"),        ParseJsonDouble(r, "nuggets"),
                         ParseJsonDouble(r, "nextRelicCost"), ParseJsonDouble(r, "nextSalvageCost"),
                         ParseJsonInt(r, "buySlotCost"),      Relics(r, "relics"),
                         Relics(r, "nextRelics"),             Bonus(r, "GetRelics")};
        },
        [then = std::move(then)](Reply& r) {
            if (Player::instance) {
                Player::instance->unrealisedWisdom = r.wisdom;
                Player::instance->nuggetsOfWisdom = r.nuggets;
            }
            ApplyBonusData(r.bonus);
            if (then) then(r.wisdom, r.nuggets, r.nextRelicCost, r.nextSalvageCost, r.buySlotCost, r.relics, r.nextRelics, r.bonus);
        },
        std::move(onError));
}

void CloudHelper::RelicReflection(
    std::function<void(double, double, double, const std::vector<RelicMetadata>&)> then, Callback onError) {
    struct Reply {
        double remainingNuggets, nextRelicCost, nextSalvageCost;
        std::vector<RelicMetadata> nextRelics;
    };
    DoCheckedCloudscriptCall(
        "RelicReflection", std::nullopt,
        [](const Json& r) {
            return Reply{ParseJsonDouble(r, "remainingNuggets"), ParseJsonDouble(r, "nextRelicCost"),
                         ParseJsonDouble(r, "nextSalvageCost"), Relics(r, "nextRelics")};
        },
        [then = std::move(then)](Reply& r) {
            if (Player::instance) Player::instance->nuggetsOfWisdom = r.remainingNuggets;
            if (then) then(r.remainingNuggets, r.nextRelicCost, r.nextSalvageCost, r.nextRelics);
        },
        std::move(onError));
}

void CloudHelper::ScribeRelic(int slotNumber, std::function<void(const RelicMetadata&, const RelicBonusData&, double)> then,
                              Callback onError) {
    struct Reply {
        RelicMetadata relic;
        RelicBonusData bonus;
        double nextRelicCost;
        FlatBonuses flat;
    };
    DoCheckedCloudscriptCall(
        "ScribeRelic", platform::ToJson(SlotParams{slotNumber}),
        [](const Json& r) {
            return Reply{Relic(r, "newRelicData", "ScribeRelic"), Bonus(r, "ScribeRelic"), ParseJsonDouble(r, "nextRelicCost"),
                         FlatBonuses::Read(r)};
        },
        [then = std::move(then)](Reply& r) {
            ApplyBonusData(r.bonus);
            r.flat.Apply();
            if (then) then(r.relic, r.bonus, r.nextRelicCost);
        },
        std::move(onError));
}

void CloudHelper::UpgradeRelic(RelicType id, int levelUps,
                               std::function<void(double, double, const RelicMetadata&, const RelicBonusData&)> then,
                               Callback onError) {
    struct Reply {
        double remainingNuggets, nextSalvageCost;
        RelicMetadata relic;
        RelicBonusData bonus;
        FlatBonuses flat;
    };
    DoCheckedCloudscriptCall(
        "UpgradeRelic", platform::ToJson(UpgradeParams{id, levelUps}),
        [](const Json& r) {
            return Reply{ParseJsonDouble(r, "remainingNuggets"), ParseJsonDouble(r, "nextSalvageCost"),
                         Relic(r, "newRelicData", "UpgradeRelic"), Bonus(r, "UpgradeRelic"), FlatBonuses::Read(r)};
        },
        [then = std::move(then)](Reply& r) {
            if (Player::instance) Player::instance->nuggetsOfWisdom = r.remainingNuggets;
            ApplyBonusData(r.bonus);
            r.flat.Apply();
            if (then) then(r.remainingNuggets, r.nextSalvageCost, r.relic, r.bonus);
        },
        std::move(onError));
}

void CloudHelper::BuyRelicSlot(std::function<void(int, const std::vector<RelicMetadata>&)> then, Callback onError) {
    ApplyPurchase("relicSlot", purchaseCosts.relicSlot, std::nullopt,
                  [then = std::move(then)](const Json& metadata) {
                      server::reading::RequireObject(metadata, "BuyRelicSlot");
                      const int bought = ParseJsonInt(metadata, "relicSlotsBought");
                      const int cost = ParseJsonInt(metadata, "buySlotCost");
                      const std::vector<RelicMetadata> next = Relics(metadata, "nextRelics");
                      if (Player::instance) Player::instance->relicSlotsBought = bought;
                      if (then) then(cost, next);
                  },
                  std::move(onError));
}

void CloudHelper::SalvageRelic(RelicType id, std::function<void(double, double, const RelicBonusData&)> then,
                               Callback onError) {
    ApplyPurchase("salvageRelic", purchaseCosts.salvageRelic, Json{{"relicId", static_cast<int>(id)}},
                  [then = std::move(then)](const Json& metadata) {
                      server::reading::RequireObject(metadata, "SalvageRelic");
                      const double nuggets = ParseJsonDouble(metadata, "remainingNuggets");
                      const double nextCost = ParseJsonDouble(metadata, "nextRelicCost");
                      const RelicBonusData bonus = Bonus(metadata, "SalvageRelic");
                      const FlatBonuses flat = FlatBonuses::Read(metadata);
                      if (Player::instance) Player::instance->nuggetsOfWisdom = nuggets;
                      ApplyBonusData(bonus);
                      flat.Apply();
                      if (then) then(nuggets, nextCost, bonus);
                  },
                  std::move(onError));
}

void CloudHelper::ApplyPurchase(const std::string& purchaseKey, int expectedCost,
                                std::function<void(const Json&)> then, Callback onError) {
    ApplyPurchase(purchaseKey, expectedCost, std::nullopt, std::move(then), std::move(onError));
}

void CloudHelper::ApplyPurchase(const std::string& purchaseKey, int expectedCost, std::optional<Json> metadata,
                                std::function<void(const Json&)> then, Callback onError) {
    struct Reply {
        bool success = false;
        int remaining = 0;
        Json metadata;
        int updatedCost = 0;
    };
    if (Player::instance) Player::instance->morvaneTokens -= expectedCost;
    Json params = Json::object();
    params["purchaseKey"] = purchaseKey;
    params["expectedCost"] = expectedCost;
    params["metadata"] = metadata ? *metadata : Json(nullptr);
    DoCheckedCloudscriptCall(
        "ApplyPurchase", params,
        [](const Json& r) {
            Reply reply;
            reply.success = ParseJsonBool(r, "success");
            reply.remaining = ParseJsonInt(r, "remainingMorvaneTokens");
            if (reply.success) {
                reply.metadata = server::reading::Has(r, "metadata") ? r.at("metadata") : Json(nullptr);
            } else {
                reply.updatedCost = ParseJsonInt(r, "updatedCost");
            }
            return reply;
        },
        [purchaseKey, then, onError](Reply& r) {
            // The server's balance first: whatever the result's own handling does, it stands.
            if (Player::instance) Player::instance->morvaneTokens = r.remaining;
            if (r.success) {
                if (then) then(r.metadata);
                return;
            }
            Alert("Whoops! Purchase cost has been updated to " + std::to_string(r.updatedCost) +
                  " Morvane Tokens. Sorry; please try again!");
            // The next try asks the price the server named.
            if (purchaseKey == "relicSlot") purchaseCosts.relicSlot = r.updatedCost;
            if (purchaseKey == "salvageRelic") purchaseCosts.salvageRelic = r.updatedCost;
            if (purchaseKey == "overcharge") purchaseCosts.overcharge = r.updatedCost;
            if (onError) onError();
        },
        [expectedCost, onError] {
            if (Player::instance) Player::instance->morvaneTokens += expectedCost;
            Alert("Error occurred applying your purchase. Your Morvane Tokens have been refunded. Please try again!");
            if (onError) onError();
        });
}
