#include "progression/OfflineProgressScreen.h"

#include "engine/Ref.h"
#include "engine/Time.h"

engine::Routine OfflineProgressScreen::Show(int minutes, std::optional<OfflineGoldProgress> gold,
                                            std::optional<OfflineTrainingProgress> training,
                                            std::optional<OfflinePlanetPatrolProgress> planetPatrol) {
    engine::Ref<OfflineProgressScreen> screen(instance);
    if (!screen) co_return;
    screen->minutes = minutes;
    screen->gold = std::move(gold);
    screen->training = std::move(training);
    screen->planetPatrol = std::move(planetPatrol);
    screen->isOpen = true;
    screen->pause_.Hold();
    while (screen && screen->isOpen) co_await engine::NextFrame{};
}

void OfflineProgressScreen::Close() {
    if (!isOpen) return;
    isOpen = false;
    pause_.Release();
}
