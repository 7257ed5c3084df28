#pragma once
// Runs the scene without a window: a fixed real-time step per frame, as fast as it can.
// Input for each frame is written by the beforeFrame hook (tests script it there) as engine::Input
// events; before each frame the host latches them, and the scene's frame sends the pointer events
// they make.
#include <functional>

#include "engine/Scene.h"

namespace engine {

class HeadlessHost {
public:
    // A new host starts with nothing held: the process-wide input is reset.
    explicit HeadlessHost(Scene& scene, double frameStep = 1.0 / 60.0);

    double frameStep() const { return step_; }
    void SetFrameStep(double step) { step_ = step; }

    // Called before every frame with the number the frame will have.
    std::function<void(long long frame)> beforeFrame;

    void RunFrame();
    void RunFrames(int count);
    // Runs frames until at least this much real time has passed.
    void RunSeconds(double seconds);
    // Runs frames until the predicate holds (checked after each frame) or maxFrames ran;
    // returns whether it held.
    bool RunUntil(const std::function<bool()>& predicate, int maxFrames);

private:
    Scene& scene_;
    double step_;
};

}  // namespace engine
