#pragma once
// The clocks of the current scene. Game time is scaled; real time is not. Fixed steps of
// FIXED_DELTA seconds of game time run physics; none run at time scale 0, while frame callbacks go on.
//
// Game time also stands still while any TimePause is held. Screens that stop the game hold one
// while they are open rather than setting the time scale, so two of them open at once (or an
// alert over one) never start the clock again while another still wants it stopped.
namespace engine {

class Scene;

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
    // TimePauses held now.
    int pauseRequests = 0;

    // The scale game time runs at: 0 while a pause is held, else timeScale.
    float EffectiveTimeScale() const { return pauseRequests > 0 ? 0.0f : timeScale; }
};

// Static access to the current scene's clock, as game code reads it. Without a scene every value is 0.
class Time {
public:
    static double time();
    static float deltaTime();
    static double realtimeSinceStartup();
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return static_cast<float>(Clock::FIXED_DELTA); }
    // The scale game time runs at now: 0 while a TimePause is held.
    static float timeScale();
    // The scale set with SetTimeScale, whatever pauses are held. Whoever stops the clock by
    // setting the scale keeps this one to put it back.
    static float requestedTimeScale();
    // Negative scales are refused (kept at 0) so the clock never runs backwards.
    static void SetTimeScale(float scale);
    static long long frameCount();
};

// A request that game time stand still, on the current scene's clock. Holding it twice, or
// releasing it when not held, does nothing; it is released when destroyed. Release it while its
// scene lives (a component does so when it is disabled or destroyed). Main thread only.
class TimePause {
public:
    TimePause() = default;
    ~TimePause() { Release(); }
    TimePause(const TimePause&) = delete;
    TimePause& operator=(const TimePause&) = delete;

    void Hold();
    void Release();
    bool IsHeld() const { return scene_ != nullptr; }

private:
    Scene* scene_ = nullptr;
};

}  // namespace engine
