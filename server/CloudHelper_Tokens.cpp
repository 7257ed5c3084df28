// Premium tokens and catalogs: the two calls that move tokens, the catalog reads with the cache
// of the unlisted service items, the balance read and the purchases with tokens. The player's
// balance is the fighters' to apply (TokenCalls); these send, read, retry and alert.
#include <limits>
#include <memory>
#include <utility>

#include "engine/Log.h"
#include "engine/Time.h"
#include "kit/AlertMessage.h"
#include "server/CheckInRecords.h"
#include "server/CloudHelper.h"

namespace {

using platform::Json;

const std::string MT = "MT";
const std::string UNLISTED = "Unlisted";

// A token figure: a non-negative whole number that a 32-bit balance can hold.
int TokenCount(const Json& reply, std::string_view key) {
    const unsigned value = CloudHelper::ParseJsonUint(reply, key);
    // The bound is tested before the cast: 2147483647 passes, while 2147483648 is logged and
    // thrown because the int returned below could not hold it.
    if (value > static_cast<unsigned>(std::numeric_limits<int>::max())) {
        const std::string line = "CloudHelper: " + std::string(key) + " is beyond a token balance: " + std::to_string(value);
        engine::Log::Error(line);
        throw CloudHelper::ReadError(line);
    }
    return static_cast<int>(value);
}

// Shows the text to the player when an alert exists. Without one the text goes to the log, so a
// failed purchase still leaves a trace.
void Alert(const std::string& text) {
    if (AlertMessage::instance) {
        AlertMessage::instance->ShowMessage(text);
    } else {
        engine::Log::Error("CloudHelper: No alert to show: " + text);
    }
}

void LogBackendError(const std::string& what, const platform::BackendError& error) {
    engine::Log::Error("CloudHelper: " + what + " failed: " + error.Report());
}

}  // namespace

void CloudHelper::CollectMorvaneTokens(std::function<void(const TokenDropReply&)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "CollectMorvaneTokens", std::nullopt,
        [](const Json& r) {
            // Parsed for its check alone: a figure beyond the balance range rejects the reply, but
            // the amount itself is not passed on. Callers get the new balance instead.
            TokenCount(r, "tokensGiven");
            // Braced initialisers run left to right, so the keys are checked in the order written
            // and the first bad one is the one reported.
            return TokenDropReply{TokenCount(r, "morvaneTokens"), TokenCount(r, "morvaneTokenDropsRemaining"),
                                  TokenCount(r, "minutesBeforeDropAllowed")};
        },
        [then = std::move(then)](const TokenDropReply& r) {
            if (then) then(r);
        },
        std::move(onError));
}

void CloudHelper::ReceiveAdReward(AdReward reward, std::function<void(const AdRewardReply&)> then, Callback onError) {
    Json params = Json::object();
    params["reward"] = std::string(AdRewardName(reward));
    DoCheckedCloudscriptCall(
        "ReceiveAdReward", params,
        [](const Json& r) {
            AdRewardReply reply{};
            reply.success = ParseJsonBool(r, "success");
            TokenCount(r, "tokensGiven");
            reply.morvaneTokens = TokenCount(r, "morvaneTokens");
            reply.adRewardsRemaining = TokenCount(r, "morvaneTokenAdRewardsRemaining");
            reply.minutesBeforeNextAdReward = TokenCount(r, "minutesBeforeNextAdReward");
            reply.goldGiven = ParseJsonDouble(r, "goldGiven");
            // Like tokensGiven above, the total is parsed and dropped. A value that cannot be read
            // stops the reply here, before the caller's function sees any of it.
            ParseJsonDouble(r, "totalGold");
            reply.bonusSeconds = ParseJsonDouble(r, "relevantBonusSecondsRemaining");
            return reply;
        },
        [then = std::move(then)](const AdRewardReply& r) {
            if (then) then(r);
        },
        std::move(onError));
}

namespace {

// Reads one catalog; a failure (no backend, or the backend's error) is logged and runs onError.
void ReadCatalog(const std::string& version, const char* what,
                 std::function<void(const platform::CatalogResult&)> then, CloudHelper::Callback onError) {
    if (!CloudHelper::backend) {
        engine::Log::Error(std::string("CloudHelper: No backend to read the ") + what + " from");
        if (onError) onError();
        return;
    }
    // The error callback keeps only the pointer in what, and it may run after this function has
    // returned. Callers must therefore pass text that lives as long as the program, as the string
    // literals below do.
    CloudHelper::backend->GetCatalogItems(
        {version}, std::move(then), [what, onError = std::move(onError)](const platform::BackendError& e) {
            LogBackendError(std::string("Reading the ") + what, e);
            if (onError) onError();
        });
}

}  // namespace

