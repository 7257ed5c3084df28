#pragma once
// The companion in the hub, a small talking upgrade machine. It murmurs the second time the
// player walks up to it; talking to it then plays its malfunction (it stutters over its name, the
// frame rate drops, it screams and sparks, the screen goes black with an error, it is wheeled away
// and back) and sends the MET_RIRA flag; the next talk is its introduction, after which it sells
// upgrades (its B button opens the upgrade panel) and comments once on each of a set of
// meditation counts. Its eyes follow the player.
//
// The malfunction changes the frame rate, pauses the player, hides the UI, blacks the screen and
// stops the camera following; all of it is given back also when the routine is stopped early (the
// companion switched off or destroyed), and the companion can then be talked to again.
// Main thread only.
#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "shell/TriggerZone.h"

class Interactive;
class Speak;
namespace engine {
class Object;
}

class Rira : public engine::Component {
public:
    enum class RiraState { NOT_MET = 0, SAID_HMMMM = 1, EXPLODEDED_REINTRODUCE = 2, NORMAL = 3 };

    static inline engine::Ref<Rira> instance;

    static constexpr float EYE_RANGE = 30;
    // Camera pan towards the companion, units per second of game time.
    static constexpr float CAMERA_PAN_SPEED = 30;
    static constexpr float WHEEL_DISTANCE = 100;
    static constexpr float WHEEL_SECONDS = 3;
    static constexpr float FLAG_RETRY_SECONDS = 3;
    static constexpr int STUTTER_FRAME_RATE = 13;
    static constexpr int BROKEN_FRAME_RATE = 4;
    static constexpr const char* ERROR_SCREEN_TEXT = "ERROR 500\r\n\r\nPlease stand by.";

    // --- Scene references.
    engine::Ref<engine::SpriteRenderer> riraSprite;
    // Looking far left, left, right, far right.
    std::array<engine::SpritePtr, 4> baseSprites{};
    engine::SpritePtr cuteSprite, screamSprite;
    engine::Ref<engine::Object> talkAnim;
    engine::Ref<engine::Object> sparksHolder;
    engine::Ref<Speak> speakStandard, speakTopLeft, speakBottomRight, speakTopRight;
    engine::Ref<engine::AudioSource> repeatingSound, droningSound, sparkingSound, wheelingSound;
    engine::AudioClipPtr swingSoung, hitSound, hurtSound, lightsOnOffSound;
    engine::Ref<engine::Object> riraUpgradePanel;
    engine::Ref<Interactive> interactive;
    engine::Ref<TriggerZone> triggerZone;

    // --- State.
    bool dying = false;
    double beCuteUntil = 0;
    int timesPlayerWalkedPast = 0;
    RiraState riraState = RiraState::NOT_MET;
    int lastPlayerMeditations = 0;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The A button: the malfunction after the murmur, else the introduction.
    void Talk();
    // The B button: opens the upgrade panel.
    void Upgrade();
    // Says the line of an upgrade just bought (after what it is saying, if it talks); a line with
    // "^_^" shows the cute face 4 s as it is said.
    void TalkAfterUpgradePurchased(const std::string& msg);
    // Sets the state and rebuilds the button overlay for it.
    void UpdateRiraState(RiraState state);
    // Says the line for the meditations since meeting the player, if that count has one.
    void TalkAfterPlayerMeditates();
    // The comment on the n-th meditation since meeting the player; none for most counts.
    static std::optional<std::string> MeditationLine(int n);
    // A routine of the companion's is running (its talk, murmur, malfunction or introduction).
    bool IsBusy() const { return routine_.IsRunning(); }

private:
    void OnPlayerEnteredZone();
    void StartTalking(engine::Routine routine);
    // Says the line now, or once what it is saying (and the lines before it) is done.
    void SayLine(std::string line);
    void BeCuteFor(double seconds);
    void SendMetFlag(bool isRetry);
    engine::Routine DoSpeak(std::vector<std::string> texts);
    engine::Routine SayHmmmm();
    engine::Routine MoveCamera(float startX, float endX);
    engine::Routine Wheel(float fromX, float toX);
    engine::Routine DoGlitchIntroduction();
    engine::Routine DoPostGlitchIntroduction();

    engine::RoutineHandle routine_;
    std::deque<std::string> waitingLines_;
    TriggerZone::SubscriberId zoneSubscription_ = 0;
};
