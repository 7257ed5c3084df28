#pragma once
// A fighter that has hidden its strength shows it: it crouches into the power-up pose, bursts out
// with a flash, a shout and its true power, blows a sufficiently weaker opponent back while the
// burst lasts, and settles. The opponent is the one its kiai would act on, found at the start.
//
// Its name is behaviour: the machines know it as "RevealPower". The power change stays when the
// state is left.
#include <string>

#include "engine/Ref.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "fighters/FighterWorld.h"
#include "records/Achievements.h"
#include "records/Stages.h"
#include "shell/AchievementEvents.h"
#include "shell/Prefabs.h"
#include "shell/ScrollingRichText.h"
#include "statemachine/Kiai.h"
#include "statemachine/PowerBlowBack.h"
#include "statemachine/PoweringUpBase.h"
#include "statemachine/PoseStates.h"
#include "statemachine/State.h"

template <typename T>
class RevealPower : public State<T> {
public:
    enum class RevealState { PREFLASH = 0, MIDFLASH = 1, POSTFLASH = 2, DONESKIES = 3 };

    static constexpr float PRE_FLASH_TIME = 1.5f;
    static constexpr float MID_FLASH_TIME = 1.5f;
    static constexpr float POST_FLASH_TIME = 1.0f;
    static constexpr float BURST_FLASH = 0.2f;
    static constexpr int SHOUT_SIZE = 32;
    static inline const std::string SHOUT = "HAAA!!!";

    // All phase times are measured from here.
    float startTime = 0;
    RevealState state = RevealState::PREFLASH;
    engine::Ref<Character> enemy;

    std::string ToString() const override { return "RevealPower"; }

    void Start(T& source) override {
        source.Play(PoweringUpBase::POWER_UP_ANIM);
        startTime = Now();
        state = RevealState::PREFLASH;
        enemy = Kiai<T>::GetOtherParty(source);
    }

    void CleanUp(T& source) override {
        if (source.haaaText) source.haaaText->ClearText();
    }

    bool IsDone(const T& /*source*/) const override { return state == RevealState::DONESKIES; }

    // One physics step of the burst's push on c.
    static void BlowBackEnemyBasedOnAbsoluteBreakpoints(T& source, Character& c) { PowerBlowBack::Push(source, c); }

protected:
    void Perform(T& source) override {
        const float now = Now();
        if (state == RevealState::PREFLASH) {
            if (now > startTime + PRE_FLASH_TIME) Burst(source);
        } else if (state == RevealState::MIDFLASH) {
            if (now > startTime + PRE_FLASH_TIME + MID_FLASH_TIME) {
                source.Play(PoweringUpBase::POWER_UP_ANIM);
                if (source.haaaText) source.haaaText->ScrollTextAway(PoweringUpBase::HAAA_TEXT_SPEED);
                state = RevealState::POSTFLASH;
                if (Character* other = enemy.get(); other && other->IsAnimPlaying(Animation::HURT)) {
                    other->Play(IdleState<T>::EXHAUSTED_ANIM);
                }
            }
        } else if (state == RevealState::POSTFLASH) {
            if (now > startTime + PRE_FLASH_TIME + MID_FLASH_TIME + POST_FLASH_TIME) state = RevealState::DONESKIES;
        }
    }

    void FixedPerform(T& source) override {
        if (state != RevealState::MIDFLASH) return;
        if (Character* other = enemy.get()) BlowBackEnemyBasedOnAbsoluteBreakpoints(source, *other);
    }

private:
    static float Now() { return static_cast<float>(engine::Time::time()); }

    void Burst(T& source) {
        source.Play(PoweringUpBase::HIGH_POWER_UP_ANIM);
        source.Flash(BURST_FLASH);
        if (source.haaaText) {
            source.haaaText->ClearText();
            source.haaaText->AddCharacter(SHOUT, PoweringUpBase::HaColorText(), SHOUT_SIZE);
        }
        source.PlayVoiceSound(source.voice.bigHa);
        if (const Prefabs* prefabs = Prefabs::instance) source.PlaySound(prefabs->kiaiSound, 1, 1);
        state = RevealState::MIDFLASH;
        source.powerLevel = source.basePowerLevel;
        source.SpawnDustBlowRing();
        if (FighterWorld::current && FighterWorld::current->IsStage(CombatZone::MASH_CITY, 0, 0)) {
            AchievementEvents::onEarned(Achievement::VOZADUZA_REVEAL);
        }
    }
};
