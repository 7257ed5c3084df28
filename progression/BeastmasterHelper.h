#pragma once
// The bestiary, the "Beastmaster 5000": one entry per enemy kind. Kills are counted here (and kept
// in the save file); the server owns the device level, every entry's stage and the summed bonus
// percentages (Player::beastmaster). The model reports stages and kill thresholds, works out the
// bonus multipliers the player's experience, gold and wisdom use, decides the overcharge state,
// names the enemy kinds and makes up the names of generated bosses.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/Math.h"
#include "engine/Color32.h"
#include "engine/Singleton.h"
#include "fighters/Player.h"
#include "kit/BigNumber.h"
#include "kit/SaveFile.h"
#include "records/Enemies.h"

namespace engine {
class Text;
}

class BeastmasterHelper : public engine::Singleton<BeastmasterHelper> {
public:
    // `instance` is the scene's bestiary; empty until its component wakes and again once it is
    // destroyed.

    // The bonus kinds of the entries (wisdom is unrealised wisdom).
    using BonusType = Player::BeastmasterBonusType;

    enum class OverchargeState {
        NOT_INITIALISED = 0,
        NOT_UNLOCKED = 1,
        READY = 2,
        ACTIVE = 3,
        COOLDOWN = 4,
        CANT_AFFORD = 5,
    };

    // Kills needed to leave stage 1, 2, 3 and 4 of an ordinary kind and of a boss.
    static constexpr std::array<int, 4> ENEMY_STAGES = {20, 50, 100, 250};
    static constexpr std::array<int, 4> BOSS_STAGES = {4, 10, 20, 50};
    static constexpr int MAX_ENTRY_STAGE = 5;
    static constexpr float OVERCHARGE_COOLDOWN_SECONDS = 3000;
    static constexpr int OVERCHARGE_UNLOCK_REQUIREMENT = 10;
    // The factor on every bonus while an overcharge lasts.
    static constexpr float OVERCHARGE_MULTI = 4;
    static constexpr engine::Color32 OVERCHARGE_COLOR{0, 250, 255, 255};
    static constexpr int RELOAD_ENTRY_COMPLETIONS = -1;
    // Seconds of real time between two looks at the overcharge state.
    static constexpr double OVERCHARGE_CHECK_SECONDS = 5;

    OverchargeState lastOverchargeState = OverchargeState::NOT_INITIALISED;
    float lastOverchargeStateCheckTime = 0;
    // Kills of each kind counted on this device.
    std::map<EnemyType, int> killsMap;
    int entriesCompletedCache = RELOAD_ENTRY_COMPLETIONS;
    // The labels of the codex and bestiary tabs of the menu (may be empty).
    engine::Text* codexMenuLabel = nullptr;
    engine::Text* beastmasterMenuLabel = nullptr;
    engine::Color originalCodexMenuLabelColor;
    engine::Color originalBeastmasterMenuLabelColor;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Counts one kill of the kind (nothing while the device is not found yet).
    void OnEnemyKilled(EnemyType type);
    int GetKillCount(EnemyType type) const;
    // 0 to 5: the server's stage when it lists the kind, else 1 once a kill is counted, else 0.
    int GetStage(EnemyType type) const;
    // The local count that leaves the stage (current + offset): 1 at stage 0 (and below), 0 from
    // the complete stage up, else the kind's table.
    int GetKillsForNextStage(EnemyType type, int stageOffset) const;
    // After the server enhanced the kind's entry: the count falls back to the threshold just met.
    void OnEntryUpgraded(EnemyType type);
    static bool IsBoss(EnemyType type);
    static std::string GetEnemyName(EnemyType type);
    static std::string GetEnemyStory(EnemyType type, int part);
    // Complete entries, cached until an entry is enhanced; 0 (not cached) when logged out.
    int GetEntriesCompleted();
    int GetEntriesCompleted(BonusType bonusType, bool filterByBonusType) const;
    static BonusType GetBonusType(EnemyType type);
    // The percentage the entry gives at its stage (0 for an entry not met yet).
    int GetBonusValue(EnemyType type) const;

    // An overcharge bought (or named by the server) has not ended yet, on the real-time clock.
    bool IsOverchargeActive() const;
    OverchargeState DetermineOverchargeState();
    // The device level's factor, counting levels bought but not yet confirmed: 1 up to level 0,
    // else the base 1.04 (more with the exponent scroll) raised to the level + unapplied - 1,
    // rounded to 5 places.
    BigNumber GetUpgradeMulti(int unappliedLevels) const;
    // 1 + the kind's bonus percent / 100 x the device factor x the scroll's factor x the
    // overcharge's, every step rounded to 5 places; exactly 1 with no bonus percent. The scroll
    // factor counts only when asked for and above 1.
    BigNumber GetMultiplier(BonusType type, bool includeScrollBonuses, int unappliedLevels) const;
    BigNumber GetMultiplier(BonusType type, int unappliedLevels) const {
        return GetMultiplier(type, true, unappliedLevels);
    }
    static std::string GenerateRandomBossName();

    // The kill counts as the save file keeps them ("101-25,111-4"), empty for none; and the map
    // read back from such a text. Items that do not read as a kind and a count of 0 or more are
    // skipped; a kind twice keeps its last count.
    static std::string KillsToString(const std::map<EnemyType, int>& kills);
    static std::map<EnemyType, int> KillsFromString(const std::string& text);

    // The save file's subscriber: the counts from the loaded record, and into it before a save.
    void OnSaveOrLoad(SaveFile::Data& record, bool isLoading);

private:
    void RefreshMenuLabels();

    std::uint64_t killListener = 0;
};
