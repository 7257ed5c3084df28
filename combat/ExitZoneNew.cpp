/*
 * Runs a walk-out exit by polling: Update compares what ShouldBeActive wants with whether
 * boundaryPoint is held, and opens or closes the exit when the two differ. While it is open, the
 * player's distance to that point drives the arrow, and passing it leads to TriggerExit, which
 * gives Game a destination, a server step and two callbacks. IS_EXITING is shared by all exits, so
 * one triggering makes the open ones close, itself included.
 */
#include "combat/ExitZoneNew.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "combat/CombatScreen.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"

namespace {

// The flag is static and outlives the exits; left true, it would keep every exit shut.
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { ExitZoneNew::IS_EXITING = false; });

}  // namespace

const char* ExitZoneNew::ExitTypeName(ExitType type) {
    switch (type) {
        case ExitType::HALL_TO_COMBAT: return "HALL_TO_COMBAT";
        case ExitType::COMBAT_TO_HALL: return "COMBAT_TO_HALL";
        case ExitType::ADVANCE_STAGE: return "ADVANCE_STAGE";
    }
    return "UNKNOWN";
}

bool ExitZoneNew::ShouldBeActive() const {
    if (IS_EXITING) return false;
    switch (exitType) {
        case ExitType::HALL_TO_COMBAT: return true;
        case ExitType::COMBAT_TO_HALL: return Player::instance && !Player::instance->IsEngagedWithEnemy();
        case ExitType::ADVANCE_STAGE: return CombatScreen::instance && CombatScreen::instance->stageFinished;
    }
    engine::Log::Error(std::string("Unhandled ExitZone ExitType ") + std::to_string(static_cast<int>(exitType)));
    return false;
}

void ExitZoneNew::Start() {
    if (!exitArrowFlasher && Game::instance) exitArrowFlasher = isLeft ? Game::instance->goLeftExitArrow : Game::instance->goRightExitArrow;
}

void ExitZoneNew::ShowArrow(bool shown) {
    if (exitArrowFlasher && exitArrowFlasher->activeSelf() != shown) exitArrowFlasher->SetActive(shown);
}

float ExitZoneNew::GetIdealOffScreenBoundaryPos() const {
    // Without Game there is no camera edge to measure, so the point falls 60 to either side of x =
    // 0. Otherwise a right edge at 500 gives 560.
    if (!Game::instance) return isLeft ? -SCREEN_LOCK_BUFFER : SCREEN_LOCK_BUFFER;
    return isLeft ? Game::instance->GetLeftEdgeWorldPoint().x - SCREEN_LOCK_BUFFER
                  : Game::instance->GetRightEdgeWorldPoint().x + SCREEN_LOCK_BUFFER;
}

void ExitZoneNew::EnableExitZone() {
    if (IsActive()) return;
    if (exitArrowFlasher) {
        // Exits on one side can share Game's arrow, so each writes its own text on opening.
        if (auto* text = exitArrowFlasher->GetComponentInChildren<engine::Text>(true)) text->text = goText;
    }
    if (staticBoundaryPoint) {
        boundaryPoint = staticBoundaryPoint;
        return;
    }
    engine::Object* point = scene().CreateObject("Exit boundary point", &transform());
    const float y = Player::instance ? Player::instance->transform().position().y : transform().position().y;
    point->transform().SetPosition({GetIdealOffScreenBoundaryPos(), y, 0});
    boundaryPoint = engine::Ref<CameraBoundaryPoint>(point->AddComponent<CameraBoundaryPoint>());
}

