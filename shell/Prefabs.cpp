/*
 * Fills and serves the asset caches. Awake loads both families: each name from EquipmentAssetNames
 * goes through LoadEquipmentPrefabData into equipmentCache, and the collectible sprites are dealt
 * out in sets into spritesByCollection. GetEquipmentData then answers from the cache and falls
 * back to the same loader for a name outside the list. ListSlots stands apart from the caches: it
 * hands the fields set by the scene to a slot list, each under its own name.
 */
#include "shell/Prefabs.h"

#include "engine/Log.h"
#include "engine/Slots.h"

using engine::AssetCatalog;
using engine::Log;

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Each entry is both the key in equipmentCache and the name of the asset's folder, so
// its spelling, capitals and hyphens included, has to match the packaged assets. A new equipment
// piece needs its name here, or its first use logs an error and loads it in the middle of play.
const std::vector<std::string>& Prefabs::EquipmentAssetNames() {
    static const std::vector<std::string> names = {
        "Underclothes_Full", "Underclothes_V-Neck", "Underclothes_V-NeckShortSleeve", "Underclothes_ShirtLongSleeve",
        "Underclothes_Shorts", "Underclothes_SingletShorts", "Shirt_ShortSleeveVNeck", "Pants_BikiniBottom",
        "Pants_HighRiseBikiniBottom", "Pants_Undies", "Armour_SportsBra", "Pants_Long", "Pants_Crimson",
        "Gloves_Basic", "Gloves_BasicLong", "Gloves_WarriorElite", "Boots_ShortBasic", "Boots_Basic",
        "Armour_Suspenders", "Hair_Cigar", "Accessory_Cross", "Accessory_Mask", "Hair_LizardManMouth1",
        "Accessory_ArmCuffs", "Hair_Hood", "Pants_LongHipster", "Pants_ShortShorts", "Accessory_Camera",
        "Accessory_Tie", "Accessory_BeltBlack", "Hair_Earring", "Accessory_ShirtStripes", "Accessory_OpenWaistcoat",
        "Armour_TribalTats", "Armour_WarmTop", "Armour_WarmTopPadding", "Pants_WarmPadding", "Hair_WarmHat",
        "Hair_WarmHatLining", "Armour_CropTop", "Armour_TartanShirt", "Armour_Overalls", "Hair_HatStraw",
        "Hair_Eyepatch", "Hair_Lips", "Accessory_LegBracer", "Accessory_WaistWrap", "Armour_WaistcoatCrimson",
        "Accessory_BeltKarate", "Armour_Gi", "Armour_GiTorn", "Armour_OnePiece", "Armour_Talonvex",
        "Armour_TalonvexAccents", "Armour_WarriorBase", "Armour_WildRags", "Accessory_DemonSymbol",
        "Hair_PirateBandana", "Hair_PirateHat", "Hair_BearHead", "Hair_BeeHead", "Hair_MossdusaHead", "Hair_BugHead",
        "Hair_RabbitHead", "Hair_RaccoonHead", "Hair_TomatoHead", "Hair_Snorkel", "Hair_FishHead", "Hair_Beanie",
        "Hair_BeaniePomPom", "Hair_Headband", "Hair_BeeKeeperHat", "Hair_BeeKeeperHatMask",
        "Accessory_TambreckSymbol", "Armour_PyjamaTop", "Armour_PyjamaPants", "Body_BackArm",
    };
    return names;
}

// The two loads do not depend on each other, so their order is free. Both empty their cache first,
// so waking again rebuilds the caches and does not add to them.
void Prefabs::Awake() {
    LoadAllEquipmentData();
    LoadCollectibles();
}

// Used both by the bulk load and by the late load in GetEquipmentData, so the path rule stands in
// one place. It neither checks nor logs a missing asset.
Prefabs::EquipmentPrefabData Prefabs::LoadEquipmentPrefabData(std::string_view assetType) {
    // The piece's name is a folder, and the file names in it start with an underscore:
    // "Pants_Long" gives "art/Character/Pants_Long/_Spritesheet_0" and
    // "art/Character/Pants_Long/_Controller".
    const std::string base = std::string(EQUIPMENT_FOLDER) + std::string(assetType) + "/";
    return EquipmentPrefabData{AssetCatalog::LoadSprite(base + "_Spritesheet_0"),
                               AssetCatalog::LoadController(base + "_Controller")};
}

void Prefabs::LoadAllEquipmentData() {
    // This also drops pieces that GetEquipmentData added later; they are loaded again, with the
    // error, when next asked for.
    equipmentCache.clear();
    for (const std::string& name : EquipmentAssetNames()) equipmentCache[name] = LoadEquipmentPrefabData(name);
    // The number is that of the names tried, not of the assets found: a piece with a missing
    // sprite or controller is counted too.
    Log::Info("Prefabs: Loaded " + std::to_string(EquipmentAssetNames().size()) + " equipment assets.");
}

