// The scrolls of wisdom and the premium-token purchases by key: the server keeps the scrolls,
// their costs and the balances, and each reply comes back whole for the game to apply
// (progression/ScrollCalls).
#include "engine/Log.h"
#include "kit/AlertMessage.h"
#include "server/CheckInRecords.h"
#include "server/CloudHelper.h"
#include "server/MetaRecords.h"
#include "server/RecordReading.h"
#include "server/RelicRecords.h"

namespace {

using platform::Json;
using server::FlatBonuses;
using server::PurchaseBalance;
using server::RelicBonusData;
using server::RelicMetadata;

// The body of a ScribeRelic request. FIELDS ties each JSON key to the member it is filled from, so
// SlotParams{3} goes out as {"slotNumber": 3}. The key strings are what the server reads, so a
// member can be renamed freely but its key cannot.
struct SlotParams {
    int slotNumber = 0;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"slotNumber", &SlotParams::slotNumber}};
};
// UpgradeRelic fills this by position, so the order of the members must stay as its braces list
// them.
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
// `reader` is the name of the server call being read; it goes to ObjectAt together with the key.
RelicMetadata Relic(const Json& object, const char* key, const char* reader) {
    return server::JsonToRelicMetadata(server::reading::ObjectAt(object, key, reader));
}
RelicBonusData Bonus(const Json& object, const char* reader) {
    return server::JsonToRelicBonusData(server::reading::ObjectAt(object, "bonusData", reader));
}

// The flat bonuses of a reply; the stage's gear gold bonus among them is the server client's own.
FlatBonuses ReadFlatBonuses(const Json& object) {
    // The values are placed by position and are all doubles, so a swap here would still compile
    // and would pass one bonus off as another.
    return {CloudHelper::ParseJsonDouble(object, "flatExpBonus"), CloudHelper::ParseJsonDouble(object, "flatGoldBonus"),
            CloudHelper::ParseJsonDouble(object, "adjustedGearGoldBonusForStage")};
}
// Called by the success handlers before the caller's `then`, so that code run from `then` already
// finds the new stage bonus.
void TakeGearGold(const FlatBonuses& flat) { CloudHelper::adjustedGearGoldBonusForStage = flat.gearGoldForStage; }

// Without an alert on screen the text goes to the log and the call returns normally, so the
// caller's error callback after it still runs.
void Alert(const std::string& text) {
    if (AlertMessage::instance) {
        AlertMessage::instance->ShowMessage(text);
    } else {
        engine::Log::Error("CloudHelper: No alert to show: " + text);
    }
}

// `tokens` depends on the step: for TAKEN and REFUNDED it is an amount (the price), for ANSWERED
// it is the whole balance left. A purchase at 50 reports TAKEN 50, then either ANSWERED 150 if the
// server says 150 remain, or REFUNDED 50.
void Tell(const CloudHelper::OnPurchaseBalance& onBalance, PurchaseBalance::Step step, int tokens) {
    if (onBalance) onBalance(PurchaseBalance{step, tokens});
}

}  // namespace

void CloudHelper::GetRelics(std::function<void(const GetRelicsReply&)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "GetRelics", std::nullopt,
        [](const Json& r) {
            // Filled by position, with several doubles in a row, so this order has to follow the
            // members of GetRelicsReply.
            return GetRelicsReply{ParseJsonDouble(r, "wisdom"),        ParseJsonDouble(r, "nuggets"),
                                  ParseJsonDouble(r, "nextRelicCost"), ParseJsonDouble(r, "nextSalvageCost"),
                                  ParseJsonInt(r, "buySlotCost"),      Relics(r, "relics"),
                                  Relics(r, "nextRelics"),             Bonus(r, "GetRelics")};
        },
        [then = std::move(then)](const GetRelicsReply& r) {
            if (then) then(r);
        },
        std::move(onError));
}

void CloudHelper::RelicReflection(std::function<void(const RelicReflectionReply&)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "RelicReflection", std::nullopt,
        [](const Json& r) {
            return RelicReflectionReply{ParseJsonDouble(r, "remainingNuggets"), ParseJsonDouble(r, "nextRelicCost"),
                                        ParseJsonDouble(r, "nextSalvageCost"), Relics(r, "nextRelics")};
        },
        [then = std::move(then)](const RelicReflectionReply& r) {
            if (then) then(r);
        },
        std::move(onError));
}

// Nothing is changed locally before the answer: the new scroll, the bonuses and the next cost all
// come from the reply.
void CloudHelper::ScribeRelic(int slotNumber, std::function<void(const ScribeRelicReply&)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "ScribeRelic", platform::ToJson(SlotParams{slotNumber}),
        [](const Json& r) {
            return ScribeRelicReply{Relic(r, "newRelicData", "ScribeRelic"), Bonus(r, "ScribeRelic"),
                                    ParseJsonDouble(r, "nextRelicCost"), ReadFlatBonuses(r)};
        },
        [then = std::move(then)](const ScribeRelicReply& r) {
            // Outside the check on `then`, so the bonus is kept even when the caller passed no
            // callback.
            TakeGearGold(r.flat);
            if (then) then(r);
        },
        std::move(onError));
}

