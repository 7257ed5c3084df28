#pragma once
// A feat earned anywhere in the game: whatever earns it announces it here, and the achievement
// tracker (which sits above every subsystem that earns one) records it.
#include "engine/Event.h"
#include "records/Achievements.h"

struct AchievementEvents {
    // Defined beside its reset, so that whatever uses it also links the reset.
    static engine::Event<Achievement> onEarned;
};
