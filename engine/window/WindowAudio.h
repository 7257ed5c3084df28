#pragma once
// The window host's sound (window host only). Playback stays simulated on the clock (engine/Audio);
// after each frame this queues to the sound device what the frame's sounding clips played, from
// each clip's WAV file under the asset folder ("<clip name>.wav"). A clip without a file is
// silent. The audio lags the frame by one frame and the device's buffer.
#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scene;

class WindowAudio {
public:
    WindowAudio() = default;
    ~WindowAudio();
    WindowAudio(const WindowAudio&) = delete;
    WindowAudio& operator=(const WindowAudio&) = delete;

    // Opens the default device; false with the reason when there is none.
    bool Open(std::string& error);
    // Queues the sound of the frame that just ran, realDelta seconds long.
    void QueueFrame(const Scene& scene, double realDelta);

    int sampleRate() const { return rate_; }

private:
    // A clip's samples, stereo interleaved, at the device's rate.
    struct Samples {
        std::vector<float> data;
        long long frames = 0;
    };
    const Samples* ClipSamples(const std::string& name);

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 48000;
    double carry_ = 0;
    std::vector<float> mix_;
    std::unordered_map<std::string, std::unique_ptr<Samples>> clips_;
};

}  // namespace engine
