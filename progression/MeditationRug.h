#pragma once
// The meditation rug in the hub: its menu offers a meditation (the server ends the run and turns
// its unrealised wisdom into nuggets of wisdom) or a power nap (health, ki and stamina refilled,
// the invigoration raised). Both play the wake-up: the screen fades to black, the server call
// runs, the screen stays black at least 3 s, the player lies on the rug, stands up and shouts or
// says something.
//
// The wait for the server is bounded: a call with no answer after WAKE_UP_TIME_LIMIT seconds of
// real time is taken as failed, so the screen always comes back. Main thread only.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"

class Blockade;
class Interactive;
namespace engine {
class Object;
}

class MeditationRug : public engine::Component {
public:
    static inline engine::Ref<MeditationRug> instance;
    static constexpr double MINIMUM_WISDOM = 3;
    // Each power nap of the run adds this much per cent to a meditation's gain.
    static constexpr double NAP_GAIN_PERCENT = 6.25;
    static constexpr int MAX_POWER_NAPS = 4;
    // The least time the screen stays black, from the call (game time).
    static constexpr float MINIMUM_BLACK_SECONDS = 3;
    // The longest wait for the server's answer (real time) before the run counts it as failed.
    static constexpr double WAKE_UP_TIME_LIMIT = 30;
    // Local x of the meditate buttons with the power-nap button beside them.
    static constexpr float MEDITATE_BUTTONS_SHIFT = 50.8f;

    // --- Scene references.
    engine::Ref<engine::Object> canvas;
    engine::Ref<engine::Object> cantMeditateCover;
    engine::Ref<engine::Object> lyingDownAnchor;
    engine::Ref<engine::Text> nuggetGainLabel;
    engine::Ref<Blockade> blockade;
    engine::Ref<engine::Object> meditateButton;
    engine::Ref<engine::Object> meditateDisabledButton;
    engine::Ref<engine::Object> powerNapButton;
    engine::Ref<Interactive> interactive;

    // --- One wake-up run.
    bool isPowerNap = false;
    bool isDone = false;
    bool isError = false;
    engine::Vec3 origPosition;
    double waitStartTime = 0;
    float pauseTimes = 0;
    std::optional<std::string> postMeditateMsg;
    bool superInvigorated = false;
    bool running = false;

    void Start() override;
    void OnDestroy() override;

    void OpenMenu();
    bool CanMeditate() const;
    void Meditate();
    void PowerNap();
    void Close();

    // The whole nuggets a meditation would give now.
    static double NuggetGain();
    // What the player says after a nap at this invigoration, and the shout with its colour and
    // size (and shake; 0 for none).
    struct Shout {
        std::string message;
        std::string shout;
        std::string color;
        int size = 36;
        float shake = 0;
        bool super = false;
    };
    static Shout InvigorationShout(int invigoration);

private:
    void StartWakeUp(bool powerNap);
    engine::Routine WakeUp();
    void SetOverlayEnabled(bool enabled);
    void SpeakNow(const std::string& message);

    // Where the player hung before he lay down.
    engine::Ref<engine::Object> origParent_;
};
