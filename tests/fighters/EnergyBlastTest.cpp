// Blasts: flight, hits on fighters, obstacles and other blasts, penetration, the way off screen,
// lifetime and pause, the live set, the small explosion, and the player's blast ride.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "fighters/Animation.h"
#include "tests/fighters/EnergyFixture.h"

namespace energytest {
namespace {

// Adds a shooter at x = 0 facing right. The set of flying blasts is a static of EnergyBlast,
// shared by whoever fires, so IsLive looks for one particular blast in it.
class EnergyBlastTest : public EnergyTest {
protected:
    EnergyBlastTest() {
        // A wide view, so the player's blasts have room before the right edge.
        mainCamera->orthographicSize = 40;
        shooter = MakeFighter("Shooter", 0, 1);
    }
    EnergyBlast* Fire(Character& owner) {
        CloseBuild();
        return EnergyBlast::SpawnSmallBlast(owner);
    }
    // Compares addresses and never follows the given pointer, so it can still be asked about a
    // blast that has been destroyed.
    static bool IsLive(const EnergyBlast* blast) {
        const auto& live = EnergyBlast::CURRENT_BLASTS;
        return std::any_of(live.begin(), live.end(), [blast](const auto& b) { return b.get() == blast; });
    }
    static float X(const engine::Component& c) { return c.transform().position().x; }