void ExitZoneNew::DisableExitZone() {
    ShowArrow(false);
    if (!IsActive()) return;
    CameraBoundaryPoint* point = boundaryPoint.get();
    // An ordinary closing releases the camera, but only if this exit's point is the active one;
    // while an exit is running the camera is left alone.
    if (!IS_EXITING && CameraBoundaryPoint::activeBoundaryPoint.get() == point) {
        CameraBoundaryPoint::CancelActiveBoundaryPoint();
        if (Game::instance) Game::instance->EnableParallax();
    }
    // A scene-placed point is kept for the next opening; only one made by EnableExitZone is
    // destroyed.
    if (point != staticBoundaryPoint.get()) scene().Destroy(&point->object());
    boundaryPoint.Reset();
}

bool ExitZoneNew::ShouldExitBeFlashing() const {
    if (!IsActive() || !Player::instance || !boundaryPoint->IsPlayerOnSameYLevel()) return false;
    return std::fabs(Player::instance->transform().position().x - boundaryPoint->transform().position().x) <
           FLASH_DISTANCE;
}

void ExitZoneNew::Update() {
    const bool should = ShouldBeActive();
    if (IsActive() != should) {
        if (should) EnableExitZone();
        else DisableExitZone();
        return;
    }
    if (!IsActive() || !Player::instance) return;
    const float px = Player::instance->transform().position().x;
    engine::Transform& point = boundaryPoint->transform();
    const float bx = point.position().x;
    // Off the point's level the arrow goes too: it shows exactly while the exit would flash.
    ShowArrow(ShouldExitBeFlashing());
    if (!boundaryPoint->IsPlayerOnSameYLevel()) return;
    if (boundaryPoint.get() != staticBoundaryPoint.get()) {
        // The point follows the screen edge outward only.
        const float ideal = GetIdealOffScreenBoundaryPos();
        // A left exit keeps the larger x: from -60, an ideal of 40 moves the point to 40, while
        // -100 leaves it. The point therefore never retreats ahead of a player walking towards it;
        // the right exit mirrors this.
        point.SetPosition({isLeft ? std::max(bx, ideal) : std::min(bx, ideal), point.position().y, 0});
    }
    // bx was read before the move above. A right point at 560 triggers past 576, not at it.
    if (isLeft ? px < bx - EXIT_BUFFER : px > bx + EXIT_BUFFER) TriggerExit();
}

void ExitZoneNew::TriggerExit() {
    if (IS_EXITING) return;
    IS_EXITING = true;
    engine::Log::Info(std::string("ExitZoneNew: Leaving through the ") + ExitTypeName(exitType) + " exit");
    if (Player::instance) Player::instance->CreateMovementOnlyStateMachine();
    // Without Game there is no transition to wait for, so the listeners run at once, with the flag
    // already cleared.
    if (!Game::instance) {
        IS_EXITING = false;
        onExit();
        return;
    }
    // Copied so that the server step does not depend on this exit still existing when it runs.
    const ExitType type = exitType;
    auto serverStep = [type](std::function<void()> ready) {
        CombatScreen* combat = CombatScreen::instance;
        if (type == ExitType::HALL_TO_COMBAT) {
            if (!combat) {
                ready();
                return;
            }
            CloudHelper::GoToStage(combat->zoneNumber, combat->areaNumber, combat->stageNumber,
                                   [ready](const CloudHelper::GoToStageReply&) { ready(); });
            return;
        }
        if (!combat) {
            ready();
            return;
        }
        combat->DoAfterGoldSync(true, std::move(ready));
    };
    // The exit may be destroyed during the change: the flag is cleared regardless, and onExit is
    // then skipped.
    const engine::Ref<ExitZoneNew> self(this);
    const engine::Vec3 destination = moveTo ? moveTo->transform().position() : transform().position();
    Game::instance->DoSceneChangeWithAsyncEvent(
        destination,
        [self] {
            IS_EXITING = false;
            if (self) self->onExit();
        },
        std::move(serverStep),
        // A server step that never completes gives the exits back rather than closing them for good.
        [] { IS_EXITING = false; });
}

void ExitZoneNew::OnDestroy() {
    // The check keeps a closed exit from hiding an arrow that another exit on its side is showing.
    if (IsActive()) DisableExitZone();
}
