#pragma once
// The local backend's game rules as data: every price, limit, starting value and table its
// functions use (the world's layout and its enemy kinds, the lessons, the collectible sets, the
// achievements and what each needs) is here, so the rules can be read and tuned in one place.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/StageReport.h"

namespace platform::local_backend {

struct GameRules {
    // ----- a new player -----
    double startingGold = 0;
    int startingEquipmentSlots = 3;
    int startingLevel = 1;
    double startingBasePower = 1.0;
    double startingExpRequired = 100.0;
    // Where a fresh run starts (a meditation's too).
    int startingZone = 1;
    // A new player starts in the dream, the tutorial zone before the first one (see WorldRules).
    int newPlayerZone = 0;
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

// ----- the world: zones, areas and what their stages hold -----

// A zone of the world map, in the order the player comes to them.
struct ZoneRule {
    int id;
    const char* name;
    // The look of its stages (a CombatScreen::LevelType member name).
    const char* levelType;
};

// The kinds and skills of an area's fighters, named once here and shared by the area table.
namespace world {
// Ordinary enemy kinds (Enemy::Type values), by area.
inline constexpr int ALLEY_ENEMIES[] = {101, 102, 103, 105, 106};
inline constexpr int SEWER_ENEMIES[] = {108, 109, 110, 112, 113, 114, 116, 119, 121, 123, 124, 126};
inline constexpr int FOREST_ENEMIES[] = {129, 130, 132, 133, 135, 137, 138, 141, 142};
inline constexpr int BEACH_ENEMIES[] = {144, 145, 146, 154, 155};
inline constexpr int JUNGLE_ENEMIES[] = {148, 149, 151, 152};
inline constexpr int TEMPLE_ENEMIES[] = {151, 152, 154, 155};
inline constexpr int SNOW_ENEMIES[] = {158, 159, 160, 162};
inline constexpr int PASS_ENEMIES[] = {164, 165, 167, 168};
inline constexpr int TOMATO_ENEMIES[] = {171, 172, 177};
inline constexpr int OLIVE_ENEMIES[] = {174, 175, 179, 180};
inline constexpr int CAVE_ENEMIES[] = {183, 186};
inline constexpr int MAGMA_ENEMIES[] = {186, 188, 189};
inline constexpr int PATROL_ENEMIES[] = {119, 121, 124, 137, 138, 183};
// The boss of each stage, in stage order. Each boss kind has one story stage, the first stage it
// is the boss of (the opening stage aside): there it speaks its lines, and the bosses' story
// stages come along the road in the order of their kinds. A later stage with the same boss is a
// rematch, without words.
inline constexpr int ALLEY_BOSSES[] = {111, 104, 104, 107, 107, 111};
inline constexpr int SEWER_BOSSES[] = {115, 117, 118, 120, 122, 125, 127};
inline constexpr int FOREST_BOSSES[] = {128, 131, 134, 136, 139, 140, 143};
inline constexpr int BEACH_BOSSES[] = {147, 150, 153, 156, 157};
inline constexpr int JUNGLE_BOSSES[] = {150, 150, 153, 153, 157};
inline constexpr int TEMPLE_BOSSES[] = {147, 153, 156, 156, 157};
inline constexpr int SNOW_BOSSES[] = {161, 163, 166, 169, 170};
inline constexpr int PASS_BOSSES[] = {163, 166, 166, 169, 170};
inline constexpr int TOMATO_BOSSES[] = {173, 176, 178, 181, 182};
inline constexpr int OLIVE_BOSSES[] = {176, 176, 178, 181, 182};
inline constexpr int CAVE_BOSSES[] = {184, 185, 187, 190, 191};
inline constexpr int MAGMA_BOSSES[] = {185, 187, 187, 190, 191};
// The patrol meets every boss of the world in turn, one a stage.
inline constexpr int PATROL_BOSSES[] = {104, 107, 111, 115, 117, 118, 120, 122, 125, 127, 128, 131, 134,
                                        136, 139, 140, 143, 147, 150, 153, 156, 157, 161, 163, 166, 169,
                                        170, 173, 176, 178, 181, 182, 184, 185, 187, 190, 191};
inline constexpr int DREAM_KINDS[] = {2};
// Skills (Character::Skill member names). The ordinary enemies of an area use its first list;
// its bosses the second, with their own abilities (BossAbility) on top.
using Skills = const char* const[];
inline constexpr Skills ALLEY_SKILLS = {"STANDARD_COMBO", "BLOCK"};
inline constexpr Skills ALLEY_BOSS_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE"};
inline constexpr Skills SEWER_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE"};
inline constexpr Skills SEWER_BOSS_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE", "BLAST"};
inline constexpr Skills FOREST_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE", "BLAST"};
inline constexpr Skills FOREST_BOSS_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE", "BLAST", "KIAI"};
inline constexpr Skills TROPICS_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE", "BLAST", "WAVE_FIST"};
inline constexpr Skills TROPICS_BOSS_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE", "BLAST", "KIAI", "WAVE_FIST", "WAVE"};
inline constexpr Skills MOUNTAIN_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE", "BLAST", "GUT_BLENDER"};
inline constexpr Skills MOUNTAIN_BOSS_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE", "BLAST", "KIAI",
                                                "WAVE_FIST", "GUT_BLENDER", "BEAM"};
inline constexpr Skills FIELDS_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE", "BLAST", "THOUSAND_FANG"};
inline constexpr Skills FIELDS_BOSS_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE", "BLAST",     "KIAI",
                                              "WAVE_FIST",      "GUT_BLENDER", "BEAM", "THOUSAND_FANG"};
inline constexpr Skills CAVE_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE", "BLAST", "SHADOW_KICK"};
inline constexpr Skills CAVE_BOSS_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE",         "BLAST",      "KIAI", "WAVE_FIST",
                                            "GUT_BLENDER",    "BEAM",  "THOUSAND_FANG", "SHADOW_KICK", "WAVE"};
