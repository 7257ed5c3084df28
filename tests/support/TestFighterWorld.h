#pragma once
// The game above the fighters as a test sets it: every answer a field, at the value of ordinary
// play outside a fight until the test changes it. It is FighterWorld::current while it lives.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Decimal.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "kit/BigNumber.h"
#include "kit/TrailerSwitches.h"

namespace testsupport {

class TestFighterWorld : public FighterWorld {
public:
    TestFighterWorld() : previous_(current), previousSwitches_(TrailerSwitches::current) {
        current = this;
        TrailerSwitches::current = &switches;
    }
    ~TestFighterWorld() override {
        current = previous_;
        TrailerSwitches::current = previousSwitches_;
    }
    TestFighterWorld(const TestFighterWorld&) = delete;
    TestFighterWorld& operator=(const TestFighterWorld&) = delete;

    bool socialScreenOpen = false;
    bool combatStageLoaded = false;
    Character* currentEnemy = nullptr;
    StagePosition stagePosition;
    // The trailer switches the fighters read, ordinary play's until the test flips one.
    TrailerSwitches switches;
    bool playerAura = false;
    BigNumber expMultiplier{1}, goldMultiplier{1}, wisdomMultiplier{1};
    // The bestiary's entry stages by kind; a kind not listed is unknown (0).
    std::map<EnemyType, int> bestiaryStages;
    // Empty: a white "ITEM" label, no layer, the base power.
    std::function<Player::ItemLabel(const Equipment&)> describeItem;
    std::function<WornPiece*(EquipmentType)> bodyLayer;
    std::function<engine::Decimal()> maxPowerExcludingSoulFist;

    bool IsSocialScreenOpen() const override { return socialScreenOpen; }
    bool IsCombatStageLoaded() const override { return combatStageLoaded; }
    Character* CurrentEnemy() const override { return currentEnemy; }
    StagePosition CurrentStagePosition() const override { return stagePosition; }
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
    int BestiaryStage(EnemyType type) const override {
        const auto it = bestiaryStages.find(type);
        return it == bestiaryStages.end() ? 0 : it->second;
    }
    WornPiece* CreateBodyLayer(EquipmentType type) const override { return bodyLayer ? bodyLayer(type) : nullptr; }
    engine::Decimal PlayerMaxPowerExcludingSoulFist() const override {
        if (maxPowerExcludingSoulFist) return maxPowerExcludingSoulFist();
        return Player::instance ? Player::instance->basePowerLevel : engine::Decimal::Zero;
    }

    // The player's death: where the combat screen stands (none: no zone or stage at all), the
    // dream level's protection, and what the death routine did to the game, in order.
    std::optional<StagePosition> combatPosition;
    bool playerInvincible = false;
    // Empty: no alleyway opening.
    std::function<engine::Routine()> alleywayContinuation;
    std::optional<engine::Vec3> tankExit;
    std::vector<std::string> journal;
    std::vector<std::string> emotes;
    // The name every made-up boss name is.
    std::string randomBossName = "Made-up Boss";

    bool IsZone(CombatZone zone) const override {
        return combatPosition && combatPosition->zone == static_cast<int>(zone);
    }
    bool IsStage(CombatZone zone, int area, int stage) const override {
        return IsZone(zone) && combatPosition->area == area && combatPosition->stage == stage;
    }
    bool ShouldPlayerBeInvincible() const override { return playerInvincible; }
    void CleanUpLevel() override { journal.push_back("CleanUpLevel"); }
    void UndoCameraYOffset(float y) override { journal.push_back("UndoCameraYOffset " + std::to_string(y)); }
    bool HasAlleywayOpening() const override { return static_cast<bool>(alleywayContinuation); }
    engine::Routine ContinueAfterPlayerDeath() override {
        journal.push_back("ContinueAfterPlayerDeath");
        return alleywayContinuation();
    }
    std::optional<engine::Vec3> HealingTankExit() const override { return tankExit; }
    void DockInHealingTank(bool broughtAfterDeath, bool requireSceneChange) override {
        journal.push_back(std::string("Dock ") + (broughtAfterDeath ? "after death" : "") +
                          (requireSceneChange ? " with a scene change" : ""));
    }
    void SendWorldEmote(const std::string& text) override { emotes.push_back(text); }
    std::string RandomBossName() const override { return randomBossName; }

private:
    FighterWorld* previous_;
    const TrailerSwitches* previousSwitches_;
};

}  // namespace testsupport
