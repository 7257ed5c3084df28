#pragma once
// The local backend's game rules as data: every price, limit and starting value its functions
// use is here, so the rules can be read and tuned in one place.
#include <array>
#include <cstddef>
#include <cstdint>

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

// ----- experience, the gym's lessons and the stage shop -----

// One gym lesson: the level its goal asks for, what finishing it grants, and how far it moves the
// story (a CloudHelper::StoryState value).
struct LessonRule {
    int successLevel;
    const char* skill;  // the skill learned on finishing, or nullptr
    int powerUpLimit;   // the power-up limit it raises to (never lowers)
    int storyState;
};

struct ProgressRules {
    // The level table: what each level needs and the base power it gives.
    double expGrowthPerLevel = 1.15;
    double basePowerPerLevel = 0.1;
    // The experience a sync may bring: a grace of this share of the current level's requirement,
    // plus this share per second since the last sync (counted up to maxExpWindowSeconds), times
    // expPillsAllowanceFactor while experience pills run. Anything more is refused.
    double expGraceShareOfLevel = 0.5;
    double expShareOfLevelPerSecond = 0.1;
    double maxExpWindowSeconds = 30;
    double expPillsAllowanceFactor = 2;

    // The lessons, by training mode (index 0 is mode 1). Moving on from lesson m costs
    // lessonBaseCost x lessonCostGrowth^(m-1) gold; its training tick gives
    // lessonBaseExpTick x lessonExpTickGrowth^(m-1).
    std::array<LessonRule, 19> lessons = {{
        {2, nullptr, 0, 0},          {3, "BLOCK", 0, 0},           {4, nullptr, 0, 0},
        {5, "BLAST", 0, 0},          {6, nullptr, 0, 0},           {7, "POWER_UP", 1, 0},
        {8, nullptr, 1, 0},          {9, "DODGE", 1, 0},           {10, "WAVE_FIST", 1, 1},
        {11, nullptr, 2, 1},         {12, "GUT_BLENDER", 2, 2},    {13, nullptr, 2, 2},
        {14, "THOUSAND_FANG", 3, 3}, {15, nullptr, 3, 3},          {16, "SHADOW_KICK", 4, 4},
        {17, nullptr, 4, 4},         {18, "SOUL_FIST", 5, 4},      {19, nullptr, 5, 4},
        {20, "KIAI", 6, 5},
    }};
    double lessonBaseCost = 50;
    double lessonCostGrowth = 1.8;
    double lessonBaseExpTick = 1;
    double lessonExpTickGrowth = 1.3;

    // The shop's stock lasts this long; then a new one is laid out.
    int shopRestockSeconds = 600;
    const char* shopStageName = "Mash City";
    // Items on offer per stock, their types cycling through shopItemTypes; an item costs
    // shopItemBaseCost x shopItemCostGrowth^(level-1) and gives flat bonuses by that price.
    int shopItemCount = 3;
    std::array<int, 4> shopItemTypes = {57, 12, 23, 31};
    double shopItemBaseCost = 40;
    double shopItemCostGrowth = 1.2;
    double shopItemFlatExpPerGold = 0.01;
    double shopItemFlatGoldPerGold = 0.02;
    // Consumables by Consumable::Type value (BEAN to SOUL_ORB): price and how many one stock sells.
    std::array<double, 6> consumablePrices = {20, 60, 80, 150, 120, 500};
    int consumablesPerStock = 5;
    // Seconds of buff each use adds (0: no timer), by type; beans heal and are refused at full
    // health, and in a boss fight unless beansAgainstBoss.
    std::array<double, 6> consumableSeconds = {0, 600, 600, 300, 600, 900};
    bool beansAgainstBoss = false;
    // A soul orb also raises the revivance track by one and the base power by this share.
    double soulOrbPowerShare = 0.1;
    // Skill books: each kind sells once per stock; the price grows with the books owned. A tome
    // of experience gives this share of the level's requirement; one of wisdom this much wisdom.
    double expBookBaseCost = 200;
    double wisBookBaseCost = 200;
    double bookCostGrowth = 2;
    double expBookShareOfLevel = 0.5;
    double wisBookWisdom = 10;
    // The shop's collectible: the first one the player lacks in these sets, at this price.
    std::array<int, 3> shopCollectibleSets = {101, 102, 103};
    double collectibleCost = 300;
};

inline constexpr ProgressRules PROGRESS_RULES{};
// ----- scrolls, premium tokens, achievements, flags, the bestiary and the player's profile -----

// One scroll kind: its type number, the bonus key of the summed record it feeds, what one level
// adds to it, and its highest level.
struct ScrollKind {
    int type;
    const char* bonusKey;
    double amountPerLevel;
    int maxLevel;
};

// An item of a catalog, priced in the premium currency "MT".
struct CatalogEntry {
    const char* catalogVersion;
    const char* itemId;
    const char* displayName;
    std::uint32_t mtPrice;
};

// A companion upgrade, bought with gold through its flag.
struct FlagPrice {
    int flag;
    double goldCost;
};