inline constexpr Skills PATROL_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE", "BLAST", "WAVE_FIST", "KIAI"};
inline constexpr Skills PATROL_BOSS_SKILLS = {"STANDARD_COMBO", "BLOCK", "DODGE", "BLAST", "KIAI", "WAVE_FIST",
                                              "GUT_BLENDER",    "BEAM",  "WAVE",  "POWER_UP"};
inline constexpr Skills NO_SKILLS = {"STANDARD_COMBO"};
}  // namespace world

// An area of a zone: its stages' enemy kinds (Enemy::Type values, taken in turn), the boss of each
// stage, and the skills its enemies and bosses fight with. An endless area has one stage on the
// map whose number only grows: advancing from stage n leads to stage n + 1 of the same area, its
// enemies grow stronger with n, and its stages take the bosses in turn.
struct AreaRule {
    int zoneId;
    const char* name;
    int stageCount;
    std::span<const int> enemyTypes;
    std::span<const int> bossTypes;
    std::span<const char* const> enemySkills;
    std::span<const char* const> bossSkills;
    // The look of its stages (a CombatScreen::LevelType member name); none: the zone's.
    const char* levelType = nullptr;
    bool endless = false;

    // The boss of one of its stages.
    constexpr int BossOf(int stageId) const {
        const std::size_t n = bossTypes.size();
        const std::size_t i = stageId < 0 ? 0 : static_cast<std::size_t>(stageId);
        return bossTypes[endless ? i % n : (i < n ? i : n - 1)];
    }
};

// A boss kind's own abilities on top of its area's boss skills: the power it hides and reveals
// (HIDE_POWER), the power-up it saves for when it is hurt (POWER_UP).
struct BossAbility {
    int type;
    const char* skill;
};

// One step of the hall sensei's story the client may tell the server of (HallSensei::SenseiState
// values); staying in the same state is always allowed. The server itself moves the story to
// the states no step leads to.
struct SenseiStep {
    int from;
    int to;
};

