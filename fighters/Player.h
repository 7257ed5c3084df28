#pragma once
// The one player fighter, and the holder of the run's progression record, its multipliers and
// its gain texts. The fighter model fills in controls, machines and the rest.
#include <array>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color32.h"
#include "engine/Decimal.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "fighters/Animation.h"
#include "fighters/Character.h"
#include "records/Achievements.h"
#include "records/Collections.h"
#include "records/Consumable.h"
#include "records/Equipment.h"
#include "records/RelicBonusData.h"
#include "records/Lessons.h"
#include "records/PlayerFlags.h"
#include "records/PlayerProgress.h"
#include "kit/BigNumber.h"
#include "kit/SaveFile.h"
#include "shell/AchievementEvents.h"
#include "shell/Bar.h"
#include "shell/ShellPlayer.h"

class Equipment;

class Player : public engine::Singleton<Player, engine::SingletonClaim::ON_WAKE, Character>, public ShellPlayer {
public:
    // The collectible sets (records/Collections.h).
    using CollectionType = ::CollectionType;
    static constexpr int FIRST_ITEM_SET = static_cast<int>(CollectionType::STAR_WARRIORS);
    static constexpr int LAST_ITEM_SET = static_cast<int>(CollectionType::SENSEI);

    // The records the server keeps of the player (records/: the server client reads them too).
    using Achievement = ::Achievement;
    using Flag = PlayerFlag;
    static std::optional<Flag> FlagFromValue(int value) { return PlayerFlagFromValue(value); }
    using LevelMeta = ::LevelMeta;
    using Revivance = ::Revivance;
    using Achievements = AchievementRecord;
    using Beastmaster = BeastmasterRecord;
    using Collections = CollectionsRecord;

    // `instance` is the scene's player; empty until its component wakes and again once it is
    // destroyed.

    // The player's chosen name; empty until the character has been created. It comes from outside
    // the game: escape it before putting it into rich text.
    std::string name;
    // The level shown.
    int level = 0;
    // The current gym lesson.
    TrainingMode trainingMode = TrainingMode::BOXING_BAG_1;
    // (The power level without buffs is the fighter base's basePowerLevel.)
    // The flat bonuses of gear and scrolls: experience per training tick, gold per kill.
    double expFlatBonus = 0;
    BigNumber goldFlatBonus;
    // Every owned item, as scene pieces made from the server's records; new items are appended.
    std::vector<engine::Ref<Equipment>> inventory;
    // The consumables held; server replies replace the whole list.
    std::vector<Consumable> consumables;

    // --- Engagement: how the player stands to the stage's current enemy
    // The distance past the camera's right edge an enemy may be and still count as close.
    static constexpr float PURSUIT_DISTANCE_OFF_SCREEN = 20;
    // The distance answered when there is no current enemy.
    static constexpr float NO_ENEMY_DISTANCE = 200;
    // False without a current enemy; else whether it is within the camera's right-edge distance
    // plus PURSUIT_DISTANCE_OFF_SCREEN.
    virtual bool IsEnemyInCombatRange() const;
    bool IsEnemyInCombatRange(const Character& enemy) const;
    // The horizontal distance to the current enemy; NO_ENEMY_DISTANCE without one.
    float GetDistanceFromEnemy() const;
    float GetDistanceFromEnemy(const Character& enemy) const;

    // The control schemes: each builds a fresh state machine for the player and puts it in charge
    // (statemachine/ControlledPlayer, the player the game runs, holds the machines and builds
    // them from the move states). A player without machines only records the scheme asked for.
    virtual void CreateCombatStateMachine() { controlScheme = ControlScheme::COMBAT; }
    // The normal machine's current state cleaned up, for a scene that takes the player over.
    void CleanUpState() { CleanUpCurrentState(); }
    virtual void CreatePunchingBagStateMachine() { controlScheme = ControlScheme::PUNCHING_BAG; }
    virtual void CreateMovementOnlyStateMachine() { controlScheme = ControlScheme::MOVEMENT_ONLY; }
    virtual void CreateFirstPersonStateMachine() { controlScheme = ControlScheme::FIRST_PERSON; }
    // The gym's tap-struggle mat, and floating in the healing tank.
    virtual void CreateTrainingMatStateMachine() {}
    virtual void CreateHealingStateMachine() {}
    ControlScheme controlScheme = ControlScheme::COMBAT;

