#pragma once
// The asset registry: the one place where code finds the templates, sprites and sound clips it
// makes or plays. Most references are set on the registry's scene object by the scene; two
// families are loaded from the packaged assets when the registry wakes (every equipment piece's
// sprite and animator controller, collectible sprites by set). The coin and enemy templates are
// kept beside it on the same object by `CombatPrefabs` (combat/), above the shell.
//
// Main thread only; all loading is synchronous.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Animator.h"
#include "engine/AssetCatalog.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "records/Collections.h"

class EnergyBeam;
class EnergyBlast;
class Explosion;
class Paperdoll;

class Prefabs : public engine::Singleton<Prefabs> {
public:
    // One equipment piece's assets; either may be empty when its asset is missing.
    struct EquipmentPrefabData {
        engine::SpritePtr sprite;
        engine::AnimatorControllerPtr controller;
    };

    static constexpr int SPRITES_PER_COLLECTION = 5;
    using CollectionSprites = std::array<engine::SpritePtr, SPRITES_PER_COLLECTION>;

    static constexpr std::string_view COLLECTIBLES_FOLDER = "art/Collectibles";
    static constexpr std::string_view EQUIPMENT_FOLDER = "art/Character/";

    // The equipment asset names, in loading order; the last is the body's back arm.
    static const std::vector<std::string>& EquipmentAssetNames();

    // `instance` is the registry; empty until its component wakes and again once it is destroyed.

    // --- Set by the scene.
    // A template typed by the component its callers use hands that component back from
    // Instantiate, checked once. The energy attacks, effects and drops whose components the game
    // does not have yet are plain templates until they do.
    // Energy attacks.
    engine::TemplateOf<EnergyBlast> energyBlast, energyBarrage;
    engine::TemplateOf<EnergyBeam> energyBeam, energyWave;
    engine::TemplateOf<Explosion> explosionSmall;
    // Effects.
    engine::Template levelUpEffect, rubble, dodgeFadeOut, dodgeFadeIn, aura, auraSoulFist, auraSuper;
    engine::TemplateOf<engine::SpriteRenderer> bloody1, bloody2, gutBlenderRing, gutBlenderPunchEffect,
        waveFistEffect1, waveFistEffect2, waveFistEffect3, airForce;
    engine::TemplateOf<engine::ParticleSystem> energyDrainParticles, blood, pukeParticleSystem;
    engine::TemplateOf<engine::Animator> hitSplashEffect, hitLineEffect, poorDeveloperRagged;
    // Scene objects, drops and scene pieces.
    engine::Template soulFistText1, soulFistText2, soulFistText3, soulFistText4, interactiveOptionsCanvas,
        interactiveOptionsButton;
    engine::Template surpriseBox, morvaneTokenDrop, unrealisedWisdomDrop, collectibleDrop, exitToHall,
        exitToNextStage, sensei, rhythmButton, speak, speakTall;
    engine::TemplateOf<Paperdoll> blankPaperdoll;
    // UI pieces of the item grids.
    engine::TemplateOf<engine::Image> equippedSymbol, itemSquare, itemSquareSelected, itemSquareGoldCost,
        itemSquareMorvaneTokenCost, itemSoldOutCover;
    engine::TemplateOf<engine::Text> statText;
    // Sprites.
    engine::SpritePtr pukePuddleSprite, buttonA, buttonB, buttonX, itemBeanLarge, itemStaminaPillsLarge,
        itemExpPillsLarge, itemAutoTapper, itemNeuroPillsLarge, itemSoulOrbLarge;
    std::vector<engine::SpritePtr> thousandFangEffects, ballSizes, gymBricks, senseiSprites;
    // Materials, shared with every renderer that uses them.
    std::shared_ptr<engine::Material> materialSpriteLit, materialSpriteDefault, materialFlash, materialPowerUpOutline;
    // Sound clips.
    engine::AudioClipPtr pukeSound, softClickSound, openInventorySound, selectItemSound, equipSound, unequipSound,
        eatSwallowSound, buyItemSound, hitSound1, hitSound2, hitHardSound1, hitHardSound2, blockSound,
        blockBreakSound, wooshSound1, wooshSound2, footstepSound1, footstepSound2, flightSound, powerUpBuzzSound,
        powerUpDroneSound, dodgeSound, kiaiSound, waveFistWooshSound, waveFistSlapSound, waveFistSplashSound,
        shadowKickSound, staminaFullSound, gutBlenderChargeSound, gutBlenderHitSound, senseiDragFootSound,
        senseiWalkingStickSound, smallTrainingVictorySound, angelChoirSound, llamaScreamSound, scaryBassSound,
        shinyAnimeSchwingSound, popFizzSound, sandyThudSound, ripTearSound, staticSound;
    // The mixer group of sound effects.
    engine::AudioMixerGroupPtr sfxAudioGroup;
    float dodgeSoundVolume = 1;
    float dodgeSoundFrequency = 1;

    // --- Loaded and cached by code.
    std::map<std::string, EquipmentPrefabData, std::less<>> equipmentCache;
    std::map<CollectionType, CollectionSprites> spritesByCollection;

    // The piece's assets. A name that was not loaded at start logs an error, then is loaded and
    // cached, so the error comes once per name.
    EquipmentPrefabData GetEquipmentData(std::string_view assetType);

    void Awake() override;
    void ListSlots(engine::SlotList& slots) const override;

private:
    void LoadAllEquipmentData();
    void LoadCollectibles();
    static EquipmentPrefabData LoadEquipmentPrefabData(std::string_view assetType);
};