// The check-in and the stages.
struct WorldRules {
    // ----- the layout -----
    std::array<ZoneRule, 6> zones = {{
        {1, "Mash City", "ALLEYWAY"},
        {2, "Tropics", "BEACH_TOWN"},
        {3, "Mountains", "SNOWY_PLAINS"},
        {4, "Mediterranea", "TOMATO_FIELDS"},
        {5, "Deep Caves", "CAVES"},
        {6, "Planet Patrol", "PLAINS"},
    }};
    // The areas in the order of their zones; in a zone, in the order the player opens them. The
    // first area of the first zone has one stage more than its map line shows: its stage 0 is
    // the opening scene, which is never picked from the map.
    std::array<AreaRule, 13> areas = {{
        {1, "Back Alleys", 6, world::ALLEY_ENEMIES, world::ALLEY_BOSSES, world::ALLEY_SKILLS, world::ALLEY_BOSS_SKILLS},
        {1, "Sewers", 7, world::SEWER_ENEMIES, world::SEWER_BOSSES, world::SEWER_SKILLS, world::SEWER_BOSS_SKILLS,
         "SEWERS"},
        {1, "Forest", 7, world::FOREST_ENEMIES, world::FOREST_BOSSES, world::FOREST_SKILLS, world::FOREST_BOSS_SKILLS,
         "FOREST"},
        {2, "Palm Beach", 5, world::BEACH_ENEMIES, world::BEACH_BOSSES, world::TROPICS_SKILLS,
         world::TROPICS_BOSS_SKILLS},
        {2, "Jungle Path", 5, world::JUNGLE_ENEMIES, world::JUNGLE_BOSSES, world::TROPICS_SKILLS,
         world::TROPICS_BOSS_SKILLS, "JUNGLE"},
        {2, "Beach Temple", 5, world::TEMPLE_ENEMIES, world::TEMPLE_BOSSES, world::TROPICS_SKILLS,
         world::TROPICS_BOSS_SKILLS},
        {3, "Snowy Plains", 5, world::SNOW_ENEMIES, world::SNOW_BOSSES, world::MOUNTAIN_SKILLS,
         world::MOUNTAIN_BOSS_SKILLS},
        {3, "Frozen Pass", 5, world::PASS_ENEMIES, world::PASS_BOSSES, world::MOUNTAIN_SKILLS,
         world::MOUNTAIN_BOSS_SKILLS},
        {4, "Tomato Fields", 5, world::TOMATO_ENEMIES, world::TOMATO_BOSSES, world::FIELDS_SKILLS,
         world::FIELDS_BOSS_SKILLS},
        {4, "Olive Hills", 5, world::OLIVE_ENEMIES, world::OLIVE_BOSSES, world::FIELDS_SKILLS, world::FIELDS_BOSS_SKILLS},
        {5, "Crystal Caves", 5, world::CAVE_ENEMIES, world::CAVE_BOSSES, world::CAVE_SKILLS, world::CAVE_BOSS_SKILLS},
        {5, "Magma Depths", 5, world::MAGMA_ENEMIES, world::MAGMA_BOSSES, world::CAVE_SKILLS, world::CAVE_BOSS_SKILLS},
        {6, "Patrol Route", 1, world::PATROL_ENEMIES, world::PATROL_BOSSES, world::PATROL_SKILLS,
         world::PATROL_BOSS_SKILLS, nullptr, true},
    }};
    // The bosses' own abilities. A power-up adds at least 10 to a fighter's power, far beyond the
    // first areas' powers (about 1): a boss who powers up waits until the player has learnt to
    // power up himself, from the sewers on. In the alley Slimeball hides his power and Vozaduza
    // hides his (in the opening behind a fighter just weaker than the newcomer) and shows it.
    std::array<BossAbility, 22> bossAbilities = {{
        {107, "HIDE_POWER"}, {111, "HIDE_POWER"}, {117, "POWER_UP"},   {120, "HIDE_POWER"}, {125, "POWER_UP"},
        {127, "POWER_UP"},   {131, "HIDE_POWER"}, {136, "POWER_UP"},   {140, "HIDE_POWER"}, {143, "POWER_UP"},
        {150, "POWER_UP"},   {153, "HIDE_POWER"}, {157, "POWER_UP"},   {163, "HIDE_POWER"}, {170, "POWER_UP"},
        {176, "POWER_UP"},   {178, "HIDE_POWER"}, {182, "POWER_UP"},   {185, "HIDE_POWER"}, {187, "POWER_UP"},
        {190, "HIDE_POWER"}, {191, "POWER_UP"},
    }};
    // The dream: the tutorial a new player walks through first. It is off the map, one stage long,
    // holds no fighters of the server's (its level brings its own) and pays nothing; a report from
    // it may only advance, and only to the first zone's opening stage. Its body is the tutorial's:
    // the power a report from it claims is never checked nor kept.
    ZoneRule dreamZone = {0, "Dreamscape", "SPACE_DREAM"};
    AreaRule dreamArea = {0, "Dreamscape", 1, world::DREAM_KINDS, world::DREAM_KINDS, world::NO_SKILLS, world::NO_SKILLS};
    const char* dreamSong = "NONE";

    // The song every stage plays (a Jukebox::Song member name) and its boss's ways.
    const char* stageSong = "STREET_SCUFFLE";
    const char* bossAi = "CUNNING";
    const char* bossReactionSpeed = "SLOW";

    // ----- check-in -----
    // The client version the backend answers; a client of another version stops.
    int gameVersion = 42117;
    // Gold given at the first check-in of each calendar day (UTC), the first one included.
    double dailyReward = 1500;
    // The outfit a new player is given and wears: item type, gold cost.
    int startingOutfitType = 1;
    double startingOutfitCost = 10;
    // The gi and the belt the hall sensei asks a new player to put on (the belt over the gi): item
    // types, kept in the player's items with the ids 1 and 2 until he has worn them to the gym.
    int startingGiType = 44;
    int startingBeltType = 43;
    // Offline gold (for a player who bought it): the kills a minute away at the current stage,
    // at most maxOfflineMinutes; time away is offered from minOfflineMinutes on.
    double offlineKillsPerMinute = 2;
    int maxOfflineMinutes = 24 * 60;
    int minOfflineMinutes = 5;
    // Idle gold counts at most this much of the time away.
    int offlineGoldMaxMinutes = 8 * 60;
    // Offline training (for a player who bought it): every offlineTrainingStepMinutes away bring
    // offlineTrainingTicksPerStep of the current lesson's training ticks (with the gear's flat
    // experience), until the base power stands at offlineTrainingPowerShare of the highest the
    // player ever had; a finished lesson is then bought, for its price, when the player has started
    // the next one before (in an earlier meditation) and holds the gold.
    int offlineTrainingStepMinutes = 5;
    double offlineTrainingTicksPerStep = 30;
    double offlineTrainingPowerShare = 0.75;
    // Offline planet patrol (for a player who bought it, standing on the patrol): this many kills a
    // minute away, each stage's worth of them passing a stage the player has passed before whose
    // boss is weaker than his base power by offlinePatrolPowerMargin.
    double offlinePatrolKillsPerMinute = 5;
    double offlinePatrolPowerMargin = 1.15;

