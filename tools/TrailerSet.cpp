/*
 * Puts a trailer beat's props in front of the main camera when its trigger is set and hides them
 * again when their time is up. The early pass reads the helper's flags, writes world x values back
 * into it and sets a hide time; the later pass compares that time with the game clock. The two
 * hide times are the shared state, and a negative one means the prop is put away.
 */
#include "tools/TrailerSet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace {

// The close-up is out while it slides and laughs, whichever ends later.
constexpr float CLOSEUP_SECONDS = std::max(TrailerHelper::CLOSEUP_SLIDE_SECONDS, TrailerSet::LAUGH_SECONDS);

// The words and the small figure's laugh are over well before the backdrop's slide.
constexpr float FARM_SECONDS = TrailerHelper::FARM_SLIDE_SECONDS;

// Without a main camera this gives the origin, so the props then stand around the scene's middle.
engine::Vec3 CameraAt() {
    const engine::Camera* camera = engine::Camera::main();
    return camera ? camera->transform().position() : engine::Vec3{};
}

std::string Rounded(float x) { return std::to_string(std::lround(x)); }

}  // namespace

void TrailerSet::EarlyUpdate() {
    if (!helper) return;
    // The helper clears its triggers in its own frame work, after this.
    if (helper->doReruvizuCloseup && closeup) {
        const float x = CameraAt().x;
        // With the camera at x 100 the slide runs from 160 to 125.
        helper->reruvizuStartX = x + CLOSEUP_START_FROM_CAMERA;
        helper->reruvizuEndX = x + CLOSEUP_END_FROM_CAMERA;
        StandAtCamera(*closeup, CLOSEUP_START_FROM_CAMERA, CLOSEUP_HEIGHT_FROM_CAMERA, CLOSEUP_SECONDS,
                      closeupHideAt_);
        engine::Log::Info("TrailerSet: the close-up slides from x " + Rounded(helper->reruvizuStartX) + " to " +
                          Rounded(helper->reruvizuEndX));
    }
    if (helper->doFarmBackground && farm) {
        const float x = CameraAt().x;
        helper->farmStartX = x + FARM_START_FROM_CAMERA;
        helper->farmEndX = x + FARM_END_FROM_CAMERA;
        StandAtCamera(*farm, FARM_START_FROM_CAMERA, FARM_HEIGHT_FROM_CAMERA, FARM_SECONDS, farmHideAt_);
        engine::Log::Info("TrailerSet: the farm slides from x " + Rounded(helper->farmStartX) + " to " +
                          Rounded(helper->farmEndX));
    }
}

void TrailerSet::Update() {
    PutAwayWhenDone(closeup, closeupHideAt_, "close-up");
    PutAwayWhenDone(farm, farmHideAt_, "farm");
}

void TrailerSet::StandAtCamera(engine::Object& prop, float startFromCamera, float heightFromCamera, float hideAfter,
                               double& hideAt) {
    const engine::Vec3 camera = CameraAt();
    // The prop keeps its own z; x and y alone follow the camera.
    const float z = prop.transform().position().z;
    prop.transform().SetPosition({camera.x + startFromCamera, camera.y + heightFromCamera, z});
    prop.SetActive(true);
    // The later time wins, so a replay can lengthen the showing but not cut it short; from -1 the
    // new time is taken.
    hideAt = std::max(hideAt, engine::Time::time() + hideAfter);
}

void TrailerSet::PutAwayWhenDone(const engine::Ref<engine::Object>& prop, double& hideAt, const char* what) {
    if (hideAt < 0 || engine::Time::time() < hideAt) return;
    // Cleared before the prop is checked, so a prop that is gone is not looked at again next
    // frame.
    hideAt = -1;
    if (!prop) return;
    prop->SetActive(false);
    engine::Log::Info(std::string("TrailerSet: the ") + what + " is put away");
}
