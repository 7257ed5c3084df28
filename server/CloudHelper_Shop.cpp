// The stage shop's calls, the use of a consumable and the registration of a secret collectible.
// The callers own the optimistic side (gold taken, an item taken off its stack) and undo it in
// their error callback, which runs only when a reply could not be read whole.
#include "combat/CombatScreen.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "items/CollectionHelper.h"
#include "kit/AlertMessage.h"
#include "progression/AchievementHelper.h"
#include "server/CloudHelper.h"
#include "server/PlayerRecords.h"
#include "server/RecordReading.h"
#include "server/ServerWait.h"

namespace {

using platform::Json;
using server::reading::ObjectAt;

struct ItemTypeParams {
    std::string itemType;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"itemType", &ItemTypeParams::itemType}};
};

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

struct SecretCollectibleParams {
    int type = 0;
    int index = 0;
    static constexpr auto FIELDS = std::tuple{
        platform::JsonField{"type", &SecretCollectibleParams::type},
        platform::JsonField{"index", &SecretCollectibleParams::index},
    };
};

server::ShopData ReadShop(const Json& reply) { return server::JsonToShopData(reply, true); }

struct ConsumablePurchaseReply {
    bool success = false;
    server::ServerPlayerData player;
    server::ShopData shop;
};

ConsumablePurchaseReply ReadConsumablePurchase(const Json& reply) {
    ConsumablePurchaseReply r;
    r.success = CloudHelper::ParseJsonBool(reply, "success");
    r.player = server::JsonToPlayerData(ObjectAt(reply, "playerData", "BuyConsumableFromShop"));
    r.shop = server::JsonToShopData(ObjectAt(reply, "shopData", "BuyConsumableFromShop"), false);
    return r;
}

struct ItemPurchaseReply {
    bool success = false;
    server::ServerPlayerData player;
};

ItemPurchaseReply ReadItemPurchase(const Json& reply) {
    ItemPurchaseReply r;
    r.success = CloudHelper::ParseJsonBool(reply, "success");
    r.player = server::JsonToPlayerData(ObjectAt(reply, "playerData", "BuyItemFromShop"));
    return r;
}

struct SkillBookReply {
    bool success = false;
    BigNumber gold;
    int owned = 0;
    BigNumber nextCost;
};

struct GoldReply {
    bool success = false;
    BigNumber gold;
};

GoldReply ReadGoldReply(const Json& reply) {
    return {CloudHelper::ParseJsonBool(reply, "success"), BigNumber(CloudHelper::ParseJsonDouble(reply, "gold"))};
}

struct UseConsumableReply {
    bool success = false;
    double seconds = 0;
    server::ServerPlayerData player;
    Json rank;
};

UseConsumableReply ReadUseConsumable(const Json& reply) {
    UseConsumableReply r;
    r.success = CloudHelper::ParseJsonBool(reply, "success");
    r.seconds = CloudHelper::ParseJsonDouble(reply, "relevantBonusSecondsRemaining");
    r.player = server::JsonToPlayerData(ObjectAt(reply, "playerData", "UseConsumable"));
    // Read with the rest, so a reply without it neither applies nor gives the item back twice.
    r.rank = Json{{"rank", CloudHelper::ParseJsonInt(reply, "rank")}};
    return r;
}

Player* PlayerOrLog(const char* call) {
    if (!Player::instance) engine::Log::Error(std::string("CloudHelper: No player to apply ") + call + " to");
    return Player::instance;
}

void AddAchievement(Player::Achievement achievement) {
    if (AchievementHelper::instance) AchievementHelper::instance->AddAchievement(achievement);
}

// The buff a consumable gives runs until this real time.
float* EndTimeOf(Player& player, Consumable::Type type) {
    switch (type) {
        case Consumable::Type::STAMINA_PILLS: return &player.staminaPillEndTime;
        case Consumable::Type::EXP_PILLS: return &player.xpUpEndTime;
        case Consumable::Type::NEURO_PILLS: return &player.neuroPillEndTime;
        case Consumable::Type::SOUL_ORB: return &player.soulOrbEndTime;
        // The buff bar shows the auto-tapper's time, and the reply carries it like the others'.
        case Consumable::Type::AUTO_TAPPER: return &player.autoTapperEndTime;
        case Consumable::Type::BEAN: return nullptr;
    }
    return nullptr;
}

