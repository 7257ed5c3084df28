// The save file's app-lifecycle hooks. What the game does with the time away (stamina and ki for
// the player, a resume check-in, the gym's level-up report) belongs to those who listen.
#include <string>

#include "engine/Log.h"
#include "engine/Time.h"
#include "kit/SaveFile.h"

void SaveFile::OnApplicationPause(bool paused) {
    if (paused) {
        ++timesPaused;
        engine::Log::Info("***** APPLICATION PAUSED. TOTAL PAUSES: " + std::to_string(timesPaused));
        pauseTime = static_cast<float>(engine::Time::realtimeSinceStartup());
        onApplicationPaused();
        return;
    }

    const float away = static_cast<float>(engine::Time::realtimeSinceStartup()) - pauseTime;
    engine::Log::Info("***** UNPAUSED. Time spent paused: " + std::to_string(away) + ".");
    onApplicationResumed(away > 0 ? away : 0.0f);
}

void SaveFile::OnApplicationFocus(bool focused) {
    if (focused) return;
    engine::Log::Info("***** APPLICATION FOCUS LOST. SAVING.");
    // A failed write is logged and reported by Save; the server copy still goes, so the record
    // is kept somewhere while the device cannot write it (as the autosave does).
    Save(false);
    if (isLoaded) onServerCopyDue(data);
    onFocusLost();
}

void SaveFile::RegenerateOfflineKi(float seconds) {
    if (!(seconds > 0)) return;
    onRegenerateOfflineKi(seconds);
}
