#pragma once
// A screen edge the player can walk out through: from the hall into the combat stage, from a stage
// back to the hall, or from a finished stage on to the next. While it is open it holds the camera
// just beyond its edge (so the player can walk off-screen towards it), shows the HUD's arrow when
// the player comes near, and once he is far enough past the edge it runs the place change: fade
// out, move the player, do the server step the exit needs, let the listeners set the destination
// up, fade in. Only one exit runs at a time.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "shell/CameraBoundaryPoint.h"

class ExitZoneNew : public engine::Component {
public:
    enum class ExitType { HALL_TO_COMBAT = 0, COMBAT_TO_HALL = 1, ADVANCE_STAGE = 2 };

    // How far past the boundary point the player walks to leave.
    static inline float EXIT_BUFFER = 16;
    // Within this horizontal distance of the point the arrow shows.
    static inline float FLASH_DISTANCE = 70;
    // How far beyond the screen edge the exit's own point stands.
    static inline float SCREEN_LOCK_BUFFER = 60;
    // From the moment an exit triggers until its listeners ran: no exit is open or can trigger.
    static inline bool IS_EXITING = false;

    engine::Ref<engine::Object> moveTo;
    ExitType exitType = ExitType::ADVANCE_STAGE;
    engine::Event<> onExit;
    bool isLeft = false;
    std::string goText = "GO";
    // A point placed in the scene; without one the exit makes and moves its own.
    engine::Ref<CameraBoundaryPoint> staticBoundaryPoint;
    // The HUD's arrow on this exit's side (taken when it starts).
    engine::Ref<engine::Object> exitArrowFlasher;
    // Set exactly while the exit is open.
    engine::Ref<CameraBoundaryPoint> boundaryPoint;

    static const char* ExitTypeName(ExitType type);

    bool IsActive() const { return static_cast<bool>(boundaryPoint); }
    bool ShouldBeActive() const;
    void EnableExitZone();
    void DisableExitZone();
    // Where the exit's own point belongs: 60 beyond the camera view's edge on its side.
    virtual float GetIdealOffScreenBoundaryPos() const;
    bool ShouldExitBeFlashing() const;
    void TriggerExit();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowArrow(bool shown);
};
