// The kiai: the burst at its frame (ki, shout, reflection), the push by power ratio, the block
// break fast or late, the stun, and the incoming-blast test of the machines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/FlashAllSprites.h"
#include "statemachine/Kiai.h"
#include "statemachine/KiaiConditions.h"
#include "tests/statemachine/KiaiTestFighters.h"
#include "tests/support/TestFighterWorld.h"

namespace {

using kiaitest::Fighter;

// Drives a kiai by hand against real fighters: the tests set the body's frame and animation time,
// call Start, Update and FixedUpdate themselves, and measure ki, position, stun and blast owners.
// Update at the burst frame pays the ki, turns blasts and arms the kiai; FixedUpdate then pushes
// the other party and may break its block. Fighter::instance and world.currentEnemy decide who
// that party is, so they are set before the burst. The instance is static and outlives a test,
// which is why the destructor clears it.
class KiaiTest : public energytest::EnergyTest {
protected:
    KiaiTest() {
        mainCamera->orthographicSize = 60;
        source = MakeFighter<Fighter>("Kiai", 0, 1);
        KiaiBase::onBlockBroken.Add([this] { ++blockBreaks; });
    }
    ~KiaiTest() override { Fighter::instance = nullptr; }
    static float X(const engine::Component& c) { return c.transform().position().x; }
    // A target standing d units beyond the point 20 ahead of the kiai, facing it.
    Fighter* TargetAt(float d, const std::string& name = "Target") {
        // With the source at x 0 facing right the kiai is centred at x 20, so d is the distance
        // the push falls off by: d 10 puts the target at x 30.
        Fighter* t = MakeFighter<Fighter>(name, 20 + d, -1);
        return t;
    }
    // Starts the kiai and plays it up to its burst.
    void Burst(Kiai<Fighter>& kiai, Fighter& who) {
        kiai.Start(who);
        // The frame must be set before Update, which reads it. FixedUpdate is left to the caller,
        // so a test can still change the animation time or the target between burst and push.
        who.frame = KiaiBase::BURST_FRAME;
        kiai.Update(who);
    }

    // The objects whose sprites flash now.
    std::vector<std::string> Flashed() const {
        std::vector<std::string> names;
        for (const FlashAllSprites* flash : scene.FindComponents<FlashAllSprites>()) {
            names.push_back(flash->object().name());
        }
        return names;
    }

