#pragma once
// A scripted moment in place of fighting: the fighter holds a pose (and, once it has played
// through, a second pose) while a speech bubble says a list of lines, then optionally a closing
// pose. The speech runs on its own: a speech that ends during the first pose skips the second.
// An enemy's health bars are hidden while the state runs and shown again when it is left.
//
// Its name is behaviour: the machines and the frame step know it as "PlayAndSay".
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "shell/Speak.h"
#include "statemachine/State.h"
#include "statemachine/Struggle.h"

template <typename T>
class PlayAndSay : public State<T> {
public:
    enum class WhatWeUpTo { START_ANIM = 0, DURATION_ANIM = 1, FINISH_ANIM = 2 };

    PlayAndSay(std::string startAnim, std::vector<std::string> speech)
        : PlayAndSay(std::move(startAnim), std::move(speech), false) {}
    PlayAndSay(std::string startAnim, std::vector<std::string> speech, bool isLaughter)
        : PlayAndSay(std::move(startAnim), std::nullopt, std::nullopt, std::move(speech)) {
        this->isLaughter = isLaughter;
    }
    PlayAndSay(std::string startAnim, std::optional<std::string> durationAnim, std::optional<std::string> finishAnim,
               std::vector<std::string> speech)
        : PlayAndSay(std::move(startAnim), std::move(durationAnim), std::move(finishAnim), 0, 0, std::move(speech)) {}
    PlayAndSay(std::string startAnim, std::optional<std::string> durationAnim, std::optional<std::string> finishAnim,
               float startAnimDuration, float finishAnimDuration, std::vector<std::string> speech)
        : startAnim(std::move(startAnim)),
          durationAnim(std::move(durationAnim)),
          finishAnim(std::move(finishAnim)),
          speech(std::move(speech)),
          startAnimDuration(startAnimDuration),
          finishAnimDuration(finishAnimDuration) {}

    std::string ToString() const override { return "PlayAndSay"; }

    void Start(T& source) override {
        if constexpr (struggle::HasHealthBars<T>) source.SetHealthBarsActive(false);
        source.Play(startAnim);
        whatWeUpTo = WhatWeUpTo::START_ANIM;
        speak = Speak::Instantiate(source, false);
        speaking = true;
        if (speak) {
            // Set before the first blip, so a laugh laughs from its first letter.
            speak->isLaughter = isLaughter;
            speak->InstantSpeak(speech, false, source.voiceType);
        }
        done = false;
        animStartTime = Now();
    }

    void CleanUp(T& source) override {
        DestroyBubble();
        if constexpr (struggle::HasHealthBars<T>) source.SetHealthBarsActive(true);
    }

    bool IsDone(const T& /*source*/) const override { return done; }

    // The bubble while it is open, else none.
    Speak* GetSpeak() const { return speak.get(); }

    const std::string startAnim;
    const std::optional<std::string> durationAnim;
    const std::optional<std::string> finishAnim;
    const std::vector<std::string> speech;
    const float startAnimDuration;
    const float finishAnimDuration;
    bool isLaughter = false;
    WhatWeUpTo whatWeUpTo = WhatWeUpTo::START_ANIM;
    bool done = false;
    float animStartTime = 0;

protected:
    void Perform(T& source) override {
        const float now = Now();
        if (whatWeUpTo == WhatWeUpTo::START_ANIM && durationAnim && source.IsAnimTime(1) &&
            now > animStartTime + startAnimDuration) {
            source.Play(*durationAnim);
            whatWeUpTo = WhatWeUpTo::DURATION_ANIM;
            animStartTime = now;
        }
        // A bubble that could not be made, or went with its speaker, has nothing more to say.
        if (speaking && (!speak || speak->IsDone())) {
            DestroyBubble();
            if (finishAnim) {
                source.Play(*finishAnim);
                animStartTime = now;
                whatWeUpTo = WhatWeUpTo::FINISH_ANIM;
            } else {
                done = true;
            }
        }
        if (whatWeUpTo == WhatWeUpTo::FINISH_ANIM && source.IsAnimTime(1) && now > animStartTime + finishAnimDuration) {
            done = true;
        }
    }

private:
    static float Now() { return static_cast<float>(engine::Time::time()); }

    void DestroyBubble() {
        if (Speak* open = speak.get()) open->scene().Destroy(&open->object());
        speak = nullptr;
        speaking = false;
    }

    engine::Ref<Speak> speak;
    // The speech of this activation is still running.
    bool speaking = false;
};