    // ----- stages -----
    // Enemies of a stage, the boss being the last of them.
    int enemiesPerStage = 6;
    // Power of the first stage's enemies and boss; each later stage multiplies both by powerGrowth.
    // A blow's damage grows fast with the power gap (a fifth more power nearly doubles it), so the
    // stages climb gently and a fighter who keeps up with the gym stays the stronger: a new one
    // (base power 1) beats the opening alley's muggers and, after two lessons in the gym, the
    // first area's bosses. The opening alley's boss is the story's first defeat, far beyond a new
    // fighter (his fall there shows the title and moves him on). The gold a kill drops climbs
    // faster, by goldGrowth a stage, so the gym's prices stay within reach.
    double firstEnemyPower = 0.6;
    double firstBossPower = 0.75;
    double openingBossPower = 3.0;
    double powerGrowth = 1.01;
    double goldGrowth = 1.35;
    // The least time a kill takes: the kills of an attempt at a stage never outrun the server's
    // clock since the attempt began at this pace (platform/StageReport.h).
    double minSecondsPerKill = 1.0;
    // An advance needs a player whose power is at least this share of the boss's. The power the
    // report names counts only up to the most the player can reach (ClaimRules).
    double minPowerShareOfBoss = 0.2;
    // Gold per kill on the first stage (the stage's gold level), growing as the power does.
    double firstGoldPerKill = 5;
    double wisdomPerBoss = 1;
    // A report's gold is capped by what its kills can drop, as the client works a drop out: the
    // stage's gold level plus the flat gold bonuses, times the enemy's factor (at most
    // maxEnemyGoldFactor, bossGoldFactor for the boss), the always-on bonus factor and the
    // player's gold factors (scrolls, collections, achievement points, bestiary); an enemy
    // punched while off guard drops suckerPunchGoldShare of that once more.
    double maxEnemyGoldFactor = stage_report::MAX_ENEMY_GOLD_FACTOR;
    double bossGoldFactor = stage_report::BOSS_GOLD_FACTOR;
    double alwaysOnGoldFactor = 1.5;
    double suckerPunchGoldShare = stage_report::SUCKER_PUNCH_GOLD_SHARE;
    // Room for rounding in a gold claim, as a share of what the kills can give.
    double goldClaimSlack = 1.01;
    // A kill report opens a drop (an item for a later kill) every dropEveryKills kills when none is
    // waiting; its quality is drawn by these weights (basic, military, elite, royal).
    int dropEveryKills = 3;
    std::array<int, 4> dropQualityWeights = {70, 20, 8, 2};
    int dropItemTypes = 40;
    // A drop costs this many kills' gold.
    double dropCostInKills = 4;
    // The story moves on with the bosses beaten: the state reached at each count, in order.
    std::array<int, 6> storyStateBossKills = {0, 3, 8, 14, 20, 30};

    // ----- the hall sensei -----
    std::array<SenseiStep, 7> senseiSteps = {{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 4}, {6, 4}}};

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
    // Moving on from this lesson costs nothing: the master moves the player on himself as he
    // leaves for his nap.
    int freeAdvanceFromLesson = 5;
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

    // ----- collections -----
    // The pieces of each collection set (sets are Player::CollectionType values).
    int piecesPerSet = 5;
    // The sets whose pieces the hall's magic trash can gives (the cat's, the shopkeeper's, the
    // wave-fist master's and the sensei's), one piece at a time and always the next one a player
    // lacks: a secret collectible is only ever one of these.
    std::array<int, 4> trashCanSets = {118, 119, 120, 121};
    // The sets whose pieces the bosses drop in collectible boxes. Each boss beaten on a story
    // stage (zones before the patrol) fills a charge by collectibleChargePerBoss percent, raised
    // by the scrolls' collectibleChancePercent and doubled while a collection boost runs; a full
    // charge announces the next drop (the piece of these sets the player holds the fewest of, the
    // first such in set order), which the next boss beaten anywhere drops and the server grants.
    std::array<int, 14> bossCollectibleSets = {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117};
    double collectibleChargePerBoss = 50;
    double collectionBoostFactor = 2;
    // A collection boost bought in the store lasts this long.
    double collectionBoostSeconds = 24 * 60 * 60;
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
    // What the store shows, and its custom data (the store's "sortOrder").
    const char* description = "";
    const char* customData = "";
};

