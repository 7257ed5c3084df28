/*
 * Looks up the current scene's clock on each call, so readings follow a change of scene. Without a
 * scene, times and the frame count read 0 and both scales read 1. A TimePause instead keeps the
 * scene it was held on, so its release lowers the same count it raised.
 */
#include "engine/Time.h"

#include "engine/Scene.h"

namespace engine {
namespace {
const Clock* C() {
    Scene* s = Scene::Current();
    return s ? &s->clock() : nullptr;
}
}  // namespace

double Time::time() { return C() ? C()->time : 0; }
float Time::deltaTime() {
    if (!C()) return 0;
    return static_cast<float>(C()->inFixedStep ? Clock::FIXED_DELTA : C()->deltaTime);
}
double Time::realtimeSinceStartup() { return C() ? C()->realtimeSinceStartup : 0; }
float Time::unscaledDeltaTime() { return C() ? static_cast<float>(C()->unscaledDeltaTime) : 0; }
float Time::timeScale() { return C() ? C()->EffectiveTimeScale() : 1; }
float Time::requestedTimeScale() { return C() ? C()->timeScale : 1; }
void Time::SetTimeScale(float scale) {
    // The comparison also turns NaN into 0.
    if (Scene* s = Scene::Current()) s->clock().timeScale = scale > 0 ? scale : 0;
}
long long Time::frameCount() { return C() ? C()->frameCount : 0; }

void TimePause::Hold() {
    if (scene_) return;
    // With no current scene this stays unheld, so a later Hold can still take effect.
    scene_ = Scene::Current();
    if (scene_) ++scene_->clock().pauseRequests;
}

void TimePause::Release() {
    if (!scene_) return;
    if (scene_->clock().pauseRequests > 0) --scene_->clock().pauseRequests;
    scene_ = nullptr;
}

}  // namespace engine
