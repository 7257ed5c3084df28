#pragma once
// The combat-stage controller: the stage position and record, the stage's scenery, its line of
// enemies up to the boss, the exits, the kill rewards and the cycle that reports the stage's
// progress (gold, kills, drops, the advance) to the server.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "combat/Enemy.h"
#include "engine/Decimal.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/Text.h"
#include "fighters/Character.h"
#include "items/StageGold.h"
#include "kit/BigNumber.h"
#include "kit/Jukebox.h"
#include "kit/SaveFile.h"
#include "platform/StageReport.h"
#include "records/Stages.h"
#include "shell/StageTravel.h"

class Equipment;
class ExitZoneNew;

class CombatScreen : public engine::Singleton<CombatScreen>, public StageGold, public StageTravel {
public:
    // The zones, the kinds of stage scenery and a stage's record (records/Stages.h).
    using Zone = CombatZone;
    using LevelType = CombatLevelType;
    using Stage = CombatStage;
    // The event each exit the screen makes is given, with one listener.
    class ExitEvent : public engine::Event<> {};

    // `instance` is the scene's combat screen; empty outside a scene that has one.

    static constexpr float DEFAULT_PLAYER_Y_POSITION = 111.14f;
    static inline const BigNumber BOSS_GOLD_MULTI = platform::stage_report::BOSS_GOLD_FACTOR;
    // Where an ordinary enemy comes in, right of the player, and the boss.
    static constexpr float ENEMY_SPAWN_DISTANCE = 270;
    static constexpr float BOSS_SPAWN_DISTANCE = 378;
    // The prologue's left edge.
    static constexpr float PROLOGUE_LEFT_LIMIT = 203;
    // A stage's reports go at most this often (real time) unless something is due at once.
    static constexpr double SYNC_INTERVAL_SECONDS = 5;
    static constexpr const char* SYNC_ERROR_MESSAGE = "Sync error. Please check your Internet connection.";
    static constexpr const char* SYNC_ERROR_BUTTON = "Try again";
    // The first-enemy count of one stage record that earns GRINDING.
    static constexpr int GRINDING_COUNT = 5;

    // A kill handed over (the achievement tracker and the bestiary count it).
    static inline engine::Event<Enemy::Type> onEnemyKilled;
    // The server moved the player into another zone or area (the hall sensei starts his gossip over).
    static inline engine::Event<> onAreaChanged;

    // --- Scene values.
    engine::Ref<engine::Text> txtEnemiesRemaining;
    engine::Ref<engine::Text> txtEnemiesRemainingLabel;
    engine::Ref<engine::Text> txtTopRightStageDisplay;
    engine::Ref<engine::Text> areaTitle;
    engine::Ref<engine::Text> stageTitle;
    // Where the hall exit puts the player, the stage's start, the ground under the player and the
    // start banner's holder.
    engine::Ref<engine::Object> gymSpawnPoint;
    engine::Ref<engine::Object> combatSpawnPoint;
    engine::Ref<engine::Object> groundCollider;
    // The talking barrier on the first area's road (scene value): it stands on the alleyway
    // area's third stage, in the way of a fighter who has not started training yet.
    engine::Ref<engine::Object> roadBlockade;
    static constexpr int ROAD_BLOCKADE_STAGE = 2;
    engine::Ref<engine::Object> levelStartFlashParent;

    // --- The stage.
    int zoneNumber = 1;
    int areaNumber = 0;
    int stageNumber = 0;
    // Saved: the player has seen the boss intro of the ideal stage (the boss then greets him
    // with its "BACK" line).
    bool metBoss = false;
    bool hasWarnedPlayerAboutGoingLeft = false;
    std::optional<Stage> stage;
    // The current (last made) enemy, and how many enemies the stage has made (1 while the first
    // is current).
    engine::Ref<Enemy> enemy;
    int currentEnemyIndex = 0;
    // The record the grind counter counts first enemies of.
    std::optional<Stage> previouslyLoadedStage;
    int stageGrindCounter = 0;
    // The copy of the stage's scenery while a stage is built.
    engine::Ref<engine::Object> activeLevel;
    // The height the player started this stage at.
    float startY = DEFAULT_PLAYER_Y_POSITION;
    // The master's line when the player leaves for the hall (empty: none).
    std::string backToHallMasterKey;

    // --- The stage-progress cycle.
    // Gold picked up and not yet sent, and gold sent and not yet confirmed.
    BigNumber unsynchronisedGold;
    BigNumber synchronisingGold;
    // The bonus of the enemy being fought, sucker-punched: shown at once, sent with its kill
    // (platform/StageReport.h), and given up when the stage is left before that kill.
    BigNumber suckerPunchGold;
    engine::Ref<Equipment> unsynchronisedEquipment;
    bool waitingToAdvance = false;
    bool stageFinished = false;
    engine::Decimal defeatedBossPower;
    bool isWaitingForStageProgressCall = false;
    double lastStageProgressCallTime = -1e9;
    bool syncGoldImmediately = false;
    std::deque<std::function<void()>> doAfterNextSync;

    engine::Ref<ExitZoneNew> gymEntrance;
    engine::Ref<ExitZoneNew> stageExit;

    // --- Counts of this screen's hand-overs.
    int enemiesKilled = 0;
    int enemiesSuckerPunched = 0;
    int stageSetUps = 0;