// A companion upgrade, bought with gold through its flag once the player has meditated this many
// times and owns the upgrade before it in the table.
struct CompanionUpgrade {
    int flag;
    int meditations;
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
    // The token reward the game offers ("GET 20 MORVANE TOKENS").
    int tokensPerAdReward = 20;
    // (A gold reward gives the stage's gold offer, as the check-in announces it.)
    // The seconds a timed bonus reward (experience up, stamina, neuro pill) adds to its buff.
    // Double experience and extra stamina last the offered 4 minutes, neuro pills 3.
    double adBonusSeconds = 240;
    double neuroPillAdBonusSeconds = 180;
    // What one token purchase may carry in custom tags.
    std::size_t maxCustomTags = 10;
    std::size_t maxCustomTagLength = 100;

    // The highest augment level of a royal item.
    int maxRoyalAugmentLevel = 10;
    // The custom tag of an equipment upgrade that names the item (its id in decimal).
    const char* upgradeItemTag = "UpgradeEquipmentId";

    // ----- catalogs -----
    std::array<CatalogEntry, 15> catalog = {{
        {"Unlisted", "restock_shop", "Shop restock", 10},
        {"Unlisted", "upgrade_military", "Military upgrade", 20},
        {"Unlisted", "upgrade_elite", "Elite upgrade", 40},
        {"Unlisted", "upgrade_royal", "Royal upgrade", 80},
        {"Unlisted", "upgrade_augment", "Augment", 120},
        {"Unlisted", "respec_ap", "Achievement points respec", 25},
        {"4.2", "starter_pack", "Starter pack", 30,
         "A little of everything to begin with: 1,000 gold, a Magic Bean, Stamina Pills and an Erble Supplement.",
         R"({"sortOrder": 8})"},
        {"4.2", "gold_chest", "Chest of gold", 60,
         "A chest full of gold: as much as 250 enemies of your stage drop, and never less than 3,000.",
         R"({"sortOrder": 9})"},
        {"4.2", "magicbean", "Magic Bean", 15, "Restores your condition to full when you're close to giving up.",
         R"({"sortOrder": 1})"},
        {"4.2", "staminapills", "Stamina Pills", 20, "For 5 minutes, use less stamina and regenerate it faster.",
         R"({"sortOrder": 2})"},
        {"4.2", "exppills", "Erble Supplement", 25, "Learn twice as fast for 5 minutes.", R"({"sortOrder": 3})"},
        {"4.2", "neuropills", "Neuro Adaptive Pills", 30, "For 5 minutes, train more easily and gain more experience.",
         R"({"sortOrder": 4})"},
        {"4.2", "autotapper", "Auto Tapper", 50, "Taps for you while you hold a finger down.", R"({"sortOrder": 5})"},
        {"4.2", "soulorb", "Soul Orb", 80, "A strange orb. Touching it fills you with dread.", R"({"sortOrder": 6})"},
        {"4.2", "collection_boost", "Collection Boost", 40,
         "For the next 24 hours, bosses drop collectibles twice as often.", R"({"sortOrder": 7})"},
    }};
    // What the store's bundles hold: gold (a fixed amount, and the gold level of the player's
    // stage times a number of kills, whichever is more) and consumables (Consumable::Type member
    // names). The collection boost sets its timer (ProgressRules::collectionBoostSeconds).
    struct Bundle {
        const char* itemId;
        double gold;
        double goldInStageKills;
        std::array<const char*, 3> consumables;
    };
    std::array<Bundle, 2> bundles = {{
        {"starter_pack", 1000, 0, {"BEAN", "STAMINA_PILLS", "EXP_PILLS"}},
        {"gold_chest", 3000, 250, {nullptr, nullptr, nullptr}},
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
    // A reflection offers this many kinds, one more for each choice slot bought (at most
    // maxScrollSlotsBought); there is no limit on the scrolls owned.
    int startingScrollChoices = 2;
    int maxScrollSlotsBought = 2;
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
    // As long as the game shows it: 10 minutes.
    double overchargeSeconds = 600;

    // ----- achievements and flags -----
    // The most ids one claim may name. Which ids there are and what each needs is ACHIEVEMENT_RULES.
    int maxAchievementsPerClaim = 300;
    // Each achievement point spent on gold adds this many percent to the gold a kill drops.
    double goldPercentPerPoint = 1;
    // The companion's upgrades (Player::Flag values), in the order they are sold: the meditation
    // rug comes first, so the first meditation is in reach of a player who has not meditated.
    std::array<CompanionUpgrade, 17> companionUpgrades = {{
        {102, 0, 2500},         // the meditation rug
        {100, 0, 5000},         // the auto tapper
        {103, 1, 10000},        // offline gold
        {101, 1, 20000},        // the achievement-points machine
        {104, 2, 40000},        // loadouts
        {105, 2, 80000},        // the dash from the start
        {108, 3, 150000},       // offline training
        {109, 3, 300000},       // the easier flows
        {107, 4, 600000},       // starting in the sewers
        {110, 5, 1200000},      // metafestation
        {112, 6, 2500000},      // keeping the bought equipment slots
        {106, 7, 5000000},      // offline planet patrol
        {113, 8, 10000000},     // a bought achievement
        {111, 10, 25000000},    // starting in the forest
        {114, 12, 50000000},    // starting gold
        {115, 15, 100000000},   // blasts that pass through
        {116, 20, 250000000},   // starting on the world map
    }};
    // Flags a player may set without paying (story markers); any flag not listed here or among the
    // companion's upgrades is refused. The power nap (3) is the server's to grant: it comes with
    // the powerNapMeditations-th meditation.
    std::array<int, 4> freeFlags = {1, 2, 4, 5};
    int powerNapMeditations = 1;

    // ----- the bestiary -----
    // The device is found on this boss (Enemy::Type VOZADUZA): a stage report that beats him on a
    // stage where he is the boss records it at level 1.
    int bestiaryDeviceBoss = 111;
    // An entry's stage: 1 when seen (or not listed), raised by one per enhancement up to
    // maxEntryStage (complete). A complete entry adds completeEntryBonus percent (twice that for a
    // boss kind) to experience (an odd kind), gold (an even one) or wisdom (a multiple of three).
    int maxEntryStage = 5;
    int completeEntryBonus = 5;
    // The device's level raises every bonus: deviceLevelFactor to the power of the level above 1;
    // overcharged, the bonuses count overchargeFactor times.
    double deviceLevelFactor = 1.04;
    double overchargeFactor = 4;
    int maxBestiaryUpgradesPerCall = 100;
    // A device level costs bestiaryUpgradeBaseCost x bestiaryUpgradeCostGrowth to the power of the
    // level before it (divided by the scrolls' divisor), as the game shows it.
    double bestiaryUpgradeBaseCost = 3000000;
    double bestiaryUpgradeCostGrowth = 1.5;
    // Enhancing an entry costs its gold level x bestiaryEntryCostFactor x the growth (the boss
    // growth for a boss, then twice that) to the power of its stage above 1, as the game shows it.
    // A kind's gold level is the gold level of the first stage of the road that holds it; it does
    // not change with the entry's stage, so the game may keep it for the whole run.
    double bestiaryEntryCostFactor = 12;
    double bestiaryEntryGrowth = 15;
    double bestiaryBossEntryGrowth = 18;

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
    // A meditation needs this much unrealised wisdom; it turns the run's wisdom into nuggets of
    // wisdom at this rate, raised by wisdomPercentPerPoint per achievement point spent on realised
    // wisdom and by napGainPercent per power nap of the run, and keeps the whole part. The player
    // starts again from the starting level, gold, lesson and stage.
    double minWisdomToMeditate = 3;
    double nuggetsPerWisdom = 1;
    double wisdomPercentPerPoint = 1;
    double napGainPercent = 6.25;
    // A power nap is allowed this long after the last, at most maxNapsPerRun times a run; each
    // raises the invigoration by one, up to maxInvigoration.
    int secondsBetweenNaps = 600;
    int maxNapsPerRun = 4;
    int maxInvigoration = 10;
    // Shadowboxing (a meditated player only): a report adds one level to the second track (and
    // one level's base power) when the wait since the last has passed: secondsBetweenShadowboxes,
    // or the combos asked for at secondsPerCombo each when that is longer; the next report needs
    // combosPerShadowbox more combos each time, up to maxCombosRequired.
    int secondsBetweenShadowboxes = 30;
    double secondsPerCombo = 0.75;
    int firstCombosRequired = 12;
    int combosPerShadowbox = 4;
    int maxCombosRequired = 60;
};

inline constexpr RestRules REST_RULES{};

// ----- achievements -----

// What the server's own record must show before it grants an achievement.
enum class Evidence {
    // A feat only the client sees (a move landed, a line heard, a link opened): nothing the
    // server keeps can show it, so an achievement of the catalogue is granted on the claim.
    NONE,
    KILLS,                       // kills the stage reports counted
    MEDITATIONS,                 // meditations made
    POWER,                       // the most the player's power can have reached (ClaimRules, from the
                                 // highest base power)
    GOLD,                        // gold held
    ITEMS_LOOTED,                // drops picked up
    ITEMS_SOLD,                  // items sold
    SCROLLS,                     // scroll kinds owned
    BESTIARY_ENTRIES_COMPLETE,   // complete bestiary entries
    LESSONS_PASSED,              // the highest gym lesson passed
    FLAG,                        // the player holds the flag numbered `requirement`
    EQUIPMENT_SLOTS,             // equipment slots
    INVIGORATION,                // invigoration
    REVIVANCE,                   // levels on the second track
    SOUL_ORBS_USED,              // soul orbs used
    STAMINA_PILLS_USED,          // stamina pills used
    EVENT,                       // times the player's events named `event` were recorded
};

// An achievement outside the ladders, and what it needs (its measure at least `requirement`).
struct FeatRule {
    int id;
    Evidence evidence;
    double requirement;
    const char* event = nullptr;
};

// A ladder: consecutive ids whose rung i needs the measure at least requirements[i].
struct LadderRule {
    int firstId;
    int rungs;
    Evidence evidence;
    std::array<double, 15> requirements;
};

struct AchievementRules {
    // The one-off feats, as ranges of ids (first, last). A feat not in evidencedFeats is NONE.
    std::array<std::array<int, 2>, 3> featIds = {{{1, 37}, {39, 87}, {100, 107}}};
    // The feats and belts whose evidence the server keeps.
    std::array<FeatRule, 15> evidencedFeats = {{
        {13, Evidence::EQUIPMENT_SLOTS, 7},
        {29, Evidence::REVIVANCE, 1},
        {40, Evidence::EVENT, 1, "Rating_Game"},
        {42, Evidence::STAMINA_PILLS_USED, 20},
        {43, Evidence::EVENT, 1, "Manually_Healing"},
        {65, Evidence::EVENT, 10, "Checked_IAPs"},
        {66, Evidence::EVENT, 5, "SendChatMsg"},
        {77, Evidence::FLAG, 113},
        {79, Evidence::KILLS, 1},
        {82, Evidence::SOUL_ORBS_USED, 1},
        {84, Evidence::INVIGORATION, 10},
        {1300, Evidence::LESSONS_PASSED, 1},
        {1301, Evidence::LESSONS_PASSED, 5},
        {1302, Evidence::LESSONS_PASSED, 10},
        {1303, Evidence::LESSONS_PASSED, 19},
    }};
    std::array<LadderRule, 7> ladders = {{
        {1000, 15, Evidence::KILLS,
         {25, 50, 100, 250, 500, 750, 1000, 1500, 2000, 3000, 5000, 10000, 25000, 50000, 100000}},
        {1050, 15, Evidence::MEDITATIONS, {1, 5, 20, 50, 100, 200, 300, 500, 750, 1000, 1500, 2000, 3000, 5000, 10000}},
        {1100, 13, Evidence::POWER,
         {5, 30, 416, 1500, 9000, 42000, 120000, 530000, 1e6, 5e6, 18e6, 50e6, 150e6}},
        {1350, 15, Evidence::ITEMS_LOOTED, {5, 20, 50, 100, 200, 300, 400, 500, 750, 1000, 1500, 2000, 3000, 5000, 10000}},
        {1400, 15, Evidence::ITEMS_SOLD, {5, 20, 50, 100, 200, 300, 400, 500, 750, 1000, 1500, 2000, 3000, 5000, 10000}},
        {1450, 12, Evidence::SCROLLS, {1, 3, 5, 7, 9, 11, 13, 15, 20, 25, 30, 35}},
        {1500, 8, Evidence::BESTIARY_ENTRIES_COMPLETE, {1, 5, 10, 20, 30, 50, 75, 100}},
    }};
    // The gold ladder: rung 0 needs goldFirstRequirement, each next one goldFactor times more,
    // from rung goldFactorChangesAt on goldLaterFactor times more.
    int goldFirstId = 1150;
    int goldRungs = 50;
    double goldFirstRequirement = 100;
    double goldFactor = 10;
    int goldFactorChangesAt = 38;
    double goldLaterFactor = 1000;

    // The achievement points each achievement gives: a one-off feat or belt featPoints unless
    // featPointsById lists it (id, points); rung i of any ladder rungPoints[i], and the last
    // entry for the gold ladder's rungs beyond it.
    int featPoints = 5;
    std::array<std::array<int, 2>, 28> featPointsById = {{
        {5, 10},   {7, 15},   {8, 10},   {13, 10},  {17, 15},  {21, 25},  {22, 25},  {23, 20},  {26, 10},
        {30, 10},  {32, 20},  {33, 15},  {34, 25},  {35, 25},  {36, 25},  {37, 25},  {41, 10},  {72, 40},
        {74, 15},  {75, 30},  {76, 60},  {81, 30},  {84, 40},  {86, 70},  {87, 40},  {1301, 10}, {1302, 20},
        {1303, 40},
    }};
    std::array<int, 15> rungPoints = {2, 3, 5, 8, 10, 15, 20, 25, 30, 40, 50, 60, 75, 90, 120};
};

inline constexpr AchievementRules ACHIEVEMENT_RULES{};

// ----- what the server counts before it takes a claim -----
// What a client claims that the server cannot watch happen (a power reached, experience trained, a
// feat, a collectible found, a step of the story, a request's repeat) is bounded by what the
// server itself has counted and timed.

// One step of the game's power-up chain, in its order: the least it gains, and whether it is a
// transformation (which gains a larger share of the base power).
struct PowerUpStepRule {
    double flatGain;
    bool transformation;
};

// One step of the hall sensei's story (SenseiStep) and what it needs: the least time since the step
// before it, and the starting gi and belt worn, or the lesson passed, where the step follows them.
struct SenseiStepNeed {
    int from;
    int to;
    double seconds;
    bool giAndBeltWorn = false;
    int lessonPassed = 0;  // the training mode whose pass the step follows (0: none)
};

struct ClaimRules {
    // ----- power -----
    // A report's power counts up to the base power plus the gains of the power-up steps the
    // player's limit opens (the larger of a step's flat gain and its share of the base), times the
    // soul fist's highest factor once he knows it: the game's own chain and soul fist.
    std::array<PowerUpStepRule, 14> powerUpSteps = {{
        {10, false}, {120, false}, {1000, false}, {12000, false}, {100000, false},
        {6e6, true}, {6e6, false}, {3e7, false},
        {2.8e8, true}, {2e8, false}, {4.5e8, false},
        {5e9, true}, {3e9, false}, {1e10, false},
    }};
    double stepShareOfBase = 0.05;
    double transformationShareOfBase = 0.1;
    const char* soulFistSkill = "SOUL_FIST";
    double soulFistFactor = 3;

    // ----- experience -----
    // All experience is trained, a tick at a time: the lesson's tick plus the worn gear's flat
    // experience, times the player's experience factors (the game's own: the always-on 1.5, twice
    // with experience pills running, 1.5 with neuro pills, 1.2 per tome of experience owned, 1 %
    // per achievement point spent on it, and the scrolls, collections and bestiary). A sync
    // brings at most the ticks the server's clock allows at trainingTicksPerSecond since the last
    // accepted sync, with a grace of graceTicks, holding at most maxTickWindowSeconds of them; each
    // accepted sync spends what it brought.
    double trainingTicksPerSecond = 2;
    double graceTicks = 10;
    double maxTickWindowSeconds = 60;
    double alwaysOnExpFactor = 1.5;
    double expPillsFactor = 2;
    double neuroPillsFactor = 1.5;
    double expBookFactor = 1.2;
    double expPercentPerPoint = 1;

    // ----- feats only the client sees -----
    // An achievement the server keeps no evidence of is granted at this pace: one for every
    // secondsPerUnevidencedFeat of the server's clock, with at most unevidencedFeatBurst saved up.
    // One over the pace is held back (the game offers it again later).
    double secondsPerUnevidencedFeat = 60;
    int unevidencedFeatBurst = 3;

    // ----- the hall's trash can -----
    // The can holds one piece at a time, given by a character's chat on a small chance and taken
    // at the can: a secret collectible is taken at most once this often.
    double secondsBetweenSecretCollectibles = 30;

    // ----- the hall sensei -----
    // Each step of WorldRules::senseiSteps needs the time his speech and walk take, and the steps
    // after the gear and after the fifth lesson need what they follow.
    std::array<SenseiStepNeed, 7> senseiStepNeeds = {{
        {0, 1, 0},
        {1, 2, 5},
        {2, 3, 5, true},
        {3, 4, 2},
        {4, 5, 2, false, 5},
        {5, 4, 2, false, 6},
        {6, 4, 0},
    }};

    // ----- repeated requests -----
    // A stage report or an experience sync carries a request id; each id applied is kept for
    // requestIdsKeptDays (a repeat of it is never applied again), and the answers of the latest
    // requestAnswersKept of them per player and function, which a repeat gets again. A repeat of
    // an older id is refused: the game only ever repeats its latest request.
    int requestAnswersKept = 32;
    int requestIdsKeptDays = 30;
    // The most requests one player has applied per function within that time (older ones go first).
    int maxRequestIdsKept = 200000;

    // ----- a player's own data -----
    // The keys and the bytes (keys and values together) one player may keep in his data.
    std::size_t maxDataKeys = 50;
    std::size_t maxDataBytes = 2 << 20;
};

inline constexpr ClaimRules CLAIM_RULES{};

}  // namespace platform::local_backend
