/*
 * Holds the camera still while the player is near a marker at his height. SetUpBoundaries must run
 * first: it measures the shared reach to either side and stores the follower, without which
 * FixedUpdate does nothing. Each point then compares the player's x with its own in every physics
 * step, placing the camera once on entry and giving it back to the follower on exit.
 */
#include "shell/CameraBoundaryPoint.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/SceneStatics.h"
#include "engine/SpriteRenderer.h"
#include "shell/ShellPlayer.h"
#include "shell/Game.h"

namespace {
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] {
    CameraBoundaryPoint::activeBoundaryPoint.Reset();
    CameraBoundaryPoint::mainParallax.Reset();
    CameraBoundaryPoint::leftEdgeDistance = 0;
    CameraBoundaryPoint::rightEdgeDistance = 0;
});
}  // namespace

void CameraBoundaryPoint::SetUpBoundaries() {
    // The stored follower doubles as the mark that measuring is done; the scene reset clears it,
    // so the next call measures again.
    if (mainParallax) return;
    Game* game = Game::instance;
    if (!game || !ShellPlayer::current || !ShellPlayer::current->PlayerComponent()) {
        engine::Log::Error("CameraBoundaryPoint: cannot set up boundaries without the game and the player");
        return;
    }
    engine::Log::Info(
        "Setting up CameraBoundaryPoints. This must be done while camera and player are in ideal position.");
    mainParallax = game->GetParallax();
    const float left = game->GetLeftEdgeWorldPoint().x;
    const float right = game->GetRightEdgeWorldPoint().x;
    const float p = ShellPlayer::current->PlayerComponent()->transform().position().x;
    // With view edges at -50 and 50 and the player at -10, the distances become 44.7 and 55.3.
    leftEdgeDistance = (p - left) + EDGE_ADJUSTMENT;
    rightEdgeDistance = (right - p) - EDGE_ADJUSTMENT;
}

bool CameraBoundaryPoint::IsPlayerOnSameYLevel() const {
    if (!ShellPlayer::current || !ShellPlayer::current->PlayerComponent()) return false;
    return std::fabs(ShellPlayer::current->PlayerComponent()->transform().position().y - transform().position().y) <= SAME_LEVEL_DISTANCE;
}

void CameraBoundaryPoint::CancelActiveBoundaryPoint() {
    if (!activeBoundaryPoint) return;
    // The flag must be cleared as well, or the point would skip placing the camera when it next
    // takes hold.
    activeBoundaryPoint->currentlyActive = false;
    activeBoundaryPoint.Reset();
}

void CameraBoundaryPoint::Start() {
    if (auto* marker = GetComponent<engine::SpriteRenderer>()) marker->SetEnabled(false);
}

void CameraBoundaryPoint::FixedUpdate() {
    if (!mainParallax || !ShellPlayer::current || !ShellPlayer::current->PlayerComponent() || !Game::instance) return;
    const float p = ShellPlayer::current->PlayerComponent()->transform().position().x;
    const float b = transform().position().x;
    // With those distances a point at 200 holds from 144.7 up to 244.7. The point's own x counts
    // as behind, so the two cases never overlap.
    const bool ahead = p < b && p >= b - rightEdgeDistance;
    const bool behind = p >= b && p <= b + leftEdgeDistance;
    if (IsPlayerOnSameYLevel() && (ahead || behind)) {
        if (!currentlyActive) {
            // Brings the follower up to date first, because the shift below is measured from the
            // player's present position.
            mainParallax->UpdatePosition();
            // Undoes the overshoot past the threshold, since a physics step rarely lands on it
            // exactly. A player at 147 is 2.3 past 144.7, so the camera moves back by 2.3.
            const float shift = ahead ? -(p - (b - rightEdgeDistance)) : (b + leftEdgeDistance - p);
            mainParallax->transform().Translate(engine::Vec3{shift, 0, 0});
            activeBoundaryPoint = this;
            Game::instance->DisableParallax();
        }
        currentlyActive = true;
    } else if (currentlyActive) {
        Game::instance->EnableParallax();
        // Another point may have become the active one since; its entry must stay.
        if (activeBoundaryPoint == this) activeBoundaryPoint.Reset();
        currentlyActive = false;
    }
}
