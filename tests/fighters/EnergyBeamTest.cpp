// Beams and waves: charge and fire, growth, holding and pushing a fighter, damage ticks, clashes by
// priority, range, explosion, the owner's pause, achievements and the wave's charge sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "fighters/EnergyWaveCharge.h"
#include "tests/fighters/EnergyFixture.h"

namespace energytest {
namespace {

using engine::Decimal;

// Two fighters stand 30 units apart and face each other, the shooter at 0 facing right. Hits are
// kept as two lists of equal length, the health after the hit and its time, so the same index
// means the same hit.
class EnergyBeamTest : public EnergyTest {
protected:
    EnergyBeamTest() {
        shooter = MakeFighter("Shooter", 0, 1);
        target = MakeFighter("Target", 30, -1);
    }
    // The tests keep the result in an engine::Ref, which reads as empty once the beam is
    // destroyed; that is how they see that a beam has ended.
    EnergyBeam* Spawn(Character& owner, bool wave) {
        CloseBuild();
        return wave ? EnergyBeam::SpawnWave(owner) : EnergyBeam::SpawnBeam(owner);
    }
    // Health after each hit the target takes.
    void RecordHits(Character& fighter) {
        // The listener stays on the fighter until his list is cleared. Recording the same fighter
        // again without that would enter each hit twice.
        fighter.onHitListeners.Add([this, &fighter](bool, bool) {
            healthAfterHits.push_back(fighter.health);
            hitTimes.push_back(Now());
        });
    }
    static float EndX(const EnergyBeam& beam) { return beam.end->transform().position().x; }

