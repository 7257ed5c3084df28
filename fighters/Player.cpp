/*
 * Credits experience and rest to the player, fits health and ki to their bonuses and judges how
 * near the stage's enemy is. Awake subscribes to the save file's events and OnDestroy
 * unsubscribes; the rest for time away arrives through those listeners. Time away counts only with
 * no enemy in range, whereas offline ki ignores the enemy.
 */
#include "fighters/Player.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneStatics.h"
#include "fighters/FighterWorld.h"
#include "kit/Extensions.h"
#include "kit/SaveFile.h"
#include "kit/TapHandler.h"
#include "shell/CameraBoundaryPoint.h"

namespace {

[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] { Player::onExpGained.Clear(); });

void AddKi(Player& player, float amount) { player.ki = std::clamp(player.ki + amount, 0.0f, player.maxKi); }

}  // namespace

void Player::GiveBackTimeAway(float seconds) {
    // Written as a negated comparison so that a NaN is turned away along with zero and negative
    // times.
    if (!(seconds > 0) || IsEnemyInCombatRange()) return;
    SetStamina(stamina + 3 * seconds);
    AddKi(*this, seconds / 3);
}

void Player::RegenerateOfflineKi(float seconds) {
    if (!(seconds > 0)) return;
    AddKi(*this, seconds / 3);
}

bool Player::HasNotStartedTraining(int zoneNumber, int areaNumber, int stageNumber) const {
    if (prestiges > 0) return false;
    if (zoneNumber == DREAM_LEVEL_ZONE) return true;
    if (zoneNumber != ALLEYWAY_ZONE || areaNumber != ALLEYWAY_AREA) return false;
    if (stageNumber == 0 || stageNumber == 1) return true;
    return stageNumber == 2 && basePowerLevel < TRAINING_STARTED_BASE_POWER;
}

void Player::SetVitalBonuses(float healthPercent, float kiPercent) {
    healthBonusPercent = healthPercent;
    kiBonusPercent = kiPercent;
    // Shares are taken before the maxima change: 50 of 100 health with a 20 percent bonus becomes
    // 60 of 120. The floor of 1 below keeps the maxima positive even at -100 percent.
    const float healthShare = maxHealth > 0 ? health / maxHealth : 1;
    const float kiShare = maxKi > 0 ? ki / maxKi : 1;
    maxHealth = std::max(1.0f, 100 + healthPercent);
    maxKi = std::max(1.0f, 100 + kiPercent);
    health = maxHealth * healthShare;
    ki = maxKi * kiShare;
}

void Player::Awake() {
    ShellPlayer::current = this;
    // The save file hears of the time away; the player is the one who rests.
    const engine::Ref<Player> self(this);
    // The listener holds a ref, not a bare pointer, so a call after the player is gone does
    // nothing.
    resumedListener_ = SaveFile::onApplicationResumed.Add([self](float away) {
        if (self) self->GiveBackTimeAway(away);
    });
    offlineKiListener_ = SaveFile::onRegenerateOfflineKi.Add([self](float seconds) {
        if (self) self->RegenerateOfflineKi(seconds);
    });
}

void Player::OnDestroy() {
    SaveFile::Unsubscribe(SaveFile::Drink(this, &Player::DrinkSaveFile));
    SaveFile::onApplicationResumed.Remove(resumedListener_);
    SaveFile::onRegenerateOfflineKi.Remove(offlineKiListener_);
    // Cleared only while it still names this player, so one that woke later keeps its place.
    if (ShellPlayer::current == this) ShellPlayer::current = nullptr;
}

void Player::AddExp(double gain) {
    if (!(gain > 0) || preventExpGains) return;
    gain = Extensions::RoundKzr(gain);
    // A gain too small to survive the rounding is no gain: nothing is reported and no "+0XP" shows.
    if (!(gain > 0)) return;
    // While a developer records the gain rates, nothing goes to the server's experience buffer.
    if (!(TapHandler::instance && TapHandler::instance->recording)) onExpGained.Invoke(gain);
    // Must precede CheckLevelUp, which takes levels from the stored experience.
    exp = Extensions::Round(exp + gain, 2);
    DisplayExpCollected(gain);
    CheckLevelUp();
}

// ===== Engagement ==================================================================================

namespace {

// The combat screen's current enemy; none outside a fight.
const Character* CurrentEnemy() { return FighterWorld::current ? FighterWorld::current->CurrentEnemy() : nullptr; }

}  // namespace

bool Player::IsEnemyInCombatRange() const {
    const Character* enemy = CurrentEnemy();
    // Tests the enemy itself, because NO_ENEMY_DISTANCE could fall within range if the camera's
    // edge were far enough away.
    return enemy && IsEnemyInCombatRange(*enemy);
}

bool Player::IsEnemyInCombatRange(const Character& enemy) const {
    // The distance has no sign, so an enemy behind counts too. With an edge distance of 60, the
    // limit is 80, inclusive.
    return GetDistanceFromEnemy(enemy) <= CameraBoundaryPoint::rightEdgeDistance + PURSUIT_DISTANCE_OFF_SCREEN;
}

float Player::GetDistanceFromEnemy() const {
    const Character* enemy = CurrentEnemy();
    return enemy ? GetDistanceFromEnemy(*enemy) : NO_ENEMY_DISTANCE;
}

float Player::GetDistanceFromEnemy(const Character& enemy) const {
    return std::abs(enemy.transform().position().x - transform().position().x);
}

bool Player::IsEngagedWithEnemy() const {
    const Character* enemy = CurrentEnemy();
    if (!enemy) return false;
    if (IsEnemyInCombatRange(*enemy)) return true;
    return enemy->IsPursuingPlayer();
}