struct MetaRules {
    // ----- premium tokens ("MT") -----
    std::int32_t startingMorvaneTokens = 50;
    // The largest balance a player can hold (the client keeps it in 32 bits).
    std::int64_t maxMorvaneTokens = 2000000000;
    int tokenDropsPerDay = 10;
    int tokensPerDrop = 1;
    int minutesBetweenDrops = 5;
    int adRewardsPerDay = 5;
    int minutesBetweenAdRewards = 30;
    int tokensPerAdReward = 5;
    // (A gold reward gives the stage's gold offer, as the check-in announces it.)
    // The seconds a timed bonus reward (experience up, stamina, neuro pill) adds to its buff.
    double adBonusSeconds = 1800;
    // What one token purchase may carry in custom tags.
    std::size_t maxCustomTags = 10;
    std::size_t maxCustomTagLength = 100;

    // ----- catalogs -----
    std::array<CatalogEntry, 8> catalog = {{
        {"Unlisted", "restock_shop", "Shop restock", 10},
        {"Unlisted", "upgrade_military", "Military upgrade", 20},
        {"Unlisted", "upgrade_elite", "Elite upgrade", 40},
        {"Unlisted", "upgrade_royal", "Royal upgrade", 80},
        {"Unlisted", "upgrade_augment", "Augment", 120},
        {"Unlisted", "respec_ap", "Achievement points respec", 25},
        {"4.2", "starter_pack", "Starter pack", 30},
        {"4.2", "gold_chest", "Chest of gold", 60},
    }};

    // ----- scrolls of wisdom -----
    std::array<ScrollKind, 8> scrollKinds = {{
        {100, "expPercent", 5, 1000},
        {200, "goldPercent", 5, 1000},
        {400, "nuggetsPercent", 2, 500},
        {500, "expRequiredPercent", -0.5, 100},
        {502, "shopPricesPercent", -0.5, 100},
        {700, "healthBonusPercent", 2, 200},
        {702, "kiBonusPercent", 2, 200},
        {703, "collectibleChancePercent", 0.25, 100},
    }};
    int startingScrollSlots = 3;
    int maxScrollSlotsBought = 5;
    int scrollsOffered = 3;
    // A reflection costs reflectionBaseCost nuggets x reflectionCostGrowth to the power of the
    // scrolls owned.
    double reflectionBaseCost = 10;
    double reflectionCostGrowth = 2;
    // A level costs upgradeBaseCost x upgradeCostGrowth to the power of the level it goes from.
    double upgradeBaseCost = 5;
    double upgradeCostGrowth = 1.15;
    // A salvage gives back this share of the nuggets the scroll's levels cost.
    double salvageShare = 0.5;
    // Premium-token prices: a salvage, the first slot (each further one slotCostStep more), and
    // the bestiary's overcharge.
    std::int32_t salvageCost = 5;
    std::int32_t slotBaseCost = 50;
    std::int32_t slotCostStep = 25;
    std::int32_t overchargeCost = 15;
    double overchargeSeconds = 3600;

    // ----- achievements and flags -----
    int pointsPerAchievement = 1;
    // The achievement numbers the server grants (a client may claim only these).
    int maxAchievementId = 200;
    std::array<FlagPrice, 4> flagPrices = {{{100, 500}, {101, 1000}, {102, 2500}, {103, 5000}}};
    // Flags a player may set without paying (story markers); any flag not listed here or in
    // flagPrices is refused.
    std::array<int, 5> freeFlags = {1, 2, 3, 4, 5};

    // ----- the bestiary -----
    int maxBestiaryUpgradesPerCall = 100;
    double bestiaryUpgradeBaseCost = 100;
    double bestiaryUpgradeCostGrowth = 1.2;
    double bestiaryEntryBaseCost = 50;
    double bestiaryEntryCostGrowth = 1.5;
    // An entry's gold level: bestiaryGoldBase x bestiaryGoldGrowth to the power of its level.
    double bestiaryGoldBase = 250;
    double bestiaryGoldGrowth = 1.5;

    // ----- the profile -----
    std::size_t minDisplayNameLength = 3;
    std::size_t maxDisplayNameLength = 20;
    int chatTokenValiditySeconds = 3600;
    // A deletion token is good for this long after the account was flagged.
    int deletionTokenValiditySeconds = 600;
    int maxWarningsChecked = 1000;
    int maxLeaderboardResults = 100;
};

inline constexpr MetaRules META_RULES{};

// ----- meditation, power naps and shadowboxing -----

struct RestRules {
    // A meditation needs this level; it turns the run's unrealised wisdom into nuggets of wisdom
    // at this rate, and the player starts again from the starting level, gold, lesson and stage.
    int minLevelToMeditate = 5;
    double nuggetsPerWisdom = 1;
    // A power nap is allowed this long after the last; each raises the invigoration by one, up
    // to maxInvigoration.
    int secondsBetweenNaps = 600;
    int maxInvigoration = 10;
    // Shadowboxing: a report adds one level to the second track (and one level's base power)
    // when at least secondsBetweenShadowboxes have passed since the last; the next report needs
    // combosPerShadowbox more combos each time, up to maxCombosRequired.
    int secondsBetweenShadowboxes = 30;
    int firstCombosRequired = 12;
    int combosPerShadowbox = 4;
    int maxCombosRequired = 60;
};

inline constexpr RestRules REST_RULES{};

}  // namespace platform::local_backend
