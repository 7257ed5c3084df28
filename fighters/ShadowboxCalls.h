#pragma once
// Shadowboxing's report to the server as the player makes it: the server answers the levels it
// added to the second track, which the player takes before the caller hears of them. Main thread
// only.
#include <functional>

class ShadowboxCalls {
public:
    // Reports a completed set of shadowboxing combos; levels the server adds to the second track
    // raise the power by the same amount as the base (a power-up keeps its margin). `then` gets
    // the levels added and the combos the next report needs. Every failure reaches onError (may
    // be empty); nothing is retried.
    static void Shadowbox(std::function<void(int levelsAdded, int combosRequired)> then, std::function<void()> onError);
};
