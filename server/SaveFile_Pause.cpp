// The save file's app-lifecycle hooks and the time away given back to the player.
#include <algorithm>

#include "engine/Log.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "server/SaveFile.h"
#include "training/GymSensei.h"

namespace {

// Keeps ki between 0 and maxKi; clamp requires that maxKi is not negative.
void AddKi(Player& player, float amount) { player.ki = std::clamp(player.ki + amount, 0.0f, player.maxKi); }

}  // namespace

// Handles both directions: pausing notes the time, and resuming turns the difference into stamina
// and ki before contacting the server.
void SaveFile::OnApplicationPause(bool paused) {
    if (!Player::instance) return;
    if (paused) {
        ++timesPaused;
        engine::Log::Info("***** APPLICATION PAUSED. TOTAL PAUSES: " + std::to_string(timesPaused));
        pauseTime = static_cast<float>(engine::Time::realtimeSinceStartup());
        if (GymSensei::instance) GymSensei::instance->FlushLevelUpsEvent();
        return;
    }

    const float away = static_cast<float>(engine::Time::realtimeSinceStartup()) - pauseTime;
    engine::Log::Info("***** UNPAUSED. Time spent paused: " + std::to_string(away) + ".");
    Player& player = *Player::instance;
    if (away > 0 && !player.IsEnemyInCombatRange()) {
        // Thirty seconds away give 90 stamina and 10 ki, but nothing with an enemy in combat
        // range.
        player.SetStamina(player.stamina + 3 * away);
        AddKi(player, away / 3);
    }
    if (CloudHelper::isLoggedIn) {
        // Set before the call, because either callback clears it and may not be outrun by this
        // line.
        isResumingGame = true;
        // The callbacks may run after this component is gone, so they test the reference before
        // touching it.
        const engine::Ref<SaveFile> self(this);
        CloudHelper::ResumeGame(
            [self](const CloudHelper::CheckInResponseData&) {
                if (!self) return;
                self->isResumingGame = false;
                UpdateMostRecentActiveTime();
            },
            [self] {
                if (self) self->isResumingGame = false;
            });
    }
}

void SaveFile::OnApplicationFocus(bool focused) {
    if (focused) return;
    engine::Log::Info("***** APPLICATION FOCUS LOST. SAVING.");
    // A failed save ends here, so neither the upload nor the flush follows it.
    if (Save(false) == SaveResult::FAILED) return;
    if (CloudHelper::isLoggedIn) CloudHelper::UpdateExternalSaveData(data);
    if (GymSensei::instance) GymSensei::instance->FlushLevelUpsEvent();
}

void SaveFile::RegenerateOfflineKi(float seconds) {
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!Player::instance || !(seconds > 0)) return;
    AddKi(*Player::instance, seconds / 3);
}