    // --- Control and the per-frame step
    // Scene value: the HUD's stamina gauge, which flashes when stamina is full again.
    engine::Ref<Bar> staminaBar;
    // The registry's sound for stamina full again, and its volume.
    static constexpr float STAMINA_FULL_VOLUME = 0.55f;
    // Sets the movement from the newest input frame: right wins over left; right, right (with
    // DASH) dashes and right, right, right (with SUPER_DASH) super-dashes, a dash lasting while
    // the key stays held; engaged with an enemy no new dash starts. Backwards the same.
    void UpdateMovement(bool engaged);
    // A stamina cost as the player pays it: halved while the stamina pill runs, then less the
    // scrolls' stamina bonus percent.
    float ModStaminaReductionAmount(float amount) override;
    // x1.5 while the stamina pill runs.
    float GetStaminaRegenAmount(float tickTime) override;
    // The stamina-full sound and a flash of the stamina gauge.
    void OnStaminaFinishedRegenerating() override;
    // 2 while the soul orb runs, else 1.
    float GetKiRegenMod() override;
    void MoveTo(engine::Vec3 position) { moveTarget = position; }
    // The save record keeps the ki as a share of its maximum. Loading takes it within 0 .. 1 (a
    // share that is not a number loads as full ki); saving always writes a finite share.
    void DrinkSaveFile(SaveFile::Data& data, bool isLoading);
    static float KiShareFromSave(float kiPercent);

    // --- What the shell's world pieces ask of the player.
    std::string PlayerName() const override { return name; }
    bool IsPlayerStruggling() const override { return IsStruggling(); }
    bool IsPlayerPaused() const override { return isPaused; }
    void PlayIdleAnimation() override { Play(Animation::IDLE); }
    engine::Component* PlayerComponent() override { return this; }
    void PausePlayer(bool preserveAnimationState = false) override { Pause(preserveAnimationState); }
    void UnpausePlayer() override { Unpause(); }
    void FacePlayerRight() override { FaceRight(); }
    void FacePlayerLeft() override { FaceLeft(); }
    void RefreshPlayerLooks() override { UpdateAnimators(); }
    void PlayPlayerSound(const engine::AudioClipPtr& clip, float volume, float pitch) override {
        PlaySound(clip, volume, pitch);
    }
    void SetControlScheme(ControlScheme scheme) override {
        switch (scheme) {
            case ControlScheme::COMBAT: CreateCombatStateMachine(); break;
            case ControlScheme::PUNCHING_BAG: CreatePunchingBagStateMachine(); break;
            case ControlScheme::MOVEMENT_ONLY: CreateMovementOnlyStateMachine(); break;
            case ControlScheme::FIRST_PERSON: CreateFirstPersonStateMachine(); break;
        }
    }


    // Time away from the game gives back 3 stamina and a third of a ki a second (ki within 0 ..
    // maxKi), unless an enemy is in range.
    void GiveBackTimeAway(float seconds);
    // Offline time regenerates a third of a ki a second, within 0 .. maxKi.
    void RegenerateOfflineKi(float seconds);

