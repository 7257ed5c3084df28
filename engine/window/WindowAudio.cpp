/*
 * Mixes the clips a scene is sounding into stereo float samples and hands them to an SDL device in
 * push mode, one block per frame. Open has to succeed first: it settles the device rate that clip
 * conversion, block length and clip positions are all computed from. QueueFrame then walks the
 * scene's audio sources, fetches each voice's samples from a cache filled on first use, adds them
 * into a shared mix buffer and queues the result.
 */
#include "engine/window/WindowAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {
namespace {

constexpr int CHANNELS = 2;
// More queued than this and the device has fallen behind (a stall): what is queued is dropped so
// the sound does not lag the picture.
constexpr double MAX_QUEUED_SECONDS = 0.25;

// Checks whole path parts, so "a..b" passes while "x/../y" is refused.
bool SafeAssetName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    for (const auto& part : std::filesystem::path(name)) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

WindowAudio::~WindowAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
}

bool WindowAudio::Open(std::string& error) {
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = CHANNELS;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // Only the rate may differ from the request; SDL converts format and channel count itself, so
    // the mixer can rely on stereo floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        error = SDL_GetError();
        return false;
    }
    rate_ = have.freq;
    // SDL opens a device paused; without this the queue would fill and nothing would be heard.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

// Failures are cached as null too, so a missing or unreadable file is looked for once, not every
// frame. The returned pointer stays valid as the map grows, since each entry owns its samples on
// the heap.
const WindowAudio::Samples* WindowAudio::ClipSamples(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    std::unique_ptr<Samples> samples;
    const std::string path = Assets::Root() + "/" + name + ".wav";
    std::error_code ec;
    if (SafeAssetName(name) && std::filesystem::is_regular_file(path, ec)) {
        SDL_AudioSpec format{};
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        if (SDL_LoadWAV(path.c_str(), &format, &buffer, &length)) {
            SDL_AudioCVT cvt;
            if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_F32SYS, CHANNELS, rate_) >= 0) {
                // SDL converts in place, so the buffer needs room for the largest intermediate
                // size, len_mult times the input.
                std::vector<Uint8> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult));
                std::copy(buffer, buffer + length, work.begin());
                cvt.buf = work.data();
                cvt.len = static_cast<int>(length);
                if (SDL_ConvertAudio(&cvt) == 0) {
                    samples = std::make_unique<Samples>();
                    const std::size_t count = static_cast<std::size_t>(cvt.len_cvt) / sizeof(float);
                    samples->data.resize(count);
                    std::memcpy(samples->data.data(), work.data(), count * sizeof(float));
                    samples->frames = static_cast<long long>(count / CHANNELS);
                }
            }
            SDL_FreeWAV(buffer);
        }
        if (!samples) Log::Error("WindowHost: cannot read the sound " + path + ": " + SDL_GetError());
    }
    return (clips_[name] = std::move(samples)).get();
}

void WindowAudio::QueueFrame(const Scene& scene, double realDelta) {
    // Written as a negated comparison so that a NaN delta is refused as well.
    if (!device_ || !(realDelta > 0)) return;
    // At 48000 Hz the limit is 0.25 * 48000 * 2 * 4 = 96000 bytes.
    if (static_cast<double>(SDL_GetQueuedAudioSize(device_)) > MAX_QUEUED_SECONDS * rate_ * CHANNELS * sizeof(float)) {
        SDL_ClearQueuedAudio(device_);
    }
    // The fraction of a sample frame is carried over, so rounding does not add up to drift:
    // 0.01671 s at 48000 Hz is 802.08, which queues 802 and carries 0.08.
    const double exact = realDelta * rate_ + carry_;
    const auto frames = static_cast<long long>(exact);
    carry_ = exact - static_cast<double>(frames);
    if (frames <= 0) return;
    mix_.assign(static_cast<std::size_t>(frames) * CHANNELS, 0.0f);

    const float master = AudioSettings::MasterGain();
    bool any = false;
    // The scene keeps its audio sources in a list of their own: no search of every component.
    for (const AudioSource* source : scene.FindComponents<AudioSource>()) {
        const float groupGain = source->outputAudioMixerGroup ? source->outputAudioMixerGroup->Gain() : 1;
        const double pitch = source->pitch();
        for (const AudioSource::SoundingClip& voice : source->Sounding()) {
            if (!voice.clip) continue;
            const Samples* samples = ClipSamples(voice.clip->name);
            if (!samples || samples->frames == 0) continue;
            const float gain = voice.volume * groupGain * master;
            if (!(gain > 0)) continue;
            const bool loops = source->loop && !voice.oneShot;
            // The clip's own length wins over the file's: a loop wraps there, and a file that is
            // shorter leaves silence up to that point.
            const double length = voice.clip->length > 0 ? voice.clip->length : static_cast<double>(samples->frames) / rate_;
            // The position now is where this frame ended; the frame played the stretch before it.
            const double start = voice.position - realDelta * pitch;
            for (long long i = 0; i < frames; ++i) {
                double t = start + static_cast<double>(i) / rate_ * pitch;
                if (loops) {
                    t = std::fmod(t, length);
                    // fmod keeps the sign of its input: -0.01 in a 2 s loop becomes 1.99.
                    if (t < 0) t += length;
                } else if (t < 0 || t >= length) {
                    // A voice that began during the frame has a negative start, so its first
                    // samples stay silent until t reaches 0.
                    continue;
                }
                // Takes the sample at or before t, without interpolation; at pitch 2 every second
                // one is skipped.
                const auto index = static_cast<long long>(t * rate_);
                if (index < 0 || index >= samples->frames) continue;
                mix_[static_cast<std::size_t>(i) * 2] += samples->data[static_cast<std::size_t>(index) * 2] * gain;
                mix_[static_cast<std::size_t>(i) * 2 + 1] += samples->data[static_cast<std::size_t>(index) * 2 + 1] * gain;
            }
            any = true;
        }
    }
    if (any) {
        // Clamped only after all voices are summed, since overlapping ones can exceed full scale.
        for (float& s : mix_) s = std::clamp(s, -1.0f, 1.0f);
    }
    // Silence is queued too, so a clip that starts later starts in time.
    SDL_QueueAudio(device_, mix_.data(), static_cast<Uint32>(mix_.size() * sizeof(float)));
}

}  // namespace engine
