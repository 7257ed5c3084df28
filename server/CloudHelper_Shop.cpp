// The stage shop's calls, the use of a consumable and the registration of a secret collectible.
// They send and read; the item code and the player apply what they read. The callers own the
// optimistic side (gold taken, an item taken off its stack) and undo it in their error callback,
// which runs only when a reply could not be read whole.
#include "engine/Log.h"
#include "kit/AlertMessage.h"
#include "server/CloudHelper.h"
#include "server/PlayerRecords.h"
#include "server/RecordReading.h"
#include "server/ServerWait.h"

namespace {

using platform::Json;
using server::reading::ObjectAt;

// The consumable is named to the server by its TypeName string, not by its enum number.
struct ItemTypeParams {
    std::string itemType;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"itemType", &ItemTypeParams::itemType}};
};

// 64 bits wide, like the equipment id that BuyItemFromShop puts in it.
struct ItemIdParams {
    std::int64_t itemId = 0;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"itemId", &ItemIdParams::itemId}};
};

struct SkillBookParams {
    bool isExp = false;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"isExp", &SkillBookParams::isExp}};
};

struct UseConsumableParams {
    std::string itemType;
    float currentHealthPercentage = 0;
    bool isFightingBoss = false;
    static constexpr auto FIELDS = std::tuple{
        platform::JsonField{"itemType", &UseConsumableParams::itemType},
        platform::JsonField{"currentHealthPercentage", &UseConsumableParams::currentHealthPercentage},
        platform::JsonField{"isFightingBoss", &UseConsumableParams::isFightingBoss},
    };
};

// Both members are ints filled by position, so swapping type and index at the call would compile
// unnoticed.
struct SecretCollectibleParams {
    int type = 0;
    int index = 0;
    static constexpr auto FIELDS = std::tuple{
        platform::JsonField{"type", &SecretCollectibleParams::type},
        platform::JsonField{"index", &SecretCollectibleParams::index},
    };
};

// The GetShop reply is itself the shop, so it is passed on whole; BuyConsumableFromShop finds its
// shop under "shopData" and passes the other flag.
server::ShopData ReadShop(const Json& reply) { return server::JsonToShopData(reply, true); }

// The player and shop are read whatever `success` says, so a reply that declines the purchase has
// to carry them too. Such a reply reaches `then` with success false and does not count as an
// error; the caller must check the flag.
CloudHelper::ConsumablePurchaseReply ReadConsumablePurchase(const Json& reply) {
    CloudHelper::ConsumablePurchaseReply r;
    r.success = CloudHelper::ParseJsonBool(reply, "success");
    r.player = server::JsonToPlayerData(ObjectAt(reply, "playerData", "BuyConsumableFromShop"));
    r.shop = server::JsonToShopData(ObjectAt(reply, "shopData", "BuyConsumableFromShop"), false);
    return r;
}

CloudHelper::ItemPurchaseReply ReadItemPurchase(const Json& reply) {
    CloudHelper::ItemPurchaseReply r;
    r.success = CloudHelper::ParseJsonBool(reply, "success");
    r.player = server::JsonToPlayerData(ObjectAt(reply, "playerData", "BuyItemFromShop"));
    return r;
}

// The gold is the player's amount as the server gives it, parsed as a double and then widened to
// BigNumber.
CloudHelper::CollectiblePurchaseReply ReadCollectiblePurchase(const Json& reply) {
    return {CloudHelper::ParseJsonBool(reply, "success"), BigNumber(CloudHelper::ParseJsonDouble(reply, "gold"))};
}

CloudHelper::UseConsumableReply ReadUseConsumable(const Json& reply) {
    CloudHelper::UseConsumableReply r;
    r.success = CloudHelper::ParseJsonBool(reply, "success");
    r.seconds = CloudHelper::ParseJsonDouble(reply, "relevantBonusSecondsRemaining");
    r.player = server::JsonToPlayerData(ObjectAt(reply, "playerData", "UseConsumable"));
    // Read with the rest, so a reply without it neither applies nor gives the item back twice.
    r.rank = Json{{"rank", CloudHelper::ParseJsonInt(reply, "rank")}};
    return r;
}

// The end of a failed series of tries. Neither callback runs here; both are carried into the next
// series, so the caller hears nothing until the server accepts or refuses the collectible.
void ShowSecretCollectibleAlert(CollectionType type, int index, CloudHelper::Callback registered,
                                CloudHelper::Callback refused) {
    static const std::string TEXT =
        "Error registering collectible. Please check your Internet connection and try again. You will LOSE the "
        "collectible if server contact cannot be established.";
    // Starts with the full number of retries again. The captures are copies, because this runs
    // from a button or a timer long after the function has returned.
    auto again = [type, index, registered, refused] {
        CloudHelper::AddSecretCollectible(type, index, CloudHelper::SECRET_COLLECTIBLE_RETRIES, registered, refused);
    };
    if (!AlertMessage::instance) {
        // Nobody can be asked, so the collectible is not given up: a new series starts.
        engine::Log::Error("CloudHelper: No alert to show: " + TEXT);
        // The same pause as between two tries of one series, so the last failure and the next try
        // do not follow back to back.
        ServerWait::After(CloudHelper::SECRET_COLLECTIBLE_RETRY_SECONDS, again);
        return;
    }
    AlertMessage::instance->ShowMessage(TEXT, "Try Again", again);
}

}  // namespace

