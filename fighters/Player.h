#pragma once
// The one player fighter. This is the least form the shell needs so far; the fighter model fills
// in progression, controls and the rest.
#include <string>
#include <vector>

#include "engine/Decimal.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "fighters/Character.h"
#include "items/Equipment.h"
#include "shell/BigNumber.h"
#include "training/TrainingMethod.h"

class Player : public engine::Singleton<Player, engine::SingletonClaim::ON_WAKE, Character> {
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
    // Every owned item.
    std::vector<engine::Ref<Equipment>> inventory;

    // True when the current enemy is close enough to fight. The fighter model fills in the
    // distance test; until then no enemy is ever in range.
    virtual bool IsEnemyInCombatRange() const { return false; }
};
