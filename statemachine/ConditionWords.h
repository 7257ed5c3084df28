#pragma once
// The words every fighting machine writes its transitions' conditions in, for a fighter type F:
// the player's and the keypad enemy's hand-steered machine (CombatControls) and the enemy's own
// (combat/Enemy_Machine.cpp) say "StaminaFor(cost)", "InState(0.5f)", "Chance(50)" the same way.
// Each word makes a new condition object; a machine that asks the same thing in several places
// makes it once and shares it.
//
// All and Either stop at the first condition that decides, as a transition's own list does, so a
// word with a side effect (a chance's draw, the fang counter's reset) acts only when everything
// before it holds.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Time.h"
#include "fighters/Character.h"
#include "kit/InputState.h"
#include "kit/TapHandler.h"
#include "statemachine/Conditions.h"

template <typename F>
class ConditionWords {
public:
    using Cond = ConditionPtr<F>;
    using Skill = Character::Skill;

    // Any condition class, built from its own arguments.
    template <typename C, typename... Args>
    static Cond Make(Args&&... args) {
        return std::make_shared<C>(std::forward<Args>(args)...);
    }

    // --- Logic.
    static Cond All(std::vector<Cond> conditions) { return Make<Aggregate<F>>(std::move(conditions)); }
    static Cond Either(std::vector<Cond> conditions) { return Make<Any<F>>(std::move(conditions)); }
    static Cond Not(Cond condition) { return Make<Reverse<F>>(std::move(condition)); }
    // A test written in place.
    static Cond When(std::function<bool(F&)> test) { return Make<GenericCondition<F>>(std::move(test)); }

    // --- Controls.
    static Cond Button(const TapHandler::KeyGetter& key, KeyState state) { return Make<IsButton<F>>(key, state); }
    static Cond Combo(std::vector<TapHandler::KeyGetter> keys) { return Make<DidCombo<F>>(std::move(keys)); }
    // The fighter asks for some movement; for exactly this one.
    static Cond WantsToMove() { return Make<ShouldMove<F>>(); }
    static Cond MovePressed(Character::Move move) { return Make<IsMovePressed<F>>(move); }

    // --- What the fighter has.
    static Cond Skilled(Skill skill) { return Make<HasSkill<F>>(skill); }
    static Cond StaminaFor(float cost) { return Make<HasStamina<F>>(cost); }
    static Cond KiFor(float cost) { return Make<HasKi<F>>(cost); }

    // --- Time and the body.
    static float Now() { return static_cast<float>(engine::Time::time()); }
    // At least that long in the current state.
    static Cond InState(float seconds) { return Make<InStateFor<F>>(seconds); }
    static Cond AtAnimTime(float t) { return Make<AnimTime<F>>(t); }
    static Cond AnimDone() { return Make<AnimFinito<F>>(); }
    // A move's cooldown is over: its end time is not after now.
    static Cond CooldownOver(float Character::*endTime) {
        return When([endTime](F& f) { return f.*endTime <= Now(); });
    }

    // --- The fight.
    // Still in the hurt time; the hurt time is over.
    static Cond Hurting() { return Make<IsHurt<F>>(true); }
    static Cond HurtOver() { return Make<IsHurt<F>>(false); }
    static Cond StruggleReady() { return Make<IsStruggleReady<F>>(); }
    static Cond CounterReady() { return Make<IsCounterReady<F>>(); }
    // The running state reports its work done.
    static Cond StateDone() { return Make<IsStateFinished<F>>(); }
    // A fresh draw against the percentage on every ask (RandomChance): put it after the rest.
    static Cond Chance(float percent) { return Make<RandomChance<F>>(percent); }
    // Always holds, and starts the flurry's strike count over.
    static Cond ResetFangCounter() {
        return When([](F& f) {
            f.thousandFangStrikeCounter = 0;
            return true;
        });
    }

    // --- The enemy's.
    // Its decisions have chosen the behaviour.
    template <typename Behaviour>
    static Cond Desire(Behaviour behaviour) {
        return Make<IsDesiredState<F>>(behaviour);
    }
    // The player is within the range now, or as last perceived.
    static Cond Range(float range) { return Make<PlayerInRange<F>>(range, false); }
    static Cond PerceivedRange(float range) { return Make<PlayerInRange<F>>(range, true); }
};
