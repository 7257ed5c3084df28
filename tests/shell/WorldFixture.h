/*
 * Extends the shell fixture so that a player can be moved in and out of trigger zones. The base
 * fixture has already made the player object and the prefabs by the time this constructor fills
 * them in. Tests make a zone, place the player and run a frame for the zone to notice.
 */
#pragma once
// The shell scene plus what the world pieces need: the player on the "Player" layer with a box
// collider, the interactive overlay templates and button sprites, and helpers to make zones.
#include <string>

#include "engine/AssetCatalog.h"
#include "engine/Canvas.h"
#include "engine/Collider2D.h"
#include "engine/Image.h"
#include "engine/Physics2D.h"
#include "engine/Text.h"
#include "shell/TriggerZone.h"
#include "tests/shell/ShellFixture.h"

namespace shelltest {

class WorldTest : public ShellTest {
protected:
    WorldTest() {
        playerObject->SetLayer(engine::LayerMask::NameToLayer("Player"));
        playerCollider = playerObject->AddComponent<engine::BoxCollider2D>();
        // The tests move the player by setting its transform, so physics must not push it about as
        // it would a dynamic body.
        playerCollider->bodyType = engine::Collider2D::BodyType::KINEMATIC;
        // Far from the origin, where zones are made by default, so a test begins with the player
        // outside.
        PutPlayerAt({100, 0});
        prefabs->buttonA = engine::MakeSprite("button A");
        prefabs->buttonB = engine::MakeSprite("button B");
        prefabs->buttonX = engine::MakeSprite("button X");
        prefabs->interactiveOptionsCanvas = [](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* root = scene.CreateObject("Interactive canvas", parent);
            root->AddComponent<engine::Canvas>();
            scene.CreateObject("Options", &root->transform());
            return root;
        };
        prefabs->interactiveOptionsButton = [](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* root = scene.CreateObject("Option", parent);
            scene.CreateObject("Button", &root->transform())->AddComponent<engine::Image>();
            auto* label = scene.CreateObject("Label", &root->transform())->AddComponent<engine::Text>();
            label->color = TEMPLATE_LABEL_COLOR;
            return root;
        };
    }

    // Static, so the button template can use it without capturing the fixture. The components are
    // exact as floats, so they can be compared for equality.
    static constexpr engine::Color TEMPLATE_LABEL_COLOR{0.5f, 0.25f, 0, 1};

    void PutPlayerAt(engine::Vec3 p) { playerObject->transform().SetPosition(p); }

    // A zone of 4 x 4 units around the point.
    TriggerZone* MakeZone(const std::string& name, engine::Vec3 at = {0, 0, 0}) {
        engine::Object* o = Make(name);
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        // Reaches 2 units to each side of the position.
        box->size = {4, 4};
        box->isTrigger = true;
        // Added last, when the collider is complete. No frame has run yet, so the caller can still
        // set the mask and subscribe before the zone's first look.
        return o->AddComponent<TriggerZone>();
    }

    engine::BoxCollider2D* playerCollider = nullptr;
};

}  // namespace shelltest