    // --- Level, currencies and timed bonuses, as the HUD shows them.
    // Experience towards the next level, and what that level needs (nothing is known of it before
    // the server's record: no level is taken until then).
    double exp = 0;
    double expRequired = 0;
    // The gold balance, and the part of it dropped but not yet picked up.
    BigNumber gold;
    BigNumber uncollectedGold;
    // The premium-token balance.
    int morvaneTokens = 0;
    double nuggetsOfWisdom = 0;
    double unrealisedWisdom = 0;
    double uncollectedUnrealisedWisdom = 0;
    // When each timed bonus ends, on the real-time clock since start-up (0 or past: not running).
    float staminaPillEndTime = 0;
    float xpUpEndTime = 0;
    float neuroPillEndTime = 0;
    float soulOrbEndTime = 0;
    float autoTapperEndTime = 0;
    float collectionBoostEndTime = 0;
    float overchargeEndTime = 0;
    // The invigoration level (0: none).
    int invigoration = 0;

    // --- Start-up: where the start screen puts the player
    // (The hall sensei's state and the prestiges are in the check-in block below.)
    // The zone number of the dream level, and the zone and area of Zide Viru's alleyway (the
    // combat screen's numbering).
    static constexpr int DREAM_LEVEL_ZONE = 0;
    static constexpr int ALLEYWAY_ZONE = 1;
    static constexpr int ALLEYWAY_AREA = 0;
    static inline const engine::Decimal TRAINING_STARTED_BASE_POWER = engine::Decimal::FromParts(115, 0, 0, false, 2);
    // True for a player without prestiges who is in the dream level, on the alleyway's stage 0
    // or 1, or on its stage 2 with a base power below 1.15. The position is the combat screen's
    // (which sits above the player).
    bool HasNotStartedTraining(int zoneNumber, int areaNumber, int stageNumber) const;

    // --- Check-in state: what the server's player record sets beyond the HUD's values.
    // One moderation warning (records/PlayerProgress.h).
    using Warning = PlayerWarning;
    LevelMeta levelMeta;
    Revivance revivance;
    Achievements achievements;
    Beastmaster beastmaster;
    std::set<Flag> flags;
    bool HasFlag(Flag flag) const { return flags.count(flag) > 0; }
    // An empty record until the server's first one arrives, so nothing before check-in meets a
    // missing one.
    std::optional<Collections> collections = Collections{};
    std::set<EquipmentType> unlockedEquipment;
    int expBooksBought = 0;
    int wisBooksBought = 0;
    int powerNaps = 0;
    int prestiges = 0;
    int prestigesOld = 0;
    int bossKills = 0;
    int daysActive = 0;
    engine::Decimal highestBasePower{1};
    int highestTrainingModeStarted = 1;
    int planetPatrolRecord = 0;
    int relicSlotsBought = 0;
    // The sums of the scroll bonuses. The fighter model rescales health and ki from them.
    RelicBonusData bonusData;
    TrainingModeMeta gymMeta;
    int startedTrainingAtLevel = 0;
    int senseiState = 0;  // a HallSensei::SenseiState value
    bool trainingModePassed = false;
    // By zone id: the area and stage of the highest stage completed there, as "area-stage".
    std::map<int, std::string> zoneCompletion;
    int warningPoints = 0;
    std::vector<Warning> warnings;
    // On the real-time clock since start-up, like the other end times.
    float muteEndTime = 0;
    float lastPowerNapTime = 0;
    float nextPowerNapTime = 0;
    float timeRemainingUntilNextMorvaneTokenDrop = 0;
    int morvaneTokenDropsRemaining = 0;
    int morvaneTokenAdRewardsRemaining = 0;
    // While set, training gives no experience (a lesson advanced offline waits for the gym exit).
    bool preventExpGains = false;
    static constexpr int UNRANKED = -1;
    // The leaderboard position; UNRANKED until the server names one. The HUD's rank label reads it.
    int rank = UNRANKED;
    // Stores the rank and shows it on the HUD (see the records block below).
    void SetRank(int newRank);
    // The collection of that area was completed; the HUD shows it, and 3 s later a text above the
    // player announces it (ShowCollectionCompletion).
    std::vector<std::string> completedCollectionAreas;
    void OnCollectionCompleted(const std::string& areaName);

