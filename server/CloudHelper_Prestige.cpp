// Meditation (the prestige), power naps and shadowboxing on the meditation rug.
#include <optional>
#include <set>
#include <utility>

#include "combat/CombatScreen.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "items/ShopList.h"
#include "items/Shopkeeper.h"
#include "items/SoulOrbInShop.h"
#include "progression/AchievementHelper.h"
#include "fighters/AntiCheat.h"
#include "server/CloudHelper.h"
#include "server/PlayerRecords.h"
#include "server/RecordReading.h"
#include "server/RelicRecords.h"
#include "server/StageRecords.h"
#include "shell/MapZoneMenu.h"
#include "training/GymSensei.h"
#include "training/TrainingDoor.h"
#include "world/HallSensei.h"

namespace {

using platform::Json;

struct PrestigeReply {
    int idealNextZoneId = 0, idealNextAreaId = 0, idealNextStageId = 0;
    BigNumber adjustedGearGoldBonusForStage, goldAdRewardAmount;
    CloudHelper::ServerPlayerData spd;
    CloudHelper::RelicBonusData bonusData;
    TrainingMethod::ModeMeta gymMeta;
    std::optional<CombatScreen::Stage> currentStage;
    CloudHelper::StoryState storyState = CloudHelper::StoryState::NOT_LOADED;
};

PrestigeReply ReadPrestigeReply(const Json& r) {
    PrestigeReply reply;
    reply.idealNextZoneId = CloudHelper::ParseJsonInt(r, "idealNextZoneId");
    reply.idealNextAreaId = CloudHelper::ParseJsonInt(r, "idealNextAreaId");
    reply.idealNextStageId = CloudHelper::ParseJsonInt(r, "idealNextStageId");
    reply.adjustedGearGoldBonusForStage = CloudHelper::ParseJsonDouble(r, "adjustedGearGoldBonusForStage");
    reply.goldAdRewardAmount = CloudHelper::ParseJsonDouble(r, "goldAdRewardAmount");
    reply.spd = server::JsonToPlayerData(server::reading::ObjectAt(r, "playerData", "Prestige"));
    reply.bonusData = server::JsonToRelicBonusData(server::reading::ObjectAt(r, "relicBonusData", "Prestige"));
    reply.gymMeta = server::JsonToGymMeta(server::reading::ObjectAt(r, "gymMeta", "Prestige"));
    if (!server::reading::Has(r, "currentStage")) server::reading::Fail("Prestige: the reply has no currentStage");
    reply.currentStage = server::JsonToStage(r.at("currentStage"));
    reply.storyState = static_cast<CloudHelper::StoryState>(CloudHelper::ParseJsonInt(r, "storyState"));
    return reply;
}

void ApplyPrestige(const PrestigeReply& r) {
    Player* player = Player::instance;
    if (!player) throw CloudHelper::ReadError("there is no player to apply the meditation to");
    const CloudHelper::ServerPlayerData& spd = r.spd;

    player->RevertPowerUp();
    player->RevertTransformations();
    player->DisableSoulFist();
    CloudHelper::idealNextZoneId = r.idealNextZoneId;
    CloudHelper::idealNextAreaId = r.idealNextAreaId;
    CloudHelper::idealNextStageId = r.idealNextStageId;
    CloudHelper::adjustedGearGoldBonusForStage = r.adjustedGearGoldBonusForStage;
    CloudHelper::goldAdRewardAmount = r.goldAdRewardAmount;

    player->health = player->maxHealth;
    player->UpdateBloodiness();
    player->ki = player->maxKi;
    player->SetStamina(player->maxStamina);

    player->levelMeta = spd.levelMeta;
    player->revivance = spd.revivance;
    player->level = spd.level;
    player->basePowerLevel = spd.basePowerLevel;
    player->powerLevel = spd.basePowerLevel;
    player->gold = spd.gold;
    player->uncollectedGold = 0;
    player->uncollectedUnrealisedWisdom = 0;
    player->exp = spd.exp;
    player->expRequired = spd.expRequired;
    player->expFlatBonus = 0;
    player->goldFlatBonus = 0;
    player->powerUpLimit = spd.powerUpLimit;
    player->maxEquipped = spd.maxEquipped;
    player->collections = spd.collections;
    player->unrealisedWisdom = spd.unrealisedWisdom;
    player->nuggetsOfWisdom = spd.nuggets;
    // Health and ki keep their fill ratios, so both stay full.
    player->bonusData = r.bonusData;
    CloudHelper::ApplyBonusData(r.bonusData);

    player->prestiges = spd.prestiges;
    player->prestigesOld = spd.prestigesOld;
    player->bossKills = spd.bossKills;
    player->highestBasePower = spd.highestBasePower;
    player->highestTrainingModeStarted = spd.highestTrainingModeStarted;
    player->planetPatrolRecord = spd.planetPatrolRecord;
    player->invigoration = spd.invigoration;
    player->powerNaps = spd.powerNaps;
    player->nextPowerNapTime = 0;
    player->ResetShadowboxing();
    player->overchargeEndTime = 0;
    player->neuroPillEndTime = 0;
    player->xpUpEndTime = 0;
    player->soulOrbEndTime = 0;
    player->staminaPillEndTime = 0;

    player->gymMeta = r.gymMeta;
    player->trainingMode = static_cast<TrainingMethod::Mode>(spd.trainingMode);
    player->startedTrainingAtLevel = spd.startedTrainingAtLevel;
    player->senseiState = spd.senseiState;
    player->skills = std::set<Character::Skill>(spd.skills.begin(), spd.skills.end());
    if (CombatScreen* combat = CombatScreen::instance) {
        combat->zoneNumber = spd.currentZone;
        combat->areaNumber = spd.currentArea;
        combat->stageNumber = spd.currentStage;
        combat->stage = r.currentStage;
    }
    player->zoneCompletion = spd.zoneCompletion;
    player->trainingModePassed = spd.currentTrainingCompleted;

    if (AchievementHelper::instance) AchievementHelper::instance->OnShopkeeperDialogueReset();
    if (Shopkeeper::instance) Shopkeeper::instance->conversationIndex = 0;
    if (GymSensei* gym = GymSensei::instance) {
        gym->genericFailureIndex = 0;
        gym->specificFailureIndex = 0;
        gym->genericGreetingIndex = 0;
        gym->genericSuccessIndex = 0;
        gym->specificSuccessIndex = 0;
        gym->genericMasteryIndex = 0;
    }
    if (HallSensei::instance) {
        HallSensei::instance->gossipIndex = 0;
        HallSensei::instance->tipIndex = 0;
    }
    CloudHelper::UpdateStoryState(r.storyState);
    HallSensei::LoadState(player->senseiState);
    if (GymSensei* gym = GymSensei::instance) {
        gym->StopAllRoutines();
        gym->UpdateState();
    }
    if (MapZoneMenu::instance) MapZoneMenu::instance->ClearAllZoneCache();
    CloudHelper::nextDrop = spd.nextDrop;
    CloudHelper::SynchroniseInventory(spd);
    CloudHelper::ShowDevMessage(spd);
}

// Experience is sent again: after the reply, or after a failure, so a meditation that did not
// happen does not leave the run without its synchronisation.
void ResumeExpSync(bool clearBuffer) {
    if (!AntiCheat::instance) return;
    if (clearBuffer) AntiCheat::instance->ClearUnflushed();
    AntiCheat::instance->SetEnabled(true);
}

}  // namespace