    testsupport::TestFighterWorld world;
    Fighter* source = nullptr;
    int blockBreaks = 0;
};

TEST_F(KiaiTest, PowerRatioSetsReachStunAndHowABlockFares) {
    // The ratio is the kiai's 100 divided by the target's power: 100 / 45 = 2.2 has the longest
    // reach. From 1.0 down a block no longer breaks at once, and at 0.4 it holds even late.
    const struct {
        int targetPower;  // against the kiai's 100
        float range;
        float hurtTime;
        bool breaksAtOnce;
        bool breaksLate;
    } rows[] = {
        {45, 75, 3.5f, true, true},   // ratio 2.2
        {62, 50, 2.5f, true, true},   // 1.6
        {83, 30, 2.5f, true, true},   // 1.2
        {100, 20, 2.0f, false, true},  // 1.0
        {200, 14, 2.0f, false, true},  // 0.5
        {250, 3, 0, false, false},     // 0.4
    };
    CloseBuild();
    RunFrames(1);
    const float dt = engine::Time::fixedDeltaTime();
    int n = 0;
    for (const auto& r : rows) {
        for (bool blocking : {false, true}) {
            for (float animTime : {0.0f, 0.6f}) {
                SCOPED_TRACE(testing::Message() << "power " << r.targetPower << " blocking " << blocking << " at "
                                                << animTime);
                // Half the reach makes the push factor 1 - d / range equal 0.5 in each row; for a
                // reach of 75 the target stands 37.5 from the centre.
                Fighter* target = TargetAt(r.range / 2, "T" + std::to_string(n++));
                target->powerLevel = engine::Decimal(r.targetPower);
                target->state = blocking ? "Block" : "IdleState";
                source->animTime = animTime;
                RunFrames(1);  // the target starts and knows its facing
                Kiai<Fighter> kiai;
                // The target plays the player, which makes it the other party of a source that is
                // not the player.
                Fighter::instance = target;
                Burst(kiai, *source);
                const float before = X(*target);
                // Read before the step because the stun is stored as an end time on the clock, not
                // as a duration.
                const float now = Now();
                kiai.FixedUpdate(*source);
                const bool broken = blocking && (animTime >= 0.6f ? r.breaksLate : r.breaksAtOnce);
                // A holding block lets 0.15 of the push through: 0.5 x 150 x 0.15 = 11.25 units
                // per second, against 75 for an open or broken one.
                const float share = blocking && !broken ? 0.15f : 1.0f;
                EXPECT_NEAR(X(*target) - before, 0.5f * 150 * dt * share, 1e-3f);
                EXPECT_EQ(kiai.blockBroken, broken);
                if (broken) {
                    EXPECT_NEAR(target->stopHurtinTime, now + r.hurtTime, 1e-4f);
                } else {
                    EXPECT_LT(target->stopHurtinTime, now) << "pushed but not stunned";
                }
                // At the edge of the reach nothing happens.
                Fighter* far = TargetAt(r.range, "F" + std::to_string(n++));
                far->powerLevel = engine::Decimal(r.targetPower);
                Fighter::instance = far;
                RunFrames(1);
                const float farBefore = X(*far);
                // The same kiai, still armed by its burst, is stepped again on a target at d =
                // range, where 1 - d / range is 0.
                kiai.FixedUpdate(*source);
                EXPECT_FLOAT_EQ(X(*far), farBefore);
                scene.Destroy(&target->object());
                scene.Destroy(&far->object());
                RunFrames(1);
            }
        }
    }
    EXPECT_EQ(blockBreaks, 0) << "only the player's breaks are counted";
}

TEST_F(KiaiTest, AnEqualBlockerHoldsUntilSixtyPercentThenBreaksAndStaysStunned) {
    Fighter* target = TargetAt(10);
    Fighter::instance = source;  // the kiai is the player's
    // With the source as the player, the other party is looked up as the current enemy instead.
    world.currentEnemy = target;
    target->state = "Block";
    CloseBuild();
    RunFrames(1);
    const float dt = engine::Time::fixedDeltaTime();
    Kiai<Fighter> kiai;
    Burst(kiai, *source);
    source->animTime = 0.59f;
    float before = X(*target);
    kiai.FixedUpdate(*source);
    EXPECT_NEAR(X(*target) - before, 0.5f * 150 * dt * 0.15f, 1e-3f) << "the block lets 15 % through";
    EXPECT_FALSE(kiai.blockBroken);
    EXPECT_TRUE(Flashed().empty());

    source->animTime = 0.6f;
    // Measured again because the first push has already moved the target off its 10 units.
    const float d = X(*target) - 20;
    before = X(*target);
    kiai.FixedUpdate(*source);
    EXPECT_TRUE(kiai.blockBroken);
    EXPECT_NEAR(X(*target) - before, (1 - d / 20) * 150 * dt, 1e-3f);
    EXPECT_NEAR(target->stopHurtinTime, Now() + 2, 1e-4f);
    EXPECT_EQ(Flashed(), std::vector<std::string>{"Target"});
    EXPECT_EQ(blockBreaks, 1);

    // No longer blocking: every later step stuns again, and breaks nothing more.
    target->state = "HurtState";
    // Frames pass so that the clock moves on; otherwise a stun renewed now could not be told from
    // the one set at the break. An idle target is pushed without a stun, so it is the broken block
    // that keeps this one stunned.
    RunFrames(3);
    kiai.FixedUpdate(*source);
    EXPECT_NEAR(target->stopHurtinTime, Now() + 2, 1e-4f);
    EXPECT_EQ(blockBreaks, 1);
    EXPECT_EQ(Flashed().size(), 1u);

    // A new activation starts unbroken.
    kiai.Start(*source);
    EXPECT_FALSE(kiai.blockBroken);
    EXPECT_FALSE(kiai.isReadyToFire);
}

TEST_F(KiaiTest, AShadowKickRunningIntoTheKiaiCloseByIsStopped) {
    // Both distances are inside the reach of 20 for equal powers, so the target at 16 shows that
    // stopping a kick has a shorter bound than the push.
    for (float d : {10.0f, 16.0f}) {
        SCOPED_TRACE(d);
        Fighter* target = TargetAt(d, "Kicker" + std::to_string(static_cast<int>(d)));
        target->state = "ShadowKick";
        Fighter::instance = target;
        CloseBuild();
        RunFrames(1);
        Kiai<Fighter> kiai;
        Burst(kiai, *source);
        kiai.FixedUpdate(*source);
        if (d < 15) {
            EXPECT_NEAR(target->stopHurtinTime, Now() + 0.05f, 1e-4f);
        } else {
            EXPECT_LT(target->stopHurtinTime, Now());
        }
        scene.Destroy(&target->object());
    }
}

TEST_F(KiaiTest, KiIsPaidOnceAtTheBurstAndNothingPushesBeforeIt) {
    Fighter* target = TargetAt(5);
    Fighter::instance = target;
    CloseBuild();
    RunFrames(1);
    Kiai<Fighter> kiai;
    kiai.Start(*source);
    // Read after Start, so the comparisons below cover what Update and FixedUpdate take.
    const float ki = source->ki;
    const float x = X(*target);
    for (int frame : {0, 40, 84}) {
        source->frame = frame;
        kiai.Update(*source);
        // Before the burst this step must leave the target alone, although it stands well within
        // reach.
        kiai.FixedUpdate(*source);
    }
    EXPECT_FLOAT_EQ(source->ki, ki) << "a kiai cut short before its frame is free";
    EXPECT_FLOAT_EQ(X(*target), x);
    EXPECT_FALSE(kiai.isReadyToFire);

    // A skipped frame still brings the burst, once.
    source->frame = 87;
    kiai.Update(*source);
    EXPECT_TRUE(kiai.isReadyToFire);
    EXPECT_FLOAT_EQ(source->ki, ki - 6);
    source->frame = 88;
    kiai.Update(*source);
    EXPECT_FLOAT_EQ(source->ki, ki - 6);
    kiai.FixedUpdate(*source);
    EXPECT_GT(X(*target), x);

    // Without anyone to act on the burst still comes.
    Fighter::instance = nullptr;
    Kiai<Fighter> lonely;
    Burst(lonely, *source);
    EXPECT_TRUE(lonely.isReadyToFire);
    // Two bursts at 6 ki each, one from either kiai, have been paid by the same source.
    EXPECT_FLOAT_EQ(source->ki, ki - 12);
    // No expectation follows: the step only has to get through without another party.
    lonely.FixedUpdate(*source);
}

TEST_F(KiaiTest, TheOtherPartyIsThePlayerOrThePlayersCurrentEnemy) {
    Fighter* other = TargetAt(5);
    EXPECT_EQ(Kiai<Fighter>::GetOtherParty(*source), nullptr);
    Fighter::instance = other;
    EXPECT_EQ(Kiai<Fighter>::GetOtherParty(*source), other);
    Fighter::instance = source;
    // The player's opponent comes from the fighter world, which has no current enemy yet.
    EXPECT_EQ(Kiai<Fighter>::GetOtherParty(*source), nullptr) << "no combat stage";
    world.currentEnemy = other;
    EXPECT_EQ(Kiai<Fighter>::GetOtherParty(*source), other);
}

class KiaiBlastTest : public KiaiTest {
protected:
    // A blast of the owner's, put where given (apart, so blasts do not meet) and started.
    engine::Ref<EnergyBlast> Fire(Character& owner, engine::Vec3 at) {
        CloseBuild();
        engine::Ref<EnergyBlast> blast(EnergyBlast::SpawnSmallBlast(owner));
        // Spawning may give no blast, so the callers assert the result. The position is set before
        // the frame runs, so that the blast starts at the given place.
        if (blast) blast->transform().SetPosition(at);
        RunFrames(1);
        return blast;
    }
};

TEST_F(KiaiBlastTest, ForeignUnriddenBlastsWithinReachAreSentBackAndCanBeSentBackAgain) {
    Fighter* other = MakeFighter<Fighter>("Other", 50, -1);
    Fighter::instance = source;
    CloseBuild();
    RunFrames(1);
    engine::Ref<EnergyBlast> mine = Fire(*source, {5, 40, 0});
    engine::Ref<EnergyBlast> near = Fire(*other, {20, 10, 0});     // about 22 in space
    // As far away as the near blast, also about 22, so being ridden is the one thing that spares
    // it.
    engine::Ref<EnergyBlast> ridden = Fire(*other, {10, -20, 0});
    engine::Ref<EnergyBlast> far = Fire(*other, {25, 20, 0});       // 32 in space, 25 along x
    ASSERT_TRUE(near && ridden && mine && far);
    ridden->ridingBlast = true;

    Kiai<Fighter> kiai;
    Burst(kiai, *source);
    EXPECT_EQ(near->owner.get(), source);
    // The original owner survives the change of hands.
    EXPECT_EQ(near->originalOwner.get(), other);
    EXPECT_EQ(near->transform().localScale().x, 1) << "turned the kiai's way";
    EXPECT_EQ(ridden->owner.get(), other);
    EXPECT_EQ(far->owner.get(), other) << "reach is measured in space";
    EXPECT_EQ(mine->owner.get(), source);
    EXPECT_EQ(granted, std::vector<Player::Achievement>{Player::Achievement::REFLECT_BLAST});

    // The other side's kiai sends it back once more; it is not the player's, so nothing is granted.
    other->transform().SetPosition({30, 10, 0});
    Kiai<Fighter> answer;
    Burst(answer, *other);
    EXPECT_EQ(near->owner.get(), other);
    EXPECT_EQ(near->transform().localScale().x, -1);
    EXPECT_EQ(granted.size(), 1u);
}

TEST_F(KiaiBlastTest, TheFirstForeignBlastInOrderDecidesTheIncomingBlastTest) {
    Fighter* other = MakeFighter<Fighter>("Other", 80, -1);
    const IsEnemyBlastInMyKiaiRange<Fighter> incoming;
    CloseBuild();
    RunFrames(1);
    EXPECT_FALSE(incoming.IsMet(*source)) << "nothing in flight";
    engine::Ref<EnergyBlast> mine = Fire(*source, {1, 40, 0});
    EXPECT_FALSE(incoming.IsMet(*source)) << "only its own blast";
    engine::Ref<EnergyBlast> first = Fire(*other, {40, 20, 0});
    // This blast is close enough by itself, 10 along x, but it comes second, so it does not change
    // the answer.
    engine::Ref<EnergyBlast> second = Fire(*other, {10, -20, 0});
    ASSERT_TRUE(mine && first && second);
    EXPECT_FALSE(incoming.IsMet(*source)) << "the first foreign blast is out of reach";
    first->transform().SetPosition({-30, 50, 0});
    EXPECT_TRUE(incoming.IsMet(*source)) << "30 along x, whatever the height";
}

}  // namespace
