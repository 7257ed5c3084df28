#pragma once
// The clinch stance: what a fighter's machine shows while the fighter is locked in a tap struggle.
// The struggle itself runs on the StruggleMeter; machines enter this state on the fighter's
// struggle flag and leave it through their own transitions (hurt, counter), so it never reports
// done. Its name is behaviour: a fighter whose state is "Struggle" is struggling.
//
// Inside the fighters' own classes the name Struggle is the fighter's Character::Struggle(); spell
// the state ::Struggle<T> there.
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "fighters/Animation.h"
#include "statemachine/State.h"

namespace struggle {

// Fighters with health bars of their own (the enemies) hide them while clinched.
template <typename T>
concept HasHealthBars = requires(T& fighter) { fighter.SetHealthBarsActive(false); };

}  // namespace struggle

template <typename T>
class Struggle : public State<T> {
public:
    std::string ToString() const override { return "Struggle"; }

    void Start(T& source) override {
        engine::Log::Info(source.object().name() + " enters struggle stance");
        source.Play(Animation::ATK_STRUGGLE);
        if constexpr (struggle::HasHealthBars<T>) source.SetHealthBarsActive(false);
    }

    void CleanUp(T& source) override {
        State<T>::CleanUp(source);
        // A fighter that fell in the clinch keeps them hidden.
        if constexpr (struggle::HasHealthBars<T>) {
            if (source.health > 0) source.SetHealthBarsActive(true);
        }
    }

protected:
    void Perform(T& /*source*/) override {}
};
