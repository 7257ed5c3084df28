#pragma once
// The gym door. This is the least form the server client needs so far: whether the player is in
// the gym and the one-shot action for his next exit. The training code fills in the door.
#include <functional>

class TrainingDoor {
public:
    static inline bool isPlayerInTrainingRoom = false;
    // Runs once when the player next leaves the gym; may be empty.
    static inline std::function<void()> doOnNextExit;
    // --- Power naps: the real time since start-up at which the player last left the gym.
    static inline float lastLeaveGymTime = 0;
};
