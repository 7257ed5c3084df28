#pragma once
// The door from the hall into the gym. It stays shut until the story has brought the player to
// the hall sensei, flashes its lit training sign while he has not started training, and leads to
// the gym hall or, in the four lessons that train elsewhere, to that lesson's area gym. It swaps
// the area gym in while the player is in it (shifting the camera, and for the tomato fields and
// the cave changing the music and the player's controls), grants the area gyms' feats and tells
// the analytics when the player enters and leaves the gym.
#include <functional>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "records/Story.h"
#include "shell/Door.h"

class TrainingDoor : public engine::Singleton<TrainingDoor, engine::SingletonClaim::ON_WAKE, Door> {
public:
    // Camera shifts of the area gyms.
    static constexpr engine::Vec3 UNDERWATER_PARALLAX_OFFSET{0, 6.08f, 0};
    static constexpr engine::Vec3 SNOW_GYM_PARALLAX_OFFSET{0, -4.4f, 0};
    static constexpr engine::Vec3 TOMATO_FIELDS_GYM_PARALLAX_OFFSET{-18.19f, 6.61f, 0};
    static constexpr engine::Vec3 CAVE_GYM_PARALLAX_OFFSET{0, -4.4f, 0};
    // Game-time seconds in an area gym before its feat is granted.
    static constexpr float AREA_ACHIEVEMENT_DELAY = 10;
    static constexpr float SIGN_FLASH_TIME = 1;
    // Seconds after arrival in which the gym master may still finish the lesson early.
    static constexpr float EARLY_FINISH_WINDOW = 18;

    engine::Ref<engine::Object> gymAnchor;
    engine::Ref<engine::Object> beachGym, snowGym, tomatoFieldsGym, caveGym;
    engine::Ref<engine::Object> beachTrainingAnchor, snowTrainingAnchor, tomatoFieldsAnchor, caveAnchor;
    engine::Ref<engine::Object> litUpTrainingSign;
    engine::Vec3 currentlyAppliedParallaxOffset{};

    // Class-wide, read by the server client's flows (offline progress, power naps) whether or not
    // a door exists. The player is in the gym (any of its places).
    static inline bool isPlayerInTrainingRoom = false;
    // Runs once when the player next leaves the gym; may be empty.
    static inline std::function<void()> doOnNextExit;
    // The real time since start-up at which the player last left the gym.
    static inline float lastLeaveGymTime = 0;

    // The hall sensei's state as he last passed it on (the hub owns it; the door only reads it).
    SenseiState senseiState = SenseiState::NOT_MET;

    void DoorStart() override;
    // Open unless the story is still before the gym; the sound when it just opened for the
    // sensei waiting in the gym; the sign flashing while the player has not started training;
    // the destination for the lesson.
    void UpdateState() override;
    // The lesson's area gym's anchor in lessons 13, 15, 17 and 19, else the gym hall.
    void UpdateGymState();
    // Called by the hall sensei whenever his state is loaded.
    void LoadSenseiState(SenseiState state);
    void OnMovedToGym();
    void OnLeftGym();
    bool IsPlayerInGym() const { return isPlayerInTrainingRoom; }
    void DoGymSwap(bool entering);

private:
    engine::Routine DoFlashTrainingSign();
    engine::RoutineHandle signRoutine_;
};
