#include "shell/Prefabs.h"

#include "engine/Log.h"

using engine::AssetCatalog;
using engine::Log;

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

void Prefabs::Awake() {
    LoadAllEquipmentData();
    LoadCollectibles();
}

Prefabs::EquipmentPrefabData Prefabs::LoadEquipmentPrefabData(std::string_view assetType) {
    const std::string base = std::string(EQUIPMENT_FOLDER) + std::string(assetType) + "/";
    return EquipmentPrefabData{AssetCatalog::LoadSprite(base + "_Spritesheet_0"),
                               AssetCatalog::LoadController(base + "_Controller")};
}

void Prefabs::LoadAllEquipmentData() {
    equipmentCache.clear();
    for (const std::string& name : EquipmentAssetNames()) equipmentCache[name] = LoadEquipmentPrefabData(name);
    Log::Info("Prefabs: Loaded " + std::to_string(EquipmentAssetNames().size()) + " equipment assets.");
}

void Prefabs::LoadCollectibles() {
    spritesByCollection.clear();
    const std::vector<engine::SpritePtr> sprites = AssetCatalog::LoadAllSprites(COLLECTIBLES_FOLDER);
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const auto type = static_cast<CollectionType>(static_cast<int>(CollectionType::STAR_WARRIORS) +
                                                      static_cast<int>(i) / SPRITES_PER_COLLECTION);
        spritesByCollection[type][i % SPRITES_PER_COLLECTION] = sprites[i];
    }
    Log::Info("Prefabs: Loaded " + std::to_string(sprites.size()) + " Collectibles sprites");
}

Prefabs::EquipmentPrefabData Prefabs::GetEquipmentData(std::string_view assetType) {
    if (auto it = equipmentCache.find(assetType); it != equipmentCache.end()) return it->second;
    Log::Error("Asset for asset type " + std::string(assetType) +
               " was not pre-cached! This means you probably added it to the game but didn't pre-cache it in "
               "Prefabs.LoadAllEquipmentData");
    EquipmentPrefabData data = LoadEquipmentPrefabData(assetType);
    equipmentCache.emplace(std::string(assetType), data);
    return data;
}
