// The achievement tracker's move feats: every use the fighters announce is counted, the feat is
// offered from its threshold on, and every feat earned anywhere is queued once.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/Event.h"
#include "fighters/Character.h"
#include "progression/AchievementHelper.h"
#include "shell/AchievementEvents.h"
#include "statemachine/GenericAttackBase.h"
#include "statemachine/KiaiBase.h"
#include "statemachine/SpecialMoves.h"
#include "tests/support/SceneFixture.h"

namespace {

// Checks the tracker by firing the static events the fighters use and reading its counters and its
// queue of achievements to send. No fight is simulated: an invoked event runs the tracker's
// handler at once, which raises a counter and, from the threshold on, queues the feat. Because the
// events are static they outlive the scene, so the tracker has to unsubscribe when it is
// destroyed.
class MoveFeatsTest : public testsupport::SceneTest {
protected:
    MoveFeatsTest() {
        tracker = Make("Achievements")->AddComponent<AchievementHelper>();
        CloseBuild();
    }
    bool Queued(Player::Achievement a) const {
        return tracker->waitingToSend.contains(a);
    }

    // Owned by the scene. The second test destroys its object and must not read this pointer
    // afterwards.
    AchievementHelper* tracker = nullptr;
};

TEST_F(MoveFeatsTest, EachMoveIsCountedAndItsFeatOfferedOnceItsThresholdIsReached) {
    // Each row ties an event to the counter it should raise, held as a pointer to member so that
    // one loop can read and write them all.
    const struct {
        const char* move;
        const engine::Event<>& announced;
        int AchievementHelper::*counter;
        int threshold;
        Player::Achievement feat;
    } moves[] = {
        {"light block breaks", Character::onBlockBroken, &AchievementHelper::blockBreaks, 25,
         Player::Achievement::BLOCK_BREAKER},
        {"kiai block breaks", KiaiBase::onBlockBroken, &AchievementHelper::kiaiBlockBreaks, 10,
         Player::Achievement::KIAI_BREAKER},
        {"wave fists", GenericAttackBase::onWaveFistUsed, &AchievementHelper::waveFistUses, 30,
         Player::Achievement::WAVE_FIST},
        {"gut blenders", GenericAttackBase::onGutBlenderUsed, &AchievementHelper::gutBlenderUses, 30,
         Player::Achievement::GUT_BLENDER},
        {"thousand fangs", SpecialMoves::onThousandFangUsed, &AchievementHelper::thousandFangUses, 30,
         Player::Achievement::THOUSAND_FANG},
        {"shadow kicks", SpecialMoves::onShadowKickUsed, &AchievementHelper::shadowKickUses, 30,
         Player::Achievement::SHADOW_KICK},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.move);
        // Starting at 1 makes one call fewer than the threshold: 24 for light block breaks, with
        // the 25th made separately below.
        for (int i = 1; i < m.threshold; ++i) m.announced.Invoke();
        EXPECT_EQ(tracker->*m.counter, m.threshold - 1);
        EXPECT_FALSE(Queued(m.feat)) << "one short of the threshold";
        m.announced.Invoke();
        EXPECT_TRUE(Queued(m.feat));
        // A counter a saved record restored past the threshold offers it on the next use.
        tracker->waitingToSend.clear();
        // For light block breaks the counter is set to 30 and the next use makes it 31. A check
        // for exact equality with 25 would never offer the feat again.
        tracker->*m.counter = m.threshold + 5;
        m.announced.Invoke();
        EXPECT_EQ(tracker->*m.counter, m.threshold + 6);
        EXPECT_TRUE(Queued(m.feat));
    }
    // Runs after all the moves have been announced, so a handler wired to a second counter shows
    // up here. Light and kiai block breaks are the easy pair to mix up: they must end at 31 and
    // 16.
    for (const auto& m : moves) {
        EXPECT_EQ(tracker->*m.counter, m.threshold + 6) << m.move << ": each use counts towards its own feat only";
    }
}

TEST_F(MoveFeatsTest, FeatsEarnedAnywhereAreQueuedOnceAndNotAfterTheTrackerIsGone) {
    // The same feat arrives twice, once straight through the event and once through the player's
    // award, and must leave a single entry beside the other feat.
    AchievementEvents::onEarned(Player::Achievement::SINGLE_BLOW);
    Player::AwardAchievement(Player::Achievement::SINGLE_BLOW);
    Player::AwardAchievement(Player::Achievement::SUCKER_PUNCH);
    EXPECT_EQ(tracker->waitingToSend,
              (std::set<Player::Achievement>{Player::Achievement::SINGLE_BLOW, Player::Achievement::SUCKER_PUNCH}));
    // The frame lets the destruction take effect before the events are examined.
    scene.Destroy(&tracker->object());
    RunFrames(1);
    // A handler left behind in a static event would be called on a destroyed tracker by the next
    // scene's fights.
    EXPECT_TRUE(AchievementEvents::onEarned.Empty());
    EXPECT_TRUE(Character::onBlockBroken.Empty());
    EXPECT_TRUE(KiaiBase::onBlockBroken.Empty());
    EXPECT_TRUE(GenericAttackBase::onWaveFistUsed.Empty());
    EXPECT_TRUE(SpecialMoves::onShadowKickUsed.Empty());
}

}  // namespace
