#pragma once
// Conditions on the player's controls and on the fighter's requested movement. The input ones
// read the input handler's history, so a fighter steered by keys (the keypad enemy too) can use
// them; only the player gives the A, B and X buttons up to an interactive object it stands at.
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "fighters/Player.h"
#include "kit/InputState.h"
#include "kit/TapHandler.h"
#include "statemachine/Condition.h"

namespace inputconditions {

// True when the fighter is the scene's player and stands in at least one interactive zone. A
// fighter type counts as the player's when it has the zone list; every other (an enemy) is never
// held back.
template <typename T>
bool IsAtInteractive(const T& source) {
    if constexpr (requires { source.activeInteractiveZones.empty(); }) {
        return T::instance == &source && !source.activeInteractiveZones.empty();
    } else {
        static_assert(!std::is_base_of_v<Player, T>,
                      "the player's buttons give way to interactive objects: Player needs activeInteractiveZones");
        return false;
    }
}

}  // namespace inputconditions

// A sequence of controls was just pressed (TapHandler::IsKeyCombo). A window of 0 or less means
// the handler's default of 0.3 s.
template <typename T>
class DidCombo : public Condition<T> {
public:
    DidCombo(float timeBetweenButtons, std::vector<TapHandler::KeyGetter> keyGetters)
        : timeBetweenButtons(timeBetweenButtons), keyGetters(std::move(keyGetters)) {}
    explicit DidCombo(std::vector<TapHandler::KeyGetter> keyGetters) : DidCombo(0, std::move(keyGetters)) {}
    std::string ToString() const override { return "DidCombo"; }
    bool IsMet(T& source) const override {
        if (inputconditions::IsAtInteractive(source)) return false;
        return timeBetweenButtons > 0 ? TapHandler::IsKeyCombo(timeBetweenButtons, keyGetters)
                                      : TapHandler::IsKeyCombo(keyGetters);
    }

    const float timeBetweenButtons;
    const std::vector<TapHandler::KeyGetter> keyGetters;
};

// A control is in the given state in the newest input frame. While the player stands at an
// interactive object, that object owns A, B and X: their PRESS and DOWN do not count (NONE and
// RELEASE still do).
template <typename T>
class IsButton : public Condition<T> {
public:
    IsButton(TapHandler::KeyGetter getKey, KeyState state)
        : getKey(std::move(getKey)), state(state), ownedByInteractive_(IsActionButton(this->getKey)) {}
    std::string ToString() const override { return "IsButton"; }
    bool IsMet(T& source) const override {
        if (ownedByInteractive_ && (state == KeyState::PRESS || state == KeyState::DOWN) &&
            inputconditions::IsAtInteractive(source)) {
            return false;
        }
        return TapHandler::IsButton(getKey, state);
    }

    const TapHandler::KeyGetter getKey;
    const KeyState state;

private:
    // Whether the getter is (a copy of) one of the shared A, B and X getters: each is its own
    // function object type.
    static bool IsActionButton(const TapHandler::KeyGetter& getter) {
        if (!getter) return false;
        for (const auto* shared : {&TapHandler::GET_A_STATE, &TapHandler::GET_B_STATE, &TapHandler::GET_X_STATE}) {
            if (getter.target_type() == shared->target_type()) return true;
        }
        return false;
    }

    const bool ownedByInteractive_;
};

// The fighter asks for exactly this movement.
template <typename T>
class IsMovePressed : public Condition<T> {
public:
    using Move = typename T::Move;
    explicit IsMovePressed(Move movement) : movement(movement) {}
    std::string ToString() const override { return "IsMovePressed"; }
    bool IsMet(T& source) const override { return source.movement == movement; }

    const Move movement;
};

// The fighter asks for some movement.
template <typename T>
class ShouldMove : public Condition<T> {
public:
    std::string ToString() const override { return "ShouldMove"; }
    bool IsMet(T& source) const override { return source.movement != T::Move::NONE; }
};
