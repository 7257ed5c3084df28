// What the premium-token replies change on the player: the balance, the drops and bonus rewards
// left, and the timed bonuses a reward gives.
#include "fighters/TokenCalls.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "server/CheckInRecords.h"

namespace {

// The price taken off the balance the player sees, or given back.
void MoveBalance(int tokens) {
    // The amount is signed: on a balance of 200, -50 leaves 150 and 50 brings it back to 200.
    if (Player::instance) Player::instance->morvaneTokens += tokens;
}

// Replaces the balance outright, so whatever MoveBalance did before no longer counts.
void SetBalance(int balance) {
    if (Player::instance) Player::instance->morvaneTokens = balance;
}

}  // namespace

void TokenCalls::CollectMorvaneTokens(Callback onError) {
    CloudHelper::CollectMorvaneTokens(
        [](const CloudHelper::TokenDropReply& r) {
            // The player is looked up when the reply arrives, not when the request is sent,
            // because he may have gone or been replaced in between.
            if (Player::instance) {
                Player::instance->morvaneTokens = r.morvaneTokens;
                Player::instance->morvaneTokenDropsRemaining = r.dropsRemaining;
                // Minutes become seconds, so 15 gives 900. The product is made in long long, where
                // a large count of minutes does not overflow as it could in a 32-bit int.
                Player::instance->timeRemainingUntilNextMorvaneTokenDrop =
                    static_cast<float>(static_cast<long long>(r.minutesBeforeDropAllowed) * 60);
            }
            CloudHelper::OnCollectedMorvaneTokens();
        },
        std::move(onError));
}

void TokenCalls::OnMorvaneTokensPickedUp(int tokens, int dropsTaken) {
    // Both figures are captured by value, since the failure callback can run after this method has
    // returned.
    CollectMorvaneTokens([tokens, dropsTaken] {
        engine::Log::Warning("CloudHelper: The Morvane Token pick-up was not recorded; the balance is read again");
        // The undo comes before the refresh: done after it, the tokens would come off the balance
        // the server had just given.
        if (Player::instance) Player::instance->UndoMorvaneTokens(tokens, dropsTaken);
        // A time-out may still have been recorded: the server's balance settles it.
        RefreshPlayerMorvaneTokens();
    });
}

void TokenCalls::ReceiveAdReward(AdReward reward, std::function<void(bool, int)> then, Callback onError) {
    CloudHelper::ReceiveAdReward(
        reward,
        [reward, then = std::move(then)](const CloudHelper::AdRewardReply& r) {
            if (Player* player = Player::instance) {
                // Stored even when the reward was not granted; the reward itself is applied only
                // on success.
                player->morvaneTokenAdRewardsRemaining = r.adRewardsRemaining;
                if (r.success) {
                    // An end time is a point on the real-time clock, the one BuffBar compares it
                    // with: 600 bonus seconds granted at 1000 end at 1600. A new grant overwrites
                    // the earlier end time, so time left from before is not added.
                    const float endTime =
                        static_cast<float>(engine::Time::realtimeSinceStartup() + static_cast<float>(r.bonusSeconds));
                    // The two currencies differ: MT replaces the balance with the server's total,
                    // while GOLD adds the given amount to what the player holds.
                    switch (reward) {
                        case AdReward::MT: player->morvaneTokens = r.morvaneTokens; break;
                        case AdReward::GOLD: player->gold += BigNumber(r.goldGiven); break;
                        case AdReward::XP_UP: player->xpUpEndTime = endTime; break;
                        case AdReward::STAMINA_TIME: player->staminaPillEndTime = endTime; break;
                        case AdReward::NEURO_PILL_TIME: player->neuroPillEndTime = endTime; break;
                        default: break;
                    }
                }
            }
            // Also runs when the server granted nothing or there is no player, so the caller still
            // learns the wait until the next offer.
            if (then) then(r.success, r.minutesBeforeNextAdReward);
        },
        std::move(onError));
}

void TokenCalls::RefreshPlayerMorvaneTokens(std::function<void(int)> then) {
    CloudHelper::RefreshPlayerMorvaneTokens([then = std::move(then)](int balance) {
        // Set before the callback, so code in it that reads the player's balance finds the new
        // figure.
        SetBalance(balance);
        if (then) then(balance);
    });
}

void TokenCalls::PurchaseItemWithMT(const std::string& itemId, int expectedPrice, const CustomTags& metadata,
                                    std::function<void(const platform::PurchaseItemResult&)> then, Callback onError) {
    // This overload starts a purchase with the current catalog version and the full number of
    // retries.
    PurchaseItemWithMT(itemId, expectedPrice, metadata, std::move(then), std::move(onError),
                       CloudHelper::CURRENT_IAP_CATALOG_VERSION, CloudHelper::PURCHASE_RETRIES);
}

void TokenCalls::PurchaseItemWithMT(const std::string& itemId, int expectedPrice, const CustomTags& metadata,
                                    std::function<void(const platform::PurchaseItemResult&)> then, Callback onError,
                                    const std::string& catalogVersion, int retriesRemaining) {
    // MoveBalance and SetBalance are how the purchase in CloudHelper reaches the player's balance;
    // both do nothing without a player.
    CloudHelper::PurchaseItemWithMT(itemId, expectedPrice, metadata, std::move(then), std::move(onError), catalogVersion,
                                    retriesRemaining, MoveBalance, SetBalance);
}

void TokenCalls::PurchaseUnlistedItemWithMT(const IAPItem& item, const CustomTags& metadata,
                                            std::function<void(const platform::PurchaseItemResult&)> then,
                                            Callback onError) {
    PurchaseUnlistedItemWithMT(item.item.itemId, item.mtCost, metadata, std::move(then), std::move(onError));
}

void TokenCalls::PurchaseUnlistedItemWithMT(const std::string& itemId, unsigned expectedPrice, const CustomTags& metadata,
                                            std::function<void(const platform::PurchaseItemResult&)> then,
                                            Callback onError) {
    CloudHelper::PurchaseUnlistedItemWithMT(itemId, expectedPrice, metadata, std::move(then), std::move(onError),
                                            MoveBalance, SetBalance);
}
