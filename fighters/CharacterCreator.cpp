/*
 * Builds a scene object for an underwear set by turning the index into a list of equipment types
 * and having the static createBodyLayer hook make a layer for each, so the hook must be set before
 * a non-empty set is asked for.
 */
#include "fighters/CharacterCreator.h"

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/SceneStatics.h"

namespace {

[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { CharacterCreator::createBodyLayer = nullptr; });

}  // namespace

engine::Object* CharacterCreator::CreateUnderwearSet(int index) {
    engine::Object* set = engine::Scene::Current()->CreateObject("UnderwearSet" + std::to_string(index));
    std::vector<EquipmentType> layers;
    switch (index) {
        case 0: layers = {EquipmentType::UNDIES_STANDARD}; break;
        case 1: layers = {EquipmentType::UNDIES_SPORTS_BRA, EquipmentType::UNDIES_BIKINI_BOTTOM}; break;
        case 2: layers = {EquipmentType::UNDIES_SPORTS_BRA, EquipmentType::UNDIES_HIGHRISE_BOTTOM}; break;
        default: engine::Log::Warning("CharacterCreator: no underwear set " + std::to_string(index)); break;
    }
    // An unknown index has no layers and so passes this check; its empty object is returned after
    // the one warning above.
    if (!layers.empty() && !createBodyLayer) {
        engine::Log::Warning("CharacterCreator: nothing makes body layers; the underwear set stays empty");
        return set;
    }
    for (EquipmentType type : layers) {
        engine::Component* layer = createBodyLayer(type);
        // A type the hook makes nothing for is skipped, so the set can end up with fewer layers
        // than its list.
        if (!layer) continue;
        layer->transform().SetParent(&set->transform(), false);
        layer->transform().SetLocalPosition({0, 0, 0});
    }
    return set;
}
