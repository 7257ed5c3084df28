#pragma once
// The check-in's records: premium prices, the check-in result and the offline-progress results,
// and the premium catalog's items.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Decimal.h"
#include "platform/BackendClient.h"
#include "platform/Json.h"
#include "records/OfflineProgress.h"
#include "server/PlayerRecords.h"
#include "kit/BigNumber.h"

namespace server {

// The offline-progress records (records/OfflineProgress.h).
using OfflineGoldProgress = ::OfflineGoldProgress;
using OfflineTrainingProgress = ::OfflineTrainingProgress;
using OfflinePlanetPatrolProgress = ::OfflinePlanetPatrolProgress;

using OfflineProgressChoice = ::OfflineProgressChoice;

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

// "stageName", "kills", "goldGained".
OfflineGoldProgress JsonToOfflineGoldProgress(const platform::Json& object);

// "expGained", "basePowerGained", "goldSpent", "lessonAdvances".
OfflineTrainingProgress JsonToOfflineTrainingProgress(const platform::Json& object);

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
