#pragma once
// The clocks of the current scene. Game time is scaled; real time is not. Fixed steps of
// FIXED_DELTA seconds of game time run physics; none run at time scale 0, while frame callbacks go on.
namespace engine {

struct Clock {
    static constexpr double FIXED_DELTA = 0.02;
    // The most real time one frame may take on a real-time host: a long stall (a dragged window, a
    // debugger) is taken as this much, so game time never leaps.
    static constexpr double MAX_FRAME_DELTA = 1.0 / 3.0;

    double time = 0;                 // game seconds since start
    double deltaTime = 0;            // game seconds this frame
    double realtimeSinceStartup = 0; // real seconds since start
    double unscaledDeltaTime = 0;    // real seconds this frame
    double fixedTime = 0;            // game time of the last fixed step
    double fixedAccumulator = 0;
    float timeScale = 1;
    long long frameCount = 0;
    bool inFixedStep = false;
};

// Static access to the current scene's clock, as game code reads it. Without a scene every value is 0.
class Time {
public:
    static double time();
    static float deltaTime();
    static double realtimeSinceStartup();
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return static_cast<float>(Clock::FIXED_DELTA); }
    static float timeScale();
    // Negative scales are refused (kept at 0) so the clock never runs backwards.
    static void SetTimeScale(float scale);
    static long long frameCount();
};

}  // namespace engine
