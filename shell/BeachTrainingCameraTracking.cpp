/*
 * Takes over the camera from the follower while enabled and dresses the player for the underwater
 * scene. Start turns the two markers into a range for the camera's x, and Update moves the camera
 * within it by the error in the player's distance to the right edge. OnDisable hands the camera
 * back and removes the snorkel.
 */
#include "shell/BeachTrainingCameraTracking.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "shell/Game.h"
#include "shell/ShellPlayer.h"

void BeachTrainingCameraTracking::Start() {
    if (!Game::instance || !leftEdge || !rightEdge) {
        engine::Log::Error("BeachTrainingCameraTracking: needs the game and both edge markers");
        return;
    }
    // Half the view's width, since the range is for the camera's centre. A view 100 wide between
    // markers at 0 and 300 gives 50 to 250.
    const float half = (Game::instance->GetRightEdgeWorldPoint().x - Game::instance->GetLeftEdgeWorldPoint().x) / 2;
    minX = leftEdge->transform().position().x + half;
    maxX = rightEdge->transform().position().x - half;
}

void BeachTrainingCameraTracking::OnEnable() {
    if (Game::instance) Game::instance->DisableParallax();
    ShellPlayer* player = ShellPlayer::current;
    engine::Component* body = player ? player->PlayerComponent() : nullptr;
    if (!body) {
        engine::Log::Error("BeachTrainingCameraTracking: no player to put the snorkel on");
        return;
    }
    if (!makeSnorkel) {
        engine::Log::Error("BeachTrainingCameraTracking: nothing makes the snorkel");
        return;
    }
    snorkel = makeSnorkel(SNORKEL_SORT_ORDER);
    // Without a snorkel the turn to the left is skipped too, but Update still tracks the player.
    if (!snorkel) return;
    snorkel->transform().SetParent(&body->transform(), false);
    snorkel->transform().SetLocalPosition(engine::Vec3{});
    if (bubblesPrefab) {
        if (engine::ParticleSystem* bubbles = bubblesPrefab.Instantiate(scene(), &snorkel->transform())) bubbles->Play();
    }
    player->RefreshPlayerLooks();
    player->FacePlayerLeft();
}

void BeachTrainingCameraTracking::Update() {
    Game* game = Game::instance;
    engine::Camera* camera = game ? game->GetMainCamera() : nullptr;
    engine::Component* body = ShellPlayer::current ? ShellPlayer::current->PlayerComponent() : nullptr;
    if (!camera || !body) return;
    const float right = game->GetRightEdgeWorldPoint().x;
    engine::Vec3 c = camera->transform().position();
    // Adds the missing distance to the camera's x. With the right edge at 100, the player at 70
    // and an ideal of 40, the distance is 30, so the camera moves 10 to the right.
    const float wanted = c.x + idealDistanceBetweenPlayerAndRightEdgeOfCamera -
                         (right - body->transform().position().x);
    // Written out rather than std::clamp: markers closer than a view's width must not be undefined.
    c.x = std::min(std::max(wanted, minX), maxX);
    camera->transform().SetPosition(c);
}

void BeachTrainingCameraTracking::OnDisable() {
    if (Game::instance) Game::instance->EnableParallax();
    if (snorkel) {
        // Detached first, so the snorkel is no longer under the player when RefreshPlayerLooks
        // runs below.
        snorkel->transform().SetParent(nullptr, true);
        scene().Destroy(&snorkel->object());
        snorkel.Reset();
    }
    if (ShellPlayer::current) ShellPlayer::current->RefreshPlayerLooks();
}
