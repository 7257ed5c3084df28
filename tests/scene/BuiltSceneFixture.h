#pragma once
// The whole scene as the game builds it, on a data folder of its own that goes with the test, with
// analytics recorded in memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "combat/CombatScreen.h"
#include "engine/Object.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/DataFolder.h"
#include "scene/SceneBuilder.h"
#include "shell/Game.h"
#include "tests/support/SceneFixture.h"

namespace testsupport {

class BuiltSceneTest : public SceneTest {
protected:
    // A fixture that builds the scene itself (with options of its own) passes false.
    explicit BuiltSceneTest(bool build = true) {
        char pattern[] = "/tmp/dojo-scene-XXXXXX";
        dataDir = mkdtemp(pattern);
        platform::DataFolder::SetOverride(dataDir);
        platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
        if (build) BuildScene(scene);
    }
    ~BuiltSceneTest() override {
        platform::Analytics::SetDefault(nullptr);
        // The embedded backend goes with the scene, after this: its store may still change the
        // folder (a journal coming and going) while it is removed.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // What the start screen does once the fighter is in the world: the HUD, hidden while the
    // start-up screens are up, shows.
    void HandToTheWorld() {
        if (Game::instance) Game::instance->ShowUI();
    }

    // Sets a stage of the kind up at zone-area-stage on the combat screen and lets it start;
    // returns its level copy.
    engine::Object* SetUpStage(CombatScreen::LevelType type, int zone, int area, int stageNumber) {
        CombatScreen* combat = CombatScreen::instance;
        if (!combat) {
            ADD_FAILURE() << "the scene has no combat screen";
            return nullptr;
        }
        combat->zoneNumber = zone;
        combat->areaNumber = area;
        combat->stageNumber = stageNumber;
        combat->stage = CombatScreen::Stage{};
        combat->stage->levelType = type;
        combat->SetUpStage();
        RunFrames(2);
        return combat->activeLevel.get();
    }

    std::filesystem::path dataDir;
};

}  // namespace testsupport