    Fighter* shooter = nullptr;
};

// Run once to each side, with start point, speed and target mirrored by the facing. The blast
// leaves from 4 units in front of its owner, is in the live set a frame later, flies at 80 units a
// second, and takes 5 off a health of 100.
TEST_F(EnergyBlastTest, FliesTheWayItsOwnerFacesHitsTheFirstOtherFighterAndEndsInASmallExplosion) {
    for (float facing : {1.0f, -1.0f}) {
        shooter->transform().SetPosition({0, 0, 0});
        Face(*shooter, facing);
        Fighter* target = MakeFighter("Target", 30 * facing, -facing);
        RunFrames(1);
        const engine::Ref<EnergyBlast> blast(Fire(*shooter));
        ASSERT_TRUE(blast);
        EXPECT_FLOAT_EQ(X(*blast), 4 * facing) << "at the blast anchor";
        EXPECT_EQ(blast->transform().parent(), nullptr);
        EXPECT_FALSE(IsLive(blast.get())) << "it joins the live set when it starts";
        RunFrames(1);
        EXPECT_TRUE(IsLive(blast.get()));
        ASSERT_TRUE(blast->fireSound) << "the game's blast carries its sound";
        const auto sounding = shooter->audioSource->Sounding();
        EXPECT_EQ(std::count_if(sounding.begin(), sounding.end(),
                                [&](const auto& s) { return s.clip == blast->fireSound; }),
                  1)
            << "it starts with its sound";
        EXPECT_EQ(blast->originalOwner.get(), shooter);
        EXPECT_EQ(blast->sprite->color, shooter->auraColourOuter.ToColor());
        const float x = X(*blast);
        const float from = Now();
        RunFrames(6);
        EXPECT_NEAR(X(*blast) - x, 80 * facing * (Now() - from), 0.01f);

        // The Ref is empty once the blast is gone, so the bare address is kept to look it up in
        // the live set.
        const EnergyBlast* raw = blast.get();
        ASSERT_TRUE(RunUntil([&] { return !blast; }));
        EXPECT_FLOAT_EQ(target->health, 95);
        EXPECT_FALSE(IsLive(raw));
        ASSERT_EQ(CountExplosions(), 1);
        // The explosion flashes, then leaves its debris in the blast's colour.
        RunSeconds(0.15);
        EXPECT_EQ(CountExplosions(), 0);
        engine::Object* debris = scene.FindObject("Explosion debris");
        ASSERT_NE(debris, nullptr);
        EXPECT_EQ(debris->GetComponent<engine::SpriteRenderer>()->color.r, shooter->auraColourOuter.ToColor().r);
        scene.Destroy(&target->object());
        RunSeconds(1);
    }
}

TEST_F(EnergyBlastTest, ItNeverHurtsItsCurrentOwnerButHurtsTheOneWhoFiredItOnceTakenOver) {
    Fighter* target = MakeFighter("Target", 30, -1);
    RunFrames(1);
    const engine::Ref<EnergyBlast> blast(Fire(*shooter));
    RunFrames(1);
    // A kiai takes it over inside the new owner.
    blast->owner = target;
    blast->UpdateDirectionBasedOnOwner();
    blast->transform().SetPosition({30, 0, 0});
    EXPECT_EQ(blast->transform().localScale().x, -1);
    ASSERT_TRUE(RunUntil([&] { return !blast; }));
    EXPECT_FLOAT_EQ(target->health, 100);
    EXPECT_FLOAT_EQ(shooter->health, 95);
}

TEST_F(EnergyBlastTest, WithThePenetrationUpgradeThePlayersBlastPassesTwoKillsAndEndsOnTheThird) {
    struct Case {
        bool upgrade;
        std::vector<float> healths;
        std::vector<bool> killed;
        int explosionsOnTheWay;
    };
    // The explosions counted are those seen while the blast still flies. With the upgrade it
    // passes the first two kills, which gives 2, and its own end on the third is not counted. In
    // the last row the first fighter falls from 100 to 95 and lives, so the blast ends there
    // despite the upgrade.
    const Case cases[] = {
        {true, {1, 1, 1, 1}, {true, true, true, false}, 2},
        {false, {1, 1, 1, 1}, {true, false, false, false}, 0},
        {true, {100, 1, 1, 1}, {false, false, false, false}, 0},  // a hit that does not kill ends it
    };
    Player* player = MakeFighter<Player>("Player", 0, 1, "Player");
    RunFrames(1);
    const float left = energyview::ViewEdges().left;
    for (const Case& c : cases) {
        // Measured from the left edge, the player stands at 3 and the row at 20, 32, 44 and 56, so
        // the blast meets them one after another.
        player->transform().SetPosition({left + 3, 0, 0});
        player->flags.clear();
        if (c.upgrade) player->flags.insert(Player::Flag::BOUGHT_BLAST_PENETRARTION);
        std::vector<Fighter*> row;
        for (std::size_t i = 0; i < c.healths.size(); ++i) {
            row.push_back(MakeFighter("Row " + std::to_string(i), left + 20 + 12 * static_cast<float>(i), -1));
            row.back()->health = c.healths[i];
        }
        RunFrames(1);
        const engine::Ref<EnergyBlast> blast(Fire(*player));
        // Every explosion seen while the blast still flies.
        std::set<const Explosion*> seen;
        // An explosion may last several frames and would be found again in each; a set of
        // addresses counts it once.
        ASSERT_TRUE(RunUntil([&] {
            if (blast) {
                for (const Explosion* e : scene.FindComponents<Explosion>()) seen.insert(e);
            }
            return !blast;
        }));
        for (std::size_t i = 0; i < row.size(); ++i) {
            EXPECT_EQ(row[i]->isDead, c.killed[i]) << c.upgrade << " fighter " << i;
            // Survivors would stand in the way of the next row's blast.
            scene.Destroy(&row[i]->object());
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.explosionsOnTheWay) << "one small explosion per kill passed";
        RunSeconds(0.5);
    }
}

// The blasts start at 4 and 36 and meet about halfway. The wait ends when either is gone, and both
// must be gone at that same moment; each leaves an explosion and neither fighter is hurt.
TEST_F(EnergyBlastTest, TwoBlastsThatMeetDestroyEachOtherAndShowTwoExplosions) {
    Fighter* target = MakeFighter("Target", 40, -1);
    RunFrames(1);
    const engine::Ref<EnergyBlast> mine(Fire(*shooter));
    const engine::Ref<EnergyBlast> theirs(Fire(*target));
    ASSERT_TRUE(RunUntil([&] { return !mine || !theirs; }));
    EXPECT_FALSE(mine);
    EXPECT_FALSE(theirs);
    EXPECT_EQ(CountExplosions(), 2);
    EXPECT_TRUE(EnergyBlast::CURRENT_BLASTS.empty());
    EXPECT_FLOAT_EQ(target->health, 100);
    EXPECT_FLOAT_EQ(shooter->health, 100);
}

// The blast passes the crate at 15, which is not marked as an obstacle, and ends at the wall,
// which is. Its position is noted while it exists, as it cannot be read afterwards.
TEST_F(EnergyBlastTest, ObstaclesStopABlastOtherThingsLetItThrough) {
    Thing("Crate", 15);
    Thing("Wall", 30, "Obstacle");
    RunFrames(1);
    const engine::Ref<EnergyBlast> blast(Fire(*shooter));
    float lastX = 0;
    ASSERT_TRUE(RunUntil([&] {
        if (blast) lastX = X(*blast);
        return !blast;
    }));
    EXPECT_GT(lastX, 20) << "past the crate";
    EXPECT_LT(lastX, 30) << "stopped by the wall";
}

TEST_F(EnergyBlastTest, ThePlayersBlastVanishesFiveUnitsBeforeTheRightEdgeAnEnemysAfterOneViewWidth) {
    Player* player = MakeFighter<Player>("Player", 0, 1, "Player");
    RunFrames(1);
    player->transform().SetPosition({0, 50, 0});
    shooter->transform().SetPosition({0, -50, 0});
    for (Character* owner : {static_cast<Character*>(player), static_cast<Character*>(shooter)}) {
        const engine::Ref<EnergyBlast> blast(Fire(*owner));
        float lastX = 0;
        ASSERT_TRUE(RunUntil([&] {
            if (blast) lastX = X(*blast);
            return !blast;
        }));
        // The player's limit is a place on the screen, the enemy's a distance: the blast starts at
        // 4 and flies one view width from there. The tolerance is one frame of flight, 80 units a
        // second over 60 frames.
        const float expected = owner == player ? energyview::ViewEdges().right - 5 : 4 + ViewWidth();
        EXPECT_NEAR(lastX, expected, 80.0f / 60 + 0.01f) << owner->object().name();
    }
}

// lifetimeLeft counts down rather than naming an end time, so a pause simply stops it. The 12 s
// spent paused are longer than a blast's ten seconds, so a blast that kept ageing would be gone by
// then.
TEST_F(EnergyBlastTest, APausedBlastKeepsItsLifetimeAndAnUnpausedOneLastsTenSeconds) {
    RunFrames(1);
    const engine::Ref<EnergyBlast> blast(Fire(*shooter));
    // Standing still, it can neither reach a fighter nor leave the view, so its lifetime is what
    // ends it.
    blast->speed = 0;
    RunFrames(1);
    blast->paused = true;
    const float left = blast->lifetimeLeft;
    RunSeconds(12);
    ASSERT_TRUE(blast);
    EXPECT_FLOAT_EQ(blast->lifetimeLeft, left);
    blast->paused = false;
    shooter->Pause();
    RunSeconds(1);
    EXPECT_FLOAT_EQ(blast->lifetimeLeft, left) << "the owner's pause holds it too";
    shooter->Unpause();
    const float from = Now();
    ASSERT_TRUE(RunUntil([&] { return !blast; }, 12));
    EXPECT_NEAR(Now() - from, left, 0.05f);
}

class BlastRideTest : public EnergyBlastTest {
protected:
    BlastRideTest() { player = MakeFighter<Player>("Player", 0, 1, "Player"); }
    // Dashes right behind the blast for the seconds given, or stands still.
    void Dash(const engine::Ref<EnergyBlast>& blast, double seconds, bool dashing = true) {
        player->intendedAnimation = dashing ? Animation::FLY_FAST : Animation::IDLE;
        const double until = engine::Time::time() + seconds;
        while (engine::Time::time() < until && blast) {
            // The player is put 10 units behind the blast before each frame, so he keeps his place
            // whatever speed it has. The loop also ends when the blast goes, which leaves the
            // reference empty.
            if (dashing) player->transform().SetPosition({X(*blast) - 10, 0, 0});
            host.RunFrames(1);
        }
    }
    Player* player = nullptr;
};

// Time behind the blast is already counted without the achievement; the ride itself, with its
// speeds and sounds, needs it. A single frame of dashing starts the ride and a single frame of
// idling ends it.
TEST_F(BlastRideTest, DashingBehindABlastCountsTimeAndRidesItOnlyWithTheAchievement) {
    shooter->transform().SetPosition({0, 100, 0});
    RunFrames(1);
    const engine::Ref<EnergyBlast> first(Fire(*player));
    RunFrames(1);
    Dash(first, 0.2);
    EXPECT_NEAR(EnergyBlast::secondsSpentStormRiding, 0.2f, 0.03f);
    EXPECT_FALSE(first->IsRidingBlast());
    EXPECT_FLOAT_EQ(player->moveSpeedMod, 1);
    scene.Destroy(&first->object());
    RunFrames(1);

    player->achievements.attained.insert(Player::Achievement::RIDE_THE_BLAST);
    player->transform().SetPosition({0, 0, 0});
    const engine::Ref<EnergyBlast> ridden(Fire(*player));
    RunFrames(1);
    Dash(ridden, 1.0 / 60);
    ASSERT_TRUE(ridden->IsRidingBlast());
    EXPECT_FLOAT_EQ(player->moveSpeedMod, EnergyBlast::RIDE_MOVE_SPEED_MOD);
    EXPECT_TRUE(ridden->jetEngineLoop->isPlaying()) << "the loops start";
    EXPECT_TRUE(ridden->electricZapLoop->isPlaying());
    const float x = X(*ridden);
    const float from = Now();
    Dash(ridden, 0.1);
    EXPECT_NEAR(X(*ridden) - x, EnergyBlast::RIDE_SPEED * (Now() - from), 0.05f);

    Dash(ridden, 1.0 / 60, false);
    EXPECT_FALSE(ridden->IsRidingBlast()) << "stopping the dash ends the ride";
    EXPECT_FLOAT_EQ(player->moveSpeedMod, 1);
    EXPECT_FALSE(ridden->jetEngineLoop->isPlaying()) << "and its loops";
    EXPECT_FALSE(ridden->electricZapLoop->isPlaying());
}

TEST_F(BlastRideTest, OnlyARiddenBlastGivesThePlayerHisSpeedBackWhenItGoes) {
    shooter->transform().SetPosition({0, 100, 0});
    player->achievements.attained.insert(Player::Achievement::RIDE_THE_BLAST);
    RunFrames(1);
    // A blast nobody rides leaves another speed change alone.
    const engine::Ref<EnergyBlast> plain(Fire(*player));
    RunFrames(1);
    player->moveSpeedMod = 1.3f;
    scene.Destroy(&plain->object());
    RunFrames(1);
    EXPECT_FLOAT_EQ(player->moveSpeedMod, 1.3f);

    player->moveSpeedMod = 1;
    player->transform().SetPosition({0, 0, 0});
    const engine::Ref<EnergyBlast> ridden(Fire(*player));
    RunFrames(1);
    Dash(ridden, 0.05);
    ASSERT_TRUE(ridden && ridden->IsRidingBlast());
    // The blast goes while still ridden, with no idle frame to end the ride first, so its
    // destruction has to give the speed back.
    scene.Destroy(&ridden->object());
    RunFrames(1);
    EXPECT_FLOAT_EQ(player->moveSpeedMod, 1) << "a ride ends with its blast";
}

TEST_F(BlastRideTest, AKillWhileDashingBehindAfterAMinuteOfRidingEarnsTheRide) {
    for (float spent : {59.0f, 61.0f}) {
        granted.clear();
        Fighter* victim = MakeFighter("Victim", 40, -1);
        victim->health = 1;
        RunFrames(1);
        player->transform().SetPosition({0, 0, 0});
        // The seconds are set directly instead of being flown. The blast covers the 36 units to
        // the victim in under half a second, so a start at 59 stays below the minute and a start
        // at 61 is above it.
        EnergyBlast::secondsSpentStormRiding = spent;
        const engine::Ref<EnergyBlast> blast(Fire(*player));
        RunFrames(1);
        Dash(blast, 2);
        EXPECT_TRUE(victim->isDead);
        const bool earned = std::count(granted.begin(), granted.end(), Player::Achievement::RIDE_THE_BLAST) > 0;
        EXPECT_EQ(earned, spent > 60) << spent;
        scene.Destroy(&victim->object());
        RunFrames(1);
    }
}

}  // namespace
}  // namespace energytest
