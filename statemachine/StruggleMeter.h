#pragma once
// The tap-struggle meter. This is the least form the server client needs so far: ending a struggle
// early. The state machine fills in the meter, its score and the controls it hides.
#include <functional>

#include "engine/Ref.h"
#include "engine/Singleton.h"

class Character;

class StruggleMeter : public engine::Singleton<StruggleMeter> {
public:
    // `instance` is the scene's meter; empty while none exists.

    // How often a struggle was ended early.
    int prematureEnds = 0;

    // Finishes the meter at once with a score of 0 and hides it. Nothing without a meter.
    static void EndStrugglePrematurely();

    // --- least form until the struggle meter lands
    // Called once when a struggle ends by itself: whether the tapping side won, and its points.
    using OnFinish = std::function<void(bool success, float points)>;
    // Opens a clinch between the tapping side (the player) and its opponent for at most maxSeconds.
    // This form only takes the clinch down on the scene's meter; the meter's run and its finish
    // come with the meter itself. Without a meter nothing opens (a warning is logged).
    static void Struggle(Character* source, Character* target, OnFinish onFinish, int maxSeconds, bool failOnTimeUp);
    engine::Ref<Character> source;
    engine::Ref<Character> target;
    OnFinish onFinish;
    int maxSeconds = 0;
    bool alwaysFailOnTimeUp = false;
};
