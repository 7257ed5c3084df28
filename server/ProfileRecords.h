#pragma once
// The smaller player records of server replies: a moderation warning and another player's public
// profile, with their readers; and the player's look as the character creation sends it.
#include <optional>
#include <string>
#include <vector>

#include "engine/Decimal.h"
#include "engine/Math.h"
#include "platform/Json.h"
#include "records/Equipment.h"
#include "records/PlayerProgress.h"

namespace server {

// One moderation warning (the player's record).
using Warning = ::PlayerWarning;
// Keys in order: "discordMessageId", "messageText", "warningReason" (texts or null), "read".
Warning JsonToWarning(const platform::Json& object);

// Another player's public profile.
struct SimplePlayerData {
    std::string name;
    int level = 0;
    engine::Decimal basePowerLevel;
    int planetPatrolRecord = 0;
    std::string hairName;
    int underwearType = 0;
    engine::Color skinColour;
    engine::Color hairColour;
    std::vector<EquipmentData> equipped;
};
// Keys in order: "name", "level", "highestBasePower", "planetPatrolRecord", "hairName",
// "underwearType", "skinColour", "hairColour", "equipped".
SimplePlayerData JsonToSimplePlayerData(const platform::Json& object);

// The player's name and look as the character creator left them.
struct CharacterLook {
    std::string name;
    // None when the player has no hair object.
    std::optional<std::string> hairName;
    std::optional<engine::Color> hairColour;
    // The body sprite's colour.
    engine::Color skinColour = engine::Color::White();
    int underwearType = 0;
};

}  // namespace server
