/*
 * Fills a scene with the input, camera and game objects a fight uses, and hands back the camera's
 * shake.
 */
#include "tests/support/FightServices.h"

#include <memory>

#include "engine/Camera.h"
#include "kit/TapHandler.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "shell/Game.h"
#include "shell/Shake.h"

namespace testsupport {

Shake* MakeFightServices(engine::Scene& scene) {
    // Set before Game is added, so that Game finds the recorder when it asks for the service.
    platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
    scene.CreateObject("Input")->AddComponent<TapHandler>();
    engine::Object* camera = scene.CreateObject("Main Camera");
    camera->SetTag(engine::Camera::MAIN_CAMERA_TAG);
    camera->AddComponent<engine::Camera>();
    Shake* shake = camera->AddComponent<Shake>();
    scene.CreateObject("Game")->AddComponent<Game>();
    return shake;
}

}  // namespace testsupport
