#include "progression/AchievementHelper.h"

#include <algorithm>

void AchievementHelper::AddAchievement(Player::Achievement achievement) {
    if (std::find(pending.begin(), pending.end(), achievement) != pending.end()) return;
    pending.push_back(achievement);
}

void AchievementHelper::OnUseStaminaPills() {
    if (++staminaPillUses == STAMINA_USES_FOR_ACHIEVEMENT) AddAchievement(Player::Achievement::STAMINA_PILLS);
}
