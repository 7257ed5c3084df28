// The player's control side: the start-up, the per-frame step (movement from the keys, the
// machine in charge, the gain texts, the token-drop countdown), the player's stamina and ki
// modifiers and the ki kept in the save record.
#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/TapHandler.h"
#include "shell/Prefabs.h"

namespace {

using Move = Character::Move;

constexpr float STAMINA_PILL_REGEN_FACTOR = 1.5f;
constexpr float SOUL_ORB_KI_REGEN_MOD = 2;

float RealNow() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

// Held in the newest input frame: down, or pressed this frame.
bool Held(const TapHandler::KeyGetter& key) {
    return TapHandler::IsButton(key, KeyState::DOWN) || TapHandler::IsButton(key, KeyState::PRESS);
}

// The movement for a held key: a super dash on a triple tap, a dash on a double tap (a super dash
// already running is kept), else a walk unless a dash is already running. No new dash starts
// while engaged.
Move HeldMovement(const Player& player, Move current, bool engaged, const TapHandler::KeyGetter& key, Move walk,
                  Move dash, Move superDash) {
    if (!engaged && player.HasSkill(Character::Skill::SUPER_DASH) && TapHandler::IsKeyCombo({key, key, key})) {
        return superDash;
    }
    if (!engaged && player.HasSkill(Character::Skill::DASH) && TapHandler::IsKeyCombo({key, key})) {
        return current == superDash ? superDash : dash;
    }
    return current == dash || current == superDash ? current : walk;
}

}  // namespace

void Player::Start() {
    Character::Start();
    health = maxHealth;
    isPaused = false;
    SaveFile::Subscribe(SaveFile::Drink(this, &Player::DrinkSaveFile));
}

void Player::Update() {
    Character::Update();
    if (HasStateMachine()) {
        UpdateMovement(IsEngagedWithEnemy());
        if (StepStateMachine()) lastStateChangeTime = static_cast<float>(engine::Time::time());
    }
    UpdateGainTexts();
    if (timeRemainingUntilNextMorvaneTokenDrop > 0) timeRemainingUntilNextMorvaneTokenDrop -= engine::Time::deltaTime();
}

void Player::UpdateMovement(bool engaged) {
    if (Held(TapHandler::GET_RIGHT_STATE)) {
        movement = HeldMovement(*this, movement, engaged, TapHandler::GET_RIGHT_STATE, Move::FORWARD, Move::FAST,
                                Move::SUPER_FAST);
    } else if (Held(TapHandler::GET_LEFT_STATE)) {
        movement = HeldMovement(*this, movement, engaged, TapHandler::GET_LEFT_STATE, Move::BACK, Move::BACK_FAST,
                                Move::BACK_SUPER_FAST);
    } else {
        movement = Move::NONE;
    }
}

float Player::ModStaminaReductionAmount(float amount) {
    if (staminaPillEndTime > RealNow()) amount /= 2;
    const float bonus = bonusData.staminaBonusPercent;
    if (bonus > 0) amount -= amount * bonus / 100;
    return amount;
}

float Player::GetStaminaRegenAmount(float tickTime) {
    const float amount = Character::GetStaminaRegenAmount(tickTime);
    return staminaPillEndTime > RealNow() ? amount * STAMINA_PILL_REGEN_FACTOR : amount;
}

void Player::OnStaminaFinishedRegenerating() {
    if (Prefabs::instance) PlaySound(Prefabs::instance->staminaFullSound, STAMINA_FULL_VOLUME, 1);
    if (staminaBar) staminaBar->Flash();
}

float Player::GetKiRegenMod() { return soulOrbEndTime > RealNow() ? SOUL_ORB_KI_REGEN_MOD : 1; }

float Player::KiShareFromSave(float kiPercent) {
    // A record written before there was a ki, or damaged on the way, gives full ki.
    if (std::isnan(kiPercent)) return 1;
    return std::clamp(kiPercent, 0.0f, 1.0f);
}

void Player::DrinkSaveFile(SaveFile::Data& data, bool isLoading) {
    if (isLoading) {
        ki = maxKi * KiShareFromSave(data.kiPercent);
        return;
    }
    const float share = maxKi > 0 ? ki / maxKi : 1;
    data.kiPercent = std::isfinite(share) ? share : 1;
}
