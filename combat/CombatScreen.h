#pragma once
// The combat-stage controller. This is the least form the shell needs so far: the stage position,
// the stage record and the zone and level enumerations. The combat code fills in stage set-up,
// enemies, rewards and gold synchronisation.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "combat/Enemy.h"
#include "engine/Decimal.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "fighters/Character.h"
#include "kit/BigNumber.h"
#include "items/StageGold.h"
#include "kit/Jukebox.h"
#include "records/Stages.h"
#include "shell/StageTravel.h"

class CombatScreen : public engine::Singleton<CombatScreen>, public StageGold, public StageTravel {
public:
    // The zones, the kinds of stage scenery and a stage's record (records/Stages.h).
    using Zone = CombatZone;
    using LevelType = CombatLevelType;
    using Stage = CombatStage;

    // `instance` is the scene's combat screen; empty outside a scene that has one.

    // The player's current stage position and its record (empty when none is loaded).
    int zoneNumber = 0;
    int areaNumber = 0;
    int stageNumber = 0;
    std::optional<Stage> stage;
    // Where the player is put in the gym hall when he comes back from the world map (scene-set).
    engine::Ref<engine::Object> gymSpawnPoint;
    // The current (last made) enemy, and its place in the stage's line of enemies (0 for the
    // first). The combat code fills in making them.
    engine::Ref<Enemy> enemy;
    int currentEnemyIndex = 0;
    // The copy of the stage's scenery while a stage is built.
    engine::Ref<engine::Object> activeLevel;

    // A current enemy exists and is the boss (alive or dead).
    bool IsCurrentEnemyBoss() const { return enemy && enemy->isBoss; }
    // A stage's scenery is built.
    bool IsCombatScreenCurrentlyActive() const { return static_cast<bool>(activeLevel); }
    // The loaded stage's enemy count; 0 without a stage.
    int GetEnemyCount() const { return stage ? stage->enemyCount : 0; }
    // The enemies from the current one to the last; 0 without a stage.
    int GetEnemiesRemaining() const { return stage ? GetEnemyCount() - currentEnemyIndex : 0; }
    // "N/A" without a stage; else the stage's name and act, upper-cased ("MASH CITY ACT II").
    std::string GetPrettyStageName() const;
    // "PROLOGUE" for the first stage of the first area, else "ACT " and the stage's number.
    std::string GetActName() const;
    // 1 to 12 as Roman numerals; any other number in decimal.
    static std::string ToRomanNumeral(int i);

    // Gold picked up and not yet sent, and gold sent and not yet confirmed.
    BigNumber unsynchronisedGold;
    BigNumber synchronisingGold;
    // The player's gold becomes the server's plus whatever combat picked up that the server has not
    // confirmed yet; without a combat screen the server's alone. Nothing without a player.
    static void SyncPlayerGold(const BigNumber& serverGold);
    BigNumber GoldAwaitingServer() const override;
    int ZoneNumber() const override { return zoneNumber; }
    int AreaNumber() const override { return areaNumber; }

    void Awake() override;
    void OnDestroy() override;

    // --- Check-in state: the stage set-up the server's record asks for.
    bool IsZone(Zone zone) const { return zoneNumber == static_cast<int>(zone); }
    bool IsStage(Zone zone, int area, int stageId) const {
        return IsZone(zone) && areaNumber == area && stageNumber == stageId;
    }
    // The current enemy while it lives; none otherwise.
    Enemy* GetCurrentEnemy() const { return enemy && !enemy->isDead ? enemy.get() : nullptr; }

    // --- Taking a stage down.
    // The player's height on a stage; the camera's height offset is measured from it.
    static constexpr float DEFAULT_PLAYER_Y_POSITION = 111.14f;
    // Removes the stage: its scenery copy, every enemy and every coin in the scene.
    void CleanUpLevel();
    // A player put at another height than the stage's moved the camera's offset with him: this
    // takes that part back (nothing at the stage's own height).
    void UndoCameraYOffset(float yPlayerWasMovedTo);
    // How often the stage was set up.
    int stageSetUps = 0;
    // Sets the current stage up again (the combat code builds the stage); the player fights with
    // the full combat controls there, against the stage's first enemy.
    virtual void SetUpStage();
    // Where an ordinary enemy comes in, right of the player.
    static constexpr float ENEMY_SPAWN_DISTANCE = 270;
    // The stage's first ordinary enemy, made from the stage's record right of the player; none in
    // zone 0, without a record or enemy kinds, or without the kind's template. The line of enemies
    // after it and the boss come with the stage's own enemy line.
    Enemy* MakeFirstEnemy();

    // --- The enemies' hand-overs.
    // Saved: the player has seen the boss intro of the ideal stage (the boss then greets him
    // with its "BACK" line).
    bool metBoss = false;
    // Kills and sucker punches handed over on this screen. The loot, the kill counters, the bonus
    // gold and the next enemy come with the stage's kill rewards.
    int enemiesKilled = 0;
    int enemiesSuckerPunched = 0;
    // Called by a dying enemy while it is still `enemy`.
    virtual void EnemyKilled();
    // Called once per enemy by its reaction to the player's sucker punch.
    virtual void EnemySuckerPunched();
    // The zone, area and stage are the server's ideal next ones.
    bool IsOnIdealStage() const;

    // --- Travel from the world map: the server moves the player (StageCalls::GoToStage), then the
    // stage becomes the current one and is set up.
    void RequestStage(int zoneId, int areaId, int stageId, std::function<void(const Stage&)> then) override;
    void EnterStage(int zoneId, int areaId, int stageId, Stage stage) override;

    // --- A stage's gold and wisdom, as the stats page reads them.
    // A boss's factor on its stage's gold.
    static inline const BigNumber BOSS_GOLD_MULTI{10};
    // The planet patrol's rainbow-boss stage: zone 6, every hundredth stage.
    bool IsRainbowBossStage() const { return zoneNumber == 6 && (stageNumber + 1) % 100 == 0; }
    // The current stage's gold level; 1 without a stage.
    BigNumber GetCurrentGoldLevel() const { return stage ? stage->goldLevel : BigNumber(1); }
    // The gold one enemy of that gold level drops: (the level + the player's flat gold with the
    // stage-adjusted gear bonus) x the enemy's factor x the player's gold factor, rounded by size.
    static BigNumber CalculateGoldDropBasedOnGoldLevel(const BigNumber& goldLevel, const BigNumber& enemyGoldMultiplier,
                                                       bool isBoss);
};