void CloudHelper::LoadIAPCatalog(std::function<void(const platform::CatalogResult&)> then, Callback onError) {
    ReadCatalog(CURRENT_IAP_CATALOG_VERSION, "store's catalog", std::move(then), std::move(onError));
}

void CloudHelper::LoadUnlistedCatalog(std::function<void(const platform::CatalogResult&)> then, Callback onError) {
    ReadCatalog(UNLISTED, "unlisted catalog", std::move(then), std::move(onError));
}

// Answers from unlistedIapItemCache while it is fresh and otherwise fetches the catalog and
// rebuilds the cache. The caller's function may thus run before this call returns or later, from
// the fetch. It receives a reference to the shared cache, which the next fetch clears, so anything
// kept for longer has to be copied.
void CloudHelper::LoadUnlistedCatalog(std::function<void(const UnlistedCatalog&)> then, bool forceRefetch,
                                      Callback onError) {
    const double now = engine::Time::realtimeSinceStartup();
    // An empty cache counts as not loaded, whatever its time stamp says. The age limit is
    // inclusive: an age of exactly UNLISTED_CATALOG_CACHE_SECONDS is still answered from the
    // cache.
    if (!forceRefetch && !unlistedIapItemCache.empty() &&
        now <= static_cast<double>(lastUnlistedCatalogFetchTime) + UNLISTED_CATALOG_CACHE_SECONDS) {
        if (then) then(unlistedIapItemCache);
        return;
    }
    // The lambda's CatalogResult parameter selects the plain overload above, so this is not a
    // recursive call. onError is copied and not moved, because both the lambda and the call itself
    // need it.
    LoadUnlistedCatalog(
        [then = std::move(then), onError](const platform::CatalogResult& result) {
            lastUnlistedCatalogFetchTime = static_cast<float>(engine::Time::realtimeSinceStartup());
            unlistedIapItemCache.clear();
            for (const platform::CatalogItem& item : result.catalog) {
                // Items are bought with tokens only, so one without a price in that currency
                // cannot be offered. It ends the load through onError, and the caller's function
                // is not run.
                const auto price = item.virtualCurrencyPrices.find(MT);
                if (price == item.virtualCurrencyPrices.end()) {
                    engine::Log::Error("CloudHelper: The unlisted item " + item.itemId + " has no price in " + MT);
                    if (onError) onError();
                    return;
                }
                // emplace does not overwrite: for a repeated id it keeps the first entry and
                // returns false in second, which is how duplicates are noticed.
                if (!unlistedIapItemCache.emplace(item.itemId, IAPItem{item, price->second}).second) {
                    engine::Log::Error("CloudHelper: The unlisted catalog names " + item.itemId + " twice");
                    if (onError) onError();
                    return;
                }
            }
            if (then) then(unlistedIapItemCache);
        },
        onError);
}

// Has no error callback: with no backend, or when the read fails, the problem is logged and the
// caller's function does not run. Callers must not wait on it to finish a step.
void CloudHelper::GetInventory(std::function<void(const platform::UserInventoryResult&)> then) {
    if (!backend) {
        engine::Log::Error("CloudHelper: No backend to read the inventory from");
        return;
    }
    backend->GetUserInventory(std::move(then),
                              [](const platform::BackendError& e) { LogBackendError("Reading the inventory", e); });
}

// Hands over the server's token balance, taken from a fresh inventory read. A missing or negative
// balance is logged and nothing is handed over, so the shown figure stays as it was; a balance of
// 0 is valid and is passed on.
void CloudHelper::RefreshPlayerMorvaneTokens(std::function<void(int)> then) {
    GetInventory([then = std::move(then)](const platform::UserInventoryResult& result) {
        const auto balance = result.virtualCurrency.find(MT);
        if (balance == result.virtualCurrency.end() || balance->second < 0) {
            engine::Log::Error("CloudHelper: The inventory holds no usable " + MT + " balance");
            return;
        }
        if (then) then(balance->second);
    });
}

// Tells whether a failed purchase surely charged nothing, which decides if it may be sent again. A
// request that never started qualifies, and so does a status from 400 to 499: 402 gives true,
// while 500 gives false because the purchase may have been made before the error.
bool CloudHelper::PurchaseFailureNotApplied(const platform::BackendError& error) {
    if (error.errorCode == platform::BackendError::Code::REQUEST_NOT_STARTED) return true;
    // A refusal: the backend looked at the purchase and did not make it.
    return error.httpCode >= 400 && error.httpCode < 500;
}

