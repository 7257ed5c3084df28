#pragma once
// The replies of the meta-progression calls (achievements, flags, the bestiary, the scrolls of
// wisdom, meditation, power naps and shadowboxing) as the server client reads them: each reply is
// read whole into one of these before the game applies any of it.
#include <map>
#include <optional>
#include <vector>

#include "kit/BigNumber.h"
#include "records/Achievements.h"
#include "records/Lessons.h"
#include "records/RelicBonusData.h"
#include "records/Stages.h"
#include "records/Story.h"
#include "server/PlayerRecords.h"
#include "server/RelicRecords.h"

namespace server {

// ----- Achievements and flags -----

// Achievement to the points it gave.
using AchievementPoints = std::map<Achievement, int>;

struct AddAchievementsReply {
    // The player's achievement record as the server keeps it now.
    AchievementRecord achievements;
    // The achievements this call granted, with their points.
    AchievementPoints newAchievements;
};

struct AddFlagReply {
    ServerPlayerData player;
    // The next scroll reflection's cost as the server sees it after the flag.
    double nextRelicCost = 0;
};

// ----- Scrolls of wisdom and premium-token purchases -----

// The player's flat bonuses and the stage's gear gold bonus, as several scroll replies carry them.
struct FlatBonuses {
    double exp = 0;
    BigNumber gold;
    BigNumber gearGoldForStage;
};

struct GetRelicsReply {
    double wisdom = 0;
    double nuggets = 0;
    double nextRelicCost = 0;
    double nextSalvageCost = 0;
    int buySlotCost = 0;
    std::vector<RelicMetadata> relics;
    std::vector<RelicMetadata> nextRelics;
    RelicBonusData bonus;
};

struct RelicReflectionReply {
    double remainingNuggets = 0;
    double nextRelicCost = 0;
    double nextSalvageCost = 0;
    std::vector<RelicMetadata> nextRelics;
};

struct ScribeRelicReply {
    RelicMetadata relic;
    RelicBonusData bonus;
    double nextRelicCost = 0;
    FlatBonuses flat;
};

struct UpgradeRelicReply {
    double remainingNuggets = 0;
    double nextSalvageCost = 0;
    RelicMetadata relic;
    RelicBonusData bonus;
    FlatBonuses flat;
};

// The result of a bought scroll slot (the "relicSlot" purchase's metadata).
struct RelicSlotPurchase {
    int relicSlotsBought = 0;
    int buySlotCost = 0;
    std::vector<RelicMetadata> nextRelics;
};

// The result of a salvaged scroll (the "salvageRelic" purchase's metadata).
struct SalvagePurchase {
    double remainingNuggets = 0;
    double nextRelicCost = 0;
    RelicBonusData bonus;
    FlatBonuses flat;
};

// What a premium-token purchase does to the shown balance, step by step: the expected cost comes
// off at once, the server's balance replaces it when the server answers (applied or refused), and
// a call that failed gives the cost back.
struct PurchaseBalance {
    enum class Step { TAKEN, ANSWERED, REFUNDED };
    Step step = Step::TAKEN;
    // TAKEN and REFUNDED: the expected cost; ANSWERED: the server's balance.
    int tokens = 0;
};

// ----- Meditation, power naps and shadowboxing -----

struct PrestigeReply {
    int idealNextZoneId = 0;
    int idealNextAreaId = 0;
    int idealNextStageId = 0;
    BigNumber adjustedGearGoldBonusForStage;
    BigNumber goldAdRewardAmount;
    ServerPlayerData spd;
    RelicBonusData bonusData;
    TrainingModeMeta gymMeta;
    // None when the reply's stage is null.
    std::optional<CombatStage> currentStage;
    StoryState storyState = StoryState::NOT_LOADED;
};

// What a power nap tells the server of the player's state.
struct PowerNapParams {
    float staminaPercent = 0;
    float kiPercent = 0;
    float secondsSinceLeavingGym = 0;
};

struct PowerNapReply {
    int invigoration = 0;
    int powerNaps = 0;
    double secondsUntilPowerNap = 0;
};

struct ShadowboxReply {
    ServerPlayerData spd;
    int levelsAdded = 0;
    int combosRequired = 0;
};

}  // namespace server
