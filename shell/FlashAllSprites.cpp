/*
 * Start swaps the flash material onto the sprites and records what each one had; Update waits for
 * the end time, and EndFlash puts the recorded materials back and removes the component. The
 * record is keyed by object, so the restore pass can search the hierarchy afresh and match what it
 * finds.
 */
#include "shell/FlashAllSprites.h"

#include "engine/Scene.h"
#include "engine/Time.h"
#include "shell/Prefabs.h"

bool FlashAllSprites::IsOutlineMaterial(const engine::SpriteRenderer& renderer) {
    const engine::MaterialPtr& material = renderer.sharedMaterial;
    // A renderer without a material is not an outline: it flashes too and gets its null material
    // back at the end.
    if (!material || material->shader().empty()) return false;
    return material->shader() == "Sprites/Outline" || material->shader() == "Custom/PixelArtOutline";
}

void FlashAllSprites::Start() {
    const Prefabs* registry = Prefabs::instance;
    // A registry without a flash material (a bare test scene) flashes with a plain one.
    flashMaterial = registry && registry->materialFlash ? std::make_shared<engine::Material>(*registry->materialFlash)
                                                         : std::make_shared<engine::Material>("Flash");
    originalMaterials_.clear();
    StartFlash();
}

void FlashAllSprites::StartFlash() {
    // A flash of 0.1 s started at time 12.0 ends on the first frame whose time is past 12.1.
    flashEndTime = static_cast<float>(engine::Time::time()) + flashDuration;
    for (engine::SpriteRenderer* renderer : object().GetComponentsInChildren<engine::SpriteRenderer>()) {
        if (IsOutlineMaterial(*renderer)) continue;
        engine::Object& owner = renderer->object();
        originalMaterials_[&owner] = {engine::Ref<engine::Object>(&owner), renderer->sharedMaterial};
        renderer->sharedMaterial = flashMaterial;
    }
}

void FlashAllSprites::Update() {
    if (static_cast<float>(engine::Time::time()) > flashEndTime) EndFlash();
}

void FlashAllSprites::EndFlash() {
    for (engine::SpriteRenderer* renderer : object().GetComponentsInChildren<engine::SpriteRenderer>()) {
        // Tested again, so a renderer that was switched to an outline material during the flash
        // keeps it.
        if (IsOutlineMaterial(*renderer)) continue;
        const auto recorded = originalMaterials_.find(&renderer->object());
        // A sprite that joined the hierarchy during the flash has no record and keeps the material
        // it has.
        if (recorded == originalMaterials_.end() || recorded->second.owner.get() != &renderer->object()) continue;
        renderer->sharedMaterial = recorded->second.material;
    }
    originalMaterials_.clear();
    // Destroys this component only; the object it was added to stays.
    scene().Destroy(this);
}
