#pragma once
// The game as the server client's analytics read it: the player, the gym and the combat stage of
// the scene. The scene's services carry one.
#include "engine/Component.h"
#include "server/AnalyticsContext.h"

class Equipment;

class GameAnalytics : public engine::Component, public AnalyticsContext {
public:
    void Awake() override;
    void OnDestroy() override;

    // How an event describes one of the player's items.
    static Item Describe(const Equipment& item);

    std::string PlayerName() const override;
    int PlayerLevel() const override;
    double BasePower() const override;
    BigNumber GoldFlatBonus() const override;
    double ExpFlatBonus() const override;
    std::string TrainingModeName() const override;
    std::string StageName() const override;
    bool IsInCombat() const override;
    std::string EnemyPosition() const override;
    std::optional<Item> FindOwnedItem(std::int64_t itemId) const override;
};
