/*
 * Forwards the fighters' questions and requests to the combat screen, healing tank, bestiary, chat
 * and other scene objects, so that fighter code needs only the interface. Nothing is cached: each
 * call looks up its target again, because those objects can come and go while this component
 * lives. Where a target is missing, queries give a neutral answer and requests do nothing; the
 * alleyway sequence is the exception and must be asked about first.
 */
#include "startup/GameFighterWorld.h"

#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
#include "items/Equipment.h"
#include "items/ItemList.h"
#include "progression/BeastmasterHelper.h"
#include "social/SocialButton.h"
#include "startup/CheckInCalls.h"
#include "statemachine/ManagePowerUp.h"
#include "social/VorrelChatHelper.h"
#include "world/HealingTank.h"
#include "world/SpaceDreamController.h"
#include "world/WakeUpInAlleyway.h"
#include "engine/Assert.h"

void GameFighterWorld::Awake() {
    // The two slots are claimed and released independently, so this component may hold one while
    // another object holds the other. Both give out a raw pointer, which OnDestroy must clear
    // before the object goes.
    if (!FighterWorld::current) FighterWorld::current = this;
    if (!StoryResume::current) StoryResume::current = this;
}

void GameFighterWorld::OnDestroy() {
    if (FighterWorld::current == this) FighterWorld::current = nullptr;
    if (StoryResume::current == this) StoryResume::current = nullptr;
}

void GameFighterWorld::ResumeGame(std::function<void()> loaded, std::function<void()> failed) {
    // The reply is dropped on the way, as the story's callback takes no data. No refusal callback
    // is passed, so the empty default applies.
    CheckInCalls::ResumeGame(
        [loaded](const CheckInCalls::CheckInResponseData&) {
            if (loaded) loaded();
        },
        std::move(failed));
}

bool GameFighterWorld::IsSocialScreenOpen() const { return SocialButton::IsOpen(); }

bool GameFighterWorld::IsCombatStageLoaded() const {
    // An existing combat screen is not enough; it must also be the active one.
    return CombatScreen::instance && CombatScreen::instance->IsCombatScreenCurrentlyActive();
}

Character* GameFighterWorld::CurrentEnemy() const {
    return CombatScreen::instance ? CombatScreen::instance->GetCurrentEnemy() : nullptr;
}

FighterWorld::StagePosition GameFighterWorld::CurrentStagePosition() const {
    const CombatScreen* combat = CombatScreen::instance;
    // Without a combat screen the caller gets a default-constructed position, not an error.
    if (!combat) return {};
    return {combat->zoneNumber, combat->areaNumber, combat->stageNumber};
}

bool GameFighterWorld::ShouldPlayerHaveAura() const { return SpaceDreamController::ShouldPlayerHaveAura(); }

BigNumber GameFighterWorld::BeastmasterMultiplier(Player::BeastmasterBonusType type) const {
    // One is the neutral factor: a gain of 50 stays 50 when there is no bestiary to ask.
    return BeastmasterHelper::instance ? BeastmasterHelper::instance->GetMultiplier(type, 0) : BigNumber(1);
}

int GameFighterWorld::BestiaryStage(EnemyType type) const {
    return BeastmasterHelper::instance ? BeastmasterHelper::instance->GetStage(type) : 0;
}

Player::ItemLabel GameFighterWorld::DescribeItem(const Equipment& item) const { return ItemList::PickUpLabel(item); }

WornPiece* GameFighterWorld::CreateBodyLayer(EquipmentType type) const { return Equipment::Create(type); }

engine::Decimal GameFighterWorld::PlayerMaxPowerExcludingSoulFist() const {
    return ManagePowerUp<Player>::GetPlayerMaxPowerExcludingSoulFist();
}

bool GameFighterWorld::IsZone(CombatZone zone) const {
    // With no combat screen this is false for every zone, so a false answer does not prove that
    // the player is in some other zone.
    return CombatScreen::instance && CombatScreen::instance->IsZone(zone);
}

bool GameFighterWorld::IsStage(CombatZone zone, int area, int stage) const {
    return CombatScreen::instance && CombatScreen::instance->IsStage(zone, area, stage);
}

bool GameFighterWorld::ShouldPlayerBeInvincible() const { return SpaceDreamController::ShouldPlayerBeInvincible(); }

void GameFighterWorld::CleanUpLevel() {
    if (CombatScreen::instance) CombatScreen::instance->CleanUpLevel();
}

void GameFighterWorld::UndoCameraYOffset(float yPlayerWasMovedTo) {
    if (CombatScreen::instance) CombatScreen::instance->UndoCameraYOffset(yPlayerWasMovedTo);
}

bool GameFighterWorld::HasAlleywayOpening() const { return WakeUpInAlleyway::instance != nullptr; }

engine::Routine GameFighterWorld::ContinueAfterPlayerDeath() {
    WakeUpInAlleyway* opening = WakeUpInAlleyway::instance;
    // There is no fallback routine to return, so the caller must have had true from
    // HasAlleywayOpening first.
    engine::Check(opening != nullptr, "GameFighterWorld: ask HasAlleywayOpening before running its sequence");
    return opening->ContinueAfterPlayerDeath();
}

std::optional<engine::Vec3> GameFighterWorld::HealingTankExit() const {
    const HealingTank* tank = HealingTank::instance;
    // A missing tank and a tank without its exit anchor give the same empty result, so the caller
    // needs only one test before using the position.
    if (!tank || !tank->exitAnchor) return std::nullopt;
    return tank->exitAnchor->transform().position();
}

void GameFighterWorld::DockInHealingTank(bool broughtAfterDeath, bool requireSceneChange) {
    // Without a tank the request is dropped silently, and the caller is not told.
    if (HealingTank::instance) HealingTank::instance->Dock(broughtAfterDeath, requireSceneChange);
}

void GameFighterWorld::SendWorldEmote(const std::string& text) {
    if (VorrelChatHelper::instance) VorrelChatHelper::instance->SendEmote(VorrelChatHelper::ChatChannel::WORLD, text);
}

std::string GameFighterWorld::RandomBossName() const { return BeastmasterHelper::GenerateRandomBossName(); }