// `levelUps` is sent as given, with no check here. The nuggets left come back as a total in the
// reply, not as a difference to subtract.
void CloudHelper::UpgradeRelic(RelicType id, int levelUps, std::function<void(const UpgradeRelicReply&)> then,
                               Callback onError) {
    DoCheckedCloudscriptCall(
        "UpgradeRelic", platform::ToJson(UpgradeParams{id, levelUps}),
        [](const Json& r) {
            return UpgradeRelicReply{ParseJsonDouble(r, "remainingNuggets"), ParseJsonDouble(r, "nextSalvageCost"),
                                     Relic(r, "newRelicData", "UpgradeRelic"), Bonus(r, "UpgradeRelic"), ReadFlatBonuses(r)};
        },
        [then = std::move(then)](const UpgradeRelicReply& r) {
            TakeGearGold(r.flat);
            if (then) then(r);
        },
        std::move(onError));
}

// Paid in tokens, so it goes through ApplyPurchase. The price is read from purchaseCosts at this
// moment and sent along as the one the player expects to pay.
void CloudHelper::BuyRelicSlot(OnPurchaseBalance onBalance, std::function<void(const RelicSlotPurchase&)> then,
                               Callback onError) {
    ApplyPurchase("relicSlot", purchaseCosts.relicSlot, std::nullopt, std::move(onBalance),
                  [then = std::move(then)](const Json& metadata) {
                      // ApplyPurchase passes a null Json when a successful reply had no metadata,
                      // so the shape is checked before any key is read.
                      server::reading::RequireObject(metadata, "BuyRelicSlot");
                      RelicSlotPurchase bought;
                      bought.relicSlotsBought = ParseJsonInt(metadata, "relicSlotsBought");
                      bought.buySlotCost = ParseJsonInt(metadata, "buySlotCost");
                      bought.nextRelics = Relics(metadata, "nextRelics");
                      if (then) then(bought);
                  },
                  std::move(onError));
}

void CloudHelper::SalvageRelic(RelicType id, OnPurchaseBalance onBalance, std::function<void(const SalvagePurchase&)> then,
                               Callback onError) {
    // The scroll goes out as the number of its enum value, for example {"relicId": 4} for the type
    // with value 4.
    ApplyPurchase("salvageRelic", purchaseCosts.salvageRelic, Json{{"relicId", static_cast<int>(id)}}, std::move(onBalance),
                  [then = std::move(then)](const Json& metadata) {
                      server::reading::RequireObject(metadata, "SalvageRelic");
                      SalvagePurchase salvaged;
                      salvaged.remainingNuggets = ParseJsonDouble(metadata, "remainingNuggets");
                      salvaged.nextRelicCost = ParseJsonDouble(metadata, "nextRelicCost");
                      salvaged.bonus = Bonus(metadata, "SalvageRelic");
                      salvaged.flat = ReadFlatBonuses(metadata);
                      // Comes after the last read, so metadata that fails to parse leaves the old
                      // stage bonus in place.
                      TakeGearGold(salvaged.flat);
                      if (then) then(salvaged);
                  },
                  std::move(onError));
}

// The shared path of the token purchases. The price is reported as taken before the request goes
// out, and the answer then ends in one of three ways: success hands the metadata to `then`, a
// changed price stores the new cost and runs `onError`, and a failed call reports a refund and
// runs `onError`.
void CloudHelper::ApplyPurchase(const std::string& purchaseKey, int expectedCost, std::optional<Json> metadata,
                                OnPurchaseBalance onBalance, std::function<void(const Json&)> then, Callback onError) {
    // `metadata` is filled on success and `updatedCost` on a refusal; the other one keeps its
    // default.
    struct Reply {
        bool success = false;
        int remaining = 0;
        Json metadata;
        int updatedCost = 0;
    };
    Tell(onBalance, PurchaseBalance::Step::TAKEN, expectedCost);
    Json params = Json::object();
    params["purchaseKey"] = purchaseKey;
    params["expectedCost"] = expectedCost;
    // The key is sent even when there is nothing to say, with null as its value.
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
        [purchaseKey, onBalance, then, onError](Reply& r) {
            // The server's balance first: whatever the result's own handling does, it stands.
            Tell(onBalance, PurchaseBalance::Step::ANSWERED, r.remaining);
            // A refusal reports no REFUNDED step, because ANSWERED has already given the full
            // balance. With 200 tokens and a price of 50, TAKEN leaves 150 and ANSWERED puts back
            // 200; a refund on top would make it 250.
            if (r.success) {
                if (then) then(r.metadata);
                return;
            }
            Alert("Whoops! Purchase cost has been updated to " + std::to_string(r.updatedCost) +
                  " Morvane Tokens. Sorry; please try again!");
            // The next try asks the price the server named.
            if (purchaseKey == "relicSlot") purchaseCosts.relicSlot = r.updatedCost;
            if (purchaseKey == "salvageRelic") purchaseCosts.salvageRelic = r.updatedCost;
            // A purchase key without a line here would go on sending its old price after a
            // refusal.
            if (purchaseKey == "overcharge") purchaseCosts.overcharge = r.updatedCost;
            if (onError) onError();
        },
        [expectedCost, onBalance, onError] {
            // The price was captured by value when the purchase began, so the refund equals the
            // amount reported as TAKEN even if purchaseCosts has changed since.
            Tell(onBalance, PurchaseBalance::Step::REFUNDED, expectedCost);
            Alert("Error occurred applying your purchase. Your Morvane Tokens have been refunded. Please try again!");
            if (onError) onError();
        });
}