// Sorts the sprites of one folder into sets purely by their position in the loaded list; no sprite
// name is looked at. The list therefore has to come in set order with exactly
// SPRITES_PER_COLLECTION sprites to a set: one sprite too few or too many in an early set shifts
// all the later ones.
void Prefabs::LoadCollectibles() {
    spritesByCollection.clear();
    const std::vector<engine::SpritePtr> sprites = AssetCatalog::LoadAllSprites(COLLECTIBLES_FOLDER);
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        // Whole-number division picks the set and the remainder picks the place in it. Sprite 7
        // has 7 / 5 = 1, the set one after STAR_WARRIORS, and 7 % 5 = 2, its third place. The
        // sets' enum values have to follow each other without gaps from STAR_WARRIORS on, in the
        // order of the sprites.
        const auto type = static_cast<CollectionType>(static_cast<int>(CollectionType::STAR_WARRIORS) +
                                                      static_cast<int>(i) / SPRITES_PER_COLLECTION);
        // The first sprite of a set creates its entry with all places empty, so a last set that is
        // cut short keeps empty places at its end. A set without sprites has no entry at all.
        spritesByCollection[type][i % SPRITES_PER_COLLECTION] = sprites[i];
    }
    Log::Info("Prefabs: Loaded " + std::to_string(sprites.size()) + " Collectibles sprites");
}

// Returns a copy of the pair, so the caller's data does not depend on the cache entry living on.
Prefabs::EquipmentPrefabData Prefabs::GetEquipmentData(std::string_view assetType) {
    // The map's transparent comparison (std::less<>) lets the string_view be looked up without
    // building a string first.
    if (auto it = equipmentCache.find(assetType); it != equipmentCache.end()) return it->second;
    Log::Error("Asset for asset type " + std::string(assetType) +
               " was not pre-cached! This means you probably added it to the game but didn't pre-cache it in "
               "Prefabs.LoadAllEquipmentData");
    EquipmentPrefabData data = LoadEquipmentPrefabData(assetType);
    // The result is stored even when both assets are missing, so later calls for the name end at
    // the lookup above and do not search the assets again.
    equipmentCache.emplace(std::string(assetType), data);
    return data;
}

