#pragma once
// What the character creator needs of the story: an opening that plays once for a fighter just
// created, before his first stage. The world's opening answers and sets `current` while it
// lives; with none, the creator goes straight to the stage.
#include <functional>

class NewFighterOpening {
public:
    static inline NewFighterOpening* current = nullptr;

    virtual ~NewFighterOpening() = default;

    // Plays the opening, then calls `then` (which enters the first stage). The screen may be
    // black when it is called.
    virtual void Play(std::function<void()> then) = 0;
};
