// The power-up chain: which step runs for a fighter's power and limit, the power each step raises
// over its 5 s, the shouts, voices, drone and buzz of each step, the ends of groups, leaving and
// resuming, and the player's highest reachable power.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Decimal.h"
#include "statemachine/ManagePowerUp.h"
#include "tests/statemachine/PowerUpTestFighters.h"

namespace poweruptest {
namespace {

using engine::Decimal;

// Plays the power-up state on a test fighter frame by frame and checks the step chosen, the power
// reached and what was shown and heard. Entering picks a step from the fighter's power and limit,
// updates raise the power to the step's end, and the state then moves on, ends its group or is
// done. With a base of 100 the first steps end at 110, 230, 1,230, 13,230 and 113,230, which most
// expected numbers here come from. Steps are compared by address, so this returns the chain's own
// element and not a copy.
const Config& Step(int i) { return (*PowerUp::DEFAULT_CHAIN)[static_cast<std::size_t>(i)]; }

// What the fighter showed while one step ran: the step, the shout fully typed, the voice.
struct StepSeen {
    // Points into the chain, so two steps with equal settings still count as different.
    const Config* step;
    std::string shout;
};

class ManagePowerUpTest : public PowerUpTest {
protected:
    // Puts a fresh state on the fighter, which owns it from then on. Tests that resume call
    // charger->Enter() without an argument instead, which keeps the state and its index.
    PowerUp& Enter() {
        charger->Enter(std::make_unique<PowerUp>());
        return State();
    }
    // Runs the activation to its end, noting each step that ran and the shout it showed last.
    std::vector<StepSeen> RunNotingSteps(double maxSeconds) {
        std::vector<StepSeen> seen;
        const double started = engine::Time::time();
        // The time limit ends the loop even if the state never gets done, so a caller has to check
        // IsCurrentStateDone itself.
        while (engine::Time::time() - started < maxSeconds) {
            const Config* step = State().GetCurrentConfig(*charger);
            if (seen.empty() || seen.back().step != step) seen.push_back({step, ""});
            // Overwritten each frame, so what remains is the text at the step's last frame, when
            // it is fully typed.
            seen.back().shout = Shout();
            // Checked after noting, so the step the state stands on when done gets an entry of its
            // own.
            if (charger->IsCurrentStateDone()) break;
            RunFrames(1);
        }
        return seen;
    }
    // Looked up afresh on each call, since the source comes and goes with the activation; nullptr
    // when there is none.
    engine::AudioSource* Drone() const { return charger->object().GetComponent<engine::AudioSource>(); }
};

TEST_F(ManagePowerUpTest, StepsOfOneGroupRunInTurnUpToTheLimitWithTheirShoutsAndVoices) {
    charger->powerUpLimit = 3;
    Enter();
    const double started = engine::Time::time();
    std::vector<StepSeen> seen = RunNotingSteps(30);
    const double took = engine::Time::time() - started;

    ASSERT_TRUE(charger->IsCurrentStateDone());
    ASSERT_EQ(seen.size(), 4u);  // three steps, then the step past the limit
    EXPECT_EQ(seen[0].step, &Step(0));
    EXPECT_EQ(seen[1].step, &Step(1));
    EXPECT_EQ(seen[2].step, &Step(2));
    EXPECT_EQ(seen[0].shout, "HAAAAAA...");
    EXPECT_EQ(seen[1].shout, "HAAAAAAAA...");
    EXPECT_EQ(seen[2].shout, "HAAAAAAAAA...");
    const Voice& v = charger->voice;
    EXPECT_EQ(charger->voiceSounds, (std::vector<const Voice::Sound*>{&v.powerUp1, &v.powerUp2, &v.powerUp3}));
    ASSERT_GE(charger->played.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(charger->played.begin(), charger->played.begin() + 3),
              (std::vector<std::string>{"Power_Up", "High_Power_Up", "High_Power_Up"}));
    // Base 100 plus 10, 120 and 1,000, reached exactly; a step takes a little under 5 s.
    EXPECT_EQ(charger->powerLevel, Decimal(1230));
    // Rounding up each frame's share shortens a step: step 0 gains 10 at 0.04 a frame, which is
    // 250 frames of 1/60 s, about 4.2 s instead of 5.
    EXPECT_GT(took, 12.0);
    EXPECT_LT(took, 15.0);
    // The white outline came up to full and was put out at the step's end.
    ASSERT_FALSE(charger->outlineBrightness.empty());
    EXPECT_FLOAT_EQ(*std::max_element(charger->outlineBrightness.begin(), charger->outlineBrightness.end()), 1);
    EXPECT_EQ(charger->outlineBrightness.back(), 0);
    // Done: the drone is silent and the pose held.
    EXPECT_FALSE(Drone()->isPlaying());
    RunFrames(2);
    EXPECT_EQ(charger->played.back(), "Power_Up");
    EXPECT_EQ(charger->powerLevel, Decimal(1230));
}

TEST_F(ManagePowerUpTest, PowerRisesByCeiledSharesOfTheRangeAndNeverPassesTheEnd) {
    charger->powerUpLimit = 1;
    Enter();
    RunFrames(1);
    // 10 x (1/60 / 5) is 0.0333..., rounded up to 0.04.
    EXPECT_EQ(charger->powerLevel, Decimal::Parse("100.04"));
    // Another 0.04 would give 110.03, so this shows the power being held at the step's end of 110.
    charger->powerLevel = Decimal::Parse("109.99");
    RunFrames(1);
    EXPECT_EQ(charger->powerLevel, Decimal(110));
    EXPECT_TRUE(charger->IsCurrentStateDone());
}

TEST_F(ManagePowerUpTest, AnOverriderRunsFromItsGroupsStartWithTheAura) {
    charger->powerUpLimit = 4;
    PowerUp& state = Enter();
    // With four steps open the fourth takes the place of the three before it, so it is current
    // from the first frame.
    EXPECT_EQ(state.GetCurrentConfig(*charger), &Step(3));
    const auto [start, end] = state.GetPowerRangeForConfig(*charger, Step(3));
    EXPECT_EQ(start, Decimal(100));
    // The range covers the whole group and not just this step's own 12,000: 100 + 10 + 120 + 1,000
    // + 12,000 = 13,230.
    EXPECT_EQ(end, Decimal(13230));
    EXPECT_EQ(charger->aurasActivated, std::vector<Charger::AuraType>{Charger::AuraType::REGULAR});
    EXPECT_EQ(charger->dustRings, 0);
    EXPECT_TRUE(shake->enabled());
    EXPECT_FLOAT_EQ(shake->shakeMagnitude, 0.4f);
    EXPECT_EQ(charger->voiceSounds, std::vector<const Voice::Sound*>{&charger->voice.powerUp3});

    RunUntilDone(10);
    EXPECT_EQ(charger->powerLevel, Decimal(13230));
    EXPECT_FALSE(shake->enabled());
    // The aura stays; at a base power of 100 it earns nothing.
    EXPECT_TRUE(charger->auraActive);
    EXPECT_EQ(achievements, std::vector<Player::Achievement>{Player::Achievement::POWER_UP});
}

TEST_F(ManagePowerUpTest, AGroupEndsItsActivationAndTheNextActivationTransforms) {
    charger->powerUpLimit = 6;
    PowerUp& state = Enter();
    // A later group is reachable, so group 0 runs whole as its leader.
    EXPECT_EQ(state.GetCurrentConfig(*charger), &Step(4));
    EXPECT_EQ(state.GetPowerRangeForConfig(*charger, Step(4)), std::pair(Decimal(100), Decimal(113230)));
    EXPECT_EQ(charger->dustRings, 1);
    RunUntilDone(10);
    ASSERT_TRUE(charger->IsCurrentStateDone());
    // Step 5 is open under a limit of 6, yet the activation stops here: crossing into the next
    // group takes a new one.
    EXPECT_TRUE(state.groupEnded);
    EXPECT_EQ(state.currentIndex, 5);
    EXPECT_EQ(charger->powerLevel, Decimal(113230));
    EXPECT_FALSE(Drone()->isPlaying());
    charger->Leave();
    RunFrames(1);

    // The transformation: no drone, no buzz, no voice at its start; the aura goes.
    const int buzzes = BuzzCount();
    const std::size_t voices = charger->voiceSounds.size();
    const int disables = charger->auraDisables;
    // Resumes the same state object, which keeps the reference above valid and the index at 5.
    charger->Enter();
    const float began = Now();
    EXPECT_EQ(state.GetCurrentConfig(*charger), &Step(5));
    EXPECT_FALSE(charger->IsCurrentStateDone());
    EXPECT_EQ(charger->auraDisables, disables + 1);
    EXPECT_EQ(charger->voiceSounds.size(), voices);
    EXPECT_FALSE(Drone()->isPlaying());

    while (!shake->enabled() && Now() < began + 5) RunFrames(1);
    EXPECT_GE(Now(), began + 1.5f);
    EXPECT_FLOAT_EQ(shake->shakeMagnitude, 1.0f);
    EXPECT_TRUE(charger->transformations.empty());
    // The shake comes one frame ahead of the transformation, so the power has not moved yet.
    EXPECT_EQ(charger->powerLevel, Decimal(113230));
    RunFrames(1);
    ASSERT_EQ(charger->transformations.size(), 1u);
    EXPECT_EQ(charger->transformations[0].level, 1);
    // The gain of 6,000,000 is added at once and not spread over frames: 113,230 + 6,000,000.
    EXPECT_EQ(charger->transformations[0].power, Decimal(6113230));
    EXPECT_EQ(charger->powerLevel, Decimal(6113230));
    // The last transformation open to the fighter gets the biggest shout.
    EXPECT_EQ(charger->voiceSounds.back(), &charger->voice.hugeHa);
    EXPECT_EQ(charger->played.back(), "High_Power_Up");
    EXPECT_FALSE(charger->IsCurrentStateDone());
    EXPECT_EQ(BuzzCount(), buzzes);

    // Done only once the 3 s action has settled it.
    while (shake->enabled() && Now() < began + 5) RunFrames(1);
    EXPECT_GE(Now(), began + 3.0f);
    EXPECT_TRUE(charger->IsCurrentStateDone());
    // One past the last open step, since a limit of 6 opens indices 0 to 5.
    EXPECT_EQ(state.currentIndex, 6);
    EXPECT_FALSE(Drone()->isPlaying());
}

TEST_F(ManagePowerUpTest, LeavingMidStepKeepsThePowerAndComingBackResumesTheStep) {
    charger->powerUpLimit = 3;
    PowerUp& state = Enter();
    engine::AudioSource* drone = Drone();
    ASSERT_NE(drone, nullptr);
    EXPECT_FLOAT_EQ(drone->volume, 0.15f);
    EXPECT_TRUE(drone->loop);
    // The local pointer hides the fixture's clip of the same name, hence this->.
    EXPECT_EQ(drone->clip, this->drone);
    EXPECT_EQ(drone->outputAudioMixerGroup, sfx);
    EXPECT_TRUE(drone->isPlaying());
    // Step 0 is over after about 4.2 s, so 6 s lands inside step 1, between 110 and 230.
    RunSeconds(6);
    ASSERT_EQ(state.GetCurrentConfig(*charger), &Step(1));
    const Decimal reached = charger->powerLevel;
    EXPECT_GT(reached, Decimal(110));
    EXPECT_LT(reached, Decimal(230));

    charger->Leave();
    EXPECT_EQ(charger->voiceStops, 1);
    EXPECT_FALSE(charger->mouthOpen);
    EXPECT_TRUE(charger->haaaText->isScrollingTextAway);
    RunFrames(2);
    // Leaving takes the audio source off the fighter, so the pointer fetched at the start is not
    // used past this point.
    EXPECT_EQ(Drone(), nullptr);
    EXPECT_EQ(charger->powerLevel, reached);

    // Cleared so that the next check sees just the voice played on coming back.
    charger->voiceSounds.clear();
    charger->Enter();
    EXPECT_EQ(state.GetCurrentConfig(*charger), &Step(1));
    EXPECT_EQ(charger->voiceSounds, std::vector<const Voice::Sound*>{&charger->voice.powerUp2});
    EXPECT_TRUE(charger->mouthOpen);
    RunFrames(1);
    EXPECT_GT(charger->powerLevel, reached);
    // The step goes on from its progress rather than starting over.
    while (state.GetCurrentConfig(*charger) == &Step(1) && Now() < 60) RunFrames(1);
    EXPECT_EQ(state.GetCurrentConfig(*charger), &Step(2));
}

TEST_F(ManagePowerUpTest, TheBuzzComesInTheFirstFrameAndEvery1_3Seconds) {
    // The first buzz waits 1.3 s from the clock's start.
    RunSeconds(2);
    charger->powerUpLimit = 3;
    Enter();
    RunFrames(1);
    ASSERT_EQ(BuzzCount(), 1);
    EXPECT_FLOAT_EQ(charger->sounds[0].volume, 0.3f);
    EXPECT_FLOAT_EQ(charger->sounds[0].pitch, 1);
    RunSeconds(1.2);
    EXPECT_EQ(BuzzCount(), 1);
    // 1.35 s after the first buzz the second is out; at 2.65 s the third, due at 2.6, has
    // followed.
    RunSeconds(0.15);
    EXPECT_EQ(BuzzCount(), 2);
    RunSeconds(1.3);
    EXPECT_EQ(BuzzCount(), 3);
}

TEST_F(ManagePowerUpTest, APowerPastEveryStepOnlyHoldsThePose) {
    // Above the end of the whole chain, 18,972,113,230 for a base of 100, so no step is left to
    // choose and the index is -1.
    charger->powerLevel = Decimal::Parse("1000000000000");
    charger->powerUpLimit = 14;
    PowerUp& state = Enter();
    EXPECT_EQ(state.currentIndex, -1);
    EXPECT_TRUE(charger->IsCurrentStateDone());
    RunFrames(3);
    // The pose is played again in each of the three frames.
    EXPECT_EQ(charger->played, (std::vector<std::string>(3, "Power_Up")));
    EXPECT_EQ(BuzzCount(), 0);
    EXPECT_TRUE(charger->voiceSounds.empty());
    EXPECT_EQ(rubbleMade, 0);
    EXPECT_EQ(charger->powerLevel, Decimal::Parse("1000000000000"));
}

TEST_F(ManagePowerUpTest, EveryActivationOfThePlayerEarnsThePowerUpAchievement) {
    charger->powerUpLimit = 3;
    Enter();
    charger->Leave();
    charger->Enter();
    EXPECT_EQ(achievements, (std::vector<Player::Achievement>(2, Player::Achievement::POWER_UP)));
    charger->Leave();
    // The same fighter goes on, but it is no longer the player, so entering earns nothing.
    Charger::instance = nullptr;
    charger->Enter();
    EXPECT_EQ(achievements.size(), 2u);
}

TEST_F(ManagePowerUpTest, TheRubbleIsMadeOnceAtTheFighterAndTakesEachStepsSpeed) {
    charger->transform().SetPosition({10, 20, 0});
    charger->powerUpLimit = 3;
    PowerUp& state = Enter();
    ASSERT_TRUE(state.rubble);
    EXPECT_EQ(state.rubble->transform().position(), (engine::Vec3{10 + 14.59f, 20 - 14.59f, 0}));
    EXPECT_FLOAT_EQ(state.rubble->speedMulti, 0);
    while (state.GetCurrentConfig(*charger) == &Step(0) && Now() < 30) RunFrames(1);
    // The rubble made on entering is kept and given the speed of step 1 when that step begins.
    EXPECT_FLOAT_EQ(state.rubble->speedMulti, 1.2f);
    EXPECT_EQ(rubbleMade, 1);
}

TEST_F(ManagePowerUpTest, LimitsOutsideTheChainAreKeptWithinIt) {
    // None open: done at once.
    charger->powerUpLimit = 0;
    Enter();
    EXPECT_TRUE(charger->IsCurrentStateDone());
    RunFrames(1);
    EXPECT_EQ(charger->powerLevel, Decimal(100));
    charger->Leave();
    // Beyond the chain: the whole chain is open.
    charger->powerUpLimit = 40;
    PowerUp& state = Enter();
    EXPECT_EQ(state.highestGroup, 3);
    // Later groups are open, so group 0 is run whole by its leader, just as with a limit of 6.
    EXPECT_EQ(state.GetCurrentConfig(*charger), &Step(4));
    RunFrames(1);
    EXPECT_GT(charger->powerLevel, Decimal(100));
}

TEST_F(ManagePowerUpTest, AChainOfOneStepRunsItOnceWhateverTheLimit) {
    Config step;
    step.flatPowerGain = 50;
    step.haaaText = "HAAAAA...";
    step.haaaColor = "#ffe27a";
    step.haaaSize = 30;
    step.haaaShake = 0.2f;
    step.rubbleSpeed = 0.5f;
    // Names a member of Voice and not a sound, so the step plays the sound of whichever fighter
    // runs it.
    step.haSoundGetter = Config::VoiceField(&Voice::powerUp1);
    // A limit above the chain's length opens the whole chain.
    charger->powerUpLimit = 3;
    charger->Enter(std::make_unique<PowerUp>(PowerUp::Chain{step}));
    ASSERT_EQ(State().chain->size(), 1u);
    EXPECT_EQ(charger->voiceSounds, std::vector<const Voice::Sound*>{&charger->voice.powerUp1});
    ASSERT_TRUE(charger->haaaText->shake);
    EXPECT_TRUE(charger->haaaText->shake->enabled());
    EXPECT_FLOAT_EQ(charger->haaaText->shake->shakeMagnitude, 0.2f);
    EXPECT_FLOAT_EQ(State().rubble->speedMulti, 0.5f);
    RunSeconds(2.5);
    EXPECT_EQ(Shout(), "HAAAAA...");
    RunUntilDone(10);
    EXPECT_EQ(charger->powerLevel, Decimal(150));
    // Nothing follows the only step, so the index becomes -1 and not the next number, as it does
    // in the longer default chain.
    EXPECT_EQ(State().currentIndex, -1);
}

TEST_F(ManagePowerUpTest, AStepWithoutGainNeitherRaisesThePowerNorFails) {
    Config step;
    charger->basePowerLevel = 0;
    // With a base of 0 and no gain the step runs from 0 to 0. A power of -1 still gets step 0
    // chosen, so Update has to work on a range of no width.
    charger->powerLevel = -1;
    charger->powerUpLimit = 1;
    charger->Enter(std::make_unique<PowerUp>(PowerUp::Chain{step}));
    ASSERT_EQ(State().currentIndex, 0);
    // Called directly and not through a frame, so that an exception reaches the macro.
    EXPECT_NO_THROW(State().Update(*charger));
    EXPECT_EQ(charger->powerLevel, Decimal(-1));
}

TEST_F(ManagePowerUpTest, TheTransformationShoutGrowsTowardsTheLastReachableTransformation) {
    struct Row {
        int limit;
        const Voice::Sound* expected;
    };
    const Voice& v = charger->voice;
    PowerUp state;
    // At index 5 the shout depends on how many transformations are still to come: none up to a
    // limit of 8 gives the huge one, a limit of 9 opens a further one and gives the big one, and
    // from 12 it stays at medium.
    for (const Row& r : {Row{6, &v.hugeHa}, Row{8, &v.hugeHa}, Row{9, &v.bigHa}, Row{12, &v.mediumHa},
                         Row{14, &v.mediumHa}}) {
        SCOPED_TRACE(r.limit);
        // The state is never entered; chain, index and limit are set by hand for the one method
        // under test.
        state.chain = PowerUp::DEFAULT_CHAIN;
        state.currentIndex = 5;
        charger->powerUpLimit = r.limit;
        EXPECT_EQ(state.GetHaSoundForTransformation(*charger), r.expected);
    }
    // Step 6 is not a transformation, so it has no such shout.
    state.currentIndex = 6;
    EXPECT_EQ(state.GetHaSoundForTransformation(*charger), nullptr);
}

TEST_F(ManagePowerUpTest, AGainIsTheFlatGainOrAShareOfTheBasePowerWhicheverIsLarger) {
    struct Row {
        const char* base;
        int step;
        const char* gain;
    };
    // For step 0 a base of 100 keeps the flat 10, while 1,000 gives 5 %, which is 50. A base of
    // 333 gives 16.65, expected as 16.7.
    for (const Row& r : {Row{"100", 0, "10"}, Row{"1000", 0, "50"}, Row{"100000000", 5, "10000000"},
                         Row{"100000000", 6, "6000000"}, Row{"333", 0, "16.7"}, Row{"1000000", 4, "100000"}}) {
        SCOPED_TRACE(std::string(r.base) + " step " + std::to_string(r.step));
        charger->basePowerLevel = Decimal::Parse(r.base);
        EXPECT_EQ(PowerUp::DeterminePowerGain(*charger, Step(r.step)), Decimal::Parse(r.gain));
    }
}

TEST_F(ManagePowerUpTest, ThePlayersHighestPowerIsTheEndOfTheLastOpenDefaultStep) {
    struct Row {
        const char* base;
        int limit;
        const char* max;
    };
    // A base of 1,000 changes just step 0, from 10 to 50: 1,000 + 50 + 120 + 1,000 + 12,000 +
    // 100,000 = 114,170. A limit of 0 leaves the base, and 99 gives the same as 14 because the
    // chain ends there.
    for (const Row& r : {Row{"100", 0, "100"}, Row{"100", 5, "113230"}, Row{"1000", 5, "114170"},
                         Row{"1000000", 5, "1300000"}, Row{"100", 14, "18972113230"},
                         Row{"100", 99, "18972113230"}}) {
        SCOPED_TRACE(std::string(r.base) + " limit " + std::to_string(r.limit));
        charger->basePowerLevel = Decimal::Parse(r.base);
        charger->powerUpLimit = r.limit;
        EXPECT_EQ(PowerUp::GetPlayerMaxPowerExcludingSoulFist(), Decimal::Parse(r.max));
    }
    // Without a player there is no base power to start from, and the answer is zero.
    Charger::instance = nullptr;
    EXPECT_EQ(PowerUp::GetPlayerMaxPowerExcludingSoulFist(), Decimal::Zero);
}

}  // namespace
}  // namespace poweruptest
