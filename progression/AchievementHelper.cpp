#include "progression/AchievementHelper.h"

#include <algorithm>

#include "combat/StageCalls.h"
#include "fighters/Blockade.h"
#include "fighters/ConsumableCalls.h"
#include "items/IAPStore.h"
#include "items/InventoryCalls.h"
#include "items/ShopList.h"
#include "items/Shopkeeper.h"
#include "shell/AchievementEvents.h"
#include "shell/Game.h"
#include "statemachine/GenericAttackBase.h"
#include "statemachine/KiaiBase.h"
#include "statemachine/SpecialMoves.h"

void AchievementHelper::AddAchievement(Player::Achievement achievement) {
    if (std::find(pending.begin(), pending.end(), achievement) != pending.end()) return;
    pending.push_back(achievement);
}

void AchievementHelper::Awake() {
    const engine::Ref<AchievementHelper> self(this);
    earnedListener_ = AchievementEvents::onEarned.Add([self](Achievement achievement) {
        if (self) self->AddAchievement(achievement);
    });
    // Each move's announcement counts towards its feat.
    const auto counting = [self](void (AchievementHelper::*count)()) {
        return [self, count] {
            if (self) (self.get()->*count)();
        };
    };
    blockBreakListener_ = Character::onBlockBroken.Add(counting(&AchievementHelper::OnBlockBreak));
    kiaiBlockBreakListener_ = KiaiBase::onBlockBroken.Add(counting(&AchievementHelper::OnKiaiBlockBreak));
    waveFistListener_ = GenericAttackBase::onWaveFistUsed.Add(counting(&AchievementHelper::OnUseWaveFist));
    gutBlenderListener_ = GenericAttackBase::onGutBlenderUsed.Add(counting(&AchievementHelper::OnUseGutBlender));
    thousandFangListener_ = SpecialMoves::onThousandFangUsed.Add(counting(&AchievementHelper::OnUseThousandFang));
    shadowKickListener_ = SpecialMoves::onShadowKickUsed.Add(counting(&AchievementHelper::OnUseShadowKick));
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
    lootListener_ = StageCalls::onItemLooted.Add([self] {
        if (self) self->OnItemLooted();
    });
    itemsSoldListener_ = InventoryCalls::onItemsSold.Add([self](int itemsSold) {
        if (self) self->OnItemsSold(itemsSold);
    });
    consumableListener_ = ConsumableCalls::onUsed.Add([self](Consumable::Type type) {
        if (self && type == Consumable::Type::STAMINA_PILLS) self->OnUseStaminaPills();
    });
    shopkeeperResetListener_ = Shopkeeper::onDialogueReset.Add([self](bool wasExhausted) {
        if (self) self->OnShopkeeperDialogueReset(wasExhausted);
    });
    heardOutListener_ = Shopkeeper::onHeardOut.Add(counting(&AchievementHelper::OnHeardOutShopkeeper));
    restockListener_ = ShopList::onRestock.Add(counting(&AchievementHelper::OnShopRestock));
    emporiumListener_ = IAPStore::onCheckedEmporium.Add(counting(&AchievementHelper::OnCheckedEmporium));
}

void AchievementHelper::OnDestroy() {
    AchievementEvents::onEarned.Remove(earnedListener_);
    Character::onBlockBroken.Remove(blockBreakListener_);
    KiaiBase::onBlockBroken.Remove(kiaiBlockBreakListener_);
    GenericAttackBase::onWaveFistUsed.Remove(waveFistListener_);
    GenericAttackBase::onGutBlenderUsed.Remove(gutBlenderListener_);
    SpecialMoves::onThousandFangUsed.Remove(thousandFangListener_);
    SpecialMoves::onShadowKickUsed.Remove(shadowKickListener_);
    Game::onWorldMapOpened.Remove(worldMapListener_);
    Paperdoll::onOutfitAchievement.Remove(outfitListener_);
    Blockade::onFarewell.Remove(barricadeListener_);
    StageCalls::onItemLooted.Remove(lootListener_);
    InventoryCalls::onItemsSold.Remove(itemsSoldListener_);
    ConsumableCalls::onUsed.Remove(consumableListener_);
    Shopkeeper::onDialogueReset.Remove(shopkeeperResetListener_);
    Shopkeeper::onHeardOut.Remove(heardOutListener_);
    ShopList::onRestock.Remove(restockListener_);
    IAPStore::onCheckedEmporium.Remove(emporiumListener_);
}

void AchievementHelper::OnShopkeeperDialogueReset() {
    OnShopkeeperDialogueReset(Shopkeeper::instance && Shopkeeper::instance->HasExhaustedDialogue());
}

void AchievementHelper::OnShopkeeperDialogueReset(bool wasExhausted) {
    ++shopkeeperDialogueResets;
    if (!wasExhausted) hasListenedToShopkeeper = false;
}

void AchievementHelper::OnMeditate() {
    ++meditations;
    hasListenedToShopkeeper = true;
}

void AchievementHelper::OnHeardOutShopkeeper() {
    if (hasListenedToShopkeeper) AddAchievement(Player::Achievement::SHOPKEEPER);
}

void AchievementHelper::OnUseStaminaPills() {
    if (++staminaPillUses == STAMINA_USES_FOR_ACHIEVEMENT) AddAchievement(Player::Achievement::STAMINA_PILLS);
}

void AchievementHelper::CheckCounter(int& counter, int threshold, Player::Achievement achievement) {
    if (++counter >= threshold) AddAchievement(achievement);
}

void AchievementHelper::OnKiaiBlockBreak() {
    CheckCounter(kiaiBlockBreaks, KIAI_BLOCK_BREAKS_FOR_ACHIEVEMENT, Player::Achievement::KIAI_BREAKER);
}

void AchievementHelper::OnBlockBreak() {
    CheckCounter(blockBreaks, BLOCK_BREAKS_FOR_ACHIEVEMENT, Player::Achievement::BLOCK_BREAKER);
}

void AchievementHelper::OnUseWaveFist() {
    CheckCounter(waveFistUses, MOVE_USES_FOR_ACHIEVEMENT, Player::Achievement::WAVE_FIST);
}

void AchievementHelper::OnUseGutBlender() {
    CheckCounter(gutBlenderUses, MOVE_USES_FOR_ACHIEVEMENT, Player::Achievement::GUT_BLENDER);
}

void AchievementHelper::OnUseThousandFang() {
    CheckCounter(thousandFangUses, MOVE_USES_FOR_ACHIEVEMENT, Player::Achievement::THOUSAND_FANG);
}

void AchievementHelper::OnUseShadowKick() {
    CheckCounter(shadowKickUses, MOVE_USES_FOR_ACHIEVEMENT, Player::Achievement::SHADOW_KICK);
}
