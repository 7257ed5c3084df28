#pragma once
// The game above the fighters as a test sets it: every answer a field, at the value of ordinary
// play outside a fight until the test changes it. It is FighterWorld::current while it lives.
#include <functional>

#include "engine/Decimal.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "kit/BigNumber.h"

namespace testsupport {

class TestFighterWorld : public FighterWorld {
public:
    TestFighterWorld() : previous_(current) { current = this; }
    ~TestFighterWorld() override { current = previous_; }
    TestFighterWorld(const TestFighterWorld&) = delete;
    TestFighterWorld& operator=(const TestFighterWorld&) = delete;

    bool socialScreenOpen = false;
    bool combatStageLoaded = false;
    Character* currentEnemy = nullptr;
    StagePosition stagePosition;
    bool attackHaSounds = true;
    bool hurtSounds = true;
    bool deathSounds = true;
    bool playerAura = false;
    BigNumber expMultiplier{1}, goldMultiplier{1}, wisdomMultiplier{1};
    // Empty: a white "ITEM" label, no layer, the base power.
    std::function<Player::ItemLabel(const Equipment&)> describeItem;
    std::function<WornPiece*(EquipmentType)> bodyLayer;
    std::function<engine::Decimal()> maxPowerExcludingSoulFist;

    bool IsSocialScreenOpen() const override { return socialScreenOpen; }
    bool IsCombatStageLoaded() const override { return combatStageLoaded; }
    Character* CurrentEnemy() const override { return currentEnemy; }
    StagePosition CurrentStagePosition() const override { return stagePosition; }
    bool EnableAttackHaSounds() const override { return attackHaSounds; }
    bool EnableHurtSounds() const override { return hurtSounds; }
    bool EnableDeathSounds() const override { return deathSounds; }
    bool ShouldPlayerHaveAura() const override { return playerAura; }
    BigNumber BeastmasterMultiplier(Player::BeastmasterBonusType type) const override {
        switch (type) {
            case Player::BeastmasterBonusType::EXP: return expMultiplier;
            case Player::BeastmasterBonusType::GOLD: return goldMultiplier;
            case Player::BeastmasterBonusType::WISDOM: return wisdomMultiplier;
        }
        return BigNumber(1);
    }
    Player::ItemLabel DescribeItem(const Equipment& item) const override {
        if (describeItem) return describeItem(item);
        Player::ItemLabel label;
        label.name = "ITEM";
        return label;
    }
    WornPiece* CreateBodyLayer(EquipmentType type) const override { return bodyLayer ? bodyLayer(type) : nullptr; }
    engine::Decimal PlayerMaxPowerExcludingSoulFist() const override {
        if (maxPowerExcludingSoulFist) return maxPowerExcludingSoulFist();
        return Player::instance ? Player::instance->basePowerLevel : engine::Decimal::Zero;
    }

private:
    FighterWorld* previous_;
};

}  // namespace testsupport
