#pragma once
// What the enemy maker asks of the developer tools: whether enemies are steered by hand for a
// recording, and the component that steers them. The tools answer it while they live (off unless
// switched on); without an answer enemies fight on their own.
#include "engine/Object.h"

class Enemy;

class TrailerEnemies {
public:
    static inline TrailerEnemies* current = nullptr;
    virtual ~TrailerEnemies() = default;

    virtual bool UsePlayerControlledEnemies() const = 0;
    // Adds the hand-steered enemy component to the object and returns it.
    virtual Enemy* AddTrailerEnemy(engine::Object& object) const = 0;
};
