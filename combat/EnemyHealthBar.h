#pragma once
// The gauge over an enemy's head: his health over its maximum, empty without him. It belongs to
// the enemy above it in the hierarchy, found when it starts.
#include "engine/Ref.h"
#include "shell/Bar.h"

class Enemy;

class EnemyHealthBar : public Bar {
public:
    engine::Ref<Enemy> enemy;

    void Start() override;
    float GetBarPercentage() override;
};
