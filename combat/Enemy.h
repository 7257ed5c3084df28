#pragma once
// The enemy fighter. This is the least form the game needs so far: its kind, whether it is the
// stage's boss, the masters' unlimited moves, whether the player has come near, and its reaction
// to a sucker punch. The combat code fills in the enemy's data, behaviour and state machine.
#include <span>
#include <string>

#include "engine/Routine.h"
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

    // The line a sucker-punched enemy shouts, and how long after the punch.
    static constexpr const char* SUCKER_PUNCHED_LINE = "F#@%$!";
    static constexpr float SUCKER_PUNCHED_LINE_DELAY = 1.5f;
    // How far above its usual place that bubble sits.
    static constexpr float SUCKER_PUNCHED_BUBBLE_LIFT = 14;

    Type enemyType = Type::LLAMA_1;
    // A master's signature move is free of its usual limits.
    bool unlimitedThousandFang = false;
    bool unlimitedShadowKick = false;
    // This enemy is the stage's boss.
    bool isBoss = false;
    // The player has come near once; it stays set.
    bool hasEngagedCombat = false;
    // The sucker punch already happened.
    bool suckerPunched = false;

    // --- What the fighter base asks of an enemy.
    bool IsEnemy() const override { return true; }
    bool IsBoss() const override { return isBoss; }
    bool IsEnemyOfType(EnemyType type) const override { return enemyType == type; }
    bool HasUnlimitedShadowKick() const override { return unlimitedShadowKick; }
    bool HasUnlimitedThousandFang() const override { return unlimitedThousandFang; }
    // A boss that has met the player follows him anywhere.
    bool IsPursuingPlayer() const override { return isBoss && hasEngagedCombat; }
    // Once per enemy: a short flash, 1.5 s of hurt, the block-break sound, and 1.5 s later (unless
    // it died meanwhile) its shout in a bubble of its own.
    void DoSuckerPunched() override;

private:
    engine::Routine SayAfterSuckerPunch();
};
