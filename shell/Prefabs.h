#pragma once
// The asset registry: the one place where code finds the templates, sprites and sound clips it
// makes or plays. Most references are set on the registry's scene object by the scene; three
// families are loaded from the packaged assets when the registry wakes (coin templates, every
// equipment piece's sprite and animator controller, collectible sprites by set), and enemy
// templates are loaded by type as each combat stage is set up.
//
// Main thread only; all loading is synchronous.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/Coin.h"
#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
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
#include "shell/CollectionType.h"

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

    static constexpr std::string_view MONEY_FOLDER = "prefabs/money";
    static constexpr std::string_view COLLECTIBLES_FOLDER = "art/Collectibles";
    static constexpr std::string_view ENEMY_FOLDER = "prefabs/enemies/";
    static constexpr std::string_view EQUIPMENT_FOLDER = "art/Character/";

    // The equipment asset names, in loading order; the last is the body's back arm.
    static const std::vector<std::string>& EquipmentAssetNames();

    // `instance` is the registry; empty until its component wakes and again once it is destroyed.

    // --- Set by the scene.
    // A template typed by the component its callers use hands that component back from
    // Instantiate, checked once. The energy attacks, effects and drops whose components the game
    // does not have yet are plain templates until they do.
    // Energy attacks.
    engine::Template energyBlast, energyBarrage, energyBeam, energyWave;
    // Effects.
    engine::Template explosionSmall, levelUpEffect, rubble, dodgeFadeOut, dodgeFadeIn, aura, auraSoulFist, auraSuper;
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
    // The coin templates in the order the bulk load returns them (smallest value first).
    std::vector<engine::TemplateOf<Coin>> moneyPrefabs;
    std::map<std::string, EquipmentPrefabData, std::less<>> equipmentCache;
    std::map<CollectionType, CollectionSprites> spritesByCollection;
    // One inactive instance per enemy type of the current stage, kept under the registry's
    // object; enemies are copied from it and it stays inactive.
    std::map<Enemy::Type, engine::Ref<Enemy>> enemyCache;

    // The piece's assets. A name that was not loaded at start logs an error, then is loaded and
    // cached, so the error comes once per name.
    EquipmentPrefabData GetEquipmentData(std::string_view assetType);

    // Trims the enemy cache to the combat screen's current stage, then makes sure the stage's boss
    // type and each of its enemy types are cached. The combat screen calls it with its current
    // stage when it sets one up.
    void LoadPrefabsForStage(const CombatScreen::Stage& stage);
    // The cached instance of the type. An uncached type logs an error unless ignoreWarning, and is
    // then loaded. Empty when the type cannot be loaded.
    Enemy* GetEnemyPrefab(Enemy::Type enemyType, bool ignoreWarning = false);
    // The cached instance, loading the type's template first when needed: one inactive instance
    // under the registry's object. A type outside the enumeration, a missing template or one
    // without an Enemy logs an error, caches nothing and gives empty.
    Enemy* EnsureEnemyPrefabLoaded(Enemy::Type enemyType);
    // Destroys the cached instances that neither the current stage's boss nor its enemy types
    // need (all of them without a combat screen or stage).
    void ClearEnemyCache();

    void Awake() override;

private:
    void LoadMoneyPrefabs();
    void LoadAllEquipmentData();
    void LoadCollectibles();
    static EquipmentPrefabData LoadEquipmentPrefabData(std::string_view assetType);
};
