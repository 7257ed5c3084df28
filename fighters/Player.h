#pragma once
// The one player fighter. This is the least form the shell needs so far; the fighter model fills
// in progression, controls and the rest.
#include <array>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Decimal.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "fighters/Animation.h"
#include "fighters/Character.h"
#include "fighters/Consumable.h"
#include "fighters/EquipmentType.h"
#include "fighters/RelicBonusData.h"
#include "fighters/TrainingLesson.h"
#include "kit/BigNumber.h"
#include "shell/CollectionType.h"
#include "shell/ShellPlayer.h"

class Equipment;

class Player : public engine::Singleton<Player, engine::SingletonClaim::ON_WAKE, Character>, public ShellPlayer {
public:
    // The collectible sets (shell/CollectionType.h: the asset registry keys its sprites by them).
    using CollectionType = ::CollectionType;
    static constexpr int FIRST_ITEM_SET = static_cast<int>(CollectionType::STAR_WARRIORS);
    static constexpr int LAST_ITEM_SET = static_cast<int>(CollectionType::SENSEI);

    // The achievements, sent and received as their integer values; members are added here as
    // code comes to name them.
    enum class Achievement {
        ESCAPE_MASH_CITY = 9,
        FASHION_COLLECTION = 21,
        REVIVANCE = 29,
        STAMINA_PILLS = 42,
        REDDIT = 60,
        TWITTER = 61,
        FACEBOOK = 62,
        DISCORD = 63,
        MUTE = 64,
        CONSUME_SOUL = 82,
    };

    // Account flags, stored and sent as their integer values; members are added here as code
    // comes to name them (the server may send others).
    enum class Flag {
        HIDE_FROM_LEADERBOARD = 1,
        MET_RIRA = 2,
        UNLOCKED_POWER_NAP = 3,
        INTRO_SWAP = 4,
        UNDONE_INTRO_SWAP = 5,
        BOUGHT_OFFLINE_GOLD = 103,
        BOUGHT_OFFLINE_PP = 106,
        BOUGHT_OFFLINE_TRAINING = 108,
    };

    // One row of the level table.
    struct LevelMeta {
        int level = 0;
        engine::Decimal basePower;
        double expRequired = 0;
    };
    // The second level track.
    struct Revivance {
        LevelMeta meta;
        int bonus = 0;
        int used = 0;
        engine::Decimal last;
    };
    struct Achievements {
        std::set<Achievement> attained;
        int availablePoints = 0;
        int expPoints = 0;
        int goldPoints = 0;
        int unrealisedWisdomPoints = 0;
        int realisedWisdomPoints = 0;
    };
    // The bestiary. Enemies are keyed by their kind's number (Enemy::Type), since the enemy
    // model sits above the player's.
    struct Beastmaster {
        int level = 0;
        std::map<int, int> enemies;
        unsigned expBonus = 0;
        unsigned goldBonus = 0;
        unsigned wisdomBonus = 0;
    };
    struct Collections {
        int level = 0;
        BigNumber exp;
        // Five counts per set, one per collectible of the set; a set never touched has no entry.
        std::map<CollectionType, std::array<int, 5>> collectibles;
        BigNumber expBonus;
        BigNumber goldBonus;
        int purchased = 0;
        int nextDropId = 0;
        int nextDropIndex = 0;
    };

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

    // True when the current enemy is close enough to fight. The fighter model fills in the
    // distance test; until then no enemy is ever in range.
    virtual bool IsEnemyInCombatRange() const { return false; }

    // The control schemes. The fighter model builds the state machines; until then each records
    // the scheme asked for.
    virtual void CreateCombatStateMachine() { controlScheme = ControlScheme::COMBAT; }
    virtual void CreatePunchingBagStateMachine() { controlScheme = ControlScheme::PUNCHING_BAG; }
    virtual void CreateMovementOnlyStateMachine() { controlScheme = ControlScheme::MOVEMENT_ONLY; }
    virtual void CreateFirstPersonStateMachine() { controlScheme = ControlScheme::FIRST_PERSON; }
    ControlScheme controlScheme = ControlScheme::COMBAT;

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
    // Experience towards the next level, and what that level needs.
    double exp = 0;
    double expRequired = 100;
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
    // One moderation warning. The texts come from outside the game: escape them before they go
    // into rich text.
    struct Warning {
        std::optional<std::string> discordMessageId;  // the id of the moderation message
        std::optional<std::string> messageText;       // the message that was flagged
        std::optional<std::string> warningReason;
        bool isRead = false;
    };
    LevelMeta levelMeta;
    Revivance revivance;
    Achievements achievements;
    Beastmaster beastmaster;
    std::set<Flag> flags;
    bool HasFlag(Flag flag) const { return flags.count(flag) > 0; }
    // None until the first record arrived.
    std::optional<Collections> collections;
    std::set<EquipmentType> unlockedEquipment;
    int expBooksBought = 0;
    int wisBooksBought = 0;
    int powerNaps = 0;
    int prestiges = 0;
    int prestigesOld = 0;
    int bossKills = 0;
    int daysActive = 0;
    engine::Decimal highestBasePower;
    int highestTrainingModeStarted = 0;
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
    void SetRank(int newRank) { rank = newRank; }
    // The collection of that area was completed; the HUD shows it.
    std::vector<std::string> completedCollectionAreas;
    void OnCollectionCompleted(const std::string& areaName) { completedCollectionAreas.push_back(areaName); }

    // --- Experience, level, training and shop state the server confirms (the record's fields are
    // in the check-in block above)
    // Every experience gain credited by AddExp is announced here with its rounded amount; the
    // server client buffers and confirms them. Listeners belong to the scene.
    static inline engine::Event<double> onExpGained;
    // (The power boosts on top of the base power, and their undoing, are the fighter base's.)
    // Revivance gains shown so far (the show itself comes with the fighter model).
    int revivanceGainsShown = 0;

    // Credits a gain at once (the server confirms it later): nothing for a gain that is not
    // positive or while gains are prevented; otherwise the gain rounded by size is announced on
    // onExpGained and added to exp (2 places). Local level-ups come with the fighter model.
    void AddExp(double gain);
    // True while the player fights the current enemy; the fighter model fills in the test.
    virtual bool IsEngagedWithEnemy() const { return IsEnemyInCombatRange(); }
    // Shows a power gain from the revivance track and queues its achievement.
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

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Event<float>::Id resumedListener_ = 0, offlineKiListener_ = 0;
};