    Fighter* shooter = nullptr;
    Fighter* target = nullptr;
    std::vector<float> healthAfterHits;
    std::vector<float> hitTimes;
};

// The stages are walked in order: charging on the owner's anchor, a finished charge that still
// waits for the pre-fire delay, then flight. finishedChargeTime is not above zero until the charge
// ends, and firedTime then lies later by more than the delay, so the two times tell the stages
// apart.
TEST_F(EnergyBeamTest, ChargesAtTheAnchorThenFiresOneUnitBackAndGrowsAtItsSpeed) {
    RunFrames(1);
    shooter->voice.mediumHa.variants = {engine::MakeAudioClip("ha", 1)};
    EnergyBeam* beam = Spawn(*shooter, false);
    ASSERT_NE(beam, nullptr);
    const engine::Ref<EnergyBeam> ref(beam);
    RunFrames(1);
    EXPECT_EQ(&beam->transform().parent()->object(), shooter->beamAnchor.get());
    EXPECT_TRUE(beam->charge->object().activeSelf());
    EXPECT_FALSE(beam->end->object().activeSelf());
    EXPECT_FALSE(beam->explosion->object().activeSelf());
    EXPECT_EQ(shooter->intendedAnimation, "Charge_Beam");
    ASSERT_EQ(shooter->haaaText->characters.size(), 1u) << "the charge shout is one entry";
    EXPECT_NE(shooter->haaaText->characters.front().find("Kaaa..."), std::string::npos);
    EXPECT_EQ(beam->haTextColor, "#0AC8FF");
    EXPECT_FLOAT_EQ(beam->maxRange, ViewWidth() * 1.8f) << "an enemy's beam flies 1.8 view widths";

    ASSERT_TRUE(RunUntil([&] { return beam->finishedChargeTime > 0; }));
    const float charged = beam->finishedChargeTime;
    EXPECT_FALSE(beam->HasFired()) << "the pre-fire delay comes first";
    EXPECT_FALSE(beam->beamChargeAnimators.front()->enabled()) << "the last charge frame stays";

    ASSERT_TRUE(RunUntil([&] { return beam->HasFired(); }));
    EXPECT_GT(beam->firedTime, charged + beam->preFireDelay);
    EXPECT_EQ(shooter->intendedAnimation, "Fire_Beam");
    EXPECT_FALSE(beam->charge->object().activeSelf());
    EXPECT_TRUE(beam->start->object().activeSelf());
    EXPECT_FLOAT_EQ(beam->transform().position().x, 2) << "the fire anchor at 3, one unit back";
    EXPECT_GE(beam->middle->transform().localScale().x, 0) << "a ray shorter than its sprite is not mirrored";

    const float startEnd = EndX(*beam);
    const float from = Now();
    RunFrames(6);
    EXPECT_NEAR(EndX(*beam) - startEnd, EnergyBeam::BEAM.speed * (Now() - from), 0.01f);
    const float length = EndX(*beam) - beam->start->transform().position().x;
    // The middle piece sits halfway between start and end and is stretched to the length that
    // remains after 6 units: a ray of 12 gives a scale of 1, one of 18 a scale of 2. Below 6 the
    // formula would turn negative, so the length is checked before it is used.
    EXPECT_NEAR(beam->middle->transform().position().x, beam->start->transform().position().x + length / 2, 1e-3);
    ASSERT_GT(length, 6);
    EXPECT_NEAR(beam->middle->transform().localScale().x, (length - 6) / 6, 1e-3);
}

// Damage is worked out from the health left after each hit: a beam takes 10000 to 9995 and then to
// 9965, so 5 and 30. A wave has four ticks of 8 before its last of 35. The last entry is the
// explosion's tick, and the gap before it must also exceed 0.1 s.
TEST_F(EnergyBeamTest, DamageTicksComeAtOnceThenEveryTenthOfASecondAndEndInTheExplosionTick) {
    struct Case {
        bool wave;
        std::vector<float> damages;
    };
    const Case cases[] = {{false, {5, 30}}, {true, {8, 8, 8, 8, 35}}};
    RunFrames(1);
    // Plenty of health, so the hits leave the target's stamina (and so the damage formula) alone.
    target->maxHealth = 10000;
    for (const Case& c : cases) {
        healthAfterHits.clear();
        hitTimes.clear();
        target->health = 10000;
        target->transform().SetPosition({30, 0, 0});
        RecordHits(*target);
        const engine::Ref<EnergyBeam> beam(Spawn(*shooter, c.wave));
        ASSERT_TRUE(RunUntil([&] { return !beam; }));
        std::vector<float> damages;
        float before = 10000;
        for (float h : healthAfterHits) {
            damages.push_back(before - h);
            before = h;
        }
        ASSERT_EQ(damages.size(), c.damages.size()) << (c.wave ? "wave" : "beam");
        for (std::size_t i = 0; i < damages.size(); ++i) EXPECT_NEAR(damages[i], c.damages[i], 1e-3) << i;
        for (std::size_t i = 1; i < hitTimes.size(); ++i) EXPECT_GT(hitTimes[i] - hitTimes[i - 1], 0.1f);
        EXPECT_EQ(CountExplosions(), 0) << "a beam's explosion is its own piece, not a blast's";
        target->onHitListeners.Clear();
        RunSeconds(1);
    }
}

// Once the first hit has landed, the target and the beam's end must move by the same distance:
// holding speed times elapsed time times the row's factor. A blocking target is pushed a quarter
// as far, and one without knockback holds the end where it is.
TEST_F(EnergyBeamTest, AHeldFighterIsPushedBackAtTheHoldingSpeedAQuarterWhenBlockingAndNotWithoutKnockback) {
    struct Case {
        const char* state;
        bool knockback;
        float factor;
    };
    const Case cases[] = {{"IdleState", true, 1}, {"Block", true, 0.25f}, {"IdleState", false, 0}};
    RunFrames(1);
    for (const Case& c : cases) {
        target->state = c.state;
        target->knockback = c.knockback;
        target->health = 100;
        target->stamina = 100;
        target->transform().SetPosition({30, 0, 0});
        const engine::Ref<EnergyBeam> beam(Spawn(*shooter, true));
        ASSERT_TRUE(RunUntil([&] { return beam->hits > 0; }));
        const float x = target->transform().position().x;
        const float end = EndX(*beam);
        const float from = Now();
        RunFrames(6);
        ASSERT_TRUE(beam) << c.state;
        const float expected = EnergyBeam::WAVE.speedWhileHitting * (Now() - from) * c.factor;
        EXPECT_NEAR(target->transform().position().x - x, expected, 0.01f) << c.state << " " << c.knockback;
        EXPECT_NEAR(EndX(*beam) - end, expected, 0.01f) << "the end stays at the target";
        // The wave is ended by hand and given two frames to go, so it cannot push or hurt the
        // target in the next row.
        beam->Explode();
        RunFrames(2);
    }
}

// Equal kinds destroy each other, and a wave goes on through a beam whichever side it comes from.
TEST_F(EnergyBeamTest, ClashesGoByPriority) {
    struct Case {
        bool leftWave, rightWave;
        bool leftGoesOn, rightGoesOn;
    };
    const Case cases[] = {
        {false, false, false, false},
        {false, true, false, true},
        {true, false, true, false},
        {true, true, false, false},
    };
    RunFrames(1);
    // The beams meet between the fighters, within both ranges.
    target->transform().SetPosition({80, 0, 0});
    for (const Case& c : cases) {
        const engine::Ref<EnergyBeam> left(Spawn(*shooter, c.leftWave));
        const engine::Ref<EnergyBeam> right(Spawn(*target, c.rightWave));
        // Both fire in the same frame: the quicker one waits as long as the slower one charges.
        const auto chargeTime = [](const EnergyBeam& b) {
            return (b.IsWave() ? EnergyTemplates::WAVE_CHARGE_CLIP_LENGTH : EnergyTemplates::CHARGE_CLIP_LENGTH) +
                   b.preFireDelay;
        };
        // The slowest time is taken before either delay changes. With total charge times of, say,
        // 1 and 1.5 s, the quicker beam's delay grows by 0.5 and the other's by 0, and both then
        // fire together.
        const float slowest = std::max(chargeTime(*left), chargeTime(*right));
        left->preFireDelay += slowest - chargeTime(*left);
        right->preFireDelay += slowest - chargeTime(*right);
        ASSERT_TRUE(RunUntil([&] { return left->HasFired() && right->HasFired(); }));
        ASSERT_TRUE(RunUntil([&] { return !left || !right; }));
        // One more frame lets a beam that loses at the same time go too, so that a pair of equals
        // is not read as having a winner.
        RunFrames(1);
        EXPECT_EQ(static_cast<bool>(left), c.leftGoesOn) << c.leftWave << " vs " << c.rightWave;
        EXPECT_EQ(static_cast<bool>(right), c.rightGoesOn) << c.leftWave << " vs " << c.rightWave;
        if (left) left->Explode();
        if (right) right->Explode();
        RunFrames(2);
    }
}

TEST_F(EnergyBeamTest, ABlastIsDestroyedAndTheBeamGoesOnAnythingElseExplodesIt) {
    Player* player = MakeFighter<Player>("Player", -200, 1, "Player");
    RunFrames(1);
    shooter->transform().SetPosition({0, 100, 0});
    // Near enough for the player's short range.
    target->transform().SetPosition({15, 0, 0});
    // A blast of the target's, flying at the player's beam.
    const engine::Ref<EnergyBlast> blast(EnergyBlast::SpawnSmallBlast(*target));
    // The blast hangs still about 4 units in front of the target, near x = 11, so the beam meets
    // it before it meets the target.
    blast->speed = 0;
    const engine::Ref<EnergyBeam> beam(Spawn(*player, false));
    player->transform().SetPosition({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return !blast; }));
    RunFrames(1);
    EXPECT_TRUE(beam) << "the beam goes on";
    EXPECT_EQ(granted, std::vector<Player::Achievement>{Player::Achievement::BEAM_BEATS_BLAST});
    EXPECT_EQ(CountExplosions(), 1) << "the blast shows its small explosion";
    // The beam is ended before it can reach the target, because the last check of the test relies
    // on a target whose health is still at 100.
    beam->Explode();
    player->transform().SetPosition({0, -100, 0});
    shooter->transform().SetPosition({0, 0, 0});
    target->transform().SetPosition({30, 0, 0});
    RunFrames(1);

