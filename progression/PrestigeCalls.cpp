/*
 * Sends a meditation or a power nap to the server and writes the reply into the live game objects.
 * Prestige switches experience sending off before the request goes out. On a reply it runs
 * ApplyPrestige, then the caller's callback, and only then switches sending on again with the
 * buffer cleared; on a failure it switches sending on and leaves the buffer alone. The order
 * inside ApplyPrestige matters: old boosts end, gauges fill, the new values go in, and listeners
 * are told once the story state is in place.
 */
#include "progression/PrestigeCalls.h"

#include <set>
#include <utility>

#include "combat/CombatScreen.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "items/CollectionHelper.h"
#include "items/InventoryCalls.h"
#include "items/ShopList.h"
#include "items/Shopkeeper.h"
#include "items/SoulOrbInShop.h"
#include "progression/AchievementHelper.h"
#include "progression/ScrollCalls.h"
#include "fighters/AntiCheat.h"
#include "server/CloudHelper.h"
#include "shell/MapZoneMenu.h"
#include "server/MetaRecords.h"
#include "training/GymSensei.h"
#include "training/TrainingDoor.h"
#include "training/TrainingMethod.h"

namespace {

// The constant itself is not read. Its initialiser runs during static initialisation and registers
// the clean-up, so handlers from one scene are not called in the next.
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { PrestigeCalls::onRunStartedOver.Clear(); });

// Without a player it throws before changing anything. The combat screen, shopkeeper, gym and map
// menu are optional: an absent one is skipped and the rest still applies.
void ApplyPrestige(const CloudHelper::PrestigeReply& r) {
    Player* player = Player::instance;
    if (!player) throw CloudHelper::ReadError("there is no player to apply the meditation to");
    const CloudHelper::ServerPlayerData& spd = r.spd;

    // The boosts end while the player still holds the old run's values. After the copying below,
    // ending them would act on the new run's numbers.
    player->RevertPowerUp();
    player->RevertTransformations();
    player->DisableSoulFist();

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
    CollectionHelper::GetInstance().ApplyServerRecord(spd.collections);
    player->unrealisedWisdom = spd.unrealisedWisdom;
    player->nuggetsOfWisdom = spd.nuggets;
    // Health and ki keep their fill ratios, so both stay full.
    player->bonusData = r.bonusData;
    ScrollCalls::ApplyBonusData(r.bonusData);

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
    // The story's effects on the hub follow the new run, so the story state comes after it.
    CloudHelper::UpdateStoryState(r.storyState);
    // Listeners run with the player, stage and story already new, but with the zone cache not yet
    // cleared and the inventory not yet synchronised, so a handler must not rely on those two.
    PrestigeCalls::onRunStartedOver(player->senseiState);
    // Looked up afresh, since the story update and the listeners have run in between. Routines
    // stop before the state is set, so that none left from the old run carries on over it.
    if (GymSensei* gym = GymSensei::instance) {
        gym->StopAllRoutines();
        gym->UpdateState();
    }
    if (MapZoneMenu::instance) MapZoneMenu::instance->ClearAllZoneCache();
    InventoryCalls::SynchroniseInventory(spd);
}

// Experience is sent again: after the reply, or after a failure, so a meditation that did not
// happen does not leave the run without its synchronisation.
void ResumeExpSync(bool clearBuffer) {
    // The buffer is cleared before sending is enabled; the other way round, experience of the
    // ended run could go out as the new run's.
    if (!AntiCheat::instance) return;
    if (clearBuffer) AntiCheat::instance->ClearUnflushed();
    AntiCheat::instance->SetEnabled(true);
}

}  // namespace

void PrestigeCalls::Prestige(Callback then, Callback onError) {
    // Called before the request, so the count passed is that of the run now ending; it is 0
    // without a player.
    CloudHelper::OnMeditate(Player::instance ? Player::instance->prestiges : 0);
    if (AntiCheat::instance) {
        AntiCheat::instance->unsynchronisedExp = 0;
        AntiCheat::instance->SetEnabled(false);
    }
    CloudHelper::Prestige(
        [then = std::move(then)](const CloudHelper::PrestigeReply& reply) {
            // However applying ends, the synchronisation comes back.
            struct Resume {
                // If ApplyPrestige or the callback throws, the destructor switches sending on
                // again, and the shop and achievement steps below are skipped. On the normal path
                // the flag is set first, so the buffer is not cleared a second time when the scope
                // ends.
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
            // The run goes on, so experience still waiting in the buffer is kept.
            ResumeExpSync(false);
            if (onError) onError();
        });
}

void PrestigeCalls::PowerNap(Callback then, Callback onError) {
    CloudHelper::PowerNapParams params;
    if (Player* player = Player::instance) {
        // Stamina of 50 out of 200 is sent as 25. A maximum of zero gives 0 instead of a division
        // by zero.
        params.staminaPercent = player->maxStamina > 0 ? player->stamina / player->maxStamina * 100 : 0.0f;
        params.kiPercent = player->maxKi > 0 ? player->ki / player->maxKi * 100 : 0.0f;
    }
    params.secondsSinceLeavingGym =
        static_cast<float>(engine::Time::realtimeSinceStartup() - TrainingDoor::lastLeaveGymTime);
    CloudHelper::PowerNap(
        params,
        [then = std::move(then)](const CloudHelper::PowerNapReply& r) {
            // The player is looked up again, because the one present at sending may be gone by the
            // time of the reply. The callback runs in either case.
            if (Player* player = Player::instance) {
                player->RevertPowerUp();
                player->RevertTransformations();
                player->DisableSoulFist();
                player->invigoration = r.invigoration;
                player->powerNaps = r.powerNaps;
                const double now = engine::Time::realtimeSinceStartup();
                // The server sends a wait, which becomes a moment on the clock since startup: at
                // 1000 seconds, a wait of 600 gives 1600.
                player->nextPowerNapTime = static_cast<float>(now + static_cast<float>(r.secondsUntilPowerNap));
                player->lastPowerNapTime = static_cast<float>(now);
            }
            if (then) then();
        },
        std::move(onError));
}
