#pragma once
// Meditation (the prestige) and power naps on the meditation rug as the game makes them: each
// sends its server function (CloudHelper) and applies the reply to the player, the combat screen,
// the gym, the shop and the hall before the caller hears of it. Every failure reaches onError
// (may be empty); nothing is retried. Main thread only.
#include <functional>

#include "engine/Event.h"

class PrestigeCalls {
public:
    using Callback = std::function<void()>;

    // Meditation: the server starts the player's run over. From sending until the reply has been
    // applied the experience buffer is emptied and not sent, so nothing of the ending run goes
    // out; the reply is read whole, then replaces the level state, gold, wisdom, bonuses, lesson,
    // stage and story, refills the player, resets the per-run timers and dialogue positions, and
    // runs `then`; then the buffer starts over. A failed meditation changes nothing on the player
    // and starts the experience synchronisation again.
    static void Prestige(Callback then, Callback onError);
    // A short rest: the server answers the player's invigoration, the naps taken and the wait to
    // the next nap.
    static void PowerNap(Callback then, Callback onError);

    // A meditation has started the run over, with the hall sensei's new place in the story (a
    // SenseiState value): the hall starts its lines over and puts him there. Raised while the
    // reply is applied, after the story state. Emptied with the scene.
    static inline engine::Event<int> onRunStartedOver;
};
