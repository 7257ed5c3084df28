#pragma once
// The stage record of server replies and its reader.
#include <optional>

#include "records/Stages.h"
#include "platform/Json.h"

namespace server {

// None for a JSON null, without reading anything. Otherwise the keys in order: "displayName",
// "levelType", "isFinalStage", "song", "goldLevel", "bossPower", "bossType", "bossAi",
// "bossReactionSpeed", "enemyCount", "enemyTypes", "enemyPowers", "enemySkills", "bossSkills",
// "unrealisedWisdomDrop". Enumerations written as names match their member in any case.
std::optional<CombatStage> JsonToStage(const platform::Json& value);

}  // namespace server
