#pragma once
// The one player fighter. This is the least form the shell needs so far; the fighter model fills
// in progression, controls and the rest.
#include <array>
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
#include "items/Consumable.h"
#include "items/Equipment.h"
#include "kit/BigNumber.h"
#include "shell/ShellPlayer.h"
#include "training/TrainingMethod.h"

class Player : public engine::Singleton<Player, engine::SingletonClaim::ON_WAKE, Character>, public ShellPlayer {
public:
    // The collectible sets, stored and sent as their integer values: the clothing sets of the
    // areas (1 to 7) and the item sets (101 to 121, without gaps).
    enum class CollectionType {
        AREA_ALLEYWAY = 1,
        AREA_SEWERS = 2,
        AREA_FOREST = 3,
        AREA_BEACH = 4,
        AREA_MTCOLDTIMES = 5,
        AREA_TOMATOFIELDS = 6,
        AREA_OLDTUNNELS = 7,
        STAR_WARRIORS = 101,
        MOON_RELICS = 102,
        SHADOW_NINJAS = 103,
        GOTHIC = 104,
        GUARDIAN_BEASTS = 105,
        CRYSTAL_KNIGHTS = 106,
        DEMON_HUNTERS = 107,
        SOMANAUTICA = 108,
        FOODS_1 = 109,
        FOODS_2 = 110,
        FOODS_3 = 111,
        DESSERTS = 112,
        COCKTAILS = 113,
        EELS = 114,
        PIES = 115,
        HATS = 116,
        IMPROMPTU_HATS = 117,
        VUROZOD = 118,
        SHOPKEEPER = 119,
        WFM = 120,
        SENSEI = 121,
    };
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
    };

    // Account flags, stored and sent as their integer values; members are added here as code
    // comes to name them (the server may send others).
    enum class Flag {
        HIDE_FROM_LEADERBOARD = 1,
        MET_RIRA = 2,
        UNLOCKED_POWER_NAP = 3,
        INTRO_SWAP = 4,
        UNDONE_INTRO_SWAP = 5,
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
    TrainingMethod::Mode trainingMode = TrainingMethod::Mode::BOXING_BAG_1;
    // The power level without buffs.
    engine::Decimal basePowerLevel;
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
    void PlayIdleAnimation() override { Play(Animation::IDLE); }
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

    // --- Scrolls, premium tokens, achievements, flags and bestiary, as the server last sent them
    Achievements achievements;
    std::set<Flag> flags;
    Beastmaster beastmaster;
    int relicSlotsBought = 0;
    // Token drops left today, and the seconds until the next one may fall.
    int morvaneTokenDropsRemaining = 0;
    float timeRemainingUntilNextMorvaneTokenDrop = 0;
    // Token bonus rewards left.
    int morvaneTokenAdRewardsRemaining = 0;
    // The scroll bonuses that act on the body: maximum health and ki are 100 plus these shares,
    // and health and ki keep their fill ratios when they change. Set through SetVitalBonuses.
    float healthBonusPercent = 0;
    float kiBonusPercent = 0;
    void SetVitalBonuses(float healthPercent, float kiPercent);

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Event<float>::Id resumedListener_ = 0, offlineKiListener_ = 0;
};