    // ===== Where the player is ====================================================================
    bool IsCurrentEnemyBoss() const { return enemy && enemy->isBoss; }
    bool IsCombatScreenCurrentlyActive() const { return static_cast<bool>(activeLevel); }
    bool IsZone(Zone zone) const { return zoneNumber == static_cast<int>(zone); }
    bool IsArea(Zone zone, int area) const { return IsZone(zone) && areaNumber == area; }
    bool IsStage(Zone zone, int area, int stageId) const { return IsArea(zone, area) && stageNumber == stageId; }
    bool IsOnIdealStage() const;
    bool IsOnIdealArea() const;
    // Zone 6 and every hundredth stage.
    bool IsRainbowBossStage() const;
    // The current enemy while it lives; none otherwise.
    Enemy* GetCurrentEnemy() const { return enemy && !enemy->isDead ? enemy.get() : nullptr; }
    // 0 without a stage; the record's count, in zone 6 less the relic reduction (at least 1).
    int GetEnemyCount() const;
    int GetEnemiesRemaining() const { return stage ? GetEnemyCount() - currentEnemyIndex : 0; }
    int GetEnemiesKilled() const { return currentEnemyIndex > 1 ? currentEnemyIndex - 1 : 0; }
    bool IsWaitingForStageToLoad() const { return waitingToAdvance; }
    BigNumber GetCurrentGoldLevel() const { return stage ? stage->goldLevel : BigNumber(1); }
    // "N/A" without a stage; else the stage's name and act, upper-cased ("MASH CITY ACT II").
    std::string GetPrettyStageName() const;
    // "PROLOGUE" for the first stage of the first area, else "ACT " and the stage's number.
    std::string GetActName() const;
    // 1 to 12 as Roman numerals; any other number in decimal.
    static std::string ToRomanNumeral(int i);
    // The height a stage of that scenery starts the player at.
    static float StartHeightFor(LevelType type);
    // The decision style an ordinary enemy gets for a roll of 0 to 99.
    static Enemy::AiType AiTypeForRoll(int roll);
    // The master's line for leaving the area for the hall ("PLAYER_UNLOCKED_" + code), or empty.
    static std::string GetMasterUnlockedMsgWhenPlayerGoesBackToHall(int lastZone, int lastArea);
    void PlayerMetBoss();

    // ===== The stage ==============================================================================
    // Builds the current stage: scenery, player, first enemy, exits, banner.
    virtual void SetUpStage();
    // Removes the stage: its scenery copy, every enemy and every pickup in the scene.
    void CleanUpLevel();
    // Ends the stage: the next report asks for the next one.
    void AdvanceStage();
    // A player put at another height than the stage's moved the camera's offset with him: this
    // takes that part back (nothing at the stage's own height).
    void UndoCameraYOffset(float yPlayerWasMovedTo);
    // The next enemy of the line (then the boss); past the boss the stage is finished.
    void GenerateEnemy();
    // Makes the next enemy; none past the boss or when its kind has no template.
    Enemy* GenerateNextEnemy();
    void StageStartFlash();
    void OnExitToHallway();
    void OnStageLoaded(int lastZoneNumber, int lastAreaNumber);

    // ===== Rewards and the stage-progress cycle ===================================================
    // Called by a dying enemy while it is still `enemy`.
    virtual void EnemyKilled();
    // Called once per enemy by its reaction to the player's sucker punch.
    virtual void EnemySuckerPunched();
    // The stage is left before the sucker-punched enemy was beaten: his bonus was never earned,
    // and the player's gold loses it again.
    void GiveUpUnclaimedBonus();
    virtual void SpawnLoot();
    static BigNumber CalculateGoldDropBasedOnGoldLevel(const BigNumber& goldLevel, const BigNumber& enemyGoldMultiplier,
                                                       bool isBoss);
    // Runs the action once the gold picked up so far has reached the server (at once when none
    // waits); syncGoldImmediately sends it without waiting for the interval.
    void DoAfterGoldSync(bool syncImmediately, std::function<void()> action);
    // A report is due now.
    bool IsStageProgressDue() const;
    // Sends a report when one is due and none is in flight.
    void UpdateStageProgress();
    // Once a report is over and nothing is due at once, runs and removes the actions waiting for
    // the gold to be settled, in order.
    void RunActionsAfterSync();

    // The player's gold becomes the server's plus whatever combat picked up that the server has not
    // confirmed yet; without a combat screen the server's alone. Nothing without a player.
    static void SyncPlayerGold(const BigNumber& serverGold);
    BigNumber GoldAwaitingServer() const override;
    int ZoneNumber() const override { return zoneNumber; }
    int AreaNumber() const override { return areaNumber; }

    // --- Travel from the world map: the server moves the player (StageCalls::GoToStage), then the
    // stage becomes the current one and is set up.
    void RequestStage(int zoneId, int areaId, int stageId, std::function<void(const Stage&)> then) override;
    void EnterStage(int zoneId, int areaId, int stageId, Stage stage) override;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

protected:
    // The draws, one place each so a test can script them.
    virtual int Roll() const;  // 0 to 99
    template <typename T>
    static const T& AnyOf(const std::vector<T>& list);

private:
    void PrologueClamp();
    void OnSaveFile(SaveFile::Data& record, bool isLoading);
    void MakeExits();
    void SayMasterLine();
    engine::Routine DoWeirdPlanetPatrolBossScene();
    void StartRainbowBossScene();
};