void CloudHelper::OnMeditate() {
    SubmitEvent("Meditate", "Prestiges", Player::instance ? Player::instance->prestiges : 0);
}

void CloudHelper::Prestige(Callback then, Callback onError) {
    OnMeditate();
    if (AntiCheat::instance) {
        AntiCheat::instance->unsynchronisedExp = 0;
        AntiCheat::instance->SetEnabled(false);
    }
    DoCheckedCloudscriptCall(
        "Prestige", std::nullopt, ReadPrestigeReply,
        [then = std::move(then)](const PrestigeReply& reply) {
            // However applying ends, the synchronisation comes back.
            struct Resume {
                bool done = false;
                ~Resume() {
                    if (!done) ResumeExpSync(true);
                }
            } resume;
            ApplyPrestige(reply);
            if (then) then();
            resume.done = true;
            ResumeExpSync(true);
            ShopList::RefreshShopOnNextOpen();
            if (AchievementHelper::instance) AchievementHelper::instance->OnMeditate();
            SoulOrbInShop::Refresh();
        },
        [onError = std::move(onError)] {
            ResumeExpSync(false);
            if (onError) onError();
        });
}

void CloudHelper::PowerNap(Callback then, Callback onError) {
    Json params = Json::object();
    if (Player* player = Player::instance) {
        params["staminaPercent"] = player->maxStamina > 0 ? player->stamina / player->maxStamina * 100 : 0.0f;
        params["kiPercent"] = player->maxKi > 0 ? player->ki / player->maxKi * 100 : 0.0f;
    } else {
        params["staminaPercent"] = 0.0f;
        params["kiPercent"] = 0.0f;
    }
    params["secondsSinceLeavingGym"] =
        static_cast<float>(engine::Time::realtimeSinceStartup() - TrainingDoor::lastLeaveGymTime);
    struct Reply {
        int invigoration, powerNaps;
        double secondsUntilPowerNap;
    };
    DoCheckedCloudscriptCall(
        "PowerNap", params,
        [](const Json& r) {
            return Reply{ParseJsonInt(r, "invigoration"), ParseJsonInt(r, "powerNaps"), ParseJsonDouble(r, "secondsUntilPowerNap")};
        },
        [then = std::move(then)](const Reply& r) {
            if (Player* player = Player::instance) {
                player->RevertPowerUp();
                player->RevertTransformations();
                player->DisableSoulFist();
                player->invigoration = r.invigoration;
                player->powerNaps = r.powerNaps;
                const double now = engine::Time::realtimeSinceStartup();
                player->nextPowerNapTime = static_cast<float>(now + static_cast<float>(r.secondsUntilPowerNap));
                player->lastPowerNapTime = static_cast<float>(now);
            }
            if (then) then();
        },
        std::move(onError));
}

void CloudHelper::Shadowbox(std::function<void(int, int)> then, Callback onError) {
    struct Reply {
        ServerPlayerData spd;
        int levelsAdded, combosRequired;
    };
    DoCheckedCloudscriptCall(
        "Shadowbox", std::nullopt,
        [](const Json& r) {
            return Reply{server::JsonToPlayerData(server::reading::ObjectAt(r, "playerData", "Shadowbox")),
                         ParseJsonInt(r, "levelsAdded"), ParseJsonInt(r, "combosRequired")};
        },
        [then = std::move(then)](const Reply& r) {
            Player* player = Player::instance;
            if (player && r.levelsAdded >= 1) {
                const engine::Decimal gain = r.spd.basePowerLevel - player->basePowerLevel;
                player->revivance = r.spd.revivance;
                player->level = r.spd.level;
                player->basePowerLevel = r.spd.basePowerLevel;
                player->powerLevel = player->powerLevel + gain;
            }
            if (then) then(r.levelsAdded, r.combosRequired);
        },
        std::move(onError));
}
