#pragma once
// What the story levels ask of the start-up code: reload the player's whole state from the
// server (a check-in), as the game does when it comes back from the background. The game answers
// it once (startup/GameFighterWorld), setting `current` while it lives.
#include <functional>

class StoryResume {
public:
    static inline StoryResume* current = nullptr;

    virtual ~StoryResume() = default;
    // Reloads the player's state. Exactly one of the two runs, later or at once (a resume that
    // cannot start now fails at once; a reply the game refuses is a failure too), so a caller that
    // waits for one goes on when it comes.
    virtual void ResumeGame(std::function<void()> loaded, std::function<void()> failed) = 0;
};
