#include "progression/AchievementHelper.h"

#include <algorithm>

#include "combat/StageCalls.h"
#include "fighters/Blockade.h"
#include "shell/AchievementEvents.h"
#include "shell/Game.h"

void AchievementHelper::AddAchievement(Player::Achievement achievement) {
    if (std::find(pending.begin(), pending.end(), achievement) != pending.end()) return;
    pending.push_back(achievement);
}

void AchievementHelper::Awake() {
    const engine::Ref<AchievementHelper> self(this);
    earnedListener_ = AchievementEvents::onEarned.Add([self](Achievement achievement) {
        if (self) self->AddAchievement(achievement);
    });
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
}

void AchievementHelper::OnDestroy() {
    AchievementEvents::onEarned.Remove(earnedListener_);
    Game::onWorldMapOpened.Remove(worldMapListener_);
    Paperdoll::onOutfitAchievement.Remove(outfitListener_);
    Blockade::onFarewell.Remove(barricadeListener_);
    StageCalls::onItemLooted.Remove(lootListener_);
}

void AchievementHelper::OnUseStaminaPills() {
    if (++staminaPillUses == STAMINA_USES_FOR_ACHIEVEMENT) AddAchievement(Player::Achievement::STAMINA_PILLS);
}
