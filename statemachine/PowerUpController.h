#pragma once
// The effect controller of one power-up step: a small object the power-up state starts when its
// step begins, feeds with the step's progress every frame and cleans up when the step ends. The
// base runs timed actions (seconds after the step began) and progress actions (shares of the
// step's power range), at most one of each per frame, in the order they were registered.
//
// Controllers belong to the step records of a chain, and the records are shared by every state
// built over that chain, so Start resets the per-run fields each time its step begins.
//
// Generic over the fighter base F the controllers act on: Character for the game's fighters
// (PowerUpController), the fighter itself for a family of fighters outside Character.
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Decimal.h"
#include "engine/Time.h"
#include "fighters/Character.h"
#include "fighters/Player.h"
#include "kit/Voice.h"
#include "shell/Game.h"
#include "statemachine/PlayerOf.h"

// The fighter base the power-up steps act on for fighters of type T: Character for every fighter
// derived from it, else T itself.
template <typename T>
struct PowerUpFighterOf {
    using Type = std::conditional_t<std::is_base_of_v<Character, T>, Character, T>;
};
template <typename T>
using PowerUpFighter = typename PowerUpFighterOf<T>::Type;

// What every power-up step and state shares whatever its fighter type: the game clock, the
// screen shake and what it asks of the game above the fighters.
class PowerUpControllerBase {
public:
    static void AddAchievement(Player::Achievement achievement) { Player::AwardAchievement(achievement); }
    static float Now() { return static_cast<float>(engine::Time::time()); }
    static void Screenshake(float duration, float magnitude) {
        if (Game::instance) Game::instance->Screenshake(duration, magnitude);
    }
    static void StopScreenshake() {
        if (Game::instance) Game::instance->StopScreenshake();
    }

    // The fighter is the scene's player.
    template <typename F>
    static bool IsScenePlayer(const F& source) {
        using ThePlayer = playerof::PlayerType<F>;
        if constexpr (std::is_base_of_v<F, ThePlayer>) {
            const ThePlayer* player = ThePlayer::instance;
            return player && static_cast<const F*>(player) == &source;
        } else {
            return false;
        }
    }
};

template <typename F>
class BasicPowerUpController : public PowerUpControllerBase {
public:
    // (the fighter, the end power of the step, the shout the power-up state chose for a
    // transformation step or none).
    using Action = std::function<void(F& source, const engine::Decimal& power, const Voice::Sound* desiredHaSound)>;

    BasicPowerUpController() = default;
    BasicPowerUpController(const BasicPowerUpController&) = delete;
    BasicPowerUpController& operator=(const BasicPowerUpController&) = delete;
    virtual ~BasicPowerUpController() = default;

    // Timed actions in firing order, with their seconds after the step's start.
    std::vector<Action> timeTriggerActions;
    std::vector<float> timeTriggerTimes;
    // Progress actions in firing order, with the step progress (0 to 1) each waits for.
    std::vector<Action> progressTriggerActions;
    std::vector<float> progressTriggerTimes;
    std::size_t nextTimeTriggerIdx = 0;
    std::size_t nextProgressTriggerIdx = 0;
    // The game time at which the step started.
    float startTime = 0;

    // Resets the run and starts the derived controller's effect.
    void Start(F& source) {
        nextTimeTriggerIdx = 0;
        nextProgressTriggerIdx = 0;
        startTime = Now();
        _Start(source);
    }

    // Fires at most one due timed action and one reached progress action, then the derived
    // controller's frame. Two actions registered for one time fire on two consecutive frames.
    void Perform(F& source, float progress, const engine::Decimal& endPower, const Voice::Sound* desiredHaSound) {
        if (nextTimeTriggerIdx < timeTriggerActions.size() &&
            Now() >= startTime + timeTriggerTimes[nextTimeTriggerIdx]) {
            // The index moves first, so an action that restarts the controller is not undone.
            const Action& action = timeTriggerActions[nextTimeTriggerIdx++];
            action(source, endPower, desiredHaSound);
        }
        if (nextProgressTriggerIdx < progressTriggerActions.size() &&
            progress >= progressTriggerTimes[nextProgressTriggerIdx]) {
            const Action& action = progressTriggerActions[nextProgressTriggerIdx++];
            action(source, endPower, desiredHaSound);
        }
        _Perform(source, progress);
    }

    // Run when the step ends, or when the power-up state is left during the step.
    virtual void CleanUp(F& source) = 0;

    // Every timed action has fired (or there are none); progress actions do not count.
    bool IsDone(const F& /*source*/) const { return nextTimeTriggerIdx >= timeTriggerActions.size(); }

    // Registration order is firing order: register in ascending time (or progress).
    void RegisterTimeTrigger(float time, Action action) {
        timeTriggerTimes.push_back(time);
        timeTriggerActions.push_back(std::move(action));
    }
    void RegisterProgressTrigger(float progress, Action action) {
        progressTriggerTimes.push_back(progress);
        progressTriggerActions.push_back(std::move(action));
    }

protected:
    virtual void _Start(F& source) = 0;
    virtual void _Perform(F& source, float progress) = 0;
};

using PowerUpController = BasicPowerUpController<Character>;
