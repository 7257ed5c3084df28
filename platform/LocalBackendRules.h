#pragma once
// The local backend's game rules as data: every price, limit and starting value its functions
// use is here, so the rules can be read and tuned in one place.
#include <array>
#include <cstddef>

namespace platform::local_backend {

struct GameRules {
    // ----- a new player -----
    double startingGold = 0;
    int startingEquipmentSlots = 3;
    int startingLevel = 1;
    double startingBasePower = 1.0;
    double startingExpRequired = 100.0;
    int startingZone = 1;
    int startingTrainingMode = 1;
    const char* startingSkinColour = "255-224-189-255";
    const char* startingHairColour = "0-0-0-255";

    // ----- equipment -----
    // The most slots a player can buy up to.
    int maxEquipmentSlots = 7;
    // The first slot bought costs this much gold; each further one costs slotCostGrowth times the last.
    double slotBaseCost = 1000;
    double slotCostGrowth = 2.5;
    // An item sells for this share of its gold cost.
    double saleShareOfCost = 0.25;
    // The most ids one inventory sync may name (worn plus sold).
    std::size_t maxIdsPerSync = 500;
    // An item upgrade costs this many times the item's gold cost, by its quality now (basic,
    // military, elite; royal is the top), and multiplies its flat bonuses by upgradeBonusFactor.
    std::array<double, 3> upgradeCostFactorByQuality = {2, 5, 10};
    double upgradeBonusFactor = 1.5;
};

inline constexpr GameRules RULES{};

// The check-in and the stages.
struct WorldRules {
    // ----- check-in -----
    // The client version the backend answers; a client of another version stops.
    int gameVersion = 42117;
    // Gold given at the first check-in of each calendar day (UTC), the first one included.
    double dailyReward = 1500;
    // The outfit a new player is given and wears: item type, gold cost.
    int startingOutfitType = 1;
    double startingOutfitCost = 10;
    // How long a chat token is good for.
    int chatTokenValiditySeconds = 3600;
    // Offline gold: the kills a minute away at the current stage, at most this many minutes.
    double offlineKillsPerMinute = 2;
    int maxOfflineMinutes = 24 * 60;

    // ----- stages -----
    // Enemies of a stage, the boss being the last of them.
    int enemiesPerStage = 6;
    // Power of the first stage's enemies and boss; each later stage multiplies both by powerGrowth.
    double firstEnemyPower = 1.0;
    double firstBossPower = 5.0;
    double powerGrowth = 1.35;
    // Gold per kill on the first stage, growing as the power does, and the boss's share as kills.
    double firstGoldPerKill = 5;
    double bossGoldInKills = 5;
    double wisdomPerBoss = 1;
    // A kill report opens a drop (an item for a later kill) every dropEveryKills kills when none is
    // waiting; its quality is drawn by these weights (basic, military, elite, royal).
    int dropEveryKills = 3;
    std::array<int, 4> dropQualityWeights = {70, 20, 8, 2};
    int dropItemTypes = 40;
    // A drop costs this many kills' gold.
    double dropCostInKills = 4;
    // The story moves on with the bosses beaten: the state reached at each count, in order.
    std::array<int, 6> storyStateBossKills = {0, 3, 8, 14, 20, 30};
    // Room for rounding in a gold claim, as a share of what the kills can give.
    double goldClaimSlack = 1.01;
};

inline constexpr WorldRules WORLD_RULES{};

}  // namespace platform::local_backend