    // --- Experience, level, training and shop state the server confirms (the record's fields are
    // in the check-in block above)
    // Every experience gain credited by AddExp is announced here with its rounded amount; the
    // server client buffers and confirms them. Listeners belong to the scene.
    static inline engine::Event<double> onExpGained;
    // (The power boosts on top of the base power, and their undoing, are the fighter base's.)
    // Revivance gains shown so far (the show itself comes with the fighter model).
    int revivanceGainsShown = 0;

    // Credits a gain at once (the server confirms it later): nothing for a gain that is not
    // positive, that rounds to 0 or while gains are prevented; otherwise the gain rounded by size
    // is announced on onExpGained, added to exp (2 places) and gathered in the experience text,
    // and the levels it allows are taken (CheckLevelUp).
    void AddExp(double gain);
    // True while the player fights the current enemy: it is in combat range, or it pursues the
    // player. False without a current enemy.
    virtual bool IsEngagedWithEnemy() const;
    // Shows a power gain from the revivance track: the menu closes, the body flashes and blows a
    // dust ring, and "+<gain> POWER" rises from the revivance text. The server client that
    // applied the gain sends its analytics event and queues its achievement.
    void DoRevivancePowerGain(const engine::Decimal& powerGain);

    // --- Scrolls, premium tokens, achievements, flags and bestiary, as the server last sent them
    // (the records' fields are in the check-in block above)
    // The scroll bonuses that act on the body: maximum health and ki are 100 plus these shares,
    // and health and ki keep their fill ratios when they change. Set through SetVitalBonuses.
    float healthBonusPercent = 0;
    float kiBonusPercent = 0;
    void SetVitalBonuses(float healthPercent, float kiPercent);

    // --- Shadowboxing: combos performed towards the next report, and how many it needs.
    static constexpr int SHADOWBOX_COMBOS_REQUIRED = 12;
    int shadowboxCombosPerformed = 0;
    int shadowboxCombosRequired = SHADOWBOX_COMBOS_REQUIRED;
    // Starts the count over (a meditation does).
    void ResetShadowboxing() {
        shadowboxCombosPerformed = 0;
        shadowboxCombosRequired = SHADOWBOX_COMBOS_REQUIRED;
    }


    // --- Progression record: the rest of the record, its factors and what it asks of the code above
    // Below base power 8 a level-up adds (factor - 1) x the base power.
    static inline const engine::Decimal POWER_INCREASE_FACTOR = engine::Decimal::FromParts(101, 0, 0, false, 2);
    // The factor of each bought book of experience or of wisdom.
    static constexpr float SKILL_BOOK_MULTI = 1.2f;
    // Factors the totals below share with code above the fighters, which takes them from here:
    // the bonus offers (AdHolder::EXP_MULTI, GOLD_MULTI) and the item list (NEURO_PILL_MODIFIER);
    // ACHIEVEMENT_POINT_BONUS_PERCENTAGE, the percent one spent point adds, is the records' (the
    // server client names it too).
    static constexpr double AD_EXP_MULTI = 1.5;
    static constexpr float AD_GOLD_MULTI = 1.5f;
    static constexpr float NEURO_PILL_MODIFIER = 1.5f;
    static constexpr float ACHIEVEMENT_POINT_BONUS_PERCENTAGE = ACHIEVEMENT_POINT_PERCENTAGE;
    // The wisdom factor of each invigoration level.
    static constexpr float INVIGORATION_MULTI = 1.28f;

