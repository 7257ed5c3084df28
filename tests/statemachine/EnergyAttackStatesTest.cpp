// The energy attacks: what each firing state pays and which cooldown it starts, the one-blast
// rule of the blast, and the beam states that last as long as their beam.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "statemachine/EnergyAttackStates.h"
#include "tests/statemachine/KiaiTestFighters.h"

namespace {

using kiaitest::Fighter;

class EnergyAttackStatesTest : public energytest::EnergyTest {
protected:
    EnergyAttackStatesTest() {
        mainCamera->orthographicSize = 60;
        shooter = MakeFighter<Fighter>("Shooter", 0, 1);
        other = MakeFighter<Fighter>("Other", 100, -1);
        CloseBuild();
        RunFrames(1);
    }
    // Compares addresses without dereferencing blast, so it can be asked about a blast that has
    // already been destroyed.
    static bool IsLive(const EnergyBlast* blast) {
        const auto& live = EnergyBlast::CURRENT_BLASTS;
        return std::any_of(live.begin(), live.end(), [blast](const auto& b) { return b.get() == blast; });
    }
    // Counts by originalOwner, so a blast taken over by the opponent still counts for the fighter
    // who fired it. Empty entries are skipped before they are dereferenced.
    static int LiveBlastsOf(const Character* c) {
        const auto& live = EnergyBlast::CURRENT_BLASTS;
        return static_cast<int>(
            std::count_if(live.begin(), live.end(), [c](const auto& b) { return b && b->originalOwner.get() == c; }));
    }

    Fighter* shooter = nullptr;
    Fighter* other = nullptr;
};

TEST_F(EnergyAttackStatesTest, FiringPaysTheCostsAndSetsTheCooldownFromNow) {
    FireBlast<Fighter> blast;
    FireBeam<Fighter> beam;
    FireWave<Fighter> wave;
    const struct {
        State<Fighter>* state;
        // A pointer to member lets one loop check a different cooldown field for each state.
        float Character::*cooldown;
        float ki, stamina, seconds;
    } rows[] = {
        {&blast, &Character::blastCooldownEndTime, 15, 7, 4},
        {&beam, &Character::beamCooldownEndTime, 30, 12, 10},
        {&wave, &Character::waveCooldownEndTime, 50, 20, 30},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.state->ToString());
        // Refilled for each row so that costs do not add up: without this the wave would start
        // from 100 - 15 - 30 = 55 ki and leave 5 instead of 50.
        shooter->ki = 100;
        shooter->stamina = 100;
        shooter->*r.cooldown = 1000;  // a later end time is overwritten, not kept
        r.state->Start(*shooter);
        EXPECT_FLOAT_EQ(shooter->ki, 100 - r.ki);
        EXPECT_FLOAT_EQ(shooter->stamina, 100 - r.stamina);
        EXPECT_NEAR(shooter->*r.cooldown, Now() + r.seconds, 1e-4f);
        // For the beam and wave rows this ends an attack that is still running before the next
        // state starts.
        r.state->CleanUp(*shooter);
        RunFrames(2);
    }
}

TEST_F(EnergyAttackStatesTest, ABlastReplacesTheFightersEarlierOnesEvenSentBackButNotTheOpponents) {
    FireBlast<Fighter> fire;
    fire.Start(*shooter);
    EXPECT_EQ(shooter->intendedAnimation, "Fire_Blast");
    // Spawned second, so the shooter's blast is the one at the front of the list below; the check
    // of originalOwner guards that order.
    EnergyBlast::SpawnSmallBlast(*other);
    RunFrames(1);
    ASSERT_EQ(LiveBlastsOf(shooter), 1);
    // The opponent's kiai has taken the first one.
    EnergyBlast* taken = EnergyBlast::CURRENT_BLASTS.front().get();
    ASSERT_EQ(taken->originalOwner.get(), shooter);
    // Only owner changes; originalOwner still names the shooter. A replacement that matched on
    // owner would spare this blast.
    taken->owner = other;
    taken->transform().SetPosition({40, 0, 0});
    // Taken before the second Start, so the difference shows only what the replacement adds.
    const int explosions = CountExplosions();

    fire.Start(*shooter);
    RunFrames(1);
    EXPECT_FALSE(IsLive(taken));
    EXPECT_EQ(CountExplosions(), explosions + 1) << "the replaced blast goes with its small explosion";
    EXPECT_EQ(LiveBlastsOf(shooter), 1);
    EXPECT_EQ(LiveBlastsOf(other), 1);
}

TEST_F(EnergyAttackStatesTest, ABeamStateIsDoneWithItsBeamAndLeavingEarlyExplodesIt) {
    for (bool isWave : {false, true}) {
        SCOPED_TRACE(isWave ? "wave" : "beam");
        // Held by the base type so that beam and wave go through the same steps. One state object
        // is started twice, to show that an earlier beam does not affect a later activation.
        std::unique_ptr<AbstractFireBeamState<Fighter>> state;
        if (isWave) {
            state = std::make_unique<FireWave<Fighter>>();
        } else {
            state = std::make_unique<FireBeam<Fighter>>();
        }
        EXPECT_TRUE(state->IsDone(*shooter)) << "no beam before the first start";
        state->Start(*shooter);
        ASSERT_TRUE(state->beam);
        EXPECT_FALSE(state->IsDone(*shooter));
        // CleanUp explodes the running beam but leaves the object in place, so it can still be
        // read on the next line. IsDone turns true with the explosion and does not wait for the
        // object to go.
        state->CleanUp(*shooter);
        EXPECT_TRUE(state->beam->HasExploded()) << "leaving early ends the attack";
        EXPECT_TRUE(state->IsDone(*shooter));

        // Once exploded, or once its object is gone, leaving does nothing more.
        state->CleanUp(*shooter);
        // Frames have to run before the pointer empties. From then on IsDone must hold without a
        // beam, and CleanUp must cope with the empty pointer.
        ASSERT_TRUE(RunUntil([&] { return !state->beam; }));
        EXPECT_TRUE(state->IsDone(*shooter));
        state->CleanUp(*shooter);

        // A new activation watches only its own beam.
        state->Start(*shooter);
        EXPECT_FALSE(state->IsDone(*shooter));
        state->beam->Explode();
        EXPECT_TRUE(state->IsDone(*shooter));
        // Lets the exploded beam disappear before the next pass fires its own.
        ASSERT_TRUE(RunUntil([&] { return !state->beam; }));
    }
}

TEST_F(EnergyAttackStatesTest, ChargePosesPlayTheirAnimationAndNeverFinish) {
    ChargeBlast<Fighter> blast;
    ChargeBeam<Fighter> beam;
    blast.Start(*shooter);
    EXPECT_EQ(shooter->intendedAnimation, "Charge_Blast");
    EXPECT_FALSE(blast.IsDone(*shooter));
    // Started without cleaning up the blast pose first; the new Start simply replaces the intended
    // animation.
    beam.Start(*shooter);
    EXPECT_EQ(shooter->intendedAnimation, "Charge_Beam");
    EXPECT_FALSE(beam.IsDone(*shooter));
}

}  // namespace
