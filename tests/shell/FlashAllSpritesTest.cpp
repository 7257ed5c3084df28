// The sprite flash: every sprite of the object and its active children shows the flash's own copy
// of the registry's flash material for the flash's time, outlines keep theirs, and afterwards
// every renderer has its own material back and the flash is gone.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Material.h"
#include "engine/SpriteRenderer.h"
#include "shell/FlashAllSprites.h"
#include "shell/Prefabs.h"
#include "tests/support/SceneFixture.h"

namespace {

// One body carries the cases side by side: a sprite of its own, one under a child, an outline, and
// one under a switched-off parent. The member initialisers run before the constructor's body, so
// lit already exists when Sprite hands it out.
class FlashAllSpritesTest : public testsupport::SceneTest {
protected:
    FlashAllSpritesTest() {
        prefabs = Make("Prefabs")->AddComponent<Prefabs>();
        prefabs->materialFlash = std::make_shared<engine::Material>("Flash", "Sprites/Flash");
        body = Make("Body");
        own = Sprite("Own", body, lit);
        child = Sprite("Child", Make("Arm", &body->transform()), lit);
        outline = Sprite("Outline", body, std::make_shared<engine::Material>("outline", "Custom/PixelArtOutline"));
        engine::Object* hidden = Make("Hidden", &body->transform());
        // The parent is switched off, not the sprite's own object, so the flash has to judge by
        // whether the sprite is active in the tree.
        hidden->SetActive(false);
        inactive = Sprite("Inactive", hidden, lit);
    }
    engine::SpriteRenderer* Sprite(const char* name, engine::Object* parent, engine::MaterialPtr material) {
        auto* r = Make(name, &parent->transform())->AddComponent<engine::SpriteRenderer>();
        r->sharedMaterial = std::move(material);
        return r;
    }

    Prefabs* prefabs = nullptr;
    // One shared material for three renderers. The pointers compare by address, so a later match
    // with lit proves that the very same material came back, not a copy of it.
    engine::MaterialPtr lit = std::make_shared<engine::Material>("lit", "Sprites/Lit");
    engine::Object* body = nullptr;
    engine::SpriteRenderer* own = nullptr;
    engine::SpriteRenderer* child = nullptr;
    engine::SpriteRenderer* outline = nullptr;
    engine::SpriteRenderer* inactive = nullptr;
};

TEST_F(FlashAllSpritesTest, ActiveSpritesFlashForTheTimeGivenAndGetTheirOwnMaterialsBack) {
    RunFrames(1);
    auto* flash = body->AddComponent<FlashAllSprites>();
    // Set after the component is added but before a frame runs; the time checks below depend on
    // this value being the one used.
    flash->flashDuration = 0.25f;
    RunFrames(1);
    ASSERT_TRUE(flash->flashMaterial);
    EXPECT_NE(flash->flashMaterial, prefabs->materialFlash) << "a copy of its own";
    EXPECT_EQ(flash->flashMaterial->shader(), "Sprites/Flash");
    EXPECT_EQ(own->sharedMaterial, flash->flashMaterial);
    EXPECT_EQ(child->sharedMaterial, flash->flashMaterial);
    EXPECT_EQ(outline->sharedMaterial->shader(), "Custom/PixelArtOutline") << "outlines never flash";
    EXPECT_EQ(inactive->sharedMaterial, lit) << "switched-off parts are left alone";

    // With the frame already run this is about 0.22 s, short of 0.25; the next 0.1 s brings it to
    // about 0.32 s, past the end.
    RunSeconds(0.2);
    EXPECT_EQ(own->sharedMaterial, flash->flashMaterial) << "still flashing";
    RunSeconds(0.1);
    EXPECT_EQ(own->sharedMaterial, lit);
    EXPECT_EQ(child->sharedMaterial, lit);
    EXPECT_EQ(outline->sharedMaterial->shader(), "Custom/PixelArtOutline");
    EXPECT_EQ(body->GetComponent<FlashAllSprites>(), nullptr) << "it removes itself";
}

TEST_F(FlashAllSpritesTest, OnlyTheTwoOutlineShadersCountAsOutlines) {
    const struct {
        const char* shader;
        bool outline;
    } rows[] = {{"Sprites/Outline", true}, {"Custom/PixelArtOutline", true}, {"Sprites/Lit", false}, {"", false}};
    for (const auto& r : rows) {
        const auto* renderer = Sprite("Renderer", body, std::make_shared<engine::Material>("m", r.shader));
        EXPECT_EQ(FlashAllSprites::IsOutlineMaterial(*renderer), r.outline) << r.shader;
    }
    // A renderer without a material must give false rather than be dereferenced.
    EXPECT_FALSE(FlashAllSprites::IsOutlineMaterial(*Sprite("Bare", body, nullptr))) << "no material";
}

}  // namespace