    // The bestiary's bonus kinds (the bestiary calls them BeastmasterHelper::BonusType).
    enum class BeastmasterBonusType { EXP = 0, GOLD = 1, WISDOM = 2 };
    // What an equipment pick-up shows of the item.
    struct ItemLabel {
        std::string qualityName;  // "BASIC", "MILITARY", "ELITE" or "ROYAL"
        engine::Color32 qualityColor{255, 255, 255, 255};
        std::string name;  // the display name
    };
    // Every feat the fighters, their moves and effects earn goes out here, on the one event the
    // achievement tracker (above the fighters) records from.
    static void AwardAchievement(Achievement achievement) { AchievementEvents::onEarned(achievement); }
    // A premium-token pick-up, with (tokens, drops taken off the day's count). The server client
    // records it, and when that fails hands the same two numbers to UndoMorvaneTokens.
    static inline engine::Event<int, int> onMorvaneTokensCollected;

    // End of the bonus offers' timed bonus, on the real-time clock (the factor itself always
    // applies: IsAdBonusActive).
    float adBonusEndTime = 0;
    // Shadowboxing reward gate; 0 until the first reward.
    float nextShadowboxAllowed = 0;
    // The equipment drop lying in the stage, not yet picked up.
    engine::Ref<Equipment> uncollectedEquipment;
    // The HUD's rank text and its pulse effect (scene values).
    engine::Ref<engine::Text> rankValueText;
    engine::Ref<engine::Component> rankPulsator;
    // The floating texts' templates (scene values): UI texts that carry their float-away effects
    // (a fade-out and a rise) disabled.
    engine::TemplateOf<engine::Text> goldTextTemplate;
    engine::TemplateOf<engine::Text> wisdomTextTemplate;
    engine::TemplateOf<engine::Text> expTextTemplate;
    engine::TemplateOf<engine::Text> powerIncreaseTextTemplate;
    engine::TemplateOf<engine::Text> revivanceTextTemplate;
    // The three gathering texts: the text (or none), what it gathered and the game time at which
    // it floats away.
    engine::Ref<engine::Text> currentGoldText;
    BigNumber currentGoldCollectionAmount;
    float goldTextEndTime = 0;
    engine::Ref<engine::Text> currentWisdomText;
    double currentWisdomCollectionAmount = 0;
    float wisdomTextEndTime = 0;
    engine::Ref<engine::Text> currentExpText;
    double currentExpCollectionAmount = 0;
    float expTextEndTime = 0;
    // Until this game time an expiring experience text is removed at once instead of floating.
    float expTextFloatDisabledUntil = 0;
    // Game time of the last "INVENTORY FULL!" text.
    float lastInventoryFullMessageTime = 0;

    // --- Exp, gold and wisdom multipliers: products of the current state, kept nowhere.
    double GetTotalFlatExpBonus() const;
    double GetTotalExpMulti() const;
    // The bonus offers' factor is in the exp and gold totals at all times.
    bool IsAdBonusActive() const { return true; }
    double GetCollectionsExpMulti() const;
    float GetAchievementMultiplier(int bonusLevel) const;
    double GetSkillBookMulti(int booksOwned) const;
    double GetTotalUnrealisedWisdomMulti(bool includeInvigorationBonus) const;
    double GetCollectionsGoldMulti() const;
    BigNumber GetTotalFlatGoldBonus(bool allowNerfedFlatGold) const;
    double GetBaseGoldMulti() const;
    double GetTotalGoldMulti(bool isBoss) const;
    // The bonusData property: the scroll bonuses, and setting them resizes health and ki.
    const RelicBonusData& GetBonusData() const { return bonusData; }
    void SetBonusData(const RelicBonusData& data);