    // The crate stands halfway between shooter and target. A wave explodes on it, whereas a plain
    // crate like this lets a blast pass.
    Thing("Crate", 15);
    const engine::Ref<EnergyBeam> second(Spawn(*shooter, true));
    ASSERT_TRUE(RunUntil([&] { return !second; }));
    EXPECT_EQ(target->health, 100) << "the crate took the wave";
}

TEST_F(EnergyBeamTest, ThePlayersBeamExplodesAtPointSixViewWidthsAnEnemysAtOnePointEight) {
    Player* player = MakeFighter<Player>("Player", 0, 1, "Player");
    target->transform().SetPosition({5000, 0, 0});
    RunFrames(1);
    for (Character* owner : {static_cast<Character*>(player), static_cast<Character*>(shooter)}) {
        owner->transform().SetPosition({0, 40, 0});
        const engine::Ref<EnergyBeam> beam(Spawn(*owner, false));
        // The end can be read just while the beam exists, so its last position in flight is kept
        // from frame to frame. The owner fires from x = 0, which makes that position the range
        // reached.
        float lastEnd = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (beam && beam->HasFired()) lastEnd = EndX(*beam);
                return !beam;
            },
            10));
        const float range = ViewWidth() * (owner == player ? 0.6f : 1.8f);
        EXPECT_NEAR(lastEnd, range, EnergyBeam::BEAM.speed / 30) << owner->object().name();
        // Both owners fire from the same spot, so the first must leave it or he would stand in the
        // second one's way.
        owner->transform().SetPosition({0, -400, 0});
    }
}

