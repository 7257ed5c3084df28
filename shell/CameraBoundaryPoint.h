#pragma once
// A marker that stops the camera before the scenery ends. When the player comes within the view's
// reach of a point at about his height, the camera follower is switched off and the camera held
// where it would be with the player exactly at the threshold; when he walks back, the follower
// takes over from where the camera stands, so it does not jump.
//
// The reach is measured once per scene (SetUpBoundaries, called by the start screen while camera
// and player stand in their ideal places); until then the points hold nothing. Points work in the
// physics step. Main thread only.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "shell/Parallax.h"

class CameraBoundaryPoint : public engine::Component {
public:
    // How far inside the view's edges the thresholds lie.
    static constexpr float EDGE_ADJUSTMENT = 4.7f;
    // Height difference to the player within which a point counts, both ends included.
    static constexpr float SAME_LEVEL_DISTANCE = 30;

    // This point is holding the camera.
    bool currentlyActive = false;

    static inline engine::Ref<CameraBoundaryPoint> activeBoundaryPoint;
    static inline engine::Ref<Parallax> mainParallax;
    static inline float leftEdgeDistance = 0;
    static inline float rightEdgeDistance = 0;

    // Measures the player's distances to the view's edges, once (while mainParallax is not set).
    static void SetUpBoundaries();
    static float GetDistanceFromPlayerToRightEdge() { return rightEdgeDistance; }
    bool IsPlayerOnSameYLevel() const;
    // Lets go of the camera without touching the follower (a scene change puts it back itself).
    static void CancelActiveBoundaryPoint();

    // The marker sprite is for the scene's author only.
    void Start() override;
    void FixedUpdate() override;
};
