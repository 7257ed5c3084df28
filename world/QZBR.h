#pragma once
// The talking head: a floating head that speaks in speech bubbles and flaps its mouth while the
// bubble's voice blips play. BaseQZBR holds what every head does; the hub's QZBR speaks the lines
// of the current story state a moment after it is switched on, and falls silent when the world
// map's zone panel opens.
#include <string>
#include <vector>

#include "engine/AssetCatalog.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/SpriteRenderer.h"
#include "kit/VoiceManager.h"
#include "shell/Speak.h"

class BaseQZBR : public engine::Component {
public:
    static constexpr engine::Vec3 SPEAK_POSITION{-43, 14.7f, 0};
    static constexpr float MIN_SHUT_TIME = 0.06f;
    static constexpr float MAX_SHUT_TIME = 0.22f;
    static constexpr float MIN_OPEN_TIME = 0.1f;
    static constexpr float MAX_OPEN_TIME = 0.3f;

    // --- Scene-set: the head with its mouth shut (always shown) and the open-mouth overlay.
    engine::Ref<engine::SpriteRenderer> idle;
    engine::Ref<engine::SpriteRenderer> talk;
    // The bubble the head copies for each speech; the registry's bubble when empty.
    engine::Template baseSpeak;

    engine::Ref<Speak> currentSpeak;
    bool isMouthFlapping = false;
    // Game time at which the mouth stops flapping.
    double endMouthFlappingTime = 0;
    // How often it was told to stop.
    int shutUps = 0;

    void Say(const std::string& msg);
    void Say(std::vector<std::string> msgs);
    // A bubble is up and has not finished all its messages.
    bool IsSpeaking() const;
    // Stops the speech and the flapping at once and removes the bubble.
    virtual void ShutUp();
    virtual void FaceLeft();
    virtual void FaceRight();
    bool IsFacingLeft() const;
    // Says the messages in one bubble to the end, then shuts up.
    virtual engine::Routine DoSpeak(std::vector<std::string> msgs);
    virtual VoiceManager::VoiceType GetVoiceType() { return VoiceManager::VoiceType::SENSEI; }
    virtual void UpdateSpeakPosition();

    // The bubble's blip of that length keeps the mouth going that much longer.
    void OnMouthOpen(float length);

protected:
    engine::Routine FlapMouth();

    engine::RoutineHandle speechRoutine_;
    engine::RoutineHandle flapRoutine_;
};

class QZBR : public engine::Singleton<QZBR, engine::SingletonClaim::ON_WAKE, BaseQZBR> {
public:
    // `instance` is the hub's talking head; empty while none exists.
    static constexpr float SPEAK_DELAY = 1.5f;

    // The lines of the story state, after SPEAK_DELAY, unless the zone panel is up by then.
    engine::Routine DoSpeak(std::vector<std::string> msgs) override;

    // It falls silent when the world map's zone menu opens.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Event<>::Id zoneMenuListener_ = 0;
};
