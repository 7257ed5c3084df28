#pragma once
// The check-in's records: premium prices, the check-in result and the offline-progress results,
// and the premium catalog's items.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Decimal.h"
#include "platform/BackendClient.h"
#include "platform/Json.h"
#include "server/PlayerRecords.h"
#include "kit/BigNumber.h"

namespace server {

// What the player chose to collect for the time away; sent as the integer value.
enum class OfflineProgressChoice : int { NONE = -1, GOLD = 0, TRAINING = 1, PLANET_PATROL = 2 };

// Premium-token prices of three purchases, from the check-in's "purchaseCosts".
struct PurchaseCosts {
    int overcharge = 0;
    int relicSlot = 0;
    int salvageRelic = 0;
};
// "overcharge", "relicSlot", "salvageRelic".
PurchaseCosts JsonToPurchaseCosts(const platform::Json& object);

// One item of the premium-token catalog and its price in the premium currency.
struct IAPItem {
    platform::CatalogItem item;
    unsigned mtCost = 0;
};

struct OfflineGoldProgress {
    std::string stageName;
    int kills = 0;
    BigNumber goldGained;
};
// "stageName", "kills", "goldGained".
OfflineGoldProgress JsonToOfflineGoldProgress(const platform::Json& object);

struct OfflineTrainingProgress {
    int lessonAdvances = 0;
    BigNumber goldSpent;
    double expGained = 0;
    engine::Decimal basePowerGained;
};
// "expGained", "basePowerGained", "goldSpent", "lessonAdvances".
OfflineTrainingProgress JsonToOfflineTrainingProgress(const platform::Json& object);

struct OfflinePlanetPatrolProgress {
    int kills = 0;
    int stageAdvances = 0;
    double wisdomGained = 0;
};
// "kills", "stageAdvances", "wisdomGained".
OfflinePlanetPatrolProgress JsonToOfflinePlanetPatrolProgress(const platform::Json& object);

// The check-in's result, handed to every check-in callback.
struct CheckInResponseData {
    ServerPlayerData spd;
    int loginReward = 0;
    std::string chatToken;
    int chatTokenValiditySeconds = 0;
    int serverVersion = 0;
    int offlineMinutes = 0;
    std::optional<OfflineGoldProgress> offlineGoldProgress;
    std::optional<OfflineTrainingProgress> offlineTrainingProgress;
    std::optional<OfflinePlanetPatrolProgress> offlinePlanetPatrolProgress;
};

}  // namespace server
