#pragma once
// The game as the fighters and their moves ask of it: the social screen, the combat screen and its
// enemy, the trailer helper, the dream level, the bestiary, the item code, the power-up chain, and
// for the player's death the alleyway opening, the healing tank and the world chat.
// The scene's services carry one; it is `FighterWorld::current` (and the story's resume,
// `StoryResume::current`) while it lives.
#include "engine/Component.h"
#include "fighters/FighterWorld.h"
#include "world/StoryResume.h"

class GameFighterWorld : public engine::Component, public FighterWorld, public StoryResume {
public:
    void Awake() override;
    void OnDestroy() override;

    bool IsSocialScreenOpen() const override;
    bool IsCombatStageLoaded() const override;
    Character* CurrentEnemy() const override;
    StagePosition CurrentStagePosition() const override;
    bool ShouldPlayerHaveAura() const override;
    BigNumber BeastmasterMultiplier(Player::BeastmasterBonusType type) const override;
    int BestiaryStage(EnemyType type) const override;
    Player::ItemLabel DescribeItem(const Equipment& item) const override;
    WornPiece* CreateBodyLayer(EquipmentType type) const override;
    engine::Decimal PlayerMaxPowerExcludingSoulFist() const override;
    bool IsZone(CombatZone zone) const override;
    bool IsStage(CombatZone zone, int area, int stage) const override;
    bool ShouldPlayerBeInvincible() const override;
    void CleanUpLevel() override;
    void UndoCameraYOffset(float yPlayerWasMovedTo) override;
    bool HasAlleywayOpening() const override;
    engine::Routine ContinueAfterPlayerDeath() override;
    std::optional<engine::Vec3> HealingTankExit() const override;
    void DockInHealingTank(bool broughtAfterDeath, bool requireSceneChange) override;
    void SendWorldEmote(const std::string& text) override;
    std::string RandomBossName() const override;
    // The story's reload: the game's resume check-in; a refused reply answers neither.
    void ResumeGame(std::function<void()> loaded, std::function<void()> failed) override;
};
