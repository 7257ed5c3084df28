#pragma once
// The stage record of server replies and its reader, and the replies of the stage calls as the
// server client reads them (the game applies them: combat/StageCalls).
#include <optional>
#include <string>

#include "kit/BigNumber.h"
#include "platform/Json.h"
#include "records/Equipment.h"
#include "records/RelicBonusData.h"
#include "records/Stages.h"
#include "records/Story.h"
#include "server/PlayerRecords.h"

namespace server {

// None for a JSON null, without reading anything. Otherwise the keys in order: "displayName",
// "levelType", "isFinalStage", "song", "goldLevel", "bossPower", "bossType", "bossAi",
// "bossReactionSpeed", "enemyCount", "enemyTypes", "enemyPowers", "enemySkills", "bossSkills",
// "unrealisedWisdomDrop". Enumerations written as names match their member in any case.
std::optional<CombatStage> JsonToStage(const platform::Json& value);

// A "GoToStage" reply.
struct GoToStageReply {
    ServerPlayerData player;
    BigNumber goldAdRewardAmount;
    BigNumber adjustedGearGoldBonusForStage;
    CombatStage stage;
};

// What a "StageProgress" reply says of a reported drop. The type is read only on success, the
// completion only then, and the area's name only for a completed collection.
struct CollectDropResults {
    bool success = false;
    EquipmentType equipmentTypeCollected{};
    bool collectionCompleted = false;
    std::string collectionAreaName;
};

// What a "StageProgress" reply says of an advance.
struct AdvanceStageResults {
    // None when the server gave no next stage.
    std::optional<CombatStage> nextStage;
    StoryState storyState = StoryState::NOT_LOADED;
    int idealNextZoneId = 1;
    int idealNextAreaId = 0;
    int idealNextStageId = 0;
    BigNumber adjustedGearGoldBonusForStage;
    BigNumber goldAdRewardAmount;
    RelicBonusData bonusData;
};

// A "StageProgress" reply: the player record, and the optional results.
struct StageProgressReply {
    ServerPlayerData player;
    std::optional<CollectDropResults> collectDrop;
    std::optional<AdvanceStageResults> advance;
};

}  // namespace server
