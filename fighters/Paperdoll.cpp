#include "fighters/Paperdoll.h"

#include <algorithm>

#include "engine/Animator.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "fighters/Hair.h"

bool Paperdoll::IsEquipped(const Equipment* piece) const {
    if (!piece) return false;
    return std::any_of(equipped.begin(), equipped.end(), [piece](const engine::Ref<Equipment>& worn) {
        return worn.get() == piece;
    });
}

void Paperdoll::ToggleWorn(Equipment* piece, engine::Ref<Equipment> ref, engine::Component& pieceComponent) {
    // Pieces destroyed elsewhere leave empty refs behind; they hold no slot.
    std::erase_if(equipped, [](const engine::Ref<Equipment>& worn) { return !worn; });
    auto worn = std::find_if(equipped.begin(), equipped.end(),
                             [piece](const engine::Ref<Equipment>& r) { return r.get() == piece; });
    if (worn != equipped.end()) {
        equipped.erase(worn);
        pieceComponent.transform().SetParent(nullptr);
        pieceComponent.transform().SetPosition({0, 0, 0});
    } else if (static_cast<int>(equipped.size()) < maxEquipped) {
        equipped.push_back(std::move(ref));
        engine::Object* holder = equipmentHolder ? equipmentHolder.get() : &object();
        pieceComponent.transform().SetParent(&holder->transform(), false);
        pieceComponent.transform().SetLocalPosition({0, 0, 0});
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

// --- least form until the body lands

int Paperdoll::GetCurrentFrameNumber() const {
    if (!Sprite || !Sprite->sprite) return -1;
    const std::string& name = Sprite->sprite->name;
    const std::size_t underscore = name.rfind('_');
    if (underscore == std::string::npos || underscore + 1 >= name.size()) return -1;
    int frame = 0;
    for (std::size_t i = underscore + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (c < '0' || c > '9' || frame > 100000) return -1;
        frame = frame * 10 + (c - '0');
    }
    return frame;
}

void Paperdoll::DoForAllAnimators(const std::function<void(engine::Animator&)>& fn) {
    for (engine::Animator* animator : object().GetComponentsInChildren<engine::Animator>(true)) fn(*animator);
}