// Takes the expected price off the shown balance at once, sends the purchase, then lets the
// server's balance settle the figure. With a price of 50, success leaves -50 until settleBalance
// runs; a refusal adds the 50 back, and a retry takes it off again. Both balance functions may be
// empty, in which case the purchase runs without touching a shown balance.
void CloudHelper::PurchaseItemWithMT(const std::string& itemId, int expectedPrice, const CustomTags& metadata,
                                     std::function<void(const platform::PurchaseItemResult&)> then, Callback onError,
                                     const std::string& catalogVersion, int retriesRemaining,
                                     std::function<void(int tokens)> moveBalance,
                                     std::function<void(int balance)> settleBalance) {
    if (moveBalance) moveBalance(-expectedPrice);
    // Captures by value because the backend's error callback uses it after this function's
    // parameters are gone.
    auto giveBack = [expectedPrice, moveBalance] {
        if (moveBalance) moveBalance(expectedPrice);
    };
    // The last step of a purchase that will not be tried again: the caller hears first, then the
    // player, and the server's balance is read to replace the local estimate. Callers of fail run
    // giveBack beforehand.
    auto fail = [onError, settleBalance](const std::string& message) {
        if (onError) onError();
        Alert(message);
        RefreshPlayerMorvaneTokens(settleBalance);
    };
    if (!backend) {
        engine::Log::Error("CloudHelper: No backend to buy " + itemId + " from");
        giveBack();
        fail(PURCHASE_FAILED_MESSAGE);
        return;
    }
    platform::PurchaseItemRequest request{itemId, expectedPrice, MT, metadata, catalogVersion};
    backend->PurchaseItem(
        request,
        [then, settleBalance](const platform::PurchaseItemResult& result) {
            if (then) then(result);
            // The server's figure, in case anything else moved the balance meanwhile.
            RefreshPlayerMorvaneTokens(settleBalance);
        },
        [=](const platform::BackendError& error) {
            engine::Log::Warning("Error purchasing item " + itemId + " for " + std::to_string(expectedPrice) +
                                 " MT. Here's some debug information:");
            engine::Log::Error(error.Report());
            // The price goes back before the error is judged, because a retry starts by taking it
            // off again. Without this, a price of 50 and one retry would show 100 gone for a
            // single purchase.
            giveBack();
            if (!PurchaseFailureNotApplied(error)) {
                // It may have gone through: buying again could charge twice. The server's
                // balance tells the player what was charged.
                fail(PURCHASE_UNCONFIRMED_MESSAGE);
                return;
            }
            // The count is passed on one lower each time, so 2 allows three attempts at most.
            // onError and the alert wait until the last attempt has failed.
            if (retriesRemaining > 0) {
                // On real time: the premium store stops the game clock while it is open.
                RunAfterRealtime(PURCHASE_RETRY_SECONDS, [=] {
                    PurchaseItemWithMT(itemId, expectedPrice, metadata, then, onError, catalogVersion, retriesRemaining - 1,
                                       moveBalance, settleBalance);
                });
                return;
            }
            fail(PURCHASE_FAILED_MESSAGE);
        });
}

void CloudHelper::PurchaseUnlistedItemWithMT(const std::string& itemId, unsigned expectedPrice, const CustomTags& metadata,
                                             std::function<void(const platform::PurchaseItemResult&)> then,
                                             Callback onError, std::function<void(int tokens)> moveBalance,
                                             std::function<void(int balance)> settleBalance) {
    // Checked before any balance moves, since the signed price is negated further on and a figure
    // past 2147483647 has no int to hold it. This path runs onError but shows no alert and reads
    // no balance.
    if (expectedPrice > static_cast<unsigned>(std::numeric_limits<int>::max())) {
        engine::Log::Error("CloudHelper: The price of " + itemId + " is beyond a token balance: " + std::to_string(expectedPrice));
        if (onError) onError();
        return;
    }
    // The item is bought from the same catalog version that LoadUnlistedCatalog reads, so the
    // expected price and the item id refer to the same listing.
    PurchaseItemWithMT(itemId, static_cast<int>(expectedPrice), metadata, std::move(then), std::move(onError), UNLISTED,
                       PURCHASE_RETRIES, std::move(moveBalance), std::move(settleBalance));
}
