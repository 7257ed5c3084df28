#pragma once
// A one-second power-up pose that raises the fighter's soul-fist level by one; the fighter's own
// soul-fist operation does the real work.
#include <string>

#include "fighters/Animation.h"
#include "fighters/Character.h"
#include "statemachine/SpecialMoves.h"
#include "statemachine/State.h"

template <typename T>
class SoulFist : public State<T> {
public:
    // Stamina per second per active soul-fist level: the fighter's drain, which the machines'
    // entry conditions also read.
    static constexpr float STAMINA_DRAIN = Character::SOUL_FIST_STAMINA_DRAIN;
    // The level rises once the pose has lasted longer than this.
    static constexpr float POSE_TIME = 1;

    SoulFist() = default;

    std::string ToString() const override { return "SoulFist"; }

    void Start(T& source) override {
        source.Play(Animation::POWER_UP);
        isDone = false;
        startTime = SpecialMoves::Now();
        auto& voice = source.voice;
        switch (source.activeSoulFistLevel) {
            case 0: source.PlayVoiceSound(voice.soulFist1); break;
            case 1: source.PlayVoiceSound(voice.soulFist2); break;
            case 2: source.PlayVoiceSound(voice.soulFist3); break;
            case 3: source.PlayVoiceSound(voice.soulFist4); break;
            default: break;
        }
    }

    bool IsDone(const T& /*source*/) const override { return isDone; }

    bool isDone = false;
    float startTime = 0;

protected:
    // Acts once per activation, even if the machine stays on after the state is done.
    void Perform(T& source) override {
        if (isDone || !(SpecialMoves::Now() > startTime + POSE_TIME)) return;
        source.IncreaseSoulFist();
        isDone = true;
    }
};