    // --- Currency gains and floating texts
    // Gains within this many seconds of game time of each other gather in one text.
    static constexpr float GAIN_TEXT_GATHER_SECONDS = 1.2f;
    static constexpr int INVENTORY_LIMIT = 20;
    static inline const engine::Color32 MORVANE_TOKEN_TEXT_COLOR{86, 173, 74, 255};
    // Shows gathered gold ("+22 GOLD"); the balance is the combat screen's.
    void DisplayGoldCollected(BigNumber goldCollected);
    // Shows gathered unrealised wisdom ("+3 UNREALISED WISDOM").
    void DisplayWisdomCollected(double amount);
    // A premium-token pick-up: the balance rises at once, the day's drops left fall (not below
    // 0), the next drop waits 300 s, the server is asked to record it and a text shows the count.
    void AddMorvaneTokens(int tokens);
    // The server did not record a pick-up: its tokens and drops are given back.
    void UndoMorvaneTokens(int tokens, int dropsTaken);
    // The equipment pick-up: true and the item shown while the inventory has room; otherwise
    // "INVENTORY FULL!" (at most once per 5 s) and false, and the drop stays.
    bool CollectItem(Equipment& e);
    // A text of its own above the player that floats away after 2 s.
    void ShowTextAbovePlayer(const std::string& text, engine::Color32 color);
    engine::Routine FloatCollectItemText(engine::Ref<engine::Text> t);
    engine::Routine ShowCollectionCompletion(std::string name);
    // Lets go of each gathering text whose time is over.
    void UpdateGainTexts();
    // The fighter's own frame, then (with a machine) the movement from the keys and one step of the
    // machine in charge, the gain texts and the token-drop countdown.
    void Update() override;

    // --- Experience, levels and power growth
    // The most rows one check walks on either track; a larger jump is left to the server's record.
    static constexpr int MAX_LEVEL_UPS_PER_CHECK = 10000;
    // The reward of every training: AddExp(CalculateExp(ticks)).
    void AddTrainingTicks(const engine::Decimal& ticks);
    // (expTick of the lesson + the flat exp bonus) x tickFactor x the total exp factor.
    double CalculateExp(const engine::Decimal& tickFactor) const;
    // Takes the levels the experience allows: the normal track walks one row per requirement
    // met, the revivance track follows it bonus rows ahead, and when that passes the shown level
    // the base power (and the power, keeping a full power-up full) rises by its gain. Nothing
    // while expRequired is not positive (logged): no requirement could ever be met in full.
    void CheckLevelUp();
    // The next row of the level table.
    static LevelMeta LevelUp(LevelMeta meta);
    // "+<gain> POWER" from powerIncreaseTextTemplate under the canvas.
    void ShowFloatingPowerGain(const engine::Decimal& powerGain);
    // The highest power reachable by powering up (the power-up chain's answer; the base power in a
    // scene without one).
    engine::Decimal GetMaxPowerExcludingSoulFist() const;

    // --- Player records, consumables and skills
    // False when the skill is known; otherwise learnt and announced ("NEW TECHNIQUE!!").
    bool LearnSkill(Skill skill);
    // The first stack of that kind, or none.
    Consumable* GetConsumable(Consumable::Type type);
    const Consumable* GetConsumable(Consumable::Type type) const;
    int GetConsumableQuantity(Consumable::Type type) const;
    // Uses one at once and asks the server; a failure gives it back. Nothing (and no callback)
    // without one held.
    void UseConsumable(Consumable::Type type, std::function<void(bool)> then, std::function<void()> onError);
    // The highest stage completed in the zone: (area, stage); (0, -1) without an entry, and for
    // an entry that is not two whole numbers joined by "-" (logged).
    struct StageRecord {
        int area = 0;
        int stage = -1;
    };
    StageRecord GetHighestCompletedStageForZone(int zoneId) const;
    bool HasCompletedStage(int zoneId, int areaId, int stageId) const;
    // How far the power has come from the lesson's starting maximum towards its target (0 below
    // it, above 1 past it), + 0.2 while neuro pills last. A lesson whose two maxima are equal
    // gives 1 once the power has reached them, else 0 (logged).
    engine::Decimal GetPowerProgressForGym() const;
    // The lesson's advance cost less the scrolls' gym-cost percent.
    BigNumber GetGymAdvanceCost() const;
    // The rank label: "Unranked", or "#" and the position from 1.
    static std::string RankLabel(int rank);
    static constexpr float RANK_PULSE_SECONDS = 0.5f;
    // Meditations since the companion came.
    int GetPostRiraPrestigeCount() const { return prestiges - prestigesOld; }
    // Combos after a failed shadowboxing report.
    static constexpr int SHADOWBOX_RETRY_COMBOS = 4;
    // Seconds of game time after a reward per combo the next one needs.
    static constexpr float SHADOWBOX_SECONDS_PER_COMBO = 0.75f;
    static constexpr float SHOUT_SECONDS = 1.5f;
    // One combo thrown at the air (a meditated player outside a combat stage): counts towards a
    // shadowboxing report, whose reply brings levels and the next requirement.
    void OnShadowbox();

