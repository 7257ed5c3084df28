#include "fighters/Paperdoll.h"

#include <algorithm>

#include "engine/Scene.h"
#include "engine/Transform.h"
#include "fighters/Hair.h"
#include "items/Equipment.h"

bool Paperdoll::IsEquipped(const Equipment* piece) const {
    if (!piece) return false;
    return std::any_of(equipped.begin(), equipped.end(), [piece](const engine::Ref<Equipment>& worn) {
        return worn.get() == piece;
    });
}

void Paperdoll::EquipItem(Equipment* piece) {
    if (!piece) return;
    // Pieces destroyed elsewhere leave empty refs behind; they hold no slot.
    std::erase_if(equipped, [](const engine::Ref<Equipment>& worn) { return !worn; });
    auto worn = std::find_if(equipped.begin(), equipped.end(),
                             [piece](const engine::Ref<Equipment>& ref) { return ref.get() == piece; });
    if (worn != equipped.end()) {
        equipped.erase(worn);
        piece->transform().SetParent(nullptr);
        piece->transform().SetPosition({0, 0, 0});
    } else if (static_cast<int>(equipped.size()) < maxEquipped) {
        equipped.emplace_back(piece);
        engine::Object* holder = equipmentHolder ? equipmentHolder.get() : &object();
        piece->transform().SetParent(&holder->transform(), false);
        piece->transform().SetLocalPosition({0, 0, 0});
        OnPieceWorn(*piece);
    }
    UpdateAnimators();
}

void Paperdoll::SetHair(Hair* newHair) {
    if (hair && hair.get() != newHair) hair->scene().Destroy(&hair->object());
    hair = engine::Ref<Hair>(newHair);
    if (newHair) newHair->transform().SetParent(&object().transform(), false);
    UpdateAnimators();
}
