#pragma once
// What the story levels ask of the start-up code: reload the player's whole state from the
// server (a check-in), as the game does when it comes back from the background. The game answers
// it once (startup/GameFighterWorld), setting `current` while it lives.
#include <functional>

class StoryResume {
public:
    static inline StoryResume* current = nullptr;

    virtual ~StoryResume() = default;
    // Reloads the player's state. At most one of the two runs, later or at once (a resume that
    // cannot start now fails at once); a reply the game refuses runs neither, so a caller that
    // waits for one keeps a limit of its own.
    virtual void ResumeGame(std::function<void()> loaded, std::function<void()> failed) = 0;
};
