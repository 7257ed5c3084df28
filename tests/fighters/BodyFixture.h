#pragma once
// A small scene for the body's tests: the asset registry with its sprite materials, underwear
// layers made by the item code, and bodies built as the body template lays them out (a child
// "Sprite" with the base sprite and its animator, a child "Equipment").
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Material.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Animation.h"
#include "fighters/UnderwearSets.h"
#include "fighters/Paperdoll.h"
#include "items/Equipment.h"
#include "shell/Prefabs.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace bodytest {

// Every body-part state of a body, half a second each; Atk_Punch1 runs once.
inline engine::AnimatorControllerPtr BodyController(float transitionDuration = 0) {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = "body";
    controller->transitionDuration = transitionDuration;
    for (const std::string& name : Animation::All()) {
        controller->states.push_back({name, 0.5f, name != Animation::ATK_PUNCH1, {}});
    }
    return controller;
}

class BodyTest : public testsupport::SceneTest {
protected:
    static constexpr int S = 10;  // the base sprite's sorting order

    BodyTest() {
        registry = Make("Prefabs")->AddComponent<Prefabs>();
        registry->materialSpriteLit = std::make_shared<engine::Material>("lit", "Sprites/Lit");
        registry->materialSpriteDefault = std::make_shared<engine::Material>("default", "Sprites/Default");
        registry->materialPowerUpOutline = std::make_shared<engine::Material>("outline", "Outline");
        registry->materialPowerUpOutline->SetColor("_Color", engine::Color::Black());
        world.bodyLayer = [](EquipmentType type) -> WornPiece* { return Equipment::Create(type); };
    }

    // A body object with the component T, its base sprite (order S) and its equipment holder.
    template <typename T = Paperdoll>
    T* MakeBody(const std::string& name = "Body", engine::AnimatorControllerPtr controller = BodyController()) {
        engine::Object* body = Make(name);
        T* doll = body->AddComponent<T>();
        engine::Object* sprite = Make("Sprite", &body->transform());
        auto* renderer = sprite->AddComponent<engine::SpriteRenderer>();
        renderer->sortingOrder = S;
        renderer->sharedMaterial = registry->materialSpriteLit;
        Tag(sprite)->AddComponent<engine::Animator>()->controller = controller;
        Make("Equipment", &body->transform());
        return doll;
    }

    static engine::Object* Tag(engine::Object* o) {
        o->SetTag(Paperdoll::BODY_PART_TAG);
        return o;
    }

    // A piece of the item code with its own animated sprite (tagged as a body part by the item code).
    Equipment* MakePiece(EquipmentType type, Equipment::ReplaceType replace = Equipment::ReplaceType::NONE,
                         Equipment::Quality quality = Equipment::Quality::BASIC, const std::string& asset = "Armour_Gi") {
        Equipment::Data data;
        data.type = type;
        data.quality = quality;
        Equipment* piece = Equipment::Create(data);
        piece->metadata.replaceType = replace;
        piece->metadata.assetName = asset;
        piece->animator->controller = BodyController();
        return piece;
    }
    Equipment* Regular() { return MakePiece(static_cast<EquipmentType>(44)); }
    Equipment* OverHair() { return MakePiece(EquipmentType::EARRING, Equipment::ReplaceType::OVER_HAIR); }

    static int OrderOf(const Equipment* piece) {
        return piece->GetComponent<engine::SpriteRenderer>()->sortingOrder;
    }

    // Underwear layers come from the item code.
    testsupport::TestFighterWorld world;
    Prefabs* registry = nullptr;
};

}  // namespace bodytest
