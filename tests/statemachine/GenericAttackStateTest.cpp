/*
 * Drives a generic melee attack by hand and reads its effects off the fighters, which record what
 * happens to them. A test configures an attack, places fighters along the x axis, calls Start,
 * sets the attacker's frameNumber and calls Update; hits, sounds, clinches and steps then appear
 * in lists on the fighters. Start has to come before Update, because it resets the attack's
 * progress. Table tests that place fighters for a row destroy them afterwards, which keeps one
 * row's bodies and records out of the next. Some tests also set the player through
 * Brawler::instance, or fixture switches such as inCombat and haSounds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Decimal.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "statemachine/GenericAttackState.h"
#include "tests/statemachine/MeleeTestFighters.h"

namespace {

using meleetest::Brawler;
using Attack = GenericAttackState<Brawler>;
using AttackState = Attack::AttackState;
using Connection = Attack::AttackConnectionType;
using PowerDifference = Attack::PowerDifference;

class GenericAttackStateTest : public meleetest::MeleeTest {
protected:
    // A blow of 10 that lands from frame 20, reaching 3 past the body's edge: for a fighter at 0
    // facing right the point of impact is at x 8, so a 10-wide target is struck from 1 to 15.
    static std::unique_ptr<Attack> Blow(Connection connection = Connection::CHECK_ONCE) {
        // The caller owns the attack and may change its fields before Start; these values are only
        // the common starting point.
        auto attack = std::make_unique<Attack>();
        attack->animation = "Atk_Test";
        attack->damage = 10;
        attack->range = 3;
        attack->attackStartFrameNumber = 20;
        attack->connectionType = connection;
        return attack;
    }
    // Starts the attack and runs one frame at its hit frame.
    static void Strike(Attack& attack, Brawler& attacker) {
        // Start clears the state and the check count of an earlier activation, so the same attack
        // object can be struck with again and again.
        attack.Start(attacker);
        // A check is due from the hit frame onwards, the hit frame included, so the single Update
        // below performs it.
        attacker.frameNumber = attack.attackStartFrameNumber;
        attack.Update(attacker);
    }
    // A fresh target for the next strike of a repeated draw.
    static void Revive(Brawler& target) {
        // Only the target's health, flags and lists are put back. Its tally of counters is left
        // alone, because the clinch test reads that as a total over all its draws.
        target.health = target.maxHealth;
        target.isDead = false;
        target.isStruggleReady = false;
        target.isCounterReady = false;
        target.hitsTaken.clear();
        target.clinches.clear();
    }

    // Separate clips let a comparison tell which list a sound came from: swing, hit or block.
    const engine::AudioClipPtr woosh = engine::MakeAudioClip("woosh", 0.3f);
    const engine::AudioClipPtr woosh2 = engine::MakeAudioClip("woosh2", 0.3f);
    const engine::AudioClipPtr slap = engine::MakeAudioClip("slap", 0.2f);
    const engine::AudioClipPtr thud = engine::MakeAudioClip("thud", 0.2f);
};

TEST_F(GenericAttackStateTest, StartPaysForTheBlowAndSwings) {
    // No target is needed, since the swing, the stamina cost and the resets all belong to Start,
    // not to the check.
    Brawler* attacker = MakeBrawler("Attacker", 0);
    auto attack = Blow();
    attack->staminaCost = 7;
    attack->swingSounds = {woosh, woosh2};
    attack->swingSoundVolume = 0.4f;
    attack->swingSoundPitch = 1.2f;
    int starts = 0;
    attack->doStart = [&](Brawler& source) {
        EXPECT_EQ(&source, attacker);
        // The hook runs last.
        EXPECT_EQ(source.staminaReductions.size(), 1u);
        ++starts;
    };
    // Left over from an earlier activation.
    attack->attackState = AttackState::HIT;
    // Start has to wipe both leftovers. With a stale HIT the new swing would already count as
    // landed before its hit frame.
    attack->attackChecksPerformed = 4;
    attacker->isCounterReady = true;

    attack->Start(*attacker);

    EXPECT_EQ(attack->attackState, AttackState::NOT_CHECKED);
    EXPECT_EQ(attack->attackChecksPerformed, 0);
    EXPECT_FALSE(attacker->isCounterReady);
    EXPECT_EQ(attacker->intendedAnimation, "Atk_Test");
    ASSERT_EQ(attacker->sounds.size(), 1u);
    // Both clips are handed over as choices, so the pick between them is not made by the attack.
    EXPECT_EQ(attacker->sounds[0].choices, (std::vector<engine::AudioClipPtr>{woosh, woosh2}));
    EXPECT_FLOAT_EQ(attacker->sounds[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(attacker->sounds[0].pitch, 1.2f);
    // The 7 is the staminaCost set above. The 3 is not set by this test; it is what the attack
    // passes along by itself.
    EXPECT_EQ(attacker->staminaReductions, (std::vector<std::pair<float, float>>{{7.0f, 3.0f}}));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(attack->ToString(), "GenericAttackState");
}

TEST_F(GenericAttackStateTest, ASingleCheckLandsOnceOnTheFirstFrameAtOrAfterItsHitFrame) {
    Brawler* attacker = MakeBrawler("Attacker", 0);
    // The target covers 9 to 19 and the blow reaches x 10, so it is in reach from the start and
    // only the frame number decides when it is struck.
    Brawler* target = MakeBrawler("Target", 14);
    auto attack = Blow();
    attack->Start(*attacker);
    struct Step {
        int frame;
        int checks;
        bool done;
    };
    // Frame 20 is skipped, as a slow frame may skip it.
    const std::vector<Step> steps = {{0, 0, false}, {19, 0, false}, {22, 1, true}, {23, 1, true}, {40, 1, true}};
    // At 19 nothing is due; 22 is the first frame seen at or past 20 and makes the one check; 23
    // and 40 are past it too but add none, because the check is already spent.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.frame);
        attacker->frameNumber = step.frame;
        attack->Update(*attacker);
        EXPECT_EQ(attack->attackChecksPerformed, step.checks);
        EXPECT_EQ(attack->IsDone(*attacker), step.done);
    }
    EXPECT_EQ(target->hitsTaken.size(), 1u);
    EXPECT_EQ(attack->attackState, AttackState::HIT);

    // A new activation checks again.
    attack->Start(*attacker);
    // Past the hit frame again, so the second hit can only come from Start having made the check
    // available once more.
    attacker->frameNumber = 25;
    attack->Update(*attacker);
    EXPECT_EQ(target->hitsTaken.size(), 2u);
}

TEST_F(GenericAttackStateTest, AContinuousAttackChecksEveryFrameUntilItHitsAndIsDoneThen) {
    Brawler* attacker = MakeBrawler("Attacker", 0);
    // At 40 the target's near edge is at 35, far from the blow's limit of 10, so the first checks
    // miss.
    Brawler* target = MakeBrawler("Target", 40);
    auto attack = Blow(Connection::CHECK_CONTINUOUSLY);
    attack->Start(*attacker);
    attacker->frameNumber = 19;
    attack->Update(*attacker);
    EXPECT_EQ(attack->attackChecksPerformed, 0);
    // Frames 20, 21 and 22 each make a check of their own, which gives the count of 3. A miss
    // leaves a continuous attack unfinished.
    for (int frame = 20; frame < 23; ++frame) {
        attacker->frameNumber = frame;
        attack->Update(*attacker);
        EXPECT_EQ(attack->attackState, AttackState::CHECKED_NOT_HIT);
        EXPECT_FALSE(attack->IsDone(*attacker));
    }
    EXPECT_EQ(attack->attackChecksPerformed, 3);

    // The attacker stays on frame 22 and no engine frame is run, so the next check has to see the
    // new position at once.
    target->transform().SetPosition({14, 0, 0});
    attack->Update(*attacker);
    EXPECT_EQ(attack->attackState, AttackState::HIT);
    EXPECT_TRUE(attack->IsDone(*attacker));
    attack->Update(*attacker);
    attack->Update(*attacker);
    // The fourth check hit, and the two updates after it add nothing. Without that stop one swing
    // would wound the target on every frame.
    EXPECT_EQ(attack->attackChecksPerformed, 4);
    EXPECT_EQ(target->hitsTaken.size(), 1u);
}

// The targetX is the middle of the target's body, so its near edge lies 5 closer to the attacker.
struct ReachCase {
    std::string name;
    float targetX;
    bool attackerFacesRight;
    float range;
    bool struck;
};

// The circle reaches 2 around the point of impact. With range 3 it covers 6 to 10: a target at
// 14.9 has its edge at 9.9 and is struck, one at 15.1 has it at 10.1 and is missed. With range 0
// the circle covers 3 to 7, so the limit lies between 11.9 and 12.1.
TEST_F(GenericAttackStateTest, TheBlowStrikesWhatTouchesTheCircleAroundThePointOfImpactInFront) {
    const std::vector<ReachCase> cases = {
        {"within reach in front", 14.9f, true, 3, true},
        {"just beyond reach", 15.1f, true, 3, false},
        {"facing left, in front", -14.9f, false, 3, true},
        {"facing left, behind", 14, false, 3, false},
        {"a longer reach", 20, true, 9, true},
        {"no reach at all: only what touches the body's edge", 11.9f, true, 0, true},
        {"no reach at all, a step away", 12.1f, true, 0, false},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.name);
        Brawler* attacker = MakeBrawler("Attacker", 0, c.attackerFacesRight);
        Brawler* target = MakeBrawler("Target", c.targetX);
        auto attack = Blow();
        attack->range = c.range;
        const engine::Vec3 impact = attack->CalculateHitPosition(*attacker, c.range);
        // Half a body's width plus the range, mirrored when facing left: 8 for range 3, 14 for
        // range 9, and 5 for range 0.
        EXPECT_FLOAT_EQ(impact.x, (5 + c.range) * (c.attackerFacesRight ? 1 : -1));
        Strike(*attack, *attacker);
        EXPECT_EQ(target->hitsTaken.size(), c.struck ? 1u : 0u);
        EXPECT_EQ(attack->attackState, c.struck ? AttackState::HIT : AttackState::CHECKED_NOT_HIT);
        scene.Destroy(&attacker->object());
        scene.Destroy(&target->object());
        // The next row puts new fighters near the same spots, where a leftover body could be
        // struck as well.
        RunFrames(1);
    }
}

TEST_F(GenericAttackStateTest, TheDeadAndTheAttackerItselfAreNeverStruck) {
    Brawler* attacker = MakeBrawler("Attacker", 0);
    Brawler* fallen = MakeBrawler("Fallen", 2);
    // The point of impact is at 5 - 3 = 2, right where this fighter stands, so nothing but isDead
    // keeps it from being struck.
    fallen->isDead = true;
    auto attack = Blow();
    // The point of impact lies inside the attacker's own body.
    attack->range = -3;
    // Starts empty, so the comparison at the end also fails if the hook was never called.
    std::optional<AttackState> afterCheck;
    attack->doAfterCheckHit = [&](Brawler&, Brawler* targetHit, AttackState state, int, bool) {
        // After a miss the hook still runs but gets a null target, so a hook has to test the
        // pointer before using it.
        EXPECT_EQ(targetHit, nullptr);
        afterCheck = state;
    };
    Strike(*attack, *attacker);
    EXPECT_TRUE(attacker->hitsTaken.empty());
    EXPECT_TRUE(fallen->hitsTaken.empty());
    EXPECT_EQ(afterCheck, AttackState::CHECKED_NOT_HIT);
}

// One row gives the target's condition and the effects expected from a blow of 10. Each row
// expects either the hit sound or the block sound, never both.
struct OutcomeCase {
    std::string name;
    float damageFactor;
    bool blocking;
    float knockbackDistance;
    float targetHealth;
    bool hitSound;  // and the stamina-regeneration pause
    bool bleeds;
    bool knockedBack;
    bool blockSound;
};

// The limit is a fifth of the raw damage, here 2 of 10. At factor 0.2 exactly 2 gets through: the
// hit sounds, but there is no blood or knock-back. At 0.21 the 2.1 is above the limit and brings
// both. At 0 the blow counts as blocked even though the target is not blocking.
TEST_F(GenericAttackStateTest, WhatABlowDoesFollowsTheDamageDealt) {
    const std::vector<OutcomeCase> cases = {
        {"a clean hit", 1, false, 0.15f, 100, true, true, true, false},
        {"exactly a fifth gets through", 0.2f, false, 0.15f, 100, true, false, false, false},
        {"a little more than a fifth", 0.21f, false, 0.15f, 100, true, true, true, false},
        {"held by the block", 1, true, 0.15f, 100, false, false, false, true},
        {"nothing gets through", 0, false, 0.15f, 100, false, false, false, true},
        {"a fatal hit knocks nothing back", 1, false, 0.15f, 5, true, true, false, false},
        {"no knock-back strength", 1, false, 0, 100, true, true, false, false},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Brawler* attacker = MakeBrawler("Attacker", 0);
        Brawler* target = MakeBrawler("Target", 14);
        target->damageFactor = c.damageFactor;
        target->blocking = c.blocking;
        // With 5 health left the blow of 10 kills, which rules out the knock-back but not the
        // bleeding.
        target->health = c.targetHealth;
        // Equal powers: neither a clinch nor a counter can come of a block.
        auto attack = Blow();
        attack->staminaDamage = 4;
        attack->knockbackDistance = c.knockbackDistance;
        attack->noStaminaRegenDebuffTime = 1.5f;
        attack->hitSounds = {slap, woosh};
        attack->hitSoundVolume = 0.3f;
        attack->blockSound = thud;
        Strike(*attack, *attacker);

        ASSERT_EQ(target->hitsTaken.size(), 1u);
        EXPECT_EQ(target->hitsTaken[0].damageSource, attacker);
        // The attack hands over its full 10 in every row; the damage factor is applied on the
        // target's side, and the effects follow from what was really dealt.
        EXPECT_FLOAT_EQ(target->hitsTaken[0].rawDamage, 10);
        EXPECT_FLOAT_EQ(target->hitsTaken[0].staminaDamage, 4);
        EXPECT_FALSE(target->hitsTaken[0].ignoreBlock);
        // One blow makes one sound on the target, and the lines below rely on that entry being
        // there.
        ASSERT_EQ(target->sounds.size(), 1u);
        if (c.hitSound) {
            EXPECT_EQ(target->sounds[0].choices, (std::vector<engine::AudioClipPtr>{slap, woosh}));
            EXPECT_FLOAT_EQ(target->sounds[0].volume, 0.3f);
            // The 1.5 is the noStaminaRegenDebuffTime set above; the 8 is not set by this test.
            EXPECT_EQ(target->regenPauses, (std::vector<std::pair<float, float>>{{1.5f, 8.0f}}));
        }
        if (c.blockSound) {
            EXPECT_EQ(target->sounds[0].choices, (std::vector<engine::AudioClipPtr>{thud}));
            // The block sound has a volume of its own, so the hitSoundVolume of 0.3 must not show
            // up here.
            EXPECT_FLOAT_EQ(target->sounds[0].volume, 3);
            EXPECT_FLOAT_EQ(target->sounds[0].pitch, 1);
            EXPECT_TRUE(target->regenPauses.empty());
        }
        ASSERT_EQ(target->bleeds.size(), c.bleeds ? 1u : 0u);
        if (c.bleeds) {
            // Blood appears at the point of impact, x 8, not at the middle of the target at 14.
            EXPECT_FLOAT_EQ(target->bleeds[0].x, 8);
        }
        ASSERT_EQ(target->knockbacks.size(), c.knockedBack ? 1u : 0u);
        if (c.knockedBack) {
            // The x recorded with the knock-back is 0, where the attacker stands, and not the 8 of
            // the point of impact.
            EXPECT_FLOAT_EQ(target->knockbacks[0].first.x, 0);
            EXPECT_FLOAT_EQ(target->knockbacks[0].second, c.knockbackDistance);
        }
        scene.Destroy(&attacker->object());
        scene.Destroy(&target->object());
        RunFrames(1);
    }
}

// The blow covers 6 to 10, while the bodies cover 5 to 15 and 7 to 17, so a single check finds
// both.
TEST_F(GenericAttackStateTest, ABlowThatFindsTwoFightersStrikesBothAndReportsTheLast) {
    Brawler* attacker = MakeBrawler("Attacker", 0);
    Brawler* near = MakeBrawler("Near", 10);
    Brawler* far = MakeBrawler("Far", 12);
    // Only one of the two blocks, which makes the reported blocking flag show which fighter it was
    // taken from.
    near->blocking = true;
    auto attack = Blow();
    Brawler* reported = nullptr;
    bool reportedBlocking = false;
    int reports = 0;
    attack->doAfterCheckHit = [&](Brawler&, Brawler* targetHit, AttackState state, int checks, bool wasBlocking) {
        reported = targetHit;
        reportedBlocking = wasBlocking;
        EXPECT_EQ(state, AttackState::HIT);
        // The count is of checks, not of fighters hit, and the hook runs once for the whole check.
        EXPECT_EQ(checks, 1);
        ++reports;
    };
    Strike(*attack, *attacker);
    EXPECT_EQ(near->hitsTaken.size(), 1u);
    EXPECT_EQ(far->hitsTaken.size(), 1u);
    EXPECT_EQ(reports, 1);
    // The order in which the two are found is not fixed, so either may be the last. What must hold
    // is that the target and the blocking flag belong to the same fighter.
    ASSERT_TRUE(reported == near || reported == far);
    EXPECT_EQ(reportedBlocking, reported->blocking);
}

// Powers are kept as text and parsed as decimals, so values such as 199.99 stay exact and numbers
// beyond the integer types fit.
struct PowerCase {
    std::string source;
    std::string target;
    PowerDifference expected;
};

// The bands go by source against target: from 2 times up is OVERWHELMING, from 1.25 up STRONGER,
// from 0.75 up EQUAL, and below that WEAKER, each lower limit included. Against a target of 0 any
// source reaches twice the target, even 0 itself. The power in the last row is 2^95; its double is
// one more than the largest 96-bit number, so the maximum falls just short of OVERWHELMING.
TEST_F(GenericAttackStateTest, PowerDifferenceBands) {
    const std::string max = engine::Decimal::MaxValue.ToString();
    const std::vector<PowerCase> cases = {
        {"200", "100", PowerDifference::OVERWHELMING},
        {"199.99", "100", PowerDifference::STRONGER},
        {"125", "100", PowerDifference::STRONGER},
        {"124.99", "100", PowerDifference::EQUAL},
        {"75", "100", PowerDifference::EQUAL},
        {"74.99", "100", PowerDifference::WEAKER},
        {"0", "0", PowerDifference::OVERWHELMING},
        {"1", "0", PowerDifference::OVERWHELMING},
        // No multiple of a power this large fits in a decimal; the bands hold all the same.
        {max, max, PowerDifference::EQUAL},
        {"1", max, PowerDifference::WEAKER},
        {max, "39614081257132168796771975168", PowerDifference::STRONGER},
    };
    for (const PowerCase& c : cases) {
        SCOPED_TRACE(c.source + " against " + c.target);
        EXPECT_EQ(Attack::GetPowerDifference(engine::Decimal::Parse(c.source), engine::Decimal::Parse(c.target)),
                  c.expected);
    }
}

// The last two fields are the expected shares of blows that end in a clinch or give the target a
// counter.
struct ClashCase {
    std::string name;
    int attackerPower;  // the target's is 100
    bool targetBlocking;
    bool targetAttacking;
    float targetStamina;
    bool ignoreBlock;
    bool ignoreStruggle;
    double struggleRate;
    double counterRate;
};

// Against a target that is itself attacking, the clinch chance falls as the attacker's lead grows:
// 0.40 when weaker, 0.20 when equal, 0.10 when stronger and none when overwhelming. Against a
// block, a stronger blow may clinch and a weaker one may be countered. Ignoring blocks switches
// off both clinch and counter, while ignoring struggles leaves the counter in place.
TEST_F(GenericAttackStateTest, ClinchesAndCountersComeByChanceFromBlocksAndClashes) {
    // A fixed seed gives the same draws on each run, so the measured shares do not vary from run
    // to run.
    engine::Random::Seed(20260);
    const std::vector<ClashCase> cases = {
        {"a weaker blow on a block may give a counter", 50, true, false, 100, false, false, 0, 0.20},
        {"a stronger blow on a block that can take it may clinch", 150, true, false, 100, false, false, 0.10, 0},
        {"a stronger blow the block cannot take does not clinch", 150, true, false, 5, false, false, 0, 0},
        {"an equal blow on a block", 100, true, false, 100, false, false, 0, 0},
        {"an overwhelming blow on a block", 200, true, false, 100, false, false, 0, 0},
        {"a stronger blow clashing", 150, false, true, 100, false, false, 0.10, 0},
        {"an equal blow clashing", 100, false, true, 100, false, false, 0.20, 0},
        {"a weaker blow clashing", 50, false, true, 100, false, false, 0.40, 0},
        {"an overwhelming blow never clashes", 200, false, true, 100, false, false, 0, 0},
        {"a plain hit", 100, false, false, 100, false, false, 0, 0},
        {"a blow that ignores blocks: no counter", 50, true, false, 100, true, false, 0, 0},
        {"a blow that ignores blocks: no clash", 50, false, true, 100, true, false, 0, 0},
        {"a blow that never clinches still lets the block counter", 50, true, false, 100, false, true, 0, 0.20},
        {"a blow that never clinches does not clash", 50, false, true, 100, false, true, 0, 0},
    };
    // For the largest rate, 0.40, the spread over 2000 draws is about 0.011, so the tolerance of
    // 0.03 leaves room for chance and still tells 0.10, 0.20 and 0.40 apart.
    constexpr int TRIALS = 2000;
    for (const ClashCase& c : cases) {
        SCOPED_TRACE(c.name);
        Brawler* attacker = MakeBrawler("Attacker", 0);
        Brawler* target = MakeBrawler("Target", 14);
        attacker->powerLevel = c.attackerPower;
        target->blocking = c.targetBlocking;
        target->inStruggleEnabledAttack = c.targetAttacking;
        // A stamina of 5 against a blow of 10 is the row where the block cannot take it; the other
        // rows leave plenty.
        target->stamina = c.targetStamina;
        auto attack = Blow();
        attack->ignoreBlock = c.ignoreBlock;
        attack->ignoreStruggle = c.ignoreStruggle;
        int clinches = 0;
        for (int i = 0; i < TRIALS; ++i) {
            // Needed before each draw: 2000 blows would otherwise kill the target, and a dead
            // fighter is not struck. It also makes the list sizes below speak of one blow only.
            Revive(*target);
            Strike(*attack, *attacker);
            const bool clinched = !target->clinches.empty();
            clinches += clinched ? 1 : 0;
            // A clinch takes the place of the blow.
            EXPECT_EQ(target->hitsTaken.size(), clinched ? 0u : 1u);
            if (!target->hitsTaken.empty()) {
                EXPECT_EQ(target->hitsTaken[0].ignoreBlock, c.ignoreBlock);
            }
            if (clinched) {
                EXPECT_TRUE(target->isStruggleReady);
                EXPECT_TRUE(attacker->isStruggleReady);
            }
        }
        // Neither fighter is the player here, so the clinch is opened by the target and recorded
        // on its side alone.
        EXPECT_TRUE(attacker->clinches.empty());
        EXPECT_NEAR(static_cast<double>(clinches) / TRIALS, c.struggleRate, 0.03);
        EXPECT_NEAR(static_cast<double>(target->counters) / TRIALS, c.counterRate, 0.03);
        scene.Destroy(&attacker->object());
        scene.Destroy(&target->object());
        RunFrames(1);
    }
}

// In a clash the struck fighter normally opens the clinch. When the attacker is the player the
// roles are swapped, so that the clinch is recorded on the player.
TEST_F(GenericAttackStateTest, AClashOfThePlayersBlowOpensTheClinchWithThePlayerFirst) {
    engine::Random::Seed(7);
    Brawler* player = MakePlayer("Player", 0);
    Brawler* enemy = MakeBrawler("Enemy", 14);
    enemy->inStruggleEnabledAttack = true;
    // Half the enemy's 100 makes the blow WEAKER, the band with the highest clinch chance, 0.40.
    player->powerLevel = 50;
    auto attack = Blow();
    // Stops at the first clinch. At 0.40 a draw, 100 draws without one are practically impossible.
    for (int i = 0; i < 100 && player->clinches.empty(); ++i) {
        Revive(*enemy);
        Strike(*attack, *player);
    }
    ASSERT_EQ(player->clinches.size(), 1u);
    EXPECT_EQ(player->clinches[0].opponent.get(), enemy);
    EXPECT_TRUE(enemy->clinches.empty());
}

struct LimitCase {
    std::string name;
    bool playerExists;
    int prestiges;
    int basePower;
    int limit;
};

// The limit is 5 only when a player exists, has never prestiged and has a base power below 3;
// failing any one of these gives 3.
TEST_F(GenericAttackStateTest, AClinchLastsLongerForANewPlayerAndEndsForBothSides) {
    const std::vector<LimitCase> cases = {
        {"a new, weak player", true, 0, 2, 5},
        {"a new player at base power 3", true, 0, 3, 3},
        {"a player who prestiged", true, 1, 2, 3},
        {"no player", false, 0, 2, 3},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Brawler* first = MakeBrawler("First", 0);
        Brawler* second = MakeBrawler("Second", 14);
        // Makes an ordinary brawler count as the player for this row; in the last row the instance
        // stays null.
        if (c.playerExists) Brawler::instance = first;
        first->prestiges = c.prestiges;
        first->basePowerLevel = c.basePower;
        // The attack is a temporary and is gone after this statement, while onFinish is called
        // later, so the callback must not depend on the attack object.
        Attack().StartStruggle(*first, *second);
        EXPECT_TRUE(first->isStruggleReady);
        EXPECT_TRUE(second->isStruggleReady);
        ASSERT_EQ(first->clinches.size(), 1u);
        EXPECT_EQ(first->clinches[0].maxSeconds, c.limit);
        EXPECT_EQ(first->clinches[0].opponent.get(), second);

        // The result is given from the first fighter's side; the second is told the opposite.
        first->clinches[0].onFinish(true, 80);
        EXPECT_EQ(first->struggleResults, std::vector<bool>{true});
        EXPECT_EQ(second->struggleResults, std::vector<bool>{false});
        // Cleared before the fighters are destroyed, so that the instance never points at a
        // fighter that is gone and the row without a player really has none.
        Brawler::instance = nullptr;
        scene.Destroy(&first->object());
        scene.Destroy(&second->object());
        RunFrames(1);
    }
}

TEST_F(GenericAttackStateTest, AClinchThatEndsAfterAFighterIsGoneEndsForTheOtherAlone) {
    Brawler* player = MakePlayer("Player", 0);
    Brawler* enemy = MakeBrawler("Enemy", 14);
    Attack().StartStruggle(*player, *enemy);
    ASSERT_EQ(player->clinches.size(), 1u);
    StruggleMeter::OnFinish onFinish = player->clinches[0].onFinish;
    scene.Destroy(&enemy->object());
    RunFrames(1);
    // The enemy no longer exists at this point, so the callback has to check each fighter before
    // telling it the result. The player still gets its own.
    onFinish(false, 10);
    EXPECT_EQ(player->struggleResults, std::vector<bool>{false});
}

// A pointer to member names the field of Voice, so the row does not need the attacker's voice to
// exist yet.
struct ShoutCase {
    Attack::HaSoundType type;
    const Voice::Sound Voice::*sound;  // none for NONE
};

TEST_F(GenericAttackStateTest, TheFirstCheckShoutsTheVoiceSoundOfTheAttacksSize) {
    const std::vector<ShoutCase> cases = {
        {Attack::HaSoundType::NONE, nullptr},
        {Attack::HaSoundType::TINY, &Voice::tinyHa},
        {Attack::HaSoundType::MEDIUM, &Voice::mediumHa},
        {Attack::HaSoundType::BIG, &Voice::bigHa},
        {Attack::HaSoundType::HUGE, &Voice::hugeHa},
    };
    Brawler* attacker = MakeBrawler("Attacker", 0);
    for (const ShoutCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The attacker is shared by all rows, so sounds from the row before have to go.
        attacker->voiceSounds.clear();
        auto attack = Blow(Connection::CHECK_CONTINUOUSLY);
        attack->haSoundType = c.type;
        attack->Start(*attacker);
        attacker->frameNumber = 20;
        // Three checks (nobody is in reach), one shout.
        for (int i = 0; i < 3; ++i) attack->Update(*attacker);
        EXPECT_EQ(attack->attackChecksPerformed, 3);
        if (c.sound) {
            // Compares addresses inside the attacker's own voice: an equal sound stored elsewhere
            // would not pass.
            EXPECT_EQ(attacker->voiceSounds, std::vector<const Voice::Sound*>{&(attacker->voice.*(c.sound))});
        } else {
            EXPECT_TRUE(attacker->voiceSounds.empty());
        }
    }
}

TEST_F(GenericAttackStateTest, WithAttackShoutsSwitchedOffTheBlowLandsSilently) {
    // The switch silences the voice only; the check itself still runs and the target is struck as
    // usual.
    haSounds = false;
    Brawler* attacker = MakeBrawler("Attacker", 0);
    Brawler* target = MakeBrawler("Target", 14);
    auto attack = Blow();
    attack->haSoundType = Attack::HaSoundType::BIG;
    Strike(*attack, *attacker);
    EXPECT_TRUE(attacker->voiceSounds.empty());
    EXPECT_EQ(target->hitsTaken.size(), 1u);
}

struct StepCase {
    std::string name;
    Connection connection;
    bool onlyMoveWhenInCombat;
    bool inCombat;
    bool facingRight;
    bool moves;
};

// A single check moves the whole moveDistance at once, while a continuous one treats it as a speed
// and moves 3.5 times the frame's time. Nobody stands in reach, so the step does not depend on a
// hit.
TEST_F(GenericAttackStateTest, EachCheckStepsForwardAsFarAsTheAttackAllows) {
    // Gives deltaTime a value above 0, without which the continuous step would be 0 and its
    // direction could not be seen.
    RunFrames(1);
    const float frame = engine::Time::deltaTime();
    ASSERT_GT(frame, 0);
    const std::vector<StepCase> cases = {
        {"a single check steps its distance", Connection::CHECK_ONCE, false, false, true, true},
        {"facing left it steps left", Connection::CHECK_ONCE, false, false, false, true},
        {"a combat-only step outside a combat stage", Connection::CHECK_ONCE, true, false, true, false},
        {"a combat-only step in a combat stage", Connection::CHECK_ONCE, true, true, true, true},
        {"a continuous check steps by the frame's time", Connection::CHECK_CONTINUOUSLY, true, false, false, true},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        inCombat = c.inCombat;
        Brawler* attacker = MakeBrawler("Attacker", 0, c.facingRight);
        auto attack = Blow(c.connection);
        attack->moveDistance = 3.5f;
        // The last row sets this outside a combat stage and still expects a step: the restriction
        // holds back single checks, not continuous ones.
        attack->onlyMoveWhenInCombat = c.onlyMoveWhenInCombat;
        Strike(*attack, *attacker);
        const float sign = c.facingRight ? 1.0f : -1.0f;
        const float expected = c.connection == Connection::CHECK_ONCE ? 3.5f * sign : 3.5f * sign * frame;
        if (c.moves) {
            EXPECT_EQ(attacker->moves, std::vector<float>{expected});
        } else {
            EXPECT_TRUE(attacker->moves.empty());
        }
        scene.Destroy(&attacker->object());
        RunFrames(1);
    }
}

struct SingleBlowCase {
    std::string name;
    float targetHealth;
    float damage;
    std::string animation;
    bool targetIsEnemy;
    bool alreadyAttained;
    bool playerExists;
    bool awarded;
};

// The award needs all of it together: a player, an enemy at full health, the Atk_Punch1 animation,
// a fatal blow and an achievement not yet attained. Each later row breaks one condition. With 100
// health, 150 damage kills and 50 does not, while 99 health is no longer full.
TEST_F(GenericAttackStateTest, KillingAnEnemyFromFullHealthWithOneJabIsASingleBlow) {
    const std::vector<SingleBlowCase> cases = {
        {"one jab from full health", 100, 150, "Atk_Punch1", true, false, true, true},
        {"the enemy was hurt before", 99, 150, "Atk_Punch1", true, false, true, false},
        {"the enemy survives", 100, 50, "Atk_Punch1", true, false, true, false},
        {"another move", 100, 150, "Atk_Punch2", true, false, true, false},
        {"the target is no enemy", 100, 150, "Atk_Punch1", false, false, true, false},
        {"already attained", 100, 150, "Atk_Punch1", true, true, true, false},
        {"no player", 100, 150, "Atk_Punch1", true, false, false, false},
    };
    for (const SingleBlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and outlives a row, so an earlier award would be counted
        // again.
        achievementsAdded.clear();
        Brawler* attacker = MakeBrawler("Attacker", 0);
        if (c.playerExists) Brawler::instance = attacker;
        if (c.alreadyAttained) attacker->achievements.attained.insert(Player::Achievement::SINGLE_BLOW);
        Brawler* target = MakeBrawler("Target", 14);
        target->health = c.targetHealth;
        target->enemy = c.targetIsEnemy;
        auto attack = Blow();
        attack->animation = c.animation;
        attack->damage = c.damage;
        Strike(*attack, *attacker);
        EXPECT_EQ(achievementsAdded,
                  c.awarded ? std::vector<Player::Achievement>{Player::Achievement::SINGLE_BLOW} : std::vector<Player::Achievement>{});
        Brawler::instance = nullptr;
        scene.Destroy(&attacker->object());
        scene.Destroy(&target->object());
        RunFrames(1);
    }
}

// The digits are the AttackState values: 0 before a check and 2 after a hit.
TEST_F(GenericAttackStateTest, HooksSeeTheAttacksProgress) {
    Brawler* attacker = MakeBrawler("Attacker", 0);
    MakeBrawler("Target", 14);
    auto attack = Blow();
    std::vector<std::string> calls;
    auto name = [](AttackState s) { return std::to_string(static_cast<int>(s)); };
    attack->doPerform = [&](Brawler&, AttackState s) { calls.push_back("perform " + name(s)); };
    attack->doFixedPerform = [&](Brawler&, AttackState s) { calls.push_back("fixed " + name(s)); };
    attack->doCleanUp = [&](Brawler&, AttackState s) { calls.push_back("cleanup " + name(s)); };
    // Checks from the very first frame whatever the body shows, but only while nothing was hit.
    attack->customShouldCheckHit = [&](Brawler&, AttackState s) { return s != AttackState::HIT; };
    attack->doAfterCheckHit = [&](Brawler&, Brawler*, AttackState s, int checks, bool) {
        calls.push_back("after " + name(s) + " " + std::to_string(checks));
    };

    attack->Start(*attacker);
    attacker->frameNumber = 0;
    attack->FixedUpdate(*attacker);
    attack->Update(*attacker);
    attack->Update(*attacker);
    attack->FixedUpdate(*attacker);
    attack->CleanUp(*attacker);
    // In the first Update the perform hook runs before the check and still sees 0, then the check
    // reports 2 with a count of 1. The second Update sees 2, and as the condition now refuses, no
    // second report follows.
    EXPECT_EQ(calls, (std::vector<std::string>{"fixed 0", "perform 0", "after 2 1", "perform 2", "fixed 2",
                                               "cleanup 2"}));
}

struct ShadowboxCase {
    std::string name;
    bool attackerIsPlayer;
    bool inCombat;
    bool hitSomebody;
    bool shadowboxes;
};

// Three things are needed: the attacker is the player, nobody was hit, and no combat stage is
// running.
TEST_F(GenericAttackStateTest, ThePlayersMissOutsideACombatStageIsShadowboxing) {
    const std::vector<ShadowboxCase> cases = {
        {"the player misses outside a stage", true, false, false, true},
        {"the player hits somebody", true, false, true, false},
        {"the player misses in a stage", true, true, false, false},
        {"somebody else misses", false, false, false, false},
    };
    for (const ShadowboxCase& c : cases) {
        SCOPED_TRACE(c.name);
        inCombat = c.inCombat;
        Brawler* player = MakePlayer("Player", 0);
        Brawler* other = MakeBrawler("Other", 30);
        // A null target stands for a miss. The function is static, so no attack has to be built or
        // started.
        Attack::CheckShadowboxing(c.attackerIsPlayer ? *player : *other, c.hitSomebody ? other : nullptr);
        EXPECT_EQ(player->shadowboxes, c.shadowboxes ? 1 : 0);
        EXPECT_EQ(other->shadowboxes, 0);
        scene.Destroy(&player->object());
        scene.Destroy(&other->object());
        RunFrames(1);
    }
}

}  // namespace
