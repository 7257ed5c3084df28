#pragma once
// The premium-token calls as the game makes them: the server client sends them, reads the
// replies and retries, and these keep the player's balance and token figures.
#include <functional>
#include <string>

#include "platform/BackendClient.h"
#include "records/Story.h"
#include "server/CloudHelper.h"

class TokenCalls {
public:
    using Callback = CloudHelper::Callback;
    using CustomTags = CloudHelper::CustomTags;
    using IAPItem = CloudHelper::IAPItem;

    // Confirms a token drop the player picked up (the caller has counted it already); the reply's
    // balance, drops left and wait for the next drop replace the player's. onError (may be empty)
    // runs on a failure or a time-out.
    static void CollectMorvaneTokens(Callback onError = {});
    // The player picked up a token drop: it is confirmed; if that fails the player's prediction is
    // taken back and the balance is read again.
    static void OnMorvaneTokensPickedUp(int tokens, int dropsTaken);
    // Claims a timed bonus reward; `then` gets whether the server granted it and the minutes to
    // the next offer. onError (may be empty) runs on any failure, so the offer can stop waiting.
    static void ReceiveAdReward(AdReward reward, std::function<void(bool success, int minutesBeforeNextAdReward)> then,
                                Callback onError = {});
    // Reads the server's "MT" balance into the player, then runs `then` (may be empty) with it. A
    // balance that is missing or negative is logged and changes nothing.
    static void RefreshPlayerMorvaneTokens(std::function<void(int balance)> then = {});

    // Buys a catalog item with tokens: the price comes off the balance at once and the purchase
    // is sent. Applied: `then` gets the result and the balance is read from the server. Failed:
    // the price goes back. A failure known not to have reached the purchase (the request never
    // started, or the backend refused it) is tried again PURCHASE_RETRY_SECONDS of real time later
    // while retries remain; any other failure (a server error, a lost connection) may have been
    // applied, so it is not sent again. Once no retry follows, onError (may be empty) runs, the
    // player is told, and the balance is read from the server, which settles what was charged.
    static void PurchaseItemWithMT(const std::string& itemId, int expectedPrice, const CustomTags& metadata,
                                   std::function<void(const platform::PurchaseItemResult&)> then, Callback onError);
    static void PurchaseItemWithMT(const std::string& itemId, int expectedPrice, const CustomTags& metadata,
                                   std::function<void(const platform::PurchaseItemResult&)> then, Callback onError,
                                   const std::string& catalogVersion, int retriesRemaining);
    static void PurchaseUnlistedItemWithMT(const IAPItem& item, const CustomTags& metadata,
                                           std::function<void(const platform::PurchaseItemResult&)> then,
                                           Callback onError);
    // A price beyond a 32-bit balance is refused at once through onError.
    static void PurchaseUnlistedItemWithMT(const std::string& itemId, unsigned expectedPrice, const CustomTags& metadata,
                                           std::function<void(const platform::PurchaseItemResult&)> then,
                                           Callback onError);
};
