// The scripted powering-up: the climb to one and a half times the base power, then the timed
// stages whose power conditions decide how far a fighter gets before the end step.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Audio.h"
#include "engine/Time.h"
#include "fighters/Character.h"
#include "shell/Prefabs.h"
#include "statemachine/Kiai.h"
#include "statemachine/PoweringUp.h"
#include "statemachine/StateMachine.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Decimal;
using Stage = PoweringUp<Character>::Stage;

// Begin adds this component before handing it a machine, hence the null check in Update.
class Driver : public engine::Component {
public:
    std::shared_ptr<StateMachine<Character>> machine;
    void Update() override {
        if (machine) machine->Update();
    }
};

class PoweringUpTest : public testsupport::SceneTest {
protected:
    PoweringUpTest() {
        auto* prefabs = Make("Prefabs")->AddComponent<Prefabs>();
        prefabs->powerUpDroneSound = engine::MakeAudioClip("drone", 2);
        prefabs->powerUpBuzzSound = engine::MakeAudioClip("buzz", 0.5f);
    }
    // Runs one frame after building the machine, so callers see the state after its first update.
    // The state belongs to the graph, which is shared with the machine held by the scene's driver.
    PoweringUp<Character>& Begin(double basePower, double power) {
        fighter = Make("Hero")->AddComponent<Character>();
        fighter->basePowerLevel = Decimal(static_cast<long long>(basePower));
        fighter->powerLevel = Decimal(static_cast<long long>(power));
        auto graph = std::make_shared<StateGraph<Character>>();
        auto& state = graph->Add<PoweringUp<Character>>();
        Make("Driver")->AddComponent<Driver>()->machine = std::make_shared<StateMachine<Character>>(*fighter, state, graph);
        RunFrames(1);
        return state;
    }
    engine::AudioSource* Drone(const PoweringUp<Character>& state) const { return state.audio.get(); }

    Character* fighter = nullptr;
};

TEST_F(PoweringUpTest, HowFarTheSequenceGetsFollowsTheBasePower) {
    const struct {
        double base;
        Stage last;
        bool transforms;
    } rows[] = {{400000, Stage::PUSH, false}, {633334, Stage::HAIR_FLICKER_2_END, false}, {700000, Stage::TRANSFORMED_1, true}};
    // Begin adds a new fighter and driver for each row and removes nothing, so earlier machines
    // stay in the scene; only the latest state and fighter are read. The ceilings are 600000,
    // 950001 and 1050000.
    for (const auto& r : rows) {
        auto& state = Begin(r.base, r.base);
        ASSERT_NE(Drone(state), nullptr);
        EXPECT_TRUE(Drone(state)->isPlaying());
        EXPECT_NEAR(Drone(state)->pitch(), 0.99f, 0.001f);
        Stage reached = Stage::NORMAL;
        bool cleaned = false;
        // Until the end step has cleaned up, or the transformation (which sets the power to 1, so
        // the climb would begin again: the owner leaves the state then).
        for (int frame = 0; frame < 60 * 40 && !cleaned && reached != Stage::TRANSFORMED_1; ++frame) {
            RunFrames(1);
            // Keeps the furthest stage seen, not the current one, so the enumerators must stand in
            // the order of the sequence.
            reached = std::max(reached, state.stage);
            cleaned = Drone(state) == nullptr;
        }
        EXPECT_EQ(cleaned, !r.transforms) << r.base;
        EXPECT_EQ(reached, r.last) << r.base;
        EXPECT_EQ(fighter->activeTransformationLevel == 1, r.transforms) << r.base;
        // The power stops at its ceiling, within the last frame's gain (a transformation sets it to 1).
        if (!r.transforms) {
            // One frame's gain at 5% per second and 60 frames per second, plus 1 for rounding: a
            // base of 400000 gives 334.3, so the power may end between 600000 and 600334.
            const double lastFrame = r.base * 0.05 / 60 + 1;
            EXPECT_GE(fighter->powerLevel, Decimal(static_cast<long long>(r.base * 1.5)));
            EXPECT_LE(fighter->powerLevel, Decimal(static_cast<long long>(r.base * 1.5 + lastFrame)));
        }
    }
}

TEST_F(PoweringUpTest, TheClimbTakesAboutTenAndAHalfSeconds) {
    auto& state = Begin(100000, 100000);
    const float start = state.startTime;
    while (state.stage == Stage::NORMAL && engine::Time::time() < start + 20) RunFrames(1);
    // A steady 5% per second would cover the 50% in 10 s; the expected 10.5 s means a slightly
    // slower average. A stalled climb leaves the loop at 20 s and fails here.
    EXPECT_NEAR(engine::Time::time() - start, 10.5, 0.3);
    EXPECT_NEAR(state.percentGainPerSecond, 0.05f, 0.002f);
    EXPECT_FALSE(Drone(state)->isPlaying());
}

TEST_F(PoweringUpTest, AFighterAlreadyAtTheCeilingGetsNoDroneAndPushesAtOnce) {
    auto& state = Begin(100000, 150000);
    EXPECT_FALSE(Drone(state)->isPlaying());
    RunFrames(1);
    EXPECT_EQ(state.stage, Stage::PUSH);
}

TEST_F(PoweringUpTest, AnActiveSoulFistHoldsTheStagesAndTheEnd) {
    // 1200000 is the ceiling, 1.5 * 800000, so there is no climb to wait for before the fist is
    // raised.
    auto& state = Begin(800000, 1200000);
    RunFrames(1);
    fighter->activeSoulFistLevel = 1;
    RunSeconds(6);
    EXPECT_EQ(state.stage, Stage::PUSH);
    EXPECT_NE(Drone(state), nullptr);
    fighter->activeSoulFistLevel = 0;
    // Only 0.1 s is allowed, so the held stage must move on promptly once the level drops, not
    // begin another long wait.
    RunSeconds(0.1);
    EXPECT_EQ(state.stage, Stage::GOLDEN_AURA);
}

TEST_F(PoweringUpTest, TheShoutColourIsSharedWithTheKiai) {
    EXPECT_EQ(PoweringUpBase::HaColorText(), "#FFFDAAFF");
    // Each channel takes two upper-case hex digits with a leading zero, alpha last: 171 is AB and
    // 16 is 10.
    EXPECT_EQ(PoweringUpBase::RichTextColor(engine::Color32{1, 2, 171, 16}), "#0102AB10");
}

}  // namespace
