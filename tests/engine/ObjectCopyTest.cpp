/*
 * Checks what Instantiate carries over from an object and its children, and what a copied Material
 * shares with its source. The first test gives an object unusual values, copies it under another
 * parent and reads the copy back field by field, covering what is duplicated, shared and left off.
 * The material test needs no scene and works on the copy constructor alone.
 */
#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/Material.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "tests/support/SceneFixture.h"

namespace {

class ObjectCopyTest : public testsupport::SceneTest {};

TEST_F(ObjectCopyTest, ACopyKeepsLocalPlacementAndTheComponentsThatCanBeCopied) {
    engine::Object* parent = Make("Parent");
    // The offset sets local and world placement apart: the original sits at x = 1 locally but 101
    // in the world. A copy that took the world position would fail the check on localPosition.
    parent->transform().SetPosition({100, 0, 0});
    engine::Object* original = Make("Arm", &parent->transform());
    original->SetTag("Part");
    original->SetLayer(3);
    original->transform().SetLocalPosition({1, 2, 0});
    original->transform().SetLocalScale({-1, 1, 1});
    auto* sprite = original->AddComponent<engine::SpriteRenderer>();
    sprite->sortingOrder = 7;
    sprite->color = {0.5f, 0.5f, 0.5f, 1};
    sprite->sharedMaterial = std::make_shared<engine::Material>("lit", "Lit");
    sprite->SetEnabled(false);
    auto controller = std::make_shared<engine::AnimatorController>(
        engine::AnimatorController{"c", {{"Idle", 1, true, {}}, {"Walk", 1, true, {}}}, 0.5f});
    auto* animator = original->AddComponent<engine::Animator>();
    animator->controller = controller;
    original->AddComponent<engine::Text>();
    engine::Object* child = Make("Hand", &original->transform());
    // Switches off the child alone, so the copy must carry the flag for each object: the copied
    // child inactive, the copied parent active.
    child->SetActive(false);
    CloseBuild();
    animator->Play("Idle");
    // Playing a second state starts a transition, and no frame runs before Instantiate, so the
    // animator is copied halfway through it.
    animator->Play("Walk");

    engine::Object* holder = Make("Holder");
    engine::Object* copy = scene.Instantiate(*original, &holder->transform());
    EXPECT_EQ(copy->name(), "Arm");
    EXPECT_EQ(copy->tag(), "Part");
    EXPECT_EQ(copy->layer(), 3);
    EXPECT_EQ(copy->transform().parent(), &holder->transform());
    EXPECT_EQ(copy->transform().localPosition(), (engine::Vec3{1, 2, 0}));
    EXPECT_EQ(copy->transform().localScale(), (engine::Vec3{-1, 1, 1}));
    auto* copiedSprite = copy->GetComponent<engine::SpriteRenderer>();
    // ASSERT stops the test here, since the lines below follow the pointer.
    ASSERT_NE(copiedSprite, nullptr);
    EXPECT_NE(copiedSprite, sprite);
    EXPECT_EQ(copiedSprite->sortingOrder, 7);
    EXPECT_EQ(copiedSprite->color, sprite->color);
    EXPECT_EQ(copiedSprite->sharedMaterial, sprite->sharedMaterial) << "materials stay shared";
    EXPECT_FALSE(copiedSprite->enabled());
    auto* copiedAnimator = copy->GetComponent<engine::Animator>();
    ASSERT_NE(copiedAnimator, nullptr);
    EXPECT_TRUE(copiedAnimator->IsInState("Walk"));
    EXPECT_TRUE(copiedAnimator->IsInTransition());
    EXPECT_EQ(copy->GetComponent<engine::Text>(), nullptr) << "a component that cannot be copied is left off";
    ASSERT_EQ(copy->transform().childCount(), 1);
    EXPECT_FALSE(copy->transform().GetChild(0)->object().activeSelf());
    EXPECT_TRUE(copy->activeSelf());
}

TEST(MaterialTest, ACopyHasItsOwnColoursAndTheSameShader) {
    engine::Material outline("outline", "Outline");
    outline.SetColor("_Color", engine::Color::Black());
    auto own = std::make_shared<engine::Material>(outline);
    own->SetColor("_Color", engine::Color::White());
    EXPECT_EQ(outline.GetColor("_Color"), engine::Color::Black());
    EXPECT_EQ(own->GetColor("_Color"), engine::Color::White());
    EXPECT_TRUE(own->HasSameShader(outline));
    // GetColor returns an optional, which is empty for a property that was not set.
    EXPECT_FALSE(own->GetColor("_Tint").has_value());
    EXPECT_FALSE(engine::Material("a", "Lit").HasSameShader(engine::Material("b", "Default")));
}

}  // namespace
