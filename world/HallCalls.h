#pragma once
// The hall's word to the server on the sensei's story: every change goes out in order and a call
// that is lost (a failed request, no answer in time) is sent again until the server answers, so a
// dropped call cannot send the player back to an earlier step at the next check-in. A change the
// server refuses is given up (it holds a later state than the one asked for) and the next goes on.
#include <deque>

#include "records/Story.h"

class HallCalls {
public:
    // Seconds of game time before a lost call is sent again.
    static constexpr float RETRY_SECONDS = 2.5f;

    // Tells the server the sensei's new state, after the states told before it.
    static void SendSenseiState(SenseiState state);
    // The states not yet answered, oldest first (the first one is on its way).
    static const std::deque<SenseiState>& Waiting();

private:
    static void SendFirst();
};
