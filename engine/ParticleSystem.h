#pragma once
// A particle effect as the game drives it: playing or not. Nothing is simulated; the window host
// draws a playing system as a marker. With playOnAwake it plays whenever it becomes enabled; a
// system that does not loop stops by itself after duration seconds of game time.
#include "engine/Component.h"

namespace engine {

class ParticleSystem : public Component {
public:
    bool playOnAwake = true;
    bool loop = true;
    float duration = 5;
    // How long each particle lives once emitted (a constant): effects that are made for one burst
    // are removed after it.
    float startLifetime = 5;
    // Where the particles draw among the sprites.
    int sortingOrder = 0;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool playing_ = false;
    double startedAt_ = 0;
};

}  // namespace engine
