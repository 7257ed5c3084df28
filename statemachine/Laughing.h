#pragma once
// Keeps a fighter laughing out loud: a laugh sound, a pause as long as one drawn laugh and a
// little more, and again. It never reports done; the machine leaves it by its transitions.
//
// Its name is behaviour: the machines know it as "Laughing".
#include <string>

#include "engine/Random.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "statemachine/State.h"

template <typename T>
class Laughing : public State<T> {
public:
    static inline const std::string ANIM = Animation::LAUGHING;
    // Between passes of a voice that has no laugh to measure (and nothing is played).
    static constexpr float SILENT_PAUSE = 1;
    static constexpr float EXTRA_PAUSE_MIN = 0.1f;
    static constexpr float EXTRA_PAUSE_MAX = 0.35f;

    // Game time of the next laugh sound; 0 laughs in the first frame.
    float nextLaugh = 0;

    std::string ToString() const override { return "Laughing"; }
    void Start(T& source) override {
        nextLaugh = 0;
        source.Play(ANIM);
    }

protected:
    void Perform(T& source) override {
        const float now = static_cast<float>(engine::Time::time());
        if (now < nextLaugh) return;
        const auto drawn = source.voice.laughter.GetRandom();
        if (!drawn) {
            nextLaugh = now + SILENT_PAUSE;
            return;
        }
        // The pause follows the drawn variant; the voice picks its own one to play.
        nextLaugh = now + drawn->length + engine::Random::Range(EXTRA_PAUSE_MIN, EXTRA_PAUSE_MAX);
        source.PlayVoiceSound(source.voice.laughter);
    }
};
