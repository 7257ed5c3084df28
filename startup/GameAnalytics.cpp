/*
 * Answers the analytics' questions by reading the player, gym and combat singletons at the moment
 * of the call, keeping no copies. The readers test for a missing singleton and fall back to a
 * plain value such as an empty string, zero or "N/A", so they can be called before those objects
 * exist.
 */
#include "startup/GameAnalytics.h"

#include "combat/CombatScreen.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "training/GymSensei.h"
#include "training/TrainingMethod.h"

void GameAnalytics::Awake() {
    // The first to wake keeps the slot, and OnDestroy clears it only for its holder, so a
    // duplicate's end cannot unhook the live one.
    if (!current) current = this;
}

void GameAnalytics::OnDestroy() {
    if (current == this) current = nullptr;
}

AnalyticsContext::Item GameAnalytics::Describe(const Equipment& item) { return {item.data, item.metadata.name}; }

std::string GameAnalytics::PlayerName() const { return Player::instance ? Player::instance->name : std::string(); }

int GameAnalytics::PlayerLevel() const { return Player::instance ? Player::instance->level : 0; }

double GameAnalytics::BasePower() const { return Player::instance ? Player::instance->basePowerLevel.ToDouble() : 0.0; }

BigNumber GameAnalytics::GoldFlatBonus() const { return Player::instance ? Player::instance->goldFlatBonus : BigNumber(); }

double GameAnalytics::ExpFlatBonus() const { return Player::instance ? Player::instance->expFlatBonus : 0.0; }

std::string GameAnalytics::TrainingModeName() const {
    // The mode is read from the player, but without a gym the answer is still "Unknown".
    return GymSensei::instance && Player::instance ? TrainingMethod::ModeName(Player::instance->trainingMode)
                                                   : std::string("Unknown");
}

std::string GameAnalytics::StageName() const {
    return CombatScreen::instance ? CombatScreen::instance->GetPrettyStageName() : std::string("N/A");
}

bool GameAnalytics::IsInCombat() const {
    return CombatScreen::instance && CombatScreen::instance->IsCombatScreenCurrentlyActive();
}

std::string GameAnalytics::EnemyPosition() const {
    const CombatScreen* combat = CombatScreen::instance;
    if (combat && combat->IsCurrentEnemyBoss()) return "BOSS";
    const int count = combat ? combat->GetEnemyCount() : 0;
    const int remaining = combat ? combat->GetEnemiesRemaining() : 0;
    // Counts up as enemies fall: with 5 enemies, 5 remaining gives "1/5" and 3 remaining gives
    // "3/5".
    return std::to_string(count - remaining + 1) + "/" + std::to_string(count);
}

std::optional<AnalyticsContext::Item> GameAnalytics::FindOwnedItem(std::int64_t itemId) const {
    if (!Player::instance) return std::nullopt;
    for (const auto& piece : Player::instance->inventory) {
        // The inventory can hold empty entries, so each is tested before its id is read.
        if (piece && piece->data.id == itemId) return Describe(*piece);
    }
    return std::nullopt;
}
