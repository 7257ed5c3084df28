#pragma once
// The gym's calls as the game makes them: the server client sends them and reads the replies, and
// these apply what it read to the player.
#include <functional>
#include <optional>

#include "records/Skills.h"
#include "server/CloudHelper.h"

class TrainingCalls {
public:
    using Callback = CloudHelper::Callback;

    // Tells the server the current lesson is finished. As soon as the server answers,
    // trainingModePassed is set; the rest of the reply is read whole before any of it applies:
    // the flags, the story state, then `then` with the skill learned (none for null) and the
    // power-up limit. onTimeout runs after CALL_TIMEOUT_SECONDS without an answer, and the late
    // answer is dropped, so `then` runs at most once per call.
    static void CompleteTraining(std::function<void(std::optional<CharacterSkill> skill, int powerUpLimit)> then,
                                 Callback onError, Callback onTimeout);
    // Buys the next lesson: the player record's lesson and the lesson's numbers apply, the gold
    // does not (the caller took the cost already and gives it back on error).
    static void UpgradeGym(Callback then, Callback onError);
};