TEST_F(EnergyBeamTest, TheOwnersOwnPartsAndTheBeamsOwnPiecesAreNoObstacle) {
    // A part of the shooter's with a collider of its own, right where the beam leaves.
    engine::Object* arm = Make("Arm", &shooter->transform());
    // The arm's collider covers x from 0.5 to 3.5, so a beam starting at 2 begins inside it. An
    // end past 5 shows that it got out on the far side.
    arm->transform().SetLocalPosition({2, 0, 0});
    arm->AddComponent<engine::BoxCollider2D>()->size = {3, 3};
    RunFrames(1);
    const engine::Ref<EnergyBeam> beam(Spawn(*shooter, false));
    ASSERT_TRUE(RunUntil([&] { return beam->HasFired(); }));
    RunFrames(5);
    ASSERT_TRUE(beam) << "neither the arm nor its own start piece stopped it";
    EXPECT_GT(EndX(*beam), 5);
}

// The wait is measured from finishedChargeTime, and the second spent paused is added to it: with a
// delay of 0.3 s, a beam would fire 1.3 s after its charge ended. The pause stops the charge
// animation as well.
TEST_F(EnergyBeamTest, PausingTheOwnerDuringThePreFireWaitDelaysFiringByThePause) {
    RunFrames(1);
    const engine::Ref<EnergyBeam> beam(Spawn(*shooter, false));
    ASSERT_TRUE(RunUntil([&] { return beam->finishedChargeTime > 0; }));
    const float charged = beam->finishedChargeTime;
    shooter->Pause();
    RunSeconds(1);
    EXPECT_FALSE(beam->HasFired());
    EXPECT_EQ(beam->beamChargeAnimators.front()->speed, 0);
    shooter->Unpause();
    ASSERT_TRUE(RunUntil([&] { return beam->HasFired(); }));
    EXPECT_NEAR(beam->firedTime, charged + 1 + beam->preFireDelay, 0.05f);
}

TEST_F(EnergyBeamTest, ExplodingTwicePlaysTheExplosionOnceAndLeavesThePieceInTheWorld) {
    RunFrames(1);
    const engine::Ref<EnergyBeam> beam(Spawn(*shooter, false));
    RunFrames(1);
    const engine::AudioClipPtr boom = beam->explodeSound;
    ASSERT_TRUE(boom) << "the game's beam carries its explosion's sound";
    EXPECT_TRUE(beam->fireSound) << "and its firing's";
    // Held apart from the beam, because the piece outlives it: exploding detaches it from its
    // parent, so destroying the beam does not take it along, and it goes after its own lifetime.
    const engine::Ref<engine::SpriteRenderer> piece = beam->explosion;
    beam->Explode();
    // The second call must change nothing; the sound is counted on the owner's source, where a
    // repeat would show as two.
    beam->Explode();
    const auto sounding = shooter->audioSource->Sounding();
    EXPECT_EQ(std::count_if(sounding.begin(), sounding.end(), [&](const auto& s) { return s.clip == boom; }), 1);
    RunFrames(1);
    EXPECT_FALSE(beam);
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->transform().parent(), nullptr);
    EXPECT_TRUE(piece->object().activeSelf());
    RunSeconds(EnergyBeam::EXPLOSION_LIFETIME + 0.1);
    EXPECT_FALSE(piece);
}

