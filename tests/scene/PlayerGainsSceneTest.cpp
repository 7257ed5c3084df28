// The built scene's player shows its gains: texts appear under his own canvas, float away once
// their time is over and are gone soon after, and no gain logs an error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/Text.h"
#include "fighters/Player.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/DataFolder.h"
#include "scene/SceneBuilder.h"
#include "tests/support/SceneFixture.h"

namespace {

class BuiltPlayerScene : public testsupport::SceneTest {
protected:
    BuiltPlayerScene() {
        char pattern[] = "/tmp/dojo-gains-XXXXXX";
        dataDir = mkdtemp(pattern);
        platform::DataFolder::SetOverride(dataDir);
        platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
        BuildScene(scene);
    }
    ~BuiltPlayerScene() override {
        platform::Analytics::SetDefault(nullptr);
        std::filesystem::remove_all(dataDir);
    }
    std::size_t TextsOnCanvas() const {
        std::size_t n = 0;
        for (auto* child : Player::instance->canvas->transform().children()) {
            if (child->object().GetComponent<engine::Text>() && !child->object().IsBeingDestroyed()) ++n;
        }
        return n;
    }
    std::filesystem::path dataDir;
};

TEST_F(BuiltPlayerScene, GainTextsShowUnderThePlayersCanvasAndAreGoneOnceTheyFloated) {
    RunFrames(1);
    Player* player = Player::instance;
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->canvas);
    const int errorsBefore = log.Count(engine::LogLevel::ERROR);
    player->DisplayGoldCollected(5);
    player->DisplayWisdomCollected(2);
    player->AddExp(3);
    player->ShowTextAbovePlayer("HELLO", {255, 255, 255, 255});
    EXPECT_EQ(TextsOnCanvas(), 4u);
    RunSeconds(4);
    EXPECT_EQ(TextsOnCanvas(), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), errorsBefore);
}

}  // namespace