// Pairs each field the scene sets with its name as text, in the order the header declares them.
// The text is not tied to the field by the compiler: renaming a field means changing both, and a
// new field has to be added here by hand. The two dodge sound numbers and the two caches are not
// listed.
void Prefabs::ListSlots(engine::SlotList& slots) const {
    slots.Owner("Prefabs");
    slots.Add("energyBlast", energyBlast);
    slots.Add("energyBarrage", energyBarrage);
    slots.Add("energyBeam", energyBeam);
    slots.Add("energyWave", energyWave);
    slots.Add("explosionSmall", explosionSmall);
    slots.Add("levelUpEffect", levelUpEffect);
    slots.Add("rubble", rubble);
    slots.Add("dodgeFadeOut", dodgeFadeOut);
    slots.Add("dodgeFadeIn", dodgeFadeIn);
    slots.Add("aura", aura);
    slots.Add("auraSoulFist", auraSoulFist);
    slots.Add("auraSuper", auraSuper);
    slots.Add("bloody1", bloody1);
    slots.Add("bloody2", bloody2);
    slots.Add("gutBlenderRing", gutBlenderRing);
    slots.Add("gutBlenderPunchEffect", gutBlenderPunchEffect);
    slots.Add("waveFistEffect1", waveFistEffect1);
    slots.Add("waveFistEffect2", waveFistEffect2);
    slots.Add("waveFistEffect3", waveFistEffect3);
    slots.Add("airForce", airForce);
    slots.Add("energyDrainParticles", energyDrainParticles);
    slots.Add("blood", blood);
    slots.Add("pukeParticleSystem", pukeParticleSystem);
    slots.Add("hitSplashEffect", hitSplashEffect);
    slots.Add("hitLineEffect", hitLineEffect);
    slots.Add("poorDeveloperRagged", poorDeveloperRagged);
    slots.Add("soulFistText1", soulFistText1);
    slots.Add("soulFistText2", soulFistText2);
    slots.Add("soulFistText3", soulFistText3);
    slots.Add("soulFistText4", soulFistText4);
    slots.Add("interactiveOptionsCanvas", interactiveOptionsCanvas);
    slots.Add("interactiveOptionsButton", interactiveOptionsButton);
    slots.Add("surpriseBox", surpriseBox);
    slots.Add("morvaneTokenDrop", morvaneTokenDrop);
    slots.Add("unrealisedWisdomDrop", unrealisedWisdomDrop);
    slots.Add("collectibleDrop", collectibleDrop);
    slots.Add("exitToHall", exitToHall);
    slots.Add("exitToNextStage", exitToNextStage);
    slots.Add("sensei", sensei);
    slots.Add("rhythmButton", rhythmButton);
    slots.Add("speak", speak);
    slots.Add("speakTall", speakTall);
    slots.Add("blankPaperdoll", blankPaperdoll);
    slots.Add("equippedSymbol", equippedSymbol);
    slots.Add("itemSquare", itemSquare);
    slots.Add("itemSquareSelected", itemSquareSelected);
    slots.Add("itemSquareGoldCost", itemSquareGoldCost);
    slots.Add("itemSquareMorvaneTokenCost", itemSquareMorvaneTokenCost);
    slots.Add("itemSoldOutCover", itemSoldOutCover);
    slots.Add("statText", statText);
    slots.Add("pukePuddleSprite", pukePuddleSprite);
    slots.Add("buttonA", buttonA);
    slots.Add("buttonB", buttonB);
    slots.Add("buttonX", buttonX);
    slots.Add("itemBeanLarge", itemBeanLarge);
    slots.Add("itemStaminaPillsLarge", itemStaminaPillsLarge);
    slots.Add("itemExpPillsLarge", itemExpPillsLarge);
    slots.Add("itemAutoTapper", itemAutoTapper);
    slots.Add("itemNeuroPillsLarge", itemNeuroPillsLarge);
    slots.Add("itemSoulOrbLarge", itemSoulOrbLarge);
    // This and the next three are lists of sprites, each handed over whole under one name.
    slots.Add("thousandFangEffects", thousandFangEffects);
    slots.Add("ballSizes", ballSizes);
    slots.Add("gymBricks", gymBricks);
    slots.Add("senseiSprites", senseiSprites);
    // Materials are shared pointers, so what is listed is the same material the renderers use, not
    // one of their own.
    slots.Add("materialSpriteLit", materialSpriteLit);
    slots.Add("materialSpriteDefault", materialSpriteDefault);
    slots.Add("materialFlash", materialFlash);
    slots.Add("materialPowerUpOutline", materialPowerUpOutline);
    slots.Add("pukeSound", pukeSound);
    slots.Add("softClickSound", softClickSound);
    slots.Add("openInventorySound", openInventorySound);
    slots.Add("selectItemSound", selectItemSound);
    slots.Add("equipSound", equipSound);
    slots.Add("unequipSound", unequipSound);
    slots.Add("eatSwallowSound", eatSwallowSound);
    slots.Add("buyItemSound", buyItemSound);
    slots.Add("hitSound1", hitSound1);
    slots.Add("hitSound2", hitSound2);
    slots.Add("hitHardSound1", hitHardSound1);
    slots.Add("hitHardSound2", hitHardSound2);
    slots.Add("blockSound", blockSound);
    slots.Add("blockBreakSound", blockBreakSound);
    slots.Add("wooshSound1", wooshSound1);
    slots.Add("wooshSound2", wooshSound2);
    slots.Add("footstepSound1", footstepSound1);
    slots.Add("footstepSound2", footstepSound2);
    slots.Add("flightSound", flightSound);
    slots.Add("powerUpBuzzSound", powerUpBuzzSound);
    slots.Add("powerUpDroneSound", powerUpDroneSound);
    slots.Add("dodgeSound", dodgeSound);
    slots.Add("kiaiSound", kiaiSound);
    slots.Add("waveFistWooshSound", waveFistWooshSound);
    slots.Add("waveFistSlapSound", waveFistSlapSound);
    slots.Add("waveFistSplashSound", waveFistSplashSound);
    slots.Add("shadowKickSound", shadowKickSound);
    slots.Add("staminaFullSound", staminaFullSound);
    slots.Add("gutBlenderChargeSound", gutBlenderChargeSound);
    slots.Add("gutBlenderHitSound", gutBlenderHitSound);
    slots.Add("senseiDragFootSound", senseiDragFootSound);
    slots.Add("senseiWalkingStickSound", senseiWalkingStickSound);
    slots.Add("smallTrainingVictorySound", smallTrainingVictorySound);
    slots.Add("angelChoirSound", angelChoirSound);
    slots.Add("llamaScreamSound", llamaScreamSound);
    slots.Add("scaryBassSound", scaryBassSound);
    slots.Add("shinyAnimeSchwingSound", shinyAnimeSchwingSound);
    slots.Add("popFizzSound", popFizzSound);
    slots.Add("sandyThudSound", sandyThudSound);
    slots.Add("ripTearSound", ripTearSound);
    slots.Add("staticSound", staticSound);
    // The mixer group is the one audio entry that is not a clip.
    slots.Add("sfxAudioGroup", sfxAudioGroup);
}
