/*
 * Builds an underwear set as a parent object with its body layers as children. The index picks the
 * layer types, then the current FighterWorld makes each one in that order. Create returns the
 * parent in every case, so an unknown index or a missing world gives an object without layers.
 */
#include "fighters/UnderwearSets.h"

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "fighters/FighterWorld.h"
#include "fighters/WornPiece.h"

engine::Object* UnderwearSets::Create(int index) {
    engine::Object* set = engine::Scene::Current()->CreateObject("UnderwearSet" + std::to_string(index));
    std::vector<EquipmentType> layers;
    switch (index) {
        case 0: layers = {EquipmentType::UNDIES_STANDARD}; break;
        case 1: layers = {EquipmentType::UNDIES_SPORTS_BRA, EquipmentType::UNDIES_BIKINI_BOTTOM}; break;
        case 2: layers = {EquipmentType::UNDIES_SPORTS_BRA, EquipmentType::UNDIES_HIGHRISE_BOTTOM}; break;
        default: engine::Log::Warning("UnderwearSets: no underwear set " + std::to_string(index)); break;
    }
    const FighterWorld* world = FighterWorld::current;
    if (!layers.empty() && !world) {
        engine::Log::Warning("UnderwearSets: nothing makes body layers; the underwear set stays empty");
        return set;
    }
    for (EquipmentType type : layers) {
        WornPiece* layer = world->CreateBodyLayer(type);
        // A layer that was not made is skipped, and the remaining ones are still attached.
        if (!layer) continue;
        layer->transform().SetParent(&set->transform(), false);
        layer->transform().SetLocalPosition({0, 0, 0});
    }
    return set;
}
