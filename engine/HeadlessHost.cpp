/*
 * Drives a scene frame by frame, with every way of running going through RunFrame.
 */
#include "engine/HeadlessHost.h"

#include <cmath>

#include "engine/Input.h"

namespace engine {

HeadlessHost::HeadlessHost(Scene& scene, double frameStep) : scene_(scene), step_(frameStep) { Input::Reset(); }

void HeadlessHost::RunFrame() {
    // The hook runs before BeginFrame, so events it writes already count in this frame.
    if (beforeFrame) beforeFrame(scene_.clock().frameCount + 1);
    Input::BeginFrame();
    scene_.Step(step_);
}

void HeadlessHost::RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame();
}

void HeadlessHost::RunSeconds(double seconds) {
    // The small subtraction keeps a rounding error just above a whole quotient from costing an
    // extra frame.
    const int frames = static_cast<int>(std::ceil(seconds / step_ - 1e-9));
    RunFrames(frames);
}

bool HeadlessHost::RunUntil(const std::function<bool()>& predicate, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        RunFrame();
        if (predicate()) return true;
    }
    return predicate();
}

}  // namespace engine