    // --- Damage and death
    // The death line's words: one past participle, and an adverb before it for a heavy blow.
    static const std::array<std::string_view, 135> DEATH_WORDS;
    static const std::array<std::string_view, 58> DEATH_DESCRIPTORS;
    // A fatal blow above this adds an adverb to the death line.
    static constexpr float DEATH_DESCRIPTOR_DAMAGE = 35;
    // The dream level never takes the player below this.
    static constexpr float DREAM_HEALTH_FLOOR = 15;
    // After the fall the winner is waited for until it stands this far away.
    static constexpr float WINNER_LEAVES_DISTANCE = 120;
    static constexpr float DEATH_WAIT_SECONDS = 3;
    // Who the death line blames when nothing in the scene dealt the blow.
    static constexpr std::string_view UNKNOWN_KILLER = "fate";
    // The dream level's floor, the fighter's damage, and any open menu closes.
    void TakeAbsoluteDamage(Character* damageSource, float damage) override;
    // The death line in the world chat (not in the dream level nor on the alleyway's first stage),
    // the analytics event, the fighter's own death (its voice once), the music stopped and the
    // death routine started.
    void Die(Character* damageSource, float fatalDamage) override;
    // The death line for that blow: "<name> was [adverb ]<word> by <killer>".
    std::string DeathLine(const Character* damageSource, float fatalDamage) const;
    // The fall, the wait for the winner to leave, the fade, the stage taken down and the healing
    // tank; isDead stays set until the player is docked.
    engine::Routine DoDie(engine::Ref<Character> damageSource, float fatalDamage);
    // Pauses the player (the pause machine idles) and runs the fighter's knock-over. Named apart
    // from the fighter's own DoKnockedOver, which it runs.
    engine::Routine DoPlayerKnockedOver(Character* damageSource, float fatalDamage);

    void Start() override;
    void Awake() override;
    void OnDestroy() override;

protected:
    // The machines, for the class that holds them: whether there is a normal machine, one step of
    // the machine in charge (true when it changed the state), and the normal machine's current
    // state cleaned up (the machine stays).
    virtual bool HasStateMachine() const { return false; }
    virtual bool StepStateMachine() { return false; }
    virtual void CleanUpCurrentState() {}

private:
    // Shows the text in the shout text, plays the small victory sound and clears it 1.5 s later.
    void Shout(const std::string& text, const std::string& color, int size);
    engine::Routine ClearShoutAfter(float seconds);
    // Gives the label and the pulse's text their colour back and stops the pulse.
    engine::Routine EndRankPulse(engine::Color remembered);
    bool rankPulsing_ = false;
    // A lesson with equal maxima was logged (once, until a sound one comes).
    mutable bool loggedFlatLesson_ = false;

    // A gathering text made from the template under the canvas, moved up; none without one.
    engine::Text* MakeGainText(const engine::TemplateOf<engine::Text>& textTemplate, float up);
    // Adds an experience gain to the gathering experience text.
    void DisplayExpCollected(double amount);

    engine::Event<float>::Id resumedListener_ = 0, offlineKiListener_ = 0;
};
