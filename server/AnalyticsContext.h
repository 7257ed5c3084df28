#pragma once
// What the server client's analytics read of the game they report on: the standard properties
// that go with every event, and the few facts some events add. The game implements it once
// (startup/GameAnalytics.h) and sets `current` while it lives; without it the events go out with
// the values of an empty game.
#include <cstdint>
#include <optional>
#include <string>

#include "kit/BigNumber.h"
#include "records/Equipment.h"

class AnalyticsContext {
public:
    // The game being reported on; empty while none is built.
    static inline AnalyticsContext* current = nullptr;

    // One of the player's items as an event describes it.
    struct Item {
        EquipmentData data;
        std::string name;
    };

    virtual ~AnalyticsContext() = default;

    virtual std::string PlayerName() const = 0;
    virtual int PlayerLevel() const = 0;
    virtual double BasePower() const = 0;
    // The flat bonuses of the player's gear.
    virtual BigNumber GoldFlatBonus() const = 0;
    virtual double ExpFlatBonus() const = 0;
    // The current lesson's name; "Unknown" without a gym.
    virtual std::string TrainingModeName() const = 0;
    // The current stage's name; "N/A" without one.
    virtual std::string StageName() const = 0;
    // A stage's scenery is built.
    virtual bool IsInCombat() const = 0;
    // "BOSS" while the current enemy is the boss, else which regular enemy of how many ("3/5").
    virtual std::string EnemyPosition() const = 0;
    // The player's item of that id; none when he has none.
    virtual std::optional<Item> FindOwnedItem(std::int64_t itemId) const = 0;
};
