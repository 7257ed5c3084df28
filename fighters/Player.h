#pragma once
// The one player fighter. This is the least form the shell needs so far; the fighter model fills
// in progression, controls and the rest.
#include <string>
#include <vector>

#include "engine/Decimal.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "fighters/Character.h"
#include "items/Equipment.h"
#include "kit/BigNumber.h"
#include "training/TrainingMethod.h"

class Player : public Character {
public:
    // The collectible sets, stored and sent as their integer values. The item sets run from 101
    // to 121 without gaps; members are added here as code comes to name them.
    enum class CollectionType {
        STAR_WARRIORS = 101,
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

    // The scene's player; empty until its component wakes and again once it is destroyed.
    static inline Player* instance = nullptr;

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
    // Every owned item.
    std::vector<engine::Ref<Equipment>> inventory;

    // True when the current enemy is close enough to fight. The fighter model fills in the
    // distance test; until then no enemy is ever in range.
    virtual bool IsEnemyInCombatRange() const { return false; }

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

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Event<float>::Id resumedListener_ = 0, offlineKiListener_ = 0;
};
