#pragma once
// Keeps a fighter laughing out loud. This is the least form the item grid's preview needs so far:
// the state's animation, played when it starts. The enemy machine fills in the laugh sounds.
#include <string>

#include "fighters/Animation.h"
#include "statemachine/State.h"

template <typename T>
class Laughing : public State<T> {
public:
    static inline const std::string ANIM = Animation::LAUGHING;

    // Game time of the next laugh sound; 0 laughs in the first frame.
    float nextLaugh = 0;

    std::string ToString() const override { return "Laughing"; }
    void Start(T& source) override {
        nextLaugh = 0;
        source.Play(ANIM);
    }

protected:
    void Perform(T& /*source*/) override {}
};
