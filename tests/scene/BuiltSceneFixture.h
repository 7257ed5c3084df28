#pragma once
// The whole scene as the game builds it, on a data folder of its own that goes with the test, with
// analytics recorded in memory.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/DataFolder.h"
#include "scene/SceneBuilder.h"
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

    std::filesystem::path dataDir;
};

}  // namespace testsupport
