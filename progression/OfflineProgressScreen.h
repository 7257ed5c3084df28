#pragma once
// The offline-progress screen. This is the least form the server client needs so far: it stops
// game time, opens with the offers and waits until it is closed. The progression code fills in the
// offers, the claim and the idle achievement.
#include <optional>

#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "records/OfflineProgress.h"

class OfflineProgressScreen : public engine::Singleton<OfflineProgressScreen> {
public:
    // `instance` is the scene's screen; empty while none exists.

    // What the open screen offers.
    int minutes = 0;
    std::optional<OfflineGoldProgress> gold;
    std::optional<OfflineTrainingProgress> training;
    std::optional<OfflinePlanetPatrolProgress> planetPatrol;
    bool isOpen = false;

    // Opens the screen (game time stands still) and waits frame by frame while it is open. Without
    // a screen it ends at once.
    static engine::Routine Show(int minutes, std::optional<OfflineGoldProgress> gold,
                                std::optional<OfflineTrainingProgress> training,
                                std::optional<OfflinePlanetPatrolProgress> planetPatrol);
    // Closes the screen; game time runs again unless something else holds it.
    void Close();

private:
    // Held while open; let go with the screen too.
    engine::TimePause pause_;
};
