#pragma once
// The achievement tracker: the one place every part of the game reports an achievement to. It
// counts the events that lead to counter achievements, walks the ladders against the player's
// totals, and sends newly offered ids to the server in batches. The server decides what is really
// granted and what each is worth; each granted id is announced by the banner (AchievementPopup),
// and an id it does not grant is held back for a while so it is not sent again at once.
//
// Code below the progression folder announces what happened through events (a feat earned
// anywhere goes out on AchievementEvents::onEarned, the moves and the server replies have their
// own), which the tracker subscribes to while it lives; code beside or above it calls its hooks on
// `instance`. The counters live in the local save record; the attained set and the points in the
// player's achievement record, which only the server changes.
//
// Main thread only; server replies arrive there too. At most one "AddAchievements" is in flight.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Decimal.h"
#include "engine/Event.h"
#include "engine/Singleton.h"
#include "fighters/Player.h"
#include "kit/SaveFile.h"
#include "records/Achievements.h"

class AchievementHelper : public engine::Singleton<AchievementHelper> {
public:
    // `instance` is the scene's tracker; empty until its component wakes and again once it is
    // destroyed.

    // Whether the player holds the achievement (false without a player).
    static bool IsAttained(Player::Achievement achievement);

    // ----- Timing --------------------------------------------------------------------------------
    // A batch goes out this long (real time) after the latest offer.
    static constexpr double SEND_DELAY_SECONDS = 1.5;
    // A refused id is held back until this long after the latest refusal.
    static constexpr double BLOCK_SECONDS = 120;
    // The gold and power ladders are walked at most this often (game time).
    static constexpr double STAT_CHECK_SECONDS = 5;
    // After the n-th failure in a row the next batch waits 4 + 3^(n-1) seconds, but never longer
    // than this, so sending goes on for the whole session.
    static constexpr double MAX_BACK_OFF_SECONDS = 300;
    // A batch the server has not answered after this long (real time) has failed: the call
    // queue ends every call sooner, so this only catches a call that never reports.
    static constexpr double SEND_REPORT_LIMIT_SECONDS = 60;
    // The banner's hold for a granted id, and for the rainbow boss's (read while he waits).
    static constexpr float SHOW_SECONDS = 3;
    static constexpr float LONG_SHOW_SECONDS = 13;
    // Where the ids offered but not yet granted are kept on the device between runs.
    static constexpr const char* PENDING_PREFERENCE_KEY = "PendingAchievements";

    // ----- The ladders ----------------------------------------------------------------------------
    static const std::vector<double> KILLS_ACHIEVEMENTS;
    static const std::vector<double> MEDITATION_ACHIEVEMENTS;
    static const std::vector<engine::Decimal> POWER_ACHIEVEMENTS;
    // Loot and sales share one table.
    static const std::vector<double> LOOT_ACHIEVEMENTS;
    static const std::vector<double>& SELL_ACHIEVEMENTS;
    static const std::vector<double> SCROLL_ACHIEVEMENTS;
    static const std::vector<double> BEASTMASTER_COMPLETION_ACHIEVEMENTS;
    // What rung k (from 0) of the gold ladder needs: 100 x 10^k up to k = 37, then a thousand
    // times more per rung.
    static double GoldRequirement(int k);
    // A ladder's requirement for a rung, given the rung and its index from 0.
    using Requirement = double (*)(Player::Achievement rung, int index);

