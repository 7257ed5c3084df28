// The server functions the local backend answers, by name. Each is written in the file of its
// area of the game (LocalBackend_<area>.cpp) and declared in LocalBackendInternal.h.
#include "platform/LocalBackendInternal.h"

namespace platform {

const std::vector<local_backend::FunctionEntry>& local_backend::Functions() {
    static const std::vector<FunctionEntry> functions = {
        // The check-in
        {"CheckIn", CheckIn},
        // The world
        {"GetZoneDetails", GetZoneDetails},
        {"GoToStage", GoToStage},
        {"StageProgress", StageProgress},
        // The inventory and equipment
        {"SynchroniseInventory", SynchroniseInventory},
        {"UpgradeEquipment", UpgradeEquipment},
        {"BuyEquipmentSlotUpgrade", BuyEquipmentSlotUpgrade},
        // Experience, the gym and the shop
        {"AddPlayerExperience", AddPlayerExperience},
        {"UpdateSenseiState", UpdateSenseiState},
        {"CompleteTraining", CompleteTraining},
        {"UpgradeGym", UpgradeGym},
        {"GetShop", GetShop},
        {"BuyConsumableFromShop", BuyConsumableFromShop},
        {"BuyItemFromShop", BuyItemFromShop},
        {"BuySkillBook", BuySkillBook},
        {"BuyCollectible", BuyCollectible},
        {"UseConsumable", UseConsumable},
        {"AddSecretCollectible", AddSecretCollectible},
        // Achievements, flags and the bestiary
        {"AddAchievements", AddAchievements},
        {"GetAchievementPoints", GetAchievementPoints},
        {"SpendAchievementPoints", SpendAchievementPoints},
        {"AddFlag", AddFlag},
        {"UpgradeBeastmaster", UpgradeBeastmaster},
        {"UpgradeBeastmasterEntry", UpgradeBeastmasterEntry},
        {"GetBeastmasterGoldLevels", GetBeastmasterGoldLevels},
        // The scrolls of wisdom and the purchases by key
        {"GetRelics", GetRelics},
        {"RelicReflection", RelicReflection},
        {"ScribeRelic", ScribeRelic},
        {"UpgradeRelic", UpgradeRelic},
        {"ApplyPurchase", ApplyPurchase},
        // Premium tokens
        {"CollectMorvaneTokens", CollectMorvaneTokens},
        {"ReceiveAdReward", ReceiveAdReward},
        // Meditation, power naps and shadowboxing
        {"Prestige", Prestige},
        {"PowerNap", PowerNap},
        {"Shadowbox", Shadowbox},
        // The profile and the account
        {"GetChatToken", GetChatToken},
        {"CreateCharacter", CreateCharacter},
        {"AcceptDevMessage", AcceptDevMessage},
        {"CheckWarnings", CheckWarnings},
        {"GetLeaderboardPlayerData", GetLeaderboardPlayerData},
        {"FlagForDeletion", FlagForDeletion},
    };
    return functions;
}

}  // namespace platform
