#include "statemachine/BodyFrames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fighters/Animation.h"
#include "fighters/Player.h"
#include "statemachine/GenericAttackState.h"
#include "statemachine/KiaiBase.h"
#include "statemachine/MovingState.h"

namespace {

using Attack = GenericAttackState<Player>;

// The frame numbers the animation's run shows.
std::vector<int> RunOf(const std::string& animation) {
    std::vector<int> numbers;
    for (const BodyFrames::Frame& frame : BodyFrames::All()) {
        if (frame.animation == animation) numbers.push_back(frame.number);
    }
    return numbers;
}

bool Shows(const std::string& animation, int number) {
    const std::vector<int> run = RunOf(animation);
    return std::find(run.begin(), run.end(), number) != run.end();
}

TEST(BodyFramesTest, EveryFrameAStateWaitsForIsInItsAnimation) {
    for (const auto& preset : {Attack::Punch1(), Attack::Punch2(), Attack::Kick(), Attack::Overhead(),
                               Attack::CounterKick(), Attack::SuckerPunch(), Attack::GutBlender(false),
                               Attack::WaveFist1(false), Attack::WaveFist2(false), Attack::WaveFist3(false)}) {
        EXPECT_TRUE(Shows(preset->animation, preset->attackStartFrameNumber)) << preset->animation;
        // The blow lands inside the animation, not on its last frame: the states that chain the
        // next blow ask for both the hit and a later point of the animation.
        EXPECT_NE(RunOf(preset->animation).back(), preset->attackStartFrameNumber) << preset->animation;
    }
    EXPECT_TRUE(Shows(Animation::WALK, MovingState<Player>::STEP_FRAMES[0]));
    EXPECT_TRUE(Shows(Animation::KIAI, KiaiBase::BURST_FRAME));
    for (const std::string& animation : Animation::All()) {
        EXPECT_EQ(RunOf(animation).size(), static_cast<std::size_t>(BodyFrames::FRAMES_PER_ANIMATION)) << animation;
    }
}

TEST(BodyFramesTest, EveryFrameTheBodyPlaysHasItsPicture) {
    const struct {
        const char* sheet;
        bool numbered;
    } sheets[] = {{BodyFrames::SKIN_SHEET, true},
                  {BodyFrames::HAIR_SHEET, false},
                  {BodyFrames::PLAYER_OUTFIT, false},
                  {BodyFrames::RIVAL_OUTFIT, false}};
    for (const auto& sheet : sheets) {
        for (const std::string& name : BodyFrames::SpriteNames(sheet.sheet, sheet.numbered)) {
            EXPECT_TRUE(std::filesystem::exists(std::string(DOJO_ASSET_DIR) + "/" + name + ".png"))
                << name << ".png is missing: run scripts/make-body-art";
        }
    }
}

// Every body drawn from a sheet plays the same frames: the bodies alive at once share one
// controller for it rather than a copy each; one for another sheet or size is its own.
TEST(BodyFramesTest, BodiesFromOneSheetShareItsController) {
    const engine::AnimatorControllerPtr first = BodyFrames::Controller(BodyFrames::PLAYER_OUTFIT, BodyFrames::SIZE, false);
    const engine::AnimatorControllerPtr second = BodyFrames::Controller(BodyFrames::PLAYER_OUTFIT, BodyFrames::SIZE, false);
    EXPECT_EQ(first, second);
    EXPECT_NE(BodyFrames::Controller(BodyFrames::RIVAL_OUTFIT, BodyFrames::SIZE, false), first);
    EXPECT_NE(BodyFrames::Controller(BodyFrames::PLAYER_OUTFIT, BodyFrames::SIZE, true), first);
    EXPECT_NE(BodyFrames::Controller(BodyFrames::PLAYER_OUTFIT, {16, 24}, false), first);
}

}  // namespace