    // ----- Counter thresholds -----------------------------------------------------------------
    static constexpr int VUROZOD_ENQUIRIES_FOR_ACHIEVEMENT = 5;
    static constexpr int KIAI_BLOCK_BREAKS_FOR_ACHIEVEMENT = 10;
    static constexpr int BLOCK_BREAKS_FOR_ACHIEVEMENT = 25;
    static constexpr int STAMINA_USES_FOR_ACHIEVEMENT = 20;
    static constexpr int MOVE_USES_FOR_ACHIEVEMENT = 30;
    static constexpr int EMPORIUM_CHECKS_FOR_ACHIEVEMENT = 10;
    static constexpr int CHAT_MESSAGES_FOR_ACHIEVEMENT = 5;
    static constexpr int SNEAK_PEAKS_FOR_ACHIEVEMENT = 10;
    static constexpr int INVENTORY_SORTS_FOR_ACHIEVEMENT = 10;
    static constexpr int AP_RESPECS_FOR_ACHIEVEMENT = 10;
    // The kills ladder is walked on every KILLS_CHECK_INTERVAL-th kill only.
    static constexpr int KILLS_CHECK_INTERVAL = 25;
    static constexpr float PUFFING_SECONDS_FOR_ACHIEVEMENT = 300;
    // REROLLING: more than this many restocks within RESTOCK_WINDOW_SECONDS (real time).
    static constexpr std::size_t RESTOCKS_FOR_ACHIEVEMENT = 9;
    static constexpr double RESTOCK_WINDOW_SECONDS = 120;
    // ACCOUNTING_TRICK: the metafestation move must follow the salvage within this (game time).
    static constexpr double ACCOUNTING_TRICK_SECONDS = 90;

    // ----- The send cycle ----------------------------------------------------------------------
    // Ids queued for the next batch.
    std::set<Player::Achievement> waitingToSend;
    // The batch in flight; none when no request is in flight.
    std::optional<std::set<Player::Achievement>> sending;
    // Ids the server did not grant, held back; none when empty.
    std::optional<std::set<Player::Achievement>> blocked;
    // Real time: the latest queueing, or the end of a back-off; and when the latest id was held
    // back.
    double lastAddTime = 0;
    double lastBlockTime = 0;
    // Game time of the last gold and power ladder walk.
    double lastStatCheckTime = 0;
    int consecutiveFailures = 0;
    // Set once the save record has been read into the tracker.
    bool initialised = false;

    // ----- Saved counters (the save record's fields of the same names) -------------------------
    int vurozodEnquiries = 0;
    int kiaiBlockBreaks = 0;
    int blockBreaks = 0;
    // Game seconds spent in the exhausted idle animation.
    float timeSpentPuffing = 0;
    int staminaPillUses = 0;
    int waveFistUses = 0;
    int gutBlenderUses = 0;
    int thousandFangUses = 0;
    int shadowKickUses = 0;
    // Whether the shopkeeper's current dialogue may still earn SHOPKEEPER.
    bool hasListenedToShopkeeper = true;
    int checkedEmporium = 0;
    int chatMsgsSent = 0;
    int playersSneakPeaked = 0;
    int sortedInventory = 0;
    // Minutes played at the last meditation (0: none recorded), and its wall-clock time.
    int gameplayMinutesAtLastMeditation = 0;
    std::int64_t systemTimeLastMeditation = 0;
    int apRespecs = 0;
    int enemyKills = 0;
    int itemsLooted = 0;
    int itemsSold = 0;

    // ----- Not saved ---------------------------------------------------------------------------
    // Real times of the recent shop restocks.
    std::vector<double> shopRestockTimes;
    // Game time of the last scroll salvage (0: no set-up), and the metafestation situation then.
    double accountingTrickSetupTime = 0;
    int metafestableScrolls = 0;
    int metafestationLevel = 0;

    // ----- Queueing and sending ----------------------------------------------------------------
    // Queues the id, unless it cannot be earned now (the dream level), is queued or in flight
    // already, is held back, or is attained. A back-off under way is never shortened.
    void AddAchievement(Player::Achievement achievement);
    // Offers every rung from `baseAchievement` up to `finalAchievement` whose requirement `value`
    // reaches, in one pass; nothing once the final rung is attained.
    void CheckNextAchievement(Player::Achievement baseAchievement, Player::Achievement finalAchievement, double value,
                              Requirement requirement);
    bool AreAchievementsReadyToSendToServer() const;
    void SendToServer();
    // The display name and description of an achievement, from the CODEX texts.
    static std::pair<std::string, std::string> GetAchievementText(Player::Achievement achievement);

