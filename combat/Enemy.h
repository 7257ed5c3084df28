#pragma once
// The enemy fighter. This is the least form the game needs so far: its kind and whether it is the
// stage's boss. The combat code fills in the enemy's data, behaviour and state machine.
#include <span>
#include <string>

#include "fighters/Character.h"
#include "records/Enemies.h"

class Enemy : public Character {
public:
    // The enemy kinds and ways of fighting (records/Enemies.h: the server's records name them too).
    using Type = EnemyType;
    using AiType = EnemyAiType;
    using ReactionSpeed = EnemyReactionSpeed;

    static std::string TypeName(Type type) { return EnemyTypeName(type); }
    static std::span<const Type> AllTypes() { return AllEnemyTypes(); }

    Type enemyType = Type::LLAMA_1;
    // This enemy is the stage's boss.
    bool isBoss = false;

    // --- What the fighter base asks of an enemy.
    bool IsEnemy() const override { return true; }
    bool IsBoss() const override { return isBoss; }
};
