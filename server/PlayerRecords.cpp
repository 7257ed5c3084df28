/*
 * Builds the player's server record and its nested parts from JSON. JsonToPlayerData is the widest
 * reader: it calls the level, achievement, beastmaster, revivance and collection readers here and
 * the item readers for equipment. Two shared helpers carry the repeated shapes, number lists that
 * become enum sets and objects keyed by decimal numbers. Each reader fills a local record and
 * returns it only at the end, so a failure in a nested part discards the whole.
 */
#include "server/PlayerRecords.h"

#include <array>

#include "server/CloudHelper.h"
#include "server/ItemRecords.h"
#include "server/RecordReading.h"

namespace server {
namespace {

using platform::Json;
using namespace reading;

// The length of the count array kept for each set, and the least number of counts a reply must
// give for it.
constexpr std::size_t COLLECTIBLES_PER_SET = 5;

int WholeNumber(const Json& value) { return CloudHelper::ParseInt(value); }
std::int64_t ItemId(const Json& value) { return CloudHelper::ParseJsonLong(value); }

CharacterSkill Skill(const Json& value) {
    // Tested before get_ref, which would otherwise throw the JSON library's own type error and not
    // the ReadError that callers of these readers handle.
    if (!value.is_string()) throw CloudHelper::ReadError("a skill is written as its name");
    return CloudHelper::ParseJsonSkill(value.get_ref<const std::string&>());
}

template <typename E>
std::set<E> EnumSet(const Json& object, std::string_view key) {
    std::set<E> set;
    // The numbers are cast as they come, without a check that they name a member, and the set
    // drops repeats: 2, 2, 5 leaves two entries.
    for (int value : CloudHelper::ParseJsonList<int>(object, key, WholeNumber)) set.insert(static_cast<E>(value));
    return set;
}

// An object keyed by decimal integers; each value goes through read.
template <typename Read>
void ForEachDecimalKey(const Json& object, std::string_view key, std::string_view reader, Read read) {
    const Json& map = ObjectAt(object, key, reader);
    for (const auto& [name, value] : map.items()) {
        // JSON object keys are text, so each is converted before use: "12" is passed on as 12. A
        // key that does not convert fails the whole read, with the reader and the key named in the
        // message.
        const std::optional<int> number = DecimalKey(name);
        if (!number) Fail(std::string(reader) + ": Error parsing " + std::string(key) + ": " + name + " is not a number");
        read(*number, value);
    }
}

// Does not test for an object itself, because its caller gets the value through ObjectAt. The
// public readers below do test, as they can be handed any value.
Revivance JsonToRevivance(const Json& object) {
    Revivance revivance;
    revivance.meta = JsonToLevelMeta(ObjectAt(object, "meta", "JsonToRevivance"));
    revivance.bonus = CloudHelper::ParseJsonInt(object, "bonus");
    revivance.used = CloudHelper::ParseJsonInt(object, "used");
    revivance.last = CloudHelper::ParseJsonDecimal(object, "last");
    return revivance;
}

CollectionsRecord JsonToCollections(const Json& object) {
    CollectionsRecord collections;
    collections.level = CloudHelper::ParseJsonInt(object, "level");
    collections.exp = CloudHelper::ParseJsonDouble(object, "exp");
    collections.expBonus = CloudHelper::ParseJsonDouble(object, "expBonus");
    collections.goldBonus = CloudHelper::ParseJsonDouble(object, "goldBonus");
    collections.purchased = CloudHelper::ParseJsonInt(object, "purchased");
    // The drop's index means nothing without its set.
    if (Has(object, "nextDropId")) {
        // Both drop fields are read together or not at all; an index that arrives without a set is
        // left unread.
        collections.nextDropId = CloudHelper::ParseJsonInt(object, "nextDropId");
        collections.nextDropIndex = CloudHelper::ParseJsonInt(object, "nextDropIndex");
    }
    ForEachDecimalKey(object, "collectibles", "JsonToCollections", [&](int type, const Json& counts) {
        // Fewer than five counts is an error, while extra ones are ignored: six counts are
        // accepted and the sixth is dropped. The size is tested before the loop indexes the array.
        if (!counts.is_array() || counts.size() < COLLECTIBLES_PER_SET) {
            Fail("JsonToCollections: Error parsing collectibles: set " + std::to_string(type) +
                 " needs five counts: " + platform::JsonText(counts));
        }
        std::array<int, COLLECTIBLES_PER_SET> five{};
        for (std::size_t i = 0; i < COLLECTIBLES_PER_SET; ++i) {
            try {
                five[i] = CloudHelper::ParseInt(counts[i]);
            } catch (const CloudHelper::ReadError&) {
                // Names the set in the error, since ParseInt knows only the value it was given.
                Fail("JsonToCollections: Error parsing collectibles: set " + std::to_string(type) +
                     " holds a count that is not a whole number");
            }
        }
        // Stored only after all five counts were read, so a set is never entered with some of them
        // left at zero.
        collections.collectibles[static_cast<CollectionType>(type)] = five;
    });
    return collections;
}

}  // namespace

// Used for the player's own level and again inside the revivance record, so a change to its keys
// affects both.
LevelMeta JsonToLevelMeta(const Json& object) {
    RequireObject(object, "JsonToLevelMeta");
    LevelMeta meta;
    meta.level = CloudHelper::ParseJsonInt(object, "level");
    meta.expRequired = CloudHelper::ParseJsonDouble(object, "expRequired");
    meta.basePower = CloudHelper::ParseJsonDecimal(object, "basePower");
    return meta;
}

AchievementRecord JsonToAchievements(const Json& object) {
    RequireObject(object, "JsonToAchievements");
    AchievementRecord achievements;
    // A list of achievement numbers, gathered into a set so that membership can be asked directly
    // and repeats do not count twice.
    achievements.attained = EnumSet<Achievement>(object, "attained");
    achievements.availablePoints = CloudHelper::ParseJsonInt(object, "availablePoints");
    achievements.expPoints = CloudHelper::ParseJsonInt(object, "expPoints");
    achievements.goldPoints = CloudHelper::ParseJsonInt(object, "goldPoints");
    achievements.unrealisedWisdomPoints = CloudHelper::ParseJsonInt(object, "unrealisedWisdomPoints");
    achievements.realisedWisdomPoints = CloudHelper::ParseJsonInt(object, "realisedWisdomPoints");
    return achievements;
}

BeastmasterRecord JsonToBeastmaster(const Json& object) {
    RequireObject(object, "JsonToBeastmaster");
    BeastmasterRecord beastmaster;
    ForEachDecimalKey(object, "enemies", "JsonToBeastmaster", [&](int type, const Json& count) {
        try {
            // Enemy types stay plain numbers here, unlike the collection types above, which are
            // cast to their enum.
            beastmaster.enemies[type] = CloudHelper::ParseInt(count);
        } catch (const CloudHelper::ReadError&) {
            Fail("JsonToBeastmaster: Error parsing enemies: the count of " + std::to_string(type) +
                 " is not a whole number");
        }
    });
    beastmaster.level = CloudHelper::ParseJsonInt(object, "level");
    // The three bonuses are read as unsigned, unlike the level before them, which is read as a
    // signed number.
    beastmaster.expBonus = CloudHelper::ParseJsonUint(object, "expBonus");
    beastmaster.goldBonus = CloudHelper::ParseJsonUint(object, "goldBonus");
    beastmaster.wisdomBonus = CloudHelper::ParseJsonUint(object, "wisdomBonus");
    return beastmaster;
}

TrainingModeMeta JsonToGymMeta(const Json& object) {
    RequireObject(object, "JsonToGymMeta");
    TrainingModeMeta meta;
    meta.advanceCost = CloudHelper::ParseJsonDouble(object, "advanceCost");
    meta.startingPowerLevel = CloudHelper::ParseJsonDecimal(object, "startingPowerLevel");
    meta.startingPowerLevelMax = CloudHelper::ParseJsonDecimal(object, "startingPowerLevelMax");
    // The reply says success where the record says target: successPowerLevel, successPowerLevelMax
    // and successLevel fill the three target fields. Search for the JSON names when tracing a
    // reply.
    meta.targetPowerLevel = CloudHelper::ParseJsonDecimal(object, "successPowerLevel");
    meta.targetPowerLevelMax = CloudHelper::ParseJsonDecimal(object, "successPowerLevelMax");
    meta.finishOnFirstSuccess = CloudHelper::ParseJsonBool(object, "finishOnFirstSuccess");
    meta.expTick = CloudHelper::ParseJsonDouble(object, "expTick");
    meta.learnSkillOnSuccess = CloudHelper::ParseJsonBool(object, "learnSkillOnSuccess");
    meta.targetLevel = CloudHelper::ParseJsonInt(object, "successLevel");
    meta.newPowerUpLimitOnSuccess = CloudHelper::ParseJsonInt(object, "newPowerUpLimitOnSuccess");
    // A lesson whose skill reads as none gets STANDARD_COMBO, so the field always holds a skill.
    // Use learnSkillOnSuccess, not this field, to tell whether one is taught.
    meta.skill = CloudHelper::ParseJsonSkill(object, "skill").value_or(CharacterSkill::STANDARD_COMBO);
    return meta;
}

// Reads the flat values first, then the nested records, then the optional keys. The order matters
// only for which fault is reported, since the record leaves this function complete or not at all.
ServerPlayerData JsonToPlayerData(const Json& object) {
    RequireObject(object, "JsonToPlayerData");
    ServerPlayerData p;
    // The name stays optional, so a null from the server remains distinct from an empty name;
    // hairName below folds null into an empty string.
    p.name = CloudHelper::ParseJsonString(object, "name");
    p.level = CloudHelper::ParseJsonInt(object, "level");
    p.basePowerLevel = CloudHelper::ParseJsonDecimal(object, "basePowerLevel");
    p.exp = CloudHelper::ParseJsonDouble(object, "exp");
    p.expRequired = CloudHelper::ParseJsonDouble(object, "expRequired");
    p.gold = CloudHelper::ParseJsonDouble(object, "gold");
    p.staminaPillsEndTime = CloudHelper::ParseJsonDouble(object, "staminaPillsEndTime");
    p.xpUpEndTime = CloudHelper::ParseJsonDouble(object, "xpUpEndTime");
    p.neuroPillsEndTime = CloudHelper::ParseJsonDouble(object, "neuroPillsEndTime");
    p.soulOrbEndTime = CloudHelper::ParseJsonDouble(object, "soulOrbEndTime");
    p.collectionBoostEndTime = CloudHelper::ParseJsonDouble(object, "collectionBoostEndTime");
    p.overchargeEndTime = CloudHelper::ParseJsonDouble(object, "overchargeEndTime");
    p.lastPowerNapTime = CloudHelper::ParseJsonDouble(object, "lastPowerNapTime");
    p.currentZone = CloudHelper::ParseJsonInt(object, "currentZone");
    p.currentArea = CloudHelper::ParseJsonInt(object, "currentArea");
    p.currentStage = CloudHelper::ParseJsonInt(object, "currentStage");
    p.trainingMode = CloudHelper::ParseJsonInt(object, "trainingMode");
    p.currentTrainingCompleted = CloudHelper::ParseJsonBool(object, "currentTrainingCompleted");
    p.startedTrainingAtLevel = CloudHelper::ParseJsonInt(object, "startedTrainingAtLevel");
    p.hairName = CloudHelper::ParseJsonString(object, "hairName").value_or("");
    p.underwearType = CloudHelper::ParseJsonInt(object, "underwearType");
    // Colours are read in the reply's format and converted at once, so the record holds only the
    // engine's colour type.
    p.skinColour = CloudHelper::ParseJsonColour(object, "skinColour").ToColor();
    p.hairColour = CloudHelper::ParseJsonColour(object, "hairColour").ToColor();
    p.inventory = CloudHelper::ParseJsonList<EquipmentData>(object, "inventory", JsonToEquipmentData);
    // Equipped items come as ids and not as full records. Nothing here checks that an id also
    // occurs in the inventory read just before.
    p.equipped = CloudHelper::ParseJsonList<std::int64_t>(object, "equipped", ItemId);
    p.unlockedEquipment = EnumSet<EquipmentType>(object, "unlockedEquipment");
    p.consumables = CloudHelper::ParseJsonList<Consumable>(object, "consumables", JsonToConsumable);
    p.senseiState = CloudHelper::ParseJsonInt(object, "senseiState");
    p.skills = CloudHelper::ParseJsonList<CharacterSkill>(object, "skills", Skill);
    p.powerUpLimit = CloudHelper::ParseJsonInt(object, "powerUpLimit");
    p.maxEquipped = CloudHelper::ParseJsonInt(object, "maxEquipped");
    p.expBooksBought = CloudHelper::ParseJsonInt(object, "expBooksBought");
    p.wisBooksBought = CloudHelper::ParseJsonInt(object, "wisBooksBought");
    p.nuggets = CloudHelper::ParseJsonDouble(object, "nuggets");
    // The key is wisdom, but the record keeps it as unrealisedWisdom; the achievement record has
    // its own separate wisdom points.
    p.unrealisedWisdom = CloudHelper::ParseJsonDouble(object, "wisdom");
    p.prestiges = CloudHelper::ParseJsonInt(object, "prestiges");
    p.bossKills = CloudHelper::ParseJsonInt(object, "bossKills");
    p.daysActive = CloudHelper::ParseJsonInt(object, "daysActive");
    p.highestBasePower = CloudHelper::ParseJsonDecimal(object, "highestBasePower");
    p.highestTrainingModeStarted = CloudHelper::ParseJsonInt(object, "highestTrainingModeStarted");
    p.planetPatrolRecord = CloudHelper::ParseJsonInt(object, "planetPatrolRecord");
    p.flags = EnumSet<PlayerFlag>(object, "flags");
    p.relicSlotsBought = CloudHelper::ParseJsonInt(object, "relicSlotsBought");
    p.powerNaps = CloudHelper::ParseJsonInt(object, "powerNaps");
    p.invigoration = CloudHelper::ParseJsonInt(object, "invigoration");
    p.warningPoints = CloudHelper::ParseJsonInt(object, "warningPoints");
    p.warnings = CloudHelper::ParseJsonList<Warning>(object, "warnings", JsonToWarning);
    p.muteEndTime = CloudHelper::ParseJsonDouble(object, "muteEndTime");
    p.levelMeta = JsonToLevelMeta(ObjectAt(object, "levelMeta", "JsonToPlayerData"));
    p.revivance = JsonToRevivance(ObjectAt(object, "revivance", "JsonToPlayerData"));
    p.achievements = JsonToAchievements(ObjectAt(object, "achievements", "JsonToPlayerData"));
    p.beastmaster = JsonToBeastmaster(ObjectAt(object, "beastmaster", "JsonToPlayerData"));
    // The key must be present but may be null. Null leaves nextDrop unset, meaning there is no
    // next drop, whereas a missing key is treated as a broken reply.
    if (!Has(object, "nextDrop")) Fail("JsonToPlayerData: Error parsing nextDrop: the key is missing");
    if (!object.at("nextDrop").is_null()) p.nextDrop = JsonToEquipmentData(object.at("nextDrop"));
    p.collections = JsonToCollections(ObjectAt(object, "collections", "JsonToPlayerData"));
    ForEachDecimalKey(object, "zoneCompletion", "JsonToPlayerData", [&](int zone, const Json& reached) {
        // The value for a zone is text, kept as sent. It is tested first so that a number or null
        // fails with the zone's number in the message.
        if (!reached.is_string()) Fail("JsonToPlayerData: Error parsing zoneCompletion: zone " + std::to_string(zone));
        p.zoneCompletion[zone] = reached.get<std::string>();
    });
    // The last two keys may be absent, and then their fields keep the defaults. JsonToPlayerData
    // does not show devMessage; it only carries it to the caller.
    if (Has(object, "prestigesOld")) p.prestigesOld = CloudHelper::ParseJsonInt(object, "prestigesOld");
    if (Has(object, "devMessage")) p.devMessage = CloudHelper::ParseJsonString(object, "devMessage");
    return p;
}

}  // namespace server
