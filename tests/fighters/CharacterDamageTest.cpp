// Taking hits: dodges, blocks and block breaks, the power factor, hurt time and death; knock-back,
// knock-over, moving into obstacles and the melee reach.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Random.h"
#include "shell/FlashAllSprites.h"
#include "tests/fighters/CharacterFixture.h"

namespace fightertest {
namespace {

using engine::Decimal;
using Hit = std::pair<bool, bool>;

// Drives fighters through hits, pushes and deaths and checks their public numbers afterwards:
// health, stamina, hurt time, position and the animations played. Fighters get equal effective
// power where raw damage should pass through unscaled, so the expected figures can be worked out
// by hand. Hits reported to a listener land in one shared vector, which has to be emptied before
// the next target is watched. Movement cases place box colliders first, run a frame, then move,
// and expect a fighter's centre to stop half its width short of the face it meets. Timed cases set
// the frame step themselves, so coroutines advance in known slices.
class CharacterDamageTest : public CharacterTest {
protected:
    // Empties the shared record before subscribing, so what a case compares comes from its own
    // target. The listener captures the fixture and keeps appending to the member after this call
    // returns; read the member once the hit has landed.
    std::vector<Hit> Listen(TestFighter* fighter) {
        hits.clear();
        fighter->onHitListeners.Add([this](bool wasBlocking, bool ok) { hits.emplace_back(wasBlocking, ok); });
        return hits;
    }
    // Pairs of (was blocking, block held) in the order heard. A block that breaks gives {true,
    // false}, while a hit that meets no block gives {false, false}.
    std::vector<Hit> hits;
};

TEST_F(CharacterDamageTest, TakeDamageCaseTable) {
    // The first fields set up the target and the hit; the fields from dealt onward are what must
    // come out, for a target that starts at 100 health.
    struct Case {
        const char* state;
        float stamina;
        float damage, staminaDamage;
        bool ignoreBlock;
        float dealt, staminaAfter, healthAfter;
        std::vector<Hit> heard;
    };
    // A held block pays for damage with stamina: 30 - 20 leaves 10 and health is untouched. When
    // stamina runs out the rest goes through, so 50 against 30 deals 20 and leaves 0. With no
    // stamina at all the stance counts as not blocking, and the full 20 lands. A dodge costs
    // nothing and is not reported to listeners.
    const Case cases[] = {
        {"Dodge", 30, 20, 0, false, 0, 30, 100, {}},
        {"Block", 30, 20, 0, false, 0, 10, 100, {{true, true}}},
        {"Block", 30, 50, 0, false, 20, 0, 80, {{true, false}}},
        {"Block", 0, 20, 0, false, 20, 0, 80, {{false, false}}},
        {"Block", 30, 20, 0, true, 20, 30, 80, {{false, false}}},
        {"Block", 30, 20, 25, false, 0, 10, 100, {{true, true}}},  // a held block takes no stamina hit
        {"IdleState", 100, 20, 5, false, 20, 80, 80, {{false, false}}},  // 95, then the wounded ceiling
        {"IdleState", 50, 0, 5, false, 0, 45, 100, {{false, false}}},
    };
    TestFighter* attacker = MakeFighter("Attacker");
    attacker->powerLevel = Decimal(100);
    for (const Case& c : cases) {
        TestFighter* target = MakeFighter("Target");
        target->powerLevel = Decimal(100);
        target->state = c.state;
        target->stamina = c.stamina;
        // An equal match (as tired as the target is), so the raw damage is the damage.
        attacker->powerLevel = target->GetEffectivePowerLevel();
        // Has to come before the hit, since it also wipes what the previous row recorded.
        Listen(target);
        const float dealt = target->TakeDamage(attacker, c.damage, c.staminaDamage, c.ignoreBlock);
        const std::string what = std::string(c.state) + " " + std::to_string(c.damage);
        EXPECT_FLOAT_EQ(dealt, c.dealt) << what;
        EXPECT_FLOAT_EQ(target->stamina, c.staminaAfter) << what;
        EXPECT_FLOAT_EQ(target->health, c.healthAfter) << what;
        EXPECT_EQ(hits, c.heard) << what;
        // Damage that gets through holds back stamina regeneration for 1 s. A dodge, a fully held
        // block or a hit on stamina alone leaves the delay at 0.
        EXPECT_EQ(target->noStaminaRegenTime, c.dealt > 0 ? 1.0f : 0.0f) << what;
        scene.Destroy(&target->object());
    }
}

// The limit for counting lies between the two player hits: 20 is counted and 21 is not. The other
// fighter's 10 would be light enough, but its attacker is not the player. The flash depends on
// neither, so all three targets must have one.
TEST_F(CharacterDamageTest, ABrokenBlockFlashesAndOnlyThePlayersLightBreaksAreCounted) {
    int counted = 0;
    Character::onBlockBroken.Add([&counted] { ++counted; });
    std::vector<float> flashes;
    TestFighter* other = MakeFighter("Other");
    const auto breakBlock = [&](Character* attacker, float damage) {
        TestFighter* target = MakeFighter("Target");
        target->powerLevel = Decimal(100);
        target->state = "Block";
        // Less than the weakest hit used here (10), so each call is sure to break the block.
        target->stamina = 5;
        attacker->powerLevel = target->GetEffectivePowerLevel();
        target->TakeDamage(attacker, damage);
        EXPECT_EQ(target->stamina, 0);
        if (const auto* flash = target->GetComponent<FlashAllSprites>()) flashes.push_back(flash->flashDuration);
    };
    breakBlock(player, 20);
    EXPECT_EQ(counted, 1);
    breakBlock(player, 21);
    breakBlock(other, 10);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(flashes, (std::vector<float>{0.1f, 0.1f, 0.1f}));
}

// The holder and the blast anchor are child objects that the fighter has picked up itself by the
// end of the first frame, so they must be in place before it runs. Turning then copies the
// mirrored x scale to the holder, which brings the anchor below it to the other side.
TEST_F(CharacterDamageTest, TheEnergyAnchorsMirrorWithTheBody) {
    TestFighter* fighter = MakeFighter();
    engine::Object* holder = Make("EnergyAnchorHolder", &fighter->transform());
    Make("BlastAnchor", &holder->transform());
    RunFrames(1);
    ASSERT_EQ(fighter->energyAnchorHolder.get(), holder);
    ASSERT_TRUE(fighter->blastAnchor);
    fighter->_SetFaceDirection({-1, 1, 1});
    EXPECT_FALSE(fighter->IsFacingRight());
    EXPECT_EQ(holder->transform().localScale(), (engine::Vec3{-1, 1, 1}));
}

// The rows fit 1 + 4 x (ratio - 1) for a stronger attacker: 110 on 100 gives 1 + 4 x 0.1 = 1.4,
// and 200 on 100 gives 5. A weaker attacker gets the reciprocal of the same figure, so 100 on 200
// gives 1 / 5. Zero against zero counts as an even match instead of a division by zero.
TEST_F(CharacterDamageTest, PowerDifferenceFactorTable) {
    struct Case {
        int attacker, target;
        float factor;
    };
    const Case cases[] = {
        {100, 100, 1}, {110, 100, 1.4f}, {200, 100, 5}, {100, 110, 100.0f / 140}, {100, 200, 0.2f},
        {0, 0, 1},     {0, 100, 0},
    };
    TestFighter* attacker = MakeFighter("Attacker");
    for (const Case& c : cases) {
        attacker->powerLevel = Decimal(c.attacker);
        EXPECT_FLOAT_EQ(attacker->CalculatePowerDifferenceFactor(Decimal(c.target)), c.factor)
            << c.attacker << " on " << c.target;
    }
    // A target without power takes a large but finite hit, so it can still fall.
    attacker->powerLevel = Decimal(100);
    const float onNothing = attacker->CalculatePowerDifferenceFactor(Decimal(0));
    EXPECT_TRUE(std::isfinite(onNothing));
    EXPECT_GT(onNothing, 1000);

    // The attacker's own stamina counts unless told otherwise.
    attacker->stamina = 30;
    // At 30 stamina a power of 100 counts as 87, so 87 is the even match. Passing false leaves the
    // tiredness out, and the even match is 100 again.
    EXPECT_FLOAT_EQ(attacker->CalculatePowerDifferenceFactor(Decimal(87)), 1);
    EXPECT_FLOAT_EQ(attacker->CalculatePowerDifferenceFactor(Decimal(100), false), 1);
}

// Defence 1 is neutral and 1.5 halves the 20. Without an attacker there is no power to compare, so
// the raw damage stands; that holds even for a target with zero power, which would otherwise take
// the very large factor.
TEST_F(CharacterDamageTest, DefenceAndAMissingAttackerShapeTheDamage) {
    TestFighter* attacker = MakeFighter("Attacker");
    TestFighter* target = MakeFighter("Target");
    attacker->powerLevel = Decimal(100);
    target->powerLevel = Decimal(100);
    EXPECT_FLOAT_EQ(target->CalculateDamageToMe(attacker, 20), 20);
    target->defense = 1.5f;
    EXPECT_FLOAT_EQ(target->CalculateDamageToMe(attacker, 20), 10);
    target->defense = 1;
    EXPECT_FLOAT_EQ(target->CalculateDamageToMe(nullptr, 20), 20);
    target->powerLevel = Decimal(0);
    EXPECT_FLOAT_EQ(target->TakeDamage(nullptr, 30), 30);
    EXPECT_FLOAT_EQ(target->health, 70);
}

// The smallest hit here that sets a hurt time is 2 points, which gives 0.65 s.
TEST_F(CharacterDamageTest, HurtTimeAndDeathComeOnce) {
    TestFighter* fighter = MakeFighter();
    RunFrames(3);
    fighter->TakeAbsoluteDamage(nullptr, 1);
    EXPECT_EQ(fighter->stopHurtinTime, 0) << "a light hit leaves the hurt time alone";
    fighter->TakeAbsoluteDamage(nullptr, 2);
    EXPECT_FLOAT_EQ(fighter->stopHurtinTime, Now() + 0.65f);
    // 1.5 - 1 leaves half a point, yet health is expected to be exactly 0 and the fighter dead: a
    // remainder this small does not keep it alive.
    fighter->health = 1.5f;
    fighter->TakeAbsoluteDamage(nullptr, 1);
    EXPECT_EQ(fighter->health, 0);
    EXPECT_TRUE(fighter->isDead);
    EXPECT_EQ(fighter->deaths, 1);
    EXPECT_FLOAT_EQ(fighter->stopHurtinTime, Now() + 10);
    // Time has to move on, otherwise a renewed hurt time would equal the one set at death and the
    // last check would prove nothing.
    RunFrames(1);
    fighter->TakeAbsoluteDamage(nullptr, 50);
    EXPECT_EQ(fighter->health, 0);
    EXPECT_EQ(fighter->deaths, 1);
    EXPECT_FLOAT_EQ(fighter->stopHurtinTime, Now() + 10) << "later hits renew the hurt time";
}

TEST_F(CharacterDamageTest, TheTrailerFlagsMuteTheHurtAndDeathVoices) {
    // The hurt voice is a matter of chance, so a fixed seed makes the counts the same on each run.
    engine::Random::Seed(7);
    for (bool on : {false, true}) {
        world.switches.enableHurtSounds = on;
        world.switches.enableDeathSounds = on;
        TestFighter* fighter = MakeFighter();
        fighter->voice.hurt.variants = {engine::MakeAudioClip("ow", 0.5f)};
        fighter->voice.death.variants = {engine::MakeAudioClip("argh", 1)};
        int hurtVoices = 0;
        // Twenty hits of 2 take 40 health, so the fighter is still alive for the fatal hit below.
        // Resetting the voice source before each hit means a set one belongs to that hit and not
        // to an earlier one.
        for (int i = 0; i < 20; ++i) {
            fighter->lastVoiceAudioSource.Reset();
            fighter->TakeAbsoluteDamage(nullptr, 2);
            if (fighter->lastVoiceAudioSource) ++hurtVoices;
        }
        EXPECT_EQ(hurtVoices > 0, on) << hurtVoices;
        EXPECT_LT(hurtVoices, 20) << "a hurt voice is a 70 % chance";
        fighter->lastVoiceAudioSource.Reset();
        fighter->TakeAbsoluteDamage(nullptr, 500);
        ASSERT_EQ(fighter->deaths, 1);
        EXPECT_EQ(static_cast<bool>(fighter->lastVoiceAudioSource), on);
        if (on) {
            // The clip name tells the death voice from a hurt voice, which would also have set the
            // source.
            EXPECT_EQ(fighter->lastVoiceAudioSource->Sounding().at(0).clip->name, "argh");
        }
        scene.Destroy(&fighter->object());
        RunFrames(1);
    }
}

// At pitch 1 the clip goes to the fighter's own source and the call returns null, so a caller must
// not expect a source back. Any other pitch here needs a source of its own, leaving the pitch of
// the shared one alone. The checks after 0.6 s and 0.8 s bracket the moment the copy is removed.
TEST_F(CharacterDamageTest, PlaySoundPlaysOnTheFighterAtPitchOneAndOnAPassingCopyOtherwise) {
    TestFighter* fighter = MakeFighter();
    RunFrames(1);
    const auto clip = engine::MakeAudioClip("thud", 0.5f);
    EXPECT_EQ(fighter->PlaySound(clip, 1, 1), nullptr);
    EXPECT_EQ(fighter->audioSource->Sounding().size(), 1u);
    engine::Ref<engine::AudioSource> copy(fighter->PlaySound(clip, 1, 1.1f));
    ASSERT_TRUE(copy);
    EXPECT_FLOAT_EQ(copy->pitch(), 1.1f);
    RunSeconds(0.6);
    EXPECT_TRUE(copy) << "kept 0.2 s past the clip";
    RunSeconds(0.2);
    EXPECT_FALSE(copy);
}

// The first argument is the point the push comes from, so a source at x = 10 sends the fighter
// left. The hurt time is the push plus 0.3 s: 0.5 + 0.3 = 0.8. The tolerance of 1.7 allows for
// moving in steps of 1/50 s.
TEST_F(CharacterDamageTest, AKnockBackPushesFortyUnitsInHalfASecondAndHurtsAWhileLonger) {
    host.SetFrameStep(1.0 / 50);
    TestFighter* fighter = MakeFighter("Fighter", {0, 0, 0});
    RunFrames(1);
    fighter->Struggle();
    const float start = Now();
    fighter->DoKnockback({10, 0, 0}, 0.5f);
    EXPECT_FALSE(fighter->IsStruggleReady());
    EXPECT_FLOAT_EQ(fighter->stopHurtinTime, start + 0.8f);
    RunSeconds(1);
    EXPECT_NEAR(fighter->transform().position().x, -40, 1.7f);

    // From the left it goes right; an obstacle stops a fighter of the player's layer.
    TestFighter* walled = MakeFighter("Walled", {0, 30, 0});
    Box(walled->object(), 2, "Player");
    Obstacle("Wall", 12, 2)->transform().SetPosition({12, 30, 0});
    RunFrames(1);
    walled->DoKnockback({-5, 30, 0}, 0.5f);
    RunSeconds(1);
    EXPECT_NEAR(walled->transform().position().x, 10, 1e-3f);
}

// The return value is the signed distance really moved, which may be less than asked. The near
// obstacle's face is at 10 - 1 = 9, and half the fighter's width takes off another 1, giving 8.
// Stopping at 3 would mean the box on the fighter's own layer had blocked it; 18 would mean the
// far obstacle was chosen.
TEST_F(CharacterDamageTest, MoveTransformStopsAtTheNearestObstacle) {
    TestFighter* fighter = MakeFighter("Fighter", {0, 0, 0});
    Box(fighter->object(), 2, "Player");
    // The far one first, so creation order cannot pick the nearer.
    Obstacle("Far", 20, 2, "CantWalkThrough");
    Obstacle("Near", 10, 2);
    Obstacle("Other fighters' layer", 5, 2, "Player");
    RunFrames(1);
    EXPECT_FLOAT_EQ(fighter->MoveTransform(30), 8);
    EXPECT_FLOAT_EQ(fighter->transform().position().x, 8);
    EXPECT_EQ(fighter->MoveTransform(1), 0) << "touching the obstacle";
    EXPECT_FLOAT_EQ(fighter->MoveTransform(-3), -3);
    EXPECT_FLOAT_EQ(fighter->MoveTransform(0), 0);

    // A fighter off the player's layer walks through obstacles and stops at the player's layer.
    TestFighter* enemy = MakeFighter("Enemy", {-10, 0, 0});
    Box(enemy->object(), 2, "Default");
    RunFrames(1);
    // After the moves above the first fighter stands at 5, as does the other box on its layer, so
    // their faces are at 4. The enemy's centre stops at 3, and from -10 that is 13.
    EXPECT_FLOAT_EQ(enemy->MoveTransform(30), 13) << "through the obstacles, up to the player's layer at 4";
}

// The intended animation is what marks the move as a super dash. Running into a living enemy
// cancels the whole step, so the result is 0 although 8 units were free, and both sides are left
// hurting. With equal power the ram costs the enemy 10 health.
TEST_F(CharacterDamageTest, ASuperDashPloughsIntoALivingEnemy) {
    TestFighter* dasher = MakeFighter("Dasher", {0, 0, 0});
    Box(dasher->object(), 2, "Player");
    dasher->intendedAnimation = "Fly_Super_Fast";
    dasher->powerLevel = Decimal(100);
    TestFighter* enemy = MakeFighter("Enemy", {10, 0, 0});
    Box(enemy->object(), 2, "Obstacle");
    enemy->enemy = true;
    enemy->powerLevel = Decimal(100);
    enemy->state = "Block";
    RunFrames(1);
    EXPECT_EQ(dasher->MoveTransform(20), 0);
    EXPECT_FLOAT_EQ(enemy->health, 90) << "through its block";
    EXPECT_GT(enemy->stopHurtinTime, Now()) << "knocked back";
    EXPECT_GT(dasher->stopHurtinTime, Now());

    // A dead enemy is passed over.
    enemy->health = 5;
    enemy->state = "IdleState";
    TestFighter* dead = enemy;
    dead->TakeAbsoluteDamage(nullptr, 10);
    // Both go back to their starting places, so the same step of 20 again crosses the enemy at 10
    // and differs only in the enemy being dead.
    dasher->transform().SetPosition({0, 0, 0});
    dead->transform().SetPosition({10, 0, 0});
    EXPECT_FLOAT_EQ(dasher->MoveTransform(20), 20);
}

TEST_F(CharacterDamageTest, AKnockOverPushesByItsDamageAndEndsTurnedAway) {
    host.SetFrameStep(1.0 / 100);
    TestFighter* source = MakeFighter("Source", {-10, 50, 0});
    // A fall ends lying down or back on the feet, by chance: the ground it lands on goes with the pose.
    std::set<std::string> endings;
    // Tries seeds until both endings have turned up, and gives up after 39; the final check then
    // fails if one was never seen.
    for (std::uint64_t seed = 1; seed < 40 && endings.size() < 2; ++seed) {
        engine::Random::Seed(seed);
        TestFighter* fighter = MakeFighter("Fighter", {0, 50, 0});
        RunFrames(1);
        auto done = fighter->StartRoutine(fighter->DoKnockedOver(source, 100));
        // Stops between the end of the 1.5 s push and the end of the routine, which waits until
        // about 2 s. The pose can be checked here while the routine is still running.
        RunSeconds(1.6);
        // Force 84.5 falling to nothing over 1.5 s: 84.5 x 1.5 / 2.
        EXPECT_NEAR(fighter->transform().position().x, 63.375f, 1);
        EXPECT_FLOAT_EQ(fighter->transform().rotation(), -90);
        EXPECT_FLOAT_EQ(fighter->yPosBeforeKnockedOver, 50);
        ASSERT_FALSE(fighter->played.empty());
        const std::string ending = fighter->played.back();
        endings.insert(ending);
        // Lying down ends 17 below the starting height of 50, and the other ending 14 below.
        EXPECT_FLOAT_EQ(fighter->transform().position().y, ending == "Lying_Down" ? 33 : 36) << ending;
        EXPECT_TRUE(done.IsRunning()) << "it waits 0.5 s before it ends";
        RunSeconds(0.5);
        EXPECT_FALSE(done.IsRunning());
        // Standing up puts back the height saved before the fall and clears the rotation, so both
        // endings lead to the same place.
        fighter->StandUp();
        EXPECT_FLOAT_EQ(fighter->transform().position().y, 50);
        EXPECT_FLOAT_EQ(fighter->transform().rotation(), 0);
        scene.Destroy(&fighter->object());
        RunFrames(1);
    }
    EXPECT_EQ(endings, (std::set<std::string>{"Idle", "Lying_Down"}));
}

// The target's box spans 10 to 12, and a reach argument of 0 probes at 10, just on its near edge.
// The argument is added to that 10 before the facing is applied: facing left, (10 - 22) x -1 = 12,
// which is the far edge of the same box.
TEST_F(CharacterDamageTest, TheMeleeReachFindsTheFighterInFront) {
    TestFighter* hitter = MakeFighter("Hitter", {0, 0, 0});
    TestFighter* target = MakeFighter("Target", {11, 0, 0});
    Box(target->object(), 2, "Default");
    hitter->powerLevel = Decimal(100);
    target->powerLevel = Decimal(100);
    RunFrames(1);
    const auto [found, probe] = hitter->GetEnemyInAttackRange(0);
    EXPECT_EQ(found, target);
    EXPECT_FLOAT_EQ(probe.x, 10);
    hitter->FaceLeft();
    EXPECT_EQ(hitter->GetEnemyInAttackRange(0).first, nullptr);
    EXPECT_EQ(hitter->GetEnemyInAttackRange(-22).first, target) << "reach is multiplied by the facing";
    hitter->FaceRight();
    const auto clip = engine::MakeAudioClip("smack", 0.3f);
    // With equal power the 15 lands unscaled, 100 to 85. The sound is expected on the fighter that
    // was hit, not on the hitter.
    const auto [hit, at] = hitter->DoHitDamage(15, 0, 0.2f, clip, 0.5f, false);
    EXPECT_EQ(hit, target);
    EXPECT_FLOAT_EQ(target->health, 85);
    EXPECT_GT(target->stopHurtinTime, Now());
    EXPECT_EQ(target->audioSource->Sounding().at(0).clip, clip);
}

}  // namespace
}  // namespace fightertest
