/*
 * Builds hair through the static factories and checks the two renderers it carries, a normal and a
 * super one, each with an animator whose controller comes from the asset catalog. A style name has
 * to be a known one before it becomes part of an asset path; any other name gives the same
 * partless hair as a bald head, plus a warning. The later tests drive a hair through colour,
 * order, animation and show or hide calls, then read both renderers back.
 */
#include <gtest/gtest.h>

#include "engine/AssetCatalog.h"
#include "fighters/Hair.h"
#include "tests/fighters/BodyFixture.h"

namespace {

class HairTest : public bodytest::BodyTest {};

TEST_F(HairTest, AKnownStyleHasBothRenderersWithTheSuperOneOff) {
    Hair* hair = Hair::Generate("LongFull");
    EXPECT_EQ(hair->object().name(), "Hair_LongFull");
    EXPECT_EQ(hair->hairName, "LongFull");
    ASSERT_TRUE(hair->mainHair && hair->superHair);
    EXPECT_EQ(hair->mainHair->object().name(), "Base");
    EXPECT_EQ(hair->superHair->object().name(), "Super");
    EXPECT_TRUE(hair->mainHair->enabled());
    EXPECT_FALSE(hair->superHair->enabled());
    EXPECT_EQ(hair->mainHair->sharedMaterial, registry->materialSpriteLit);
    EXPECT_EQ(hair->superHair->sharedMaterial, registry->materialSpriteDefault);
    EXPECT_EQ(engine::Color32::FromColor(hair->superHair->color), Hair::SUPER_TINT);
    for (auto* r : {hair->mainHair.get(), hair->superHair.get()}) {
        EXPECT_EQ(r->object().tag(), Paperdoll::BODY_PART_TAG);
        auto* animator = r->GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->controller, engine::AssetCatalog::LoadController("art/Character/Hair_LongFull/_Controller"))
            << "without super art the super hair uses the normal art";
    }
}

TEST_F(HairTest, SuperArtIsUsedWhereThereIsSome) {
    // The catalog entry outlives the hair, so the Reset at the end of the test is needed; without
    // it later tests in the same process would still find super art for Bob.
    engine::AssetCatalog::AddController("art/Character/Hair_Bob_Super/_Controller", {"bob super", {}, 0});
    Hair* hair = Hair::Bob();
    EXPECT_EQ(hair->superHair->GetComponent<engine::Animator>()->controller->name, "bob super");
    EXPECT_EQ(hair->mainHair->GetComponent<engine::Animator>()->controller,
              engine::AssetCatalog::LoadController("art/Character/Hair_Bob/_Controller"));
    engine::AssetCatalog::Reset();
}

TEST_F(HairTest, TheSpikyStyleDrawsTheShortSpikes) {
    Hair* hair = Hair::Spiky();
    EXPECT_EQ(hair->hairName, "SpikyShort");
    EXPECT_EQ(hair->mainHair->GetComponent<engine::Animator>()->controller,
              engine::AssetCatalog::LoadController("art/Character/Hair_SpikyShort/_Controller"));
}

TEST_F(HairTest, OnlyKnownStyleNamesReachTheAssetPath) {
    // Matching is exact: case, a trailing blank and a prefix each make a name unknown. "Spiky"
    // fails too, although Hair::Spiky() exists, because that factory's style is named
    // "SpikyShort".
    for (const char* name : {"../../secrets", "Spiky", "longfull", "LongFull/../Bob", "Bob ", "Hair_Bob"}) {
        // Cleared for each name so that the previous name's warning cannot satisfy the check
        // below.
        log.Clear();
        Hair* hair = Hair::Generate(name);
        EXPECT_TRUE(hair->hairName.empty()) << name;
        EXPECT_FALSE(hair->mainHair) << name;
        EXPECT_EQ(hair->object().name(), "Hair_");
        EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "unknown hair style")) << name;
    }
    log.Clear();
    Hair::Generate("Bob\nERROR: forged line");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text.find('\n'), std::string::npos) << "the logged name cannot start a line of its own";

    for (std::string_view name : Hair::StyleNames()) {
        log.Clear();
        Hair* hair = Hair::Generate(std::string(name));
        EXPECT_TRUE(hair->mainHair) << name;
        EXPECT_TRUE(hair->mainHair->GetComponent<engine::Animator>()->controller) << name << " has its art listed";
        EXPECT_FALSE(log.Contains(engine::LogLevel::WARNING, "")) << name;
    }
}

TEST_F(HairTest, ABaldHeadHasNothingToShowAndIsWhite) {
    // With no renderers to act on, each call below must do nothing. Black is lost as well, since
    // no renderer holds it, and GetColor falls back to white.
    for (Hair* hair : {Hair::Bald(), Hair::Generate("")}) {
        EXPECT_FALSE(hair->mainHair || hair->superHair);
        hair->SetColor(engine::Color::Black());
        hair->SetSortOrder(4);
        hair->Play(Animation::IDLE);
        hair->ShowSuper();
        hair->Hide();
        hair->Show();
        EXPECT_EQ(hair->GetColor(), (engine::Color32{255, 255, 255, 255}));
    }
}

TEST_F(HairTest, HidingRemembersTheLookAndColourLeavesTheSuperTint) {
    Hair* hair = Hair::Afro2();
    hair->SetColor({0.5f, 0.25f, 0, 1});
    // The conversion rounds: 0.5 * 255 = 127.5 becomes 128 and 0.25 * 255 = 63.75 becomes 64.
    EXPECT_EQ(hair->GetColor(), (engine::Color32{128, 64, 0, 255}));
    EXPECT_EQ(engine::Color32::FromColor(hair->superHair->color), Hair::SUPER_TINT);

    hair->Hide();
    hair->ShowSuper();
    EXPECT_FALSE(hair->mainHair->enabled());
    EXPECT_FALSE(hair->superHair->enabled()) << "a hidden hair only changes its selection";
    EXPECT_FALSE(hair->isShowingNormal);
    // Show restores the selection as it stands now, not as it was when Hide was called, so the
    // super renderer comes on.
    hair->Show();
    EXPECT_FALSE(hair->mainHair->enabled());
    EXPECT_TRUE(hair->superHair->enabled());
    hair->ShowNormal();
    EXPECT_TRUE(hair->mainHair->enabled());
    EXPECT_FALSE(hair->superHair->enabled());
    EXPECT_FALSE(hair->IsHidden());
}

TEST_F(HairTest, PlayAndSortOrderReachBothRenderers) {
    Hair* hair = Hair::Elegant();
    hair->SetSortOrder(19);
    hair->Play(Animation::KIAI);
    for (auto* r : {hair->mainHair.get(), hair->superHair.get()}) {
        EXPECT_EQ(r->sortingOrder, 19);
        EXPECT_TRUE(r->GetComponent<engine::Animator>()->IsInState(Animation::KIAI));
    }
}

}  // namespace
