#include "progression/AchievementHelper.h"

#include <algorithm>

#include "fighters/Blockade.h"
#include "fighters/ConsumableCalls.h"
#include "items/InventoryCalls.h"
#include "shell/AchievementEvents.h"
#include "shell/Game.h"

void AchievementHelper::AddAchievement(Player::Achievement achievement) {
    if (std::find(pending.begin(), pending.end(), achievement) != pending.end()) return;
    pending.push_back(achievement);
}

void AchievementHelper::Awake() {
    const engine::Ref<AchievementHelper> self(this);
    worldMapListener_ = Game::onWorldMapOpened.Add([self] {
        if (self) self->AddAchievement(Player::Achievement::ESCAPE_MASH_CITY);
    });
    // The body names the outfit feats by the numbers the achievement record keeps them under.
    outfitListener_ = Paperdoll::onOutfitAchievement.Add([self](Paperdoll::OutfitAchievement feat) {
        if (self) self->AddAchievement(static_cast<Player::Achievement>(static_cast<int>(feat)));
    });
    // --- Street barrier
    barricadeListener_ = Blockade::onFarewell.Add([self] {
        if (self) self->AddAchievement(Player::Achievement::BARRICADE_TALK);
    });
    earnedListener_ = AchievementEvents::onEarned.Add([self](Achievement achievement) {
        if (self) self->AddAchievement(achievement);
    });
    itemsSoldListener_ = InventoryCalls::onItemsSold.Add([self](int itemsSold) {
        if (self) self->OnItemsSold(itemsSold);
    });
    consumableListener_ = ConsumableCalls::onUsed.Add([self](Consumable::Type type) {
        if (self && type == Consumable::Type::STAMINA_PILLS) self->OnUseStaminaPills();
    });
}

void AchievementHelper::OnDestroy() {
    Game::onWorldMapOpened.Remove(worldMapListener_);
    Paperdoll::onOutfitAchievement.Remove(outfitListener_);
    Blockade::onFarewell.Remove(barricadeListener_);
    AchievementEvents::onEarned.Remove(earnedListener_);
    InventoryCalls::onItemsSold.Remove(itemsSoldListener_);
    ConsumableCalls::onUsed.Remove(consumableListener_);
}

void AchievementHelper::OnUseStaminaPills() {
    if (++staminaPillUses == STAMINA_USES_FOR_ACHIEVEMENT) AddAchievement(Player::Achievement::STAMINA_PILLS);
}
