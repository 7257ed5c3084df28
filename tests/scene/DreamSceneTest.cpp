// The dream level as the built scene makes it: a dream stage's scenery copy carries the controller,
// which builds its head, sphere template, villain, farm and dream UI, and runs its script from the
// save record.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "combat/CombatScreen.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "kit/SaveFile.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/DataFolder.h"
#include "scene/SceneBuilder.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "tests/support/SceneFixture.h"
#include "shell/WorldLayout.h"
#include "world/DreamSphere.h"
#include "world/SpaceDreamController.h"
#include "world/SpaceDreamQZBR.h"

namespace {

class DreamScene : public testsupport::BuiltSceneTest {
protected:
    DreamScene() {
        RunFrames(1);
    }
};

TEST_F(DreamScene, ADreamStageBuildsTheLevelAndANewRecordEntersAtTheVisions) {
    EXPECT_EQ(SpaceDreamController::instance, nullptr) << "the template never runs";
    CombatScreen* combat = CombatScreen::instance;
    ASSERT_NE(combat, nullptr);
    SetUpStage(CombatScreen::LevelType::SPACE_DREAM, 0, 0, 0);
    SpaceDreamController* dream = SpaceDreamController::instance;
    ASSERT_NE(dream, nullptr);
    EXPECT_EQ(&dream->object(), combat->activeLevel.get()) << "the copy carries it";
    ASSERT_TRUE(dream->scenery.qzbr);
    EXPECT_FALSE(dream->scenery.qzbr->object().activeSelf()) << "the head comes in later";
    ASSERT_TRUE(dream->purse().sphereTemplate());
    // The template carries the four lines the hint sphere spells out.
    for (const char* name : {"Line 1", "Line 2", "Line 3", "Line 4"}) {
        engine::Transform* line = dream->purse().sphereTemplate()->transform().Find(name);
        ASSERT_NE(line, nullptr) << name;
        const auto* text = line->object().GetComponent<engine::Text>();
        ASSERT_NE(text, nullptr) << name;
        EXPECT_FALSE(text->text.empty()) << name;
    }
    ASSERT_TRUE(dream->purse().panel().dreamUI);
    ASSERT_TRUE(dream->purse().panel().dreamSphereCount);
    EXPECT_TRUE(SpaceDreamController::ShouldPlayerBeInvincible());
    EXPECT_FALSE(SpaceDreamController::ShouldAllowResumeGame());

    // The scene's save file is loaded already: a new record enters at the visions.
    EXPECT_FALSE(dream->awaitingLoad);
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "Starting Dreamscape intro at checkpoint PRETEXT"));
    RunSeconds(2.5);
    ASSERT_NE(Player::instance, nullptr);
    EXPECT_TRUE(Player::instance->isPaused) << "the visions hold the player";
    EXPECT_FALSE(dream->shared.enableDreamUi);
    EXPECT_EQ(Player::instance->powerLevel, SpaceDreamController::DREAM_POWER);
    EXPECT_FALSE(dream->AllSpheres().empty()) << "the first road row lies ahead";

    // The copy goes with the next stage, and its UI with it.
    const engine::Ref<engine::Object> ui = dream->purse().panel().dreamUI;
    combat->zoneNumber = 1;
    combat->stage->levelType = CombatScreen::LevelType::ALLEYWAY;
    combat->SetUpStage();
    RunFrames(2);
    EXPECT_EQ(SpaceDreamController::instance, nullptr);
    EXPECT_FALSE(ui);
    EXPECT_TRUE(SpaceDreamController::ShouldAllowResumeGame());
}

TEST_F(DreamScene, TheHintSphereMadeFromTheLevelsTemplateShowsItsHintAtOnce) {
    SetUpStage(CombatScreen::LevelType::SPACE_DREAM, 0, 0, 0);
    SpaceDreamController* dream = SpaceDreamController::instance;
    ASSERT_NE(dream, nullptr);
    std::vector<engine::Ref<DreamSphere>> group;
    DreamSphere* hint = dream->CreateDreamSphereAt(group, {0, world_layout::dream::HINT_SPHERE_Y, 0});
    ASSERT_NE(hint, nullptr);
    // As the spawner does: shown on the copy it has just made.
    hint->ShowTapToCollectHint();
    engine::Transform* words = hint->transform().Find(DreamSphere::HINT_CHILD);
    ASSERT_NE(words, nullptr);
    EXPECT_TRUE(words->object().activeSelf());
    RunFrames(1);
    EXPECT_TRUE(words->object().activeSelf()) << "still shown once it has started";
    ASSERT_TRUE(dream->purse().sphereTemplate());
    engine::Transform* template_ = dream->purse().sphereTemplate()->transform().Find(DreamSphere::HINT_CHILD);
    ASSERT_NE(template_, nullptr);
    EXPECT_FALSE(template_->object().activeSelf()) << "the template's stays hidden";
}

}  // namespace
