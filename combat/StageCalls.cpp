/*
 * Sends stage requests through CloudHelper and copies the replies into the local player,
 * collections and inventory, so callers need not unpack them. Entering a stage applies only the
 * collections, while a progress report also handles a collected drop and a stage advance, each
 * present in the reply only when it applies. Other code hears of loot and sensei changes through
 * two static events.
 */
#include "combat/StageCalls.h"

#include <string>
#include <utility>

#include "combat/CombatScreen.h"
#include "engine/Ref.h"
#include "engine/SceneStatics.h"
#include "fighters/Player.h"
#include "items/InventoryCalls.h"
#include "items/CollectionHelper.h"
#include "items/Equipment.h"
#include "kit/TextCase.h"
#include "records/Achievements.h"
#include "server/StageRecords.h"
#include "shell/AchievementEvents.h"
#include "shell/MapZoneMenu.h"
#include "social/VorrelChatHelper.h"

namespace {

// The events are static and keep their listeners until cleared, so they are registered for a reset
// along with the other scene statics.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] {
    StageCalls::onItemLooted.Clear();
    StageCalls::onSenseiStateLoaded.Clear();
});

}  // namespace

void StageCalls::GoToStage(int zoneId, int areaId, int stageId, std::function<void(const CombatStage&)> then) {
    CloudHelper::GoToStage(zoneId, areaId, stageId, [then = std::move(then)](const CloudHelper::GoToStageReply& reply) {
        // Applied before the callback, so the caller already sees the updated collections. An
        // empty callback is allowed.
        CollectionHelper::GetInstance().ApplyServerRecord(reply.player.collections);
        if (then) then(reply.stage);
    });
}

void StageCalls::StageProgress(const BigNumber& addGold, int enemiesKilledSoFar, const engine::Decimal& bossPower,
                               const std::optional<EquipmentData>& dropCollected, bool advanceToNextStage,
                               std::function<void(const ServerPlayerData&, const std::optional<CombatStage>&)> then,
                               Callback onErrorAndTimeout, Callback onRefused) {
    // Advancing changes the zone's progress, so its cached map data is dropped as the request goes
    // out, without waiting for the reply.
    if (advanceToNextStage && MapZoneMenu::instance && CombatScreen::instance) {
        MapZoneMenu::instance->ClearCacheForZone(CombatScreen::instance->zoneNumber);
    }
    // The dream's body is the tutorial's, never the player's: a report from the dream claims no power.
    const bool inDream = CombatScreen::instance && CombatScreen::instance->IsZone(CombatScreen::Zone::INTRO);
    const engine::Decimal playerPower =
        Player::instance && !inDream ? Player::instance->powerLevel : engine::Decimal(0);

    // The reply arrives after this call has returned, so the lambda needs its own copy rather than
    // the reference parameter. The name stays empty without a drop, and is read only where a drop
    // is present.
    const std::optional<EquipmentData> drop = dropCollected;
    const std::string dropName = drop ? Equipment::GetMetadataForEquipmentType(drop->type).name : std::string();
    // Applies this report's reply to the game (everything but the gold, which is the caller's).
    // It may run for a later call's report too: the server client sends a report that had no
    // answer again before any later one, and applies its reply with this.
    auto apply = [drop, dropName](const CloudHelper::StageProgressReply& reply) {
        const ServerPlayerData& spd = reply.player;
        // Looked up when the reply is applied, not captured when it is sent, because the player
        // may have been replaced or be gone by then.
        Player* player = Player::instance;
        if (player) player->unlockedEquipment = spd.unlockedEquipment;
        CollectionHelper::GetInstance().SyncCollectionsWithServer(spd.collections);

        if (reply.collectDrop) {
            // The inventory is synchronised even when collecting failed; the steps below need
            // success.
            InventoryCalls::SynchroniseInventory(spd);
            const server::CollectDropResults& results = *reply.collectDrop;
            if (results.success) {
                CollectionHelper::GetInstance().AddClothingCollectible(results.equipmentTypeCollected);
                if (drop) CloudHelper::OnPickedUpItem({*drop, dropName});
                // Raised after the inventory and collectibles are updated, so listeners find the
                // new item in place.
                onItemLooted();
                if (results.collectionCompleted) {
                    AchievementEvents::onEarned(Achievement::FASHION_COLLECTION);
                    if (player) player->OnCollectionCompleted(results.collectionAreaName);
                }
                // Only a royal drop is announced in world chat. Its quality comes from the drop
                // that was sent, not from the reply.
                if (drop && drop->quality == Equipment::Quality::ROYAL && VorrelChatHelper::instance) {
                    const std::string name = player ? player->name : "";
                    VorrelChatHelper::instance->SendEmote(
                        VorrelChatHelper::ChatChannel::WORLD,
                        name + " took their enemy's " +
                            text_case::Upper(Equipment::QualityName(drop->quality) + " " + dropName));
                }
            }
        }

        if (reply.advance) {
            const server::AdvanceStageResults& advance = *reply.advance;
            // Set before the event, so a listener that reads the player gets the same state as the
            // event's argument. The event is raised even when there is no player.
            if (player) player->senseiState = spd.senseiState;
            onSenseiStateLoaded(spd.senseiState);
            if (player) {
                player->zoneCompletion = spd.zoneCompletion;
                // The bonus data comes from the advance results, whereas the fields around it come
                // from the player record.
                player->bonusData = advance.bonusData;
                player->bossKills = spd.bossKills;
                player->planetPatrolRecord = spd.planetPatrolRecord;
                player->unrealisedWisdom = spd.unrealisedWisdom;
            }
        }
    };
    // The server is told only whether a drop was collected, not which one; the drop's details stay
    // in the apply lambda for use on the reply.
    CloudHelper::StageProgress(
        addGold, enemiesKilledSoFar, playerPower, bossPower, dropCollected.has_value(), advanceToNextStage,
        std::move(apply),
        [then = std::move(then)](const CloudHelper::StageProgressReply& reply, const std::optional<CombatStage>& next) {
            if (then) then(reply.player, next);
        },
        std::move(onErrorAndTimeout), std::move(onRefused));
}