TEST_F(EnergyBeamTest, WaveKillsGrantTheirAchievements) {
    Player* player = MakeFighter<Player>("Player", 0, 1, "Player");
    struct Case {
        bool playerFires;
        bool wave;
        bool boss;
        double bossPower;
        std::vector<Player::Achievement> granted;
    };
    // The finishing achievement needs three things together: a wave, a boss, and a boss whose
    // power is above 0.95 of the player's. With 100 for the player the border is 95, so 100 counts
    // and 90 does not. Being killed counts for a wave, not for a beam.
    const std::vector<Case> cases = {
        {false, true, false, 100, {Player::Achievement::KILLED_BY_WAVE}},
        {false, false, false, 100, {}},
        {true, true, true, 100, {Player::Achievement::WAVE_FINISHER}},
        {true, true, true, 90, {}},  // not above 0.95 of the player's 100
        {true, true, false, 100, {}},
        {true, false, true, 100, {}},
    };
    RunFrames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.playerFires ? "the player fires" : "the player is hit") + (c.wave ? " a wave" : " a beam") +
                     (c.boss ? " at a boss" : ""));
        granted.clear();
        // A player killed in an earlier case is brought back: his death routine holds him paused.
        player->StopAllRoutines();
        player->Unpause();
        Character* shooting = c.playerFires ? static_cast<Character*>(player) : shooter;
        Character* hit = c.playerFires ? static_cast<Character*>(target) : player;
        // Whoever takes no part stands well out of the way.
        for (Character* f : {static_cast<Character*>(player), static_cast<Character*>(shooter),
                             static_cast<Character*>(target)}) {
            f->transform().SetPosition({0, 500, 0});
        }
        shooting->transform().SetPosition({0, 0, 0});
        // Within the player's short range.
        hit->transform().SetPosition({15, 0, 0});
        // One point of health makes the first tick a kill. isDead is cleared because the same
        // fighters serve in several rows and may have died in an earlier one.
        hit->health = 1;
        hit->isDead = false;
        hit->powerLevel = Decimal(c.bossPower);
        target->boss = c.boss;
        const engine::Ref<EnergyBeam> beam(Spawn(*shooting, c.wave));
        ASSERT_TRUE(RunUntil([&] { return !beam; }));
        // Every tick after the kill asks again; the achievement code drops repeats.
        const std::set<Player::Achievement> got(granted.begin(), granted.end());
        EXPECT_EQ(got, std::set<Player::Achievement>(c.granted.begin(), c.granted.end()))
            << c.playerFires << c.wave << c.boss << c.bossPower;
        hit->transform().SetPosition({0, 300, 0});
        hit->powerLevel = Decimal(100);
        RunSeconds(0.5);
    }
}

TEST_F(EnergyBeamTest, TheWaveChargeSoundPlaysItsThreeClipsAboutAThirdOfASecondApartThenGoes) {
    RunFrames(1);
    const engine::Ref<EnergyBeam> wave(Spawn(*shooter, true));
    EnergyWaveCharge* sound = wave->object().GetComponent<EnergyWaveCharge>();
    ASSERT_NE(sound, nullptr);
    // These clips take the place of the wave's own before a frame has run. At 5 s they are still
    // sounding whenever the test looks, so none is missed between two frames.
    sound->charge1 = engine::MakeAudioClip("c1", 5);
    sound->charge2 = engine::MakeAudioClip("c2", 5);
    sound->charge3 = engine::MakeAudioClip("c3", 5);
    const engine::Ref<EnergyWaveCharge> ref(sound);
    std::vector<std::pair<std::string, float>> heard;
    const engine::AudioSource* source = wave->object().GetComponent<engine::AudioSource>();
    RunUntil(
        [&] {
            for (const auto& s : source->Sounding()) {
                if (std::none_of(heard.begin(), heard.end(), [&](const auto& h) { return h.first == s.clip->name; })) {
                    heard.emplace_back(s.clip->name, Now());
                }
            }
            // The wait ends when the component has gone. If that does not happen within 2 s, the
            // last check fails.
            return !ref;
        },
        2);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].first, "c1");
    EXPECT_EQ(heard[2].first, "c3");
    EXPECT_NEAR(heard[1].second - heard[0].second, 0.3f, 0.05f);
    EXPECT_NEAR(heard[2].second - heard[1].second, 0.3f, 0.05f);
    EXPECT_FALSE(ref) << "the component removed itself";
}

}  // namespace
}  // namespace energytest