    // ----- Counter hooks: each counts one event and offers its achievement from its threshold on.
    void OnVurozodEnquiry();
    void OnKiaiBlockBreak();
    void OnBlockBreak();
    void OnUseStaminaPills();
    void OnUseWaveFist();
    void OnUseGutBlender();
    void OnUseThousandFang();
    void OnUseShadowKick();
    void OnCheckedEmporium();
    void OnSentChatMsg();
    void OnPlayerSneakPeak();
    void OnSortInventory();
    void OnRespecAp();

    // ----- Event hooks
    // One enemy killed in a stage.
    void OnEnemyKill();
    // One equipment drop the stage report confirmed.
    void OnItemLooted();
    // Sales the server confirmed.
    void OnItemsSold(int itemsSoldDelta);
    void OnScrollScribed(int totalScrolls);
    void OnBeastmasterEntryCompleted(int entriesCompleted);
    // After the server confirmed a meditation.
    void OnMeditate();
    // After each shop restock: ten within two minutes earn REROLLING.
    void OnShopRestock();
    // The player dodged forward: a wave of the enemy's he got past earns DODGE_WAVE.
    void CheckBeamDodgeSuccess();
    // The shopkeeper's dialogue started over: SHOPKEEPER needs it heard again from the start,
    // unless the last one was heard to its end.
    void OnShopkeeperDialogueReset();
    // The shopkeeper was heard out where the story waits for the general: SHOPKEEPER, if his
    // dialogue was heard from its start since the last meditation.
    void OnHeardOutShopkeeper();
    bool HasListenedToShopkeeper() const { return hasListenedToShopkeeper; }
    // ACCOUNTING_TRICK: a scroll salvaged, then within 90 s a metafestation level bought or a
    // metafestable scroll gained that the salvage made cheap.
    void OnScrollSalvaged(int metafestationLevelNow, int metafestationScrollsOwned);
    void OnLevelUpMetafestation();
    void OnGainNewMetafestableScroll();
    void ResetAccountingTrickSetup() { accountingTrickSetupTime = 0; }
    // Minutes of the current meditation run: the larger of the wall-clock and the played minutes
    // since the last meditation; and the played ones alone.
    int GetMinutesThisMeditation() const;
    int GetActiveMinutesThisMeditation() const;

    int EnemyKills() const { return enemyKills; }
    int ItemsLooted() const { return itemsLooted; }
    int ItemsSold() const { return itemsSold; }
    float TimeSpentPuffing() const { return timeSpentPuffing; }

    // Sets a counter that lost its value to the requirement of the highest unbroken attained rung
    // of its ladder (0 when the first rung is not attained).
    void RestoreStatsAfterSaveWipe();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Adds one to the counter and offers the achievement once it has reached the threshold.
    void CheckCounter(int& counter, int threshold, Player::Achievement achievement);
    // The save record's counters: copied in before each save, read back after each load.
    void OnSaveFile(SaveFile::Data& record, bool isLoading);
    void KeepPendingOnDevice();
    void TakePendingFromDevice();
    void OnSendReply(int batch, const std::set<Player::Achievement>& sent,
                     const std::map<Player::Achievement, int>& granted);
    void OnSendFailure(int batch);
    void WalkStatLadders();
    // Restores the counters when the record lost them (see the .cpp for when it can tell).
    void CheckForLostCounters();

    // Counts the batches, so a reply or failure that comes after its batch was given up on is
    // known as late.
    int batch_ = 0;
    double sendStartTime_ = 0;
    bool pendingTaken_ = false;
    bool lostCountersCheckDue_ = false;
    std::string pendingKept_;

    std::vector<std::function<void()>> unsubscribe_;
};
