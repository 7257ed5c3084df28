// The achievement-points machine in the built hub, opened as the player opens it: walking up to it
// and pressing A.
#include <gtest/gtest.h>

#include <array>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "progression/AchievementMachine.h"
#include "records/Story.h"
#include "tests/scene/BuiltSceneFixture.h"

namespace {

// Drives the achievement-points machine with key presses in the fully built scene. The fixture
// records the machine as bought, shows the hub and then looks the machine up; the test moves the
// player to it, presses A and watches the canvas, the pending points and the player's pause.
class AchievementMachineScene : public testsupport::BuiltSceneTest {
protected:
    AchievementMachineScene() {
        RunFrames(1);
        player = Player::instance;
        // Bought, and the player in the hub.
        player->flags.insert(Player::Flag::BOUGHT_ACHIEVEMENTS);
        player->achievements.availablePoints = 10;
        player->senseiState = static_cast<int>(SenseiState::STANDARD);
        scene.FindObject("Hub")->SetActive(true);
        RunFrames(2);
        machine = AchievementMachine::instance.get();
    }
    // J is the key for A. The frame after the release lets the next call count as a new press.
    void PressA() {
        engine::Input::PressKey(engine::KeyCode::J);
        RunFrames(1);
        engine::Input::ReleaseKey(engine::KeyCode::J);
        RunFrames(1);
    }
    // Places the player on the machine's own position instead of walking there, then gives the
    // contact three frames to register.
    void WalkUp() {
        player->transform().SetPosition(machine->transform().position());
        RunFrames(3);
    }

    Player* player = nullptr;
    AchievementMachine* machine = nullptr;
};

TEST_F(AchievementMachineScene, APressOfAWhileItIsOpenKeepsThePendingPointsAndThePlayerStaysPut) {
    ASSERT_NE(machine, nullptr);
    WalkUp();
    PressA();
    ASSERT_TRUE(machine->canvas->activeSelf()) << "A opens it";
    EXPECT_TRUE(player->IsPaused()) << "the player does not fight or walk behind its screen";
    machine->PlusExp();
    ASSERT_EQ(machine->workInProgressPointDeltas, (std::array<int, 4>{1, 1, 1, 1}));

    PressA();
    EXPECT_EQ(machine->workInProgressPointDeltas, (std::array<int, 4>{1, 1, 1, 1})) << "not opened again";
    // One PlusExp put a point in each of four places, so 10 - 4 = 6 remain. Opening again would
    // have reset both numbers.
    EXPECT_EQ(machine->availableAp, 6);

    machine->Close();
    RunFrames(2);
    EXPECT_FALSE(machine->canvas->activeSelf());
    EXPECT_FALSE(player->IsPaused());
    PressA();
    EXPECT_TRUE(machine->canvas->activeSelf()) << "closed, A opens it again";
    EXPECT_EQ(machine->workInProgressPointDeltas, (std::array<int, 4>{})) << "a new opening starts from the record";
}

}  // namespace