void ShowSecretCollectibleAlert(Player::CollectionType type, int index) {
    static const std::string TEXT =
        "Error registering collectible. Please check your Internet connection and try again. You will LOSE the "
        "collectible if server contact cannot be established.";
    auto again = [type, index] { CloudHelper::AddSecretCollectible(type, index); };
    if (!AlertMessage::instance) {
        // Nobody can be asked, so the collectible is not given up: a new series starts.
        engine::Log::Error("CloudHelper: No alert to show: " + TEXT);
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

void CloudHelper::BuyConsumableFromShop(Consumable::Type type,
                                        std::function<void(bool success, const ShopData& shop)> then,
                                        Callback onError) {
    DoCheckedCloudscriptCall(
        "BuyConsumableFromShop", platform::ToJson(ItemTypeParams{Consumable::TypeName(type)}), ReadConsumablePurchase,
        [type, then = std::move(then)](ConsumablePurchaseReply& reply) {
            ShowDevMessage(reply.player);
            if (Player* player = PlayerOrLog("BuyConsumableFromShop")) {
                // The server's balance, without the combat gold not yet confirmed.
                player->gold = reply.player.gold;
                if (reply.success) player->consumables = reply.player.consumables;
            }
            if (reply.success) OnBoughtConsumableFromShop(type);
            if (then) then(reply.success, reply.shop);
        },
        std::move(onError));
}

void CloudHelper::BuyItemFromShop(std::int64_t equipmentId, std::function<void(bool success)> then,
                                  Callback onError) {
    DoCheckedCloudscriptCall(
        "BuyItemFromShop", platform::ToJson(ItemIdParams{equipmentId}), ReadItemPurchase,
        [equipmentId, then = std::move(then)](ItemPurchaseReply& reply) {
            ShowDevMessage(reply.player);
            if (reply.success) {
                SynchroniseInventory(reply.player);
                OnBoughtItemFromShop(equipmentId);
            }
            if (Player* player = PlayerOrLog("BuyItemFromShop")) player->gold = reply.player.gold;
            if (then) then(reply.success);
        },
        std::move(onError));
}

void CloudHelper::BuySkillBook(bool isExp, std::function<void(bool success, const BigNumber& nextCost)> then,
                               Callback onError) {
    auto read = [isExp](const Json& reply) {
        SkillBookReply r;
        r.success = ParseJsonBool(reply, "success");
        r.gold = ParseJsonDouble(reply, "gold");
        r.owned = ParseJsonInt(reply, "owned");
        r.nextCost = ParseJsonDouble(reply, isExp ? "nextExpBookCost" : "nextWisBookCost");
        return r;
    };
    DoCheckedCloudscriptCall(
        "BuySkillBook", platform::ToJson(SkillBookParams{isExp}), read,
        [isExp, then = std::move(then)](SkillBookReply& reply) {
            if (Player* player = PlayerOrLog("BuySkillBook")) {
                (isExp ? player->expBooksBought : player->wisBooksBought) = reply.owned;
                player->gold = reply.gold;
            }
            if (then) then(reply.success, reply.nextCost);
        },
        std::move(onError));
}

void CloudHelper::BuyCollectibleFromShop(const ShopData::Collectible& c, std::function<void(bool success)> then,
                                         Callback onError) {
    DoCheckedCloudscriptCall(
        "BuyCollectible", std::nullopt, ReadGoldReply,
        [c, then = std::move(then)](GoldReply& reply) {
            if (Player* player = PlayerOrLog("BuyCollectible")) {
                player->gold = reply.gold;
                if (reply.success) {
                    if (!player->collections) player->collections = Player::Collections{};
                    player->collections->purchased += 1;
                    CollectionHelper::AddCollectible(c.id, c.index);
                }
            }
            if (then) then(reply.success);
        },
        std::move(onError));
}

void CloudHelper::UseConsumable(const Consumable& c, std::function<void(bool success)> then, Callback onError) {
    UseConsumableParams params;
    params.itemType = Consumable::TypeName(c.type);
    if (const Player* player = Player::instance) {
        params.currentHealthPercentage = player->maxHealth > 0 ? player->health / player->maxHealth * 100 : 0;
        // The combat screen is asked only when the player is fighting.
        params.isFightingBoss =
            player->IsEngagedWithEnemy() && CombatScreen::instance && CombatScreen::instance->IsCurrentEnemyBoss();
    }
    DoCheckedCloudscriptCall(
        "UseConsumable", platform::ToJson(params), ReadUseConsumable,
        [c, then = std::move(then)](UseConsumableReply& reply) {
            ShowDevMessage(reply.player);
            Player* player = PlayerOrLog("UseConsumable");
            if (player) {
                player->consumables = reply.player.consumables;
                if (reply.player.revivance.bonus > player->revivance.bonus) {
                    const engine::Decimal gain = reply.player.basePowerLevel - player->basePowerLevel;
                    player->revivance = reply.player.revivance;
                    player->level = reply.player.level;
                    player->basePowerLevel = reply.player.basePowerLevel;
                    player->powerLevel = player->powerLevel + gain;
                    player->DoRevivancePowerGain(gain);
                    OnRevivance();
                    AddAchievement(Player::Achievement::REVIVANCE);
                }
            }
            if (reply.success) {
                const float seconds = static_cast<float>(reply.seconds);
                if (player && seconds > 0) {
                    if (float* endTime = EndTimeOf(*player, c.type)) {
                        *endTime = static_cast<float>(engine::Time::realtimeSinceStartup()) + seconds;
                    }
                }
                if (c.type == Consumable::Type::STAMINA_PILLS && AchievementHelper::instance) {
                    AchievementHelper::instance->OnUseStaminaPills();
                }
                if (c.type == Consumable::Type::SOUL_ORB) AddAchievement(Player::Achievement::CONSUME_SOUL);
                OnUsedConsumable(c);
            }
            if (then) then(reply.success);
            CheckForRankUp(reply.rank);
        },
        std::move(onError));
}

void CloudHelper::AddSecretCollectible(Player::CollectionType type, int index, int retriesRemaining) {
    auto onError = [type, index, retriesRemaining] {
        if (retriesRemaining > 0) {
            ServerWait::After(SECRET_COLLECTIBLE_RETRY_SECONDS,
                              [type, index, retriesRemaining] { AddSecretCollectible(type, index, retriesRemaining - 1); });
            return;
        }
        ShowSecretCollectibleAlert(type, index);
    };
    DoCheckedCloudscriptCall("AddSecretCollectible",
                             platform::ToJson(SecretCollectibleParams{static_cast<int>(type), index}), NO_RESULT,
                             [] {}, onError);
}
