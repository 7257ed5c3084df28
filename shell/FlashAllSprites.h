#pragma once
// A brief plain bright look for every sprite of one object: added to the object (a fighter hit,
// powering up or transforming, a training effect), it gives each sprite renderer on the object and
// its active children its own copy of the registry's flash material for flashDuration seconds of
// game time, then puts every renderer's own material back and removes itself. Outlines never
// flash. It lives at least one frame.
#include <map>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"

class FlashAllSprites : public engine::Component {
public:
    // The adder may set it before the component starts.
    float flashDuration = 0.1f;
    // The game time at which the flash ends.
    float flashEndTime = 0;
    // This flash's own copy of the registry's flash material.
    engine::MaterialPtr flashMaterial;

    // Outline materials (their shader is "Sprites/Outline" or "Custom/PixelArtOutline") keep
    // their look.
    static bool IsOutlineMaterial(const engine::SpriteRenderer& renderer);

    void Start() override;
    void Update() override;

private:
    void StartFlash();
    void EndFlash();

    // Each flashed renderer's own material, by the renderer's object. The object's handle guards
    // against an object made later at the same place.
    struct Original {
        engine::Ref<engine::Object> owner;
        engine::MaterialPtr material;
    };
    std::map<const engine::Object*, Original> originalMaterials_;
};
