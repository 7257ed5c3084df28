#pragma once
// The server's player record, which most replies carry whole, and the readers of it and of the
// records that travel inside or beside it. Reading has no effect on the game: a reply is read
// whole first, and its handler applies it only when every key has been read.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Decimal.h"
#include "engine/Math.h"
#include "records/Achievements.h"
#include "records/Collections.h"
#include "records/PlayerFlags.h"
#include "records/PlayerProgress.h"
#include "records/Skills.h"
#include "records/Lessons.h"
#include "records/Consumable.h"
#include "records/Equipment.h"
#include "platform/Json.h"
#include "server/ProfileRecords.h"
#include "kit/BigNumber.h"

namespace server {

// The player as the server keeps him.
struct ServerPlayerData {
    std::optional<std::string> name;  // none until the character has been created
    LevelMeta levelMeta;
    Revivance revivance;
    AchievementRecord achievements;
    BeastmasterRecord beastmaster;
    std::set<PlayerFlag> flags;
    CollectionsRecord collections;
    int level = 0;
    engine::Decimal basePowerLevel;
    double exp = 0;
    double expRequired = 0;
    BigNumber gold;
    // By zone id: the area and stage of the highest stage completed there, as "area-stage".
    std::map<int, std::string> zoneCompletion;
    int currentZone = 0;
    int currentArea = 0;
    int currentStage = 0;
    int trainingMode = 0;  // a TrainingMode value
    bool currentTrainingCompleted = false;
    int startedTrainingAtLevel = 0;
    std::string hairName;
    int underwearType = 0;
    engine::Color skinColour;
    engine::Color hairColour;
    // Server times in milliseconds; 0 when not running.
    double staminaPillsEndTime = 0;
    double xpUpEndTime = 0;
    double neuroPillsEndTime = 0;
    double soulOrbEndTime = 0;
    double collectionBoostEndTime = 0;
    double overchargeEndTime = 0;
    double lastPowerNapTime = 0;
    // The ids of the worn items, in wearing order.
    std::vector<std::int64_t> equipped;
    std::vector<EquipmentData> inventory;
    std::optional<EquipmentData> nextDrop;
    std::set<EquipmentType> unlockedEquipment;
    std::vector<Consumable> consumables;
    std::vector<CharacterSkill> skills;
    int powerUpLimit = 0;
    int senseiState = 0;  // a HallSensei::SenseiState value
    int maxEquipped = 0;
    int expBooksBought = 0;
    int wisBooksBought = 0;
    int powerNaps = 0;
    int invigoration = 0;
    double unrealisedWisdom = 0;
    double nuggets = 0;
    int prestigesOld = 0;
    int prestiges = 0;
    int bossKills = 0;
    int daysActive = 0;
    engine::Decimal highestBasePower;
    int highestTrainingModeStarted = 0;
    int planetPatrolRecord = 0;
    int relicSlotsBought = 0;
    int warningPoints = 0;
    double muteEndTime = 0;
    std::vector<Warning> warnings;
    // A message from the developer to show the player; none when the record holds none. It comes
    // from outside the game: it is shown as plain text.
    std::optional<std::string> devMessage;
};

// Reads the keys in this order, failing at the first one missing or malformed: "name", "level",
// "basePowerLevel", "exp", "expRequired", "gold", the seven end times, "currentZone",
// "currentArea", "currentStage", "trainingMode", "currentTrainingCompleted",
// "startedTrainingAtLevel", "hairName", "underwearType", "skinColour", "hairColour", "inventory",
// "equipped", "unlockedEquipment", "consumables", "senseiState", "skills", "powerUpLimit",
// "maxEquipped", "expBooksBought", "wisBooksBought", "nuggets", "wisdom", "prestiges", "bossKills",
// "daysActive", "highestBasePower", "highestTrainingModeStarted", "planetPatrolRecord", "flags",
// "relicSlotsBought", "powerNaps", "invigoration", "warningPoints", "warnings", "muteEndTime",
// then the objects "levelMeta", "revivance", "achievements", "beastmaster", "nextDrop" (null for
// none), "collections", "zoneCompletion", then the optional "prestigesOld" and "devMessage".
// Lists read null as empty; the nested objects may not be null.
ServerPlayerData JsonToPlayerData(const platform::Json& object);
// "level", "expRequired", "basePower".
LevelMeta JsonToLevelMeta(const platform::Json& object);
// "attained", then the five point counts.
AchievementRecord JsonToAchievements(const platform::Json& object);
// "enemies" (enemy-type numbers as decimal texts to ints), "level", "expBonus", "goldBonus",
// "wisdomBonus" (unsigned).
BeastmasterRecord JsonToBeastmaster(const platform::Json& object);
// A "gymMeta" object: "advanceCost", "startingPowerLevel", "startingPowerLevelMax",
// "successPowerLevel", "successPowerLevelMax", "finishOnFirstSuccess", "expTick",
// "learnSkillOnSuccess", "successLevel", "newPowerUpLimitOnSuccess", "skill" (null: STANDARD_COMBO).
TrainingModeMeta JsonToGymMeta(const platform::Json& object);

}  // namespace server
