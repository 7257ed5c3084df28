#pragma once
// What the fighters and their moves ask of the game above them: the screens, the combat stage and
// its enemy, the trailer helper's voice switches, the dream level, the bestiary, the item code and
// the power-up chain. The game answers it once (startup/GameFighterWorld.h), setting `current`
// while it lives, so a question it forgets is a compile error; the scene test checks that the
// running game sets it. The fighters and the state machine both read it.
//
// Without a `current` (the fighters tested on their own) each caller takes the answer of a scene
// that has none of those pieces: no screen open, no stage, voices on, no dream aura, no bestiary
// factor, no body layers, no power-up chain, no chat, no healing tank.
#include <optional>
#include <string>

#include "engine/Decimal.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "fighters/Player.h"
#include "kit/BigNumber.h"
#include "records/Equipment.h"
#include "records/Stages.h"

class Character;
class Equipment;
class WornPiece;

class FighterWorld {
public:
    // The game the fighters stand in; empty while none is built.
    static inline FighterWorld* current = nullptr;

    virtual ~FighterWorld() = default;

    // Where the combat screen stands; the dream level (all 0) without one.
    struct StagePosition {
        int zone = 0, area = 0, stage = 0;
    };

    // The social (world-chat) screen is shown.
    virtual bool IsSocialScreenOpen() const = 0;
    // A combat stage's scenery is built.
    virtual bool IsCombatStageLoaded() const = 0;
    // The combat screen's current enemy; none outside a fight.
    virtual Character* CurrentEnemy() const = 0;
    virtual StagePosition CurrentStagePosition() const = 0;

    // The dream level lets the player light his aura without the usual power-up limit.
    virtual bool ShouldPlayerHaveAura() const = 0;

    // The bestiary's factor of that kind, with no unconfirmed device levels.
    virtual BigNumber BeastmasterMultiplier(Player::BeastmasterBonusType type) const = 0;
    // The bestiary entry stage of an enemy kind, 0 (unknown) to 5.
    virtual int BestiaryStage(EnemyType type) const = 0;
    // The quality name and colour and the display name an equipment pick-up shows.
    virtual Player::ItemLabel DescribeItem(const Equipment& item) const = 0;
    // A new bare body layer of the type, in white and in no list (underwear, the thousand fang's
    // back arm); none for a type that makes none.
    virtual WornPiece* CreateBodyLayer(EquipmentType type) const = 0;
    // The highest power the player reaches by powering up, soul fist not counted.
    virtual engine::Decimal PlayerMaxPowerExcludingSoulFist() const = 0;

    // --- What the player's damage and death ask of the game.
    // The combat screen stands on that zone, or on that stage; false without a combat screen.
    virtual bool IsZone(CombatZone zone) const = 0;
    virtual bool IsStage(CombatZone zone, int area, int stage) const = 0;
    // The dream level keeps the player alive (a blow leaves him a little health).
    virtual bool ShouldPlayerBeInvincible() const = 0;
    // Takes the stage down: its scenery, enemies and pickups, and its counters hidden.
    virtual void CleanUpLevel() = 0;
    // Gives the camera back the height offset the stage gave it for a player put at that height.
    virtual void UndoCameraYOffset(float yPlayerWasMovedTo) = 0;
    // The alleyway opening's sequence after a death on its first stage; false when there is no
    // opening to run it (then nothing runs). The routine ends when the sequence does.
    virtual bool HasAlleywayOpening() const = 0;
    virtual engine::Routine ContinueAfterPlayerDeath() = 0;
    // Where a player leaving the healing tank stands; none without a tank.
    virtual std::optional<engine::Vec3> HealingTankExit() const = 0;
    // Brings the player into the healing tank (nothing without a tank).
    virtual void DockInHealingTank(bool broughtAfterDeath, bool requireSceneChange) = 0;
    // Sends the text to the world chat as an emote.
    virtual void SendWorldEmote(const std::string& text) = 0;

    // --- What the combat stage asks of the game.
    // A name made up for a boss of the endless patrol, two words drawn from the bestiary's tables.
    virtual std::string RandomBossName() const = 0;
};
