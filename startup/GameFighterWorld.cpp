#include "startup/GameFighterWorld.h"

#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
#include "items/Equipment.h"
#include "items/ItemList.h"
#include "progression/BeastmasterHelper.h"
#include "social/SocialButton.h"
#include "statemachine/ManagePowerUp.h"
#include "tools/TrailerHelper.h"
#include "world/SpaceDreamController.h"

void GameFighterWorld::Awake() {
    if (!current) current = this;
}

void GameFighterWorld::OnDestroy() {
    if (current == this) current = nullptr;
}

bool GameFighterWorld::IsSocialScreenOpen() const { return SocialButton::IsOpen(); }

bool GameFighterWorld::IsCombatStageLoaded() const {
    return CombatScreen::instance && CombatScreen::instance->IsCombatScreenCurrentlyActive();
}

Character* GameFighterWorld::CurrentEnemy() const {
    return CombatScreen::instance ? CombatScreen::instance->enemy.get() : nullptr;
}

FighterWorld::StagePosition GameFighterWorld::CurrentStagePosition() const {
    const CombatScreen* combat = CombatScreen::instance;
    if (!combat) return {};
    return {combat->zoneNumber, combat->areaNumber, combat->stageNumber};
}

// Every scene with fighters holds the trailer helper (the scene test checks it); should one ever
// lack it, the voices play as in ordinary play.
bool GameFighterWorld::EnableAttackHaSounds() const {
    return !TrailerHelper::instance || TrailerHelper::instance->enableAttackHaSounds;
}

bool GameFighterWorld::EnableHurtSounds() const {
    return !TrailerHelper::instance || TrailerHelper::instance->enableHurtSounds;
}

bool GameFighterWorld::EnableDeathSounds() const {
    return !TrailerHelper::instance || TrailerHelper::instance->enableDeathSounds;
}

bool GameFighterWorld::ShouldPlayerHaveAura() const { return SpaceDreamController::ShouldPlayerHaveAura(); }

BigNumber GameFighterWorld::BeastmasterMultiplier(Player::BeastmasterBonusType type) const {
    return BeastmasterHelper::instance ? BeastmasterHelper::instance->GetMultiplier(type, 0) : BigNumber(1);
}

Player::ItemLabel GameFighterWorld::DescribeItem(const Equipment& item) const { return ItemList::PickUpLabel(item); }

WornPiece* GameFighterWorld::CreateBodyLayer(EquipmentType type) const { return Equipment::Create(type); }

engine::Decimal GameFighterWorld::PlayerMaxPowerExcludingSoulFist() const {
    return ManagePowerUp<Player>::GetPlayerMaxPowerExcludingSoulFist();
}