void CloudHelper::GetShopData(std::function<void(const ShopData& shop)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "GetShop", std::nullopt, ReadShop,
        [then = std::move(then)](ShopData& shop) {
            if (then) then(shop);
        },
        [onError = std::move(onError)] {
            if (onError) onError();
        });
}

// ReadConsumablePurchase turns the reply into a full record before the handler runs, so `then` is
// not given a half-read purchase.
void CloudHelper::BuyConsumableFromShop(Consumable::Type type,
                                        std::function<void(const ConsumablePurchaseReply&)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "BuyConsumableFromShop", platform::ToJson(ItemTypeParams{Consumable::TypeName(type)}), ReadConsumablePurchase,
        [then = std::move(then)](ConsumablePurchaseReply& reply) {
            // The message travels in the player record, so it is shown before `then` and also when
            // the purchase did not succeed.
            ShowDevMessage(reply.player);
            if (then) then(reply);
        },
        std::move(onError));
}

void CloudHelper::BuyItemFromShop(std::int64_t equipmentId, std::function<void(const ItemPurchaseReply&)> then,
                                  Callback onError) {
    DoCheckedCloudscriptCall(
        "BuyItemFromShop", platform::ToJson(ItemIdParams{equipmentId}), ReadItemPurchase,
        [then = std::move(then)](ItemPurchaseReply& reply) {
            ShowDevMessage(reply.player);
            if (then) then(reply);
        },
        std::move(onError));
}

// The reader is a lambda here, unlike the free functions above, because it needs `isExp` to know
// which price to look for.
void CloudHelper::BuySkillBook(bool isExp, std::function<void(const SkillBookReply&)> then, Callback onError) {
    auto read = [isExp](const Json& reply) {
        SkillBookReply r;
        r.success = ParseJsonBool(reply, "success");
        r.gold = ParseJsonDouble(reply, "gold");
        r.owned = ParseJsonInt(reply, "owned");
        // The reply names the next price by kind of book: true reads "nextExpBookCost", false
        // reads "nextWisBookCost". The result has one field for both, so the caller must remember
        // which book it asked for.
        r.nextCost = ParseJsonDouble(reply, isExp ? "nextExpBookCost" : "nextWisBookCost");
        return r;
    };
    DoCheckedCloudscriptCall(
        "BuySkillBook", platform::ToJson(SkillBookParams{isExp}), read,
        [then = std::move(then)](SkillBookReply& reply) {
            if (then) then(reply);
        },
        std::move(onError));
}

// Sends no parameters, so the request does not say which collectible is meant.
void CloudHelper::BuyCollectibleFromShop(std::function<void(const CollectiblePurchaseReply&)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "BuyCollectible", std::nullopt, ReadCollectiblePurchase,
        [then = std::move(then)](CollectiblePurchaseReply& reply) {
            if (then) then(reply);
        },
        std::move(onError));
}

// `c` is used only while the request is being built. The handler captures `then` alone, so the
// consumable may be gone by the time the reply comes.
void CloudHelper::UseConsumable(const Consumable& c, float currentHealthPercentage, bool isFightingBoss,
                                std::function<void(const UseConsumableReply&)> then, Callback onError) {
    UseConsumableParams params;
    params.itemType = Consumable::TypeName(c.type);
    params.currentHealthPercentage = currentHealthPercentage;
    params.isFightingBoss = isFightingBoss;
    DoCheckedCloudscriptCall(
        "UseConsumable", platform::ToJson(params), ReadUseConsumable,
        [then = std::move(then)](UseConsumableReply& reply) {
            ShowDevMessage(reply.player);
            if (then) then(reply);
        },
        std::move(onError));
}

// Retries by calling itself with one retry fewer after a pause. With retriesRemaining 2 it sends
// up to three requests (2, 1, 0) and then shows the alert. A refusal by the server goes straight
// to `refused` and is not retried, since it is an answer and not a lost connection.
void CloudHelper::AddSecretCollectible(CollectionType type, int index, int retriesRemaining, Callback registered,
                                       Callback refused) {
    auto onError = [type, index, retriesRemaining, registered, refused] {
        if (retriesRemaining > 0) {
            // Type, index and both callbacks are copied into the wait, so the pending retry does
            // not depend on the call that scheduled it.
            ServerWait::After(SECRET_COLLECTIBLE_RETRY_SECONDS, [type, index, retriesRemaining, registered, refused] {
                AddSecretCollectible(type, index, retriesRemaining - 1, registered, refused);
            });
            return;
        }
        ShowSecretCollectibleAlert(type, index, registered, refused);
    };
    // Nothing is read from the reply, so NO_RESULT stands in the reader's place and success is the
    // bare fact of an accepted call.
    DoCheckedCloudscriptCall(
        "AddSecretCollectible", platform::ToJson(SecretCollectibleParams{static_cast<int>(type), index}), NO_RESULT,
        [registered] {
            if (registered) registered();
        },
        onError, {}, refused);
}
