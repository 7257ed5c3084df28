/*
 * Checks the preset attacks of GenericAttackState, first their settings and sounds against tables,
 * then what they do to test fighters. No animation plays: a test sets the fighter's frame number
 * or animation time itself and calls Start, then Update for hits and effects or FixedUpdate for
 * the slide. Results are read from what the fighters, the fixture's counters and the recorded
 * effects have gathered. The fixture fills Prefabs before a preset is made, as the presets' sounds
 * are compared with those very clips. Tests that loop over rows of fighters end each row with
 * Clear, so that the counts start again at zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "kit/TapHandler.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "shell/ScrollingRichText.h"
#include "shell/Shake.h"
#include "statemachine/GenericAttackState.h"
#include "statemachine/StateGraph.h"
#include "statemachine/StateMachine.h"
#include "tests/statemachine/MeleeTestFighters.h"
#include "tests/support/FightServices.h"

namespace {

using meleetest::Brawler;
using Attack = GenericAttackState<Brawler>;
using AttackState = Attack::AttackState;
using Connection = Attack::AttackConnectionType;
using Shout = Attack::HaSoundType;
using Clips = std::vector<engine::AudioClipPtr>;
using Factory = std::function<std::unique_ptr<Attack>()>;

// Holds a factory and not a finished attack, because an attack carries state from its activation
// and each use needs a fresh one.
struct Preset {
    std::string name;
    Factory make;
};

// Every preset, the isMaster forms first.
std::vector<Preset> AllPresets() {
    // The tables of settings and sounds are matched to this list by index, so a preset added here
    // needs a row at the same place in both. Their size and name checks stop the test when the
    // order differs.
    return {
        {"Punch1", [] { return Attack::Punch1(); }},
        {"Punch2", [] { return Attack::Punch2(); }},
        {"Kick", [] { return Attack::Kick(); }},
        {"Overhead", [] { return Attack::Overhead(); }},
        {"CounterKick", [] { return Attack::CounterKick(); }},
        {"GutBlender master", [] { return Attack::GutBlender(true); }},
        {"GutBlender", [] { return Attack::GutBlender(false); }},
        {"SuckerPunch", [] { return Attack::SuckerPunch(); }},
        {"WaveFist1 master", [] { return Attack::WaveFist1(true); }},
        {"WaveFist1", [] { return Attack::WaveFist1(false); }},
        {"WaveFist2 master", [] { return Attack::WaveFist2(true); }},
        {"WaveFist2", [] { return Attack::WaveFist2(false); }},
        {"WaveFist3 master", [] { return Attack::WaveFist3(true); }},
        {"WaveFist3", [] { return Attack::WaveFist3(false); }},
    };
}

// Supplies what the attacks reach for while they run: the fight services, a filled Prefabs and
// effect templates that report each effect they create.
class AttackPresetsTest : public meleetest::MeleeTest {
protected:
    AttackPresetsTest() {
        shake = testsupport::MakeFightServices(scene);

        prefabs = Make("Prefabs")->AddComponent<Prefabs>();
        // Each field gets a clip of its own, since the sound test compares clips by pointer: two
        // fields sharing one clip could be swapped unnoticed. The first entry spells out std::pair
        // because the list's type is deduced from it alone.
        for (auto [clip, name] : {std::pair{&prefabs->wooshSound1, "woosh1"}, {&prefabs->wooshSound2, "woosh2"},
                                  {&prefabs->hitSound1, "hit1"}, {&prefabs->hitSound2, "hit2"},
                                  {&prefabs->hitHardSound1, "hitHard1"}, {&prefabs->hitHardSound2, "hitHard2"},
                                  {&prefabs->blockSound, "block"}, {&prefabs->gutBlenderHitSound, "gutBlenderHit"},
                                  {&prefabs->waveFistWooshSound, "waveFistWoosh"},
                                  {&prefabs->waveFistSlapSound, "waveFistSlap"},
                                  {&prefabs->waveFistSplashSound, "waveFistSplash"}}) {
            *clip = engine::MakeAudioClip(name, 0.5f);
        }
        // Stands in for the real effects. Each template, when instantiated, creates an object
        // under its own name and notes its renderer, so a test can count effects and tell them
        // apart.
        for (auto [effect, name] : {std::pair{&prefabs->airForce, "Air force"},
                                    {&prefabs->gutBlenderPunchEffect, "Gut blender punch"},
                                    {&prefabs->waveFistEffect1, "Wave fist 1"}, {&prefabs->waveFistEffect2, "Wave fist 2"},
                                    {&prefabs->waveFistEffect3, "Wave fist 3"}}) {
            *effect = engine::TemplateOf<engine::SpriteRenderer>(
                [this, name = std::string(name)](engine::Scene& s, engine::Transform* parent) {
                    // The parent is whatever the attack asked for, and null leaves the effect free
                    // in the scene; tests check which of the two it was.
                    engine::Object* o = s.CreateObject(name, parent);
                    effects.push_back(o->AddComponent<engine::SpriteRenderer>());
                    return o;
                },
                name);
        }
        CloseBuild();
    }

    // Relies on the name the template gave the object, and returns the matches in the order they
    // were created.
    std::vector<engine::SpriteRenderer*> EffectsNamed(const std::string& name) const {
        std::vector<engine::SpriteRenderer*> found;
        for (engine::SpriteRenderer* e : effects) {
            if (e->object().name() == name) found.push_back(e);
        }
        return found;
    }
    // Counts only playings that offered exactly this one clip. A sound picked from several choices
    // is not counted, even when the clip is among them.
    static int CountSounds(const Brawler& b, const engine::AudioClipPtr& clip) {
        int n = 0;
        for (const auto& s : b.sounds) n += s.choices == Clips{clip} ? 1 : 0;
        return n;
    }
    // One blow in its shortest form: start, jump to the hit frame, check once. FixedUpdate is not
    // called, so a wave fist struck this way does not slide.
    static void Strike(Attack& attack, Brawler& attacker) {
        attack.Start(attacker);
        attacker.frameNumber = attack.attackStartFrameNumber;
        attack.Update(attacker);
    }
    static float Now() { return static_cast<float>(engine::Time::time()); }
    // Ends a row. The frame comes before the resets, so anything raised while the fighters go is
    // wiped as well. The effects list holds plain pointers and must be emptied, as effects
    // parented to a fighter's sprite go with it. A free effect such as the air force is not
    // destroyed here and only drops off the list.
    void Clear(std::initializer_list<Brawler*> brawlers) {
        for (Brawler* b : brawlers) scene.Destroy(&b->object());
        RunFrames(1);
        achievementsAdded.clear();
        suckerPunched.clear();
        effects.clear();
        gutBlenderUses = 0;
        waveFistUses = 0;
    }

    Prefabs* prefabs = nullptr;
    Shake* shake = nullptr;
    // Not owning: the renderers belong to the scene, so a pointer is good only as long as its
    // object.
    std::vector<engine::SpriteRenderer*> effects;
};

// Expected values for one preset. Here hitFrame is checked against attackStartFrameNumber,
// regenPause against noStaminaRegenDebuffTime and shout against haSoundType.
struct SettingsRow {
    std::string name;
    std::string animation;
    float staminaCost;
    float damage;
    int staminaDamage;
    float range;
    int hitFrame;
    float moveDistance;
    bool onlyMoveWhenInCombat;
    float knockback;
    bool ignoreBlock;
    bool ignoreStruggle;
    Connection connection;
    float regenPause;
    Shout shout;
};

// Some relations to keep when changing a number: the master forms differ from the plain ones only
// in stamina cost, which is halved (17.5 for 35, 8 for 16, 3.5 for 7). SuckerPunch is Punch1 that
// ignores blocks and also moves outside combat. CounterKick uses Kick's animation, so it shares
// its hit frame, 41.
TEST_F(AttackPresetsTest, EachPresetIsConfiguredAsItsMove) {
    const Connection ONCE = Connection::CHECK_ONCE;
    const Connection CONT = Connection::CHECK_CONTINUOUSLY;
    // The wave fists have a moveDistance of 0 because their travel is the slide done in
    // FixedUpdate, which has its own test below. They also check for a hit continuously, as that
    // slide can bring a target within reach after the hit frame.
    const std::vector<SettingsRow> rows = {
        {"Punch1", "Atk_Punch1", 6, 4.5f, 0, 3, 28, 3.5f, true, 0.04f, false, false, ONCE, 0, Shout::TINY},
        {"Punch2", "Atk_Punch2", 6, 4.5f, 0, 3, 32, 4, true, 0.04f, false, false, ONCE, 0, Shout::TINY},
        {"Kick", "Atk_Kick", 9, 9, 0, 3, 41, 3.5f, true, 0.15f, false, false, ONCE, 0, Shout::MEDIUM},
        {"Overhead", "Atk_Overhead", 9, 9, 0, 3, 36, 3.5f, true, 0.15f, false, false, ONCE, 0, Shout::MEDIUM},
        {"CounterKick", "Atk_Kick", 0, 21, 0, 3, 41, 2.5f, false, 0.5f, true, true, ONCE, 0, Shout::MEDIUM},
        {"GutBlender master", "Atk_GutBlender", 17.5f, 40, 150, 1, 65, 6, false, 0, true, true, ONCE, 0, Shout::BIG},
        {"GutBlender", "Atk_GutBlender", 35, 40, 150, 1, 65, 6, false, 0, true, true, ONCE, 0, Shout::BIG},
        {"SuckerPunch", "Atk_Punch1", 6, 4.5f, 0, 3, 28, 3.5f, false, 0.04f, true, false, ONCE, 0, Shout::TINY},
        {"WaveFist1 master", "Atk_WaveFist1", 8, 3, 8, 4, 71, 0, false, 0.26f, false, true, CONT, 1.3f, Shout::TINY},
        {"WaveFist1", "Atk_WaveFist1", 16, 3, 8, 4, 71, 0, false, 0.26f, false, true, CONT, 1.3f, Shout::TINY},
        {"WaveFist2 master", "Atk_WaveFist2", 3.5f, 3, 12, 2, 76, 0, false, 0.24f, false, true, CONT, 1.8f, Shout::TINY},
        {"WaveFist2", "Atk_WaveFist2", 7, 3, 12, 2, 76, 0, false, 0.24f, false, true, CONT, 1.8f, Shout::TINY},
        {"WaveFist3 master", "Atk_WaveFist3", 3.5f, 6, 16, 2, 80, 0, false, 0.2f, false, true, CONT, 2.6f, Shout::TINY},
        {"WaveFist3", "Atk_WaveFist3", 7, 6, 16, 2, 80, 0, false, 0.2f, false, true, CONT, 2.6f, Shout::TINY},
    };
    const std::vector<Preset> presets = AllPresets();
    ASSERT_EQ(presets.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SettingsRow& r = rows[i];
        SCOPED_TRACE(r.name);
        // An assert, not an expect: once the names differ, comparing the rest would only report
        // noise.
        ASSERT_EQ(presets[i].name, r.name);
        const auto a = presets[i].make();
        EXPECT_EQ(a->animation, r.animation);
        EXPECT_FLOAT_EQ(a->staminaCost, r.staminaCost);
        EXPECT_FLOAT_EQ(a->damage, r.damage);
        EXPECT_EQ(a->staminaDamage, r.staminaDamage);
        EXPECT_FLOAT_EQ(a->range, r.range);
        EXPECT_EQ(a->attackStartFrameNumber, r.hitFrame);
        EXPECT_FLOAT_EQ(a->moveDistance, r.moveDistance);
        EXPECT_EQ(a->onlyMoveWhenInCombat, r.onlyMoveWhenInCombat);
        EXPECT_FLOAT_EQ(a->knockbackDistance, r.knockback);
        EXPECT_EQ(a->ignoreBlock, r.ignoreBlock);
        EXPECT_EQ(a->ignoreStruggle, r.ignoreStruggle);
        EXPECT_EQ(a->IsIgnoreStruggle(), r.ignoreStruggle);
        EXPECT_EQ(a->connectionType, r.connection);
        EXPECT_FLOAT_EQ(a->noStaminaRegenDebuffTime, r.regenPause);
        EXPECT_EQ(a->haSoundType, r.shout);
        // A new attack has not looked for a target yet and carries neither a hit check nor a
        // clean-up of its own.
        EXPECT_EQ(a->attackState, AttackState::NOT_CHECKED);
        EXPECT_FALSE(a->customShouldCheckHit);
        EXPECT_FALSE(a->doCleanUp);
        EXPECT_EQ(a->ToString(), "GenericAttackState");
    }
}

// Expected sounds for one preset. With more than one clip in a list, the order counts in the
// comparison.
struct SoundRow {
    std::string name;
    Clips swing;
    float swingVolume;
    float swingPitch;
    Clips hit;
    float hitVolume;
};

// The gut blender swings with its hit sound, and CounterKick lands with the light hit sounds
// although Kick, whose animation it shares, has the hard ones. The wave fists share their clips
// and differ in pitch, 1, 1.15 and 1.23, and the third also in hit volume.
TEST_F(AttackPresetsTest, EachPresetSoundsAsItsMove) {
    const Prefabs& p = *prefabs;
    const Clips woosh{p.wooshSound1, p.wooshSound2};
    const Clips hit{p.hitSound1, p.hitSound2};
    const Clips hard{p.hitHardSound1, p.hitHardSound2};
    const Clips waveWoosh{p.waveFistWooshSound};
    const Clips slap{p.waveFistSlapSound};
    const std::vector<SoundRow> rows = {
        {"Punch1", woosh, 0.5f, 1, hit, 0.2f},
        {"Punch2", woosh, 0.5f, 1, hit, 0.2f},
        {"Kick", woosh, 0.5f, 1, hard, 0.2f},
        {"Overhead", woosh, 0.5f, 1, hard, 0.2f},
        {"CounterKick", woosh, 0.5f, 1, hit, 0.2f},
        {"GutBlender master", {p.gutBlenderHitSound}, 0.3f, 1, hit, 0.2f},
        {"GutBlender", {p.gutBlenderHitSound}, 0.3f, 1, hit, 0.2f},
        {"SuckerPunch", woosh, 0.5f, 1, hit, 0.2f},
        {"WaveFist1 master", waveWoosh, 0.12f, 1, slap, 0.11f},
        {"WaveFist1", waveWoosh, 0.12f, 1, slap, 0.11f},
        {"WaveFist2 master", waveWoosh, 0.12f, 1.15f, slap, 0.11f},
        {"WaveFist2", waveWoosh, 0.12f, 1.15f, slap, 0.11f},
        {"WaveFist3 master", waveWoosh, 0.12f, 1.23f, slap, 0.14f},
        {"WaveFist3", waveWoosh, 0.12f, 1.23f, slap, 0.14f},
    };
    const std::vector<Preset> presets = AllPresets();
    ASSERT_EQ(presets.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SoundRow& r = rows[i];
        SCOPED_TRACE(r.name);
        ASSERT_EQ(presets[i].name, r.name);
        const auto a = presets[i].make();
        EXPECT_EQ(a->swingSounds, r.swing);
        EXPECT_FLOAT_EQ(a->swingSoundVolume, r.swingVolume);
        EXPECT_FLOAT_EQ(a->swingSoundPitch, r.swingPitch);
        EXPECT_EQ(a->hitSounds, r.hit);
        EXPECT_FLOAT_EQ(a->hitSoundVolume, r.hitVolume);
        EXPECT_EQ(a->blockSound, p.blockSound);
    }
}

// Guards against a preset that hands out one shared state, where one fighter's hit or a changed
// value would show up in another fighter's attack.
TEST_F(AttackPresetsTest, EveryCallMakesAnIndependentState) {
    for (const Preset& preset : AllPresets()) {
        SCOPED_TRACE(preset.name);
        // The graph owns both states, and the machine below is given a share in it, so the
        // references stay good for as long as either lives.
        auto states = std::make_shared<StateGraph<Brawler>>();
        Attack& first = states->Adopt(preset.make());
        Attack& second = states->Adopt(preset.make());
        ASSERT_NE(&first, &second);
        first.damage = 999;
        first.attackState = AttackState::HIT;
        EXPECT_NE(second.damage, 999);
        EXPECT_EQ(second.attackState, AttackState::NOT_CHECKED);
        // A transition with no condition, so the machine's first Update must already return the
        // second state. With a single shared object, this would be a move to itself.
        first.MovesTo(second);
        Brawler* fighter = MakeBrawler("Fighter", 0);
        StateMachine<Brawler> machine(*fighter, first, states);
        EXPECT_EQ(machine.Update(), &second);
        scene.Destroy(&fighter->object());
        RunFrames(1);
    }
}

// The distance already slid must belong to the attack object. Were it kept in one place for every
// wave fist, starting the second would let the first slide again.
TEST_F(AttackPresetsTest, TwoWaveFistsKeepTheirOwnSlide) {
    Brawler* attacker = MakeBrawler("Attacker", 0);
    auto first = Attack::WaveFist1(false);
    auto second = Attack::WaveFist1(false);
    first->Start(*attacker);
    attacker->animTime = 1;
    // Enough steps to use up the slide of 50 at 180 a second. At a fixed step of 0.02 s, for
    // example, that is 3.6 a step and done after fourteen.
    for (int i = 0; i < 40; ++i) first->FixedUpdate(*attacker);
    const std::size_t slid = attacker->moves.size();
    // Starting the other one leaves the first one's distance alone.
    second->Start(*attacker);
    // The first one has no distance left and makes no move at all, not even one of length zero, so
    // the count stays as it was.
    first->FixedUpdate(*attacker);
    EXPECT_EQ(attacker->moves.size(), slid);
    second->FixedUpdate(*attacker);
    EXPECT_EQ(attacker->moves.size(), slid + 1);
}

// The target both blocks and is in an attack that allows a struggle, so a kick that respected
// either could end as a block, a clinch or a counter.
TEST_F(AttackPresetsTest, TheCounterKickIsFreeAndGoesThroughBlocksWithoutAClinch) {
    Brawler* attacker = MakeBrawler("Attacker", 0);
    Brawler* target = MakeBrawler("Target", 14);
    target->blocking = true;
    target->inStruggleEnabledAttack = true;
    attacker->powerLevel = 50;
    // One kick could not rule out an outcome that comes up only at times; two hundred landed hits
    // with no clinch and no counter can.
    for (int i = 0; i < 200; ++i) {
        auto kick = Attack::CounterKick();
        // Health and position go back to their start before each kick: the damage would otherwise
        // add up to a knockout, and the kick's own step of 2.5 would carry the attacker past the
        // target.
        target->health = 100;
        attacker->transform().SetPosition({0, 0, 0});
        Strike(*kick, *attacker);
    }
    EXPECT_EQ(target->hitsTaken.size(), 200u);
    EXPECT_TRUE(target->hitsTaken.back().ignoreBlock);
    EXPECT_TRUE(target->clinches.empty());
    EXPECT_EQ(target->counters, 0);
    // The stamina reduction is still made, with a cost of 0, so code that watches for reductions
    // sees the kick too.
    EXPECT_EQ(attacker->staminaReductions.back(), (std::pair<float, float>{0.0f, 3.0f}));
}

// The factory sits in the row so that each attack is made only when its fighter is ready.
struct ShadowboxRow {
    std::string name;
    Factory make;
    int shadowboxes;
};

// No target exists here, so both strikes hit nothing. Punch1 is the control: it misses in the same
// way and must not count.
TEST_F(AttackPresetsTest, ThePlayersKickOrOverheadAtNothingOutsideAStageIsShadowboxing) {
    const std::vector<ShadowboxRow> rows = {
        {"Kick", [] { return Attack::Kick(); }, 1},
        {"Overhead", [] { return Attack::Overhead(); }, 1},
        {"Punch1", [] { return Attack::Punch1(); }, 0},
    };
    for (const ShadowboxRow& r : rows) {
        SCOPED_TRACE(r.name);
        Brawler* player = MakePlayer("Player", 0);
        // The attack is a temporary that lives until the end of this statement, which is long
        // enough as Strike runs it to its end.
        Strike(*r.make(), *player);
        EXPECT_EQ(player->shadowboxes, r.shadowboxes);
        Clear({player});
    }
}

TEST_F(AttackPresetsTest, AGutBlenderThatMissesStillShowsItsBlowButSetsNoCooldown) {
    // Facing left, above and behind the origin.
    Brawler* attacker = MakeBrawler("Attacker", 10, false);
    // A place off the origin on each axis, so an effect put at its bare offset, without the
    // attacker's position, would not pass.
    attacker->transform().SetPosition({10, 5, 3});
    Strike(*Attack::GutBlender(false), *attacker);

    EXPECT_TRUE(attacker->mouthOpen);
    EXPECT_TRUE(shake->isActiveAndEnabled());
    EXPECT_FLOAT_EQ(shake->shakeDuration, 0.22f);
    EXPECT_FLOAT_EQ(shake->shakeMagnitude, 0.85f);

    const auto air = EffectsNamed("Air force");
    ASSERT_EQ(air.size(), 1u);
    EXPECT_EQ(air[0]->transform().parent(), nullptr);
    // The blow stepped 6 forward first.
    EXPECT_FLOAT_EQ(attacker->transform().position().x, 4);
    const engine::Vec3 at = air[0]->transform().position();
    // Facing left turns the forward offset of 27.9 around, giving 4 - 27.9 = -23.9, and the
    // negative x scale below mirrors the picture to match. The offset in y, 5 - 10.4 = -5.4, does
    // not depend on the facing.
    EXPECT_FLOAT_EQ(at.x, 4 - 27.9f);
    EXPECT_FLOAT_EQ(at.y, 5 - 10.4f);
    EXPECT_FLOAT_EQ(at.z, 3);
    EXPECT_FLOAT_EQ(air[0]->transform().localScale().x, -1);
    EXPECT_EQ(air[0]->sortingOrder, 25);
    const auto punch = EffectsNamed("Gut blender punch");
    ASSERT_EQ(punch.size(), 1u);
    // The punch effect hangs on the sprite and moves with the attacker, while the air force above
    // has no parent and stays where the blow was struck.
    EXPECT_EQ(punch[0]->transform().parent(), &attacker->Sprite->transform());
    EXPECT_EQ(punch[0]->sortingOrder, 25);

    // Zero means that no cooldown was set: a miss leaves the move ready and is not counted as a
    // use.
    EXPECT_FLOAT_EQ(attacker->gutBlenderCooldownEndTime, 0);
    EXPECT_EQ(gutBlenderUses, 0);
}

// One blow that lands. A targetType of 1 serves as a type other than the gut master.
struct GutBlenderRow {
    std::string name;
    bool isMaster;
    bool attackerIsPlayer;
    int targetType;
    float cooldown;
    int uses;
    bool gutVsGut;
};

// Any attacker gets the cooldown, 30 s or 5 s when mastered, but only the player's blow adds to
// the uses. The achievement needs both the player as attacker and the gut master as target, so the
// last row leaves one of them out.
TEST_F(AttackPresetsTest, AGutBlenderThatLandsStaggersTheTargetAndCoolsDown) {
    const int MASTER_GUT = static_cast<int>(EnemyType::MASTER_GUT);
    const std::vector<GutBlenderRow> rows = {
        {"the player's", false, true, 1, 30, 1, false},
        {"the player's, mastered", true, true, 1, 5, 1, false},
        {"the player's on the gut master", false, true, MASTER_GUT, 30, 1, true},
        {"an enemy's on the gut master", false, false, MASTER_GUT, 30, 0, false},
    };
    // Moves the clock on first, so that an end time stored without the current time, a bare 30,
    // would not match Now() + 30.
    RunFrames(3);
    for (const GutBlenderRow& r : rows) {
        SCOPED_TRACE(r.name);
        Brawler* attacker = r.attackerIsPlayer ? MakePlayer("Attacker", 0) : MakeBrawler("Attacker", 0);
        // The blow steps 6 forward, from 0 to 6, which leaves this target 2 away. The range is
        // only 1, so it is not the plain distance between the two positions.
        Brawler* target = MakeBrawler("Target", 8);
        target->enemy = true;
        target->enemyType = r.targetType;
        Strike(*Attack::GutBlender(r.isMaster), *attacker);
        // Strike runs no frames, so Now() here is still the moment of the blow.
        EXPECT_FLOAT_EQ(attacker->gutBlenderCooldownEndTime, Now() + r.cooldown);
        EXPECT_TRUE(target->gutBlended);
        EXPECT_FLOAT_EQ(target->stopHurtinTime, Now() + 3.5f);
        EXPECT_EQ(gutBlenderUses, r.uses);
        EXPECT_EQ(achievementsAdded, r.gutVsGut ? std::vector<Player::Achievement>{Player::Achievement::GUT_VS_GUT}
                                                : std::vector<Player::Achievement>{});
        EXPECT_EQ(EffectsNamed("Air force").size(), 1u);
        Clear({attacker, target});
    }
}

// One punch and the conditions around it. Each false row changes as little as it can from a true
// sucker punch, so that a broken condition shows in its own row.
struct SuckerPunchRow {
    std::string name;
    bool attackerIsPlayer;
    bool targetBlocking;
    int targetPower;  // the player's is 100
    bool targetIsEnemy;
    float targetHealth;
    bool suckerPunch;
};

// The limit is 1.25 times the player's power and belongs to the allowed side: against 100, a
// target of 125 still counts and 126 does not. A target knocked out by the punch does not count
// either; its health of 1 is below the 4.5 damage.
TEST_F(AttackPresetsTest, ThePlayersPunchThroughTheBlockOfAnEnemyNoMuchStrongerIsASuckerPunch) {
    const std::vector<SuckerPunchRow> rows = {
        {"a blocking enemy of 1.25 times the power", true, true, 125, true, 100, true},
        {"a blocking enemy a little stronger still", true, true, 126, true, 100, false},
        {"an enemy that does not block: a plain jab", true, false, 100, true, 100, false},
        {"a blocking fighter that is no enemy", true, true, 100, false, 100, false},
        {"the punch knocks the enemy out", true, true, 100, true, 1, false},
        {"an enemy's punch", false, true, 100, true, 100, false},
    };
    RunFrames(3);
    for (const SuckerPunchRow& r : rows) {
        SCOPED_TRACE(r.name);
        // A player exists in every row, also when an enemy punches. It is made far off at -100 and
        // is brought to the origin only if it is the attacker.
        Brawler* player = MakePlayer("Player", -100);
        Brawler* attacker = r.attackerIsPlayer ? player : MakeBrawler("Attacker", 0);
        attacker->transform().SetPosition({0, 0, 0});
        auto* shout = Make("Shout", &attacker->transform());
        shout->AddComponent<engine::Text>();
        // The attacker needs a text of its own here, since a sucker punch scrolls a shout into it
        // and the checks read its characters.
        attacker->haaaText = shout->AddComponent<ScrollingRichText>();
        Brawler* target = MakeBrawler("Target", 14);
        target->blocking = r.targetBlocking;
        target->powerLevel = r.targetPower;
        target->enemy = r.targetIsEnemy;
        target->health = r.targetHealth;

        Strike(*Attack::SuckerPunch(), *attacker);
        // The blow itself always goes through the block.
        ASSERT_EQ(target->hitsTaken.size(), 1u);
        EXPECT_TRUE(target->hitsTaken[0].ignoreBlock);
        // Holds in every row: even where the sucker punch bonus is withheld, the block does not
        // save the target from damage.
        EXPECT_LT(target->health, r.targetHealth);
        if (r.suckerPunch) {
            // Checked before RunSeconds below, which moves Now() on.
            EXPECT_FLOAT_EQ(attacker->gutBlenderCooldownEndTime, Now() + 30);
            EXPECT_TRUE(attacker->haaaText->isScrollingTextIn);
            EXPECT_EQ(suckerPunched, std::vector<engine::Component*>{target});
            EXPECT_EQ(achievementsAdded, std::vector<Player::Achievement>{Player::Achievement::SUCKER_PUNCH});
            // The characters come in over time; a short run is enough for the first of them to be
            // there.
            RunSeconds(0.3);
            ASSERT_GT(attacker->haaaText->Length(), 0);
            EXPECT_NE(attacker->haaaText->characters.front().find('S'), std::string::npos);
            EXPECT_NE(attacker->haaaText->characters.front().find("#ffffff"), std::string::npos);
        } else {
            EXPECT_FLOAT_EQ(attacker->gutBlenderCooldownEndTime, 0);
            EXPECT_FALSE(attacker->haaaText->isScrollingTextIn);
            EXPECT_TRUE(suckerPunched.empty());
            EXPECT_TRUE(achievementsAdded.empty());
        }
        // When the player is the attacker, both names point to one fighter, which must be passed
        // to Clear only once.
        if (attacker == player) {
            Clear({player, target});
        } else {
            Clear({player, attacker, target});
        }
    }
}

// One slide: speed is in units a second, cap is the whole distance of one activation.
struct SlideRow {
    std::string name;
    Factory make;
    // Opens the slide's gate on the fighter: a normalised animation time or a frame.
    std::function<void(Brawler&, bool open)> gate;
    float speed;
    float cap;
    bool facingRight;
};

// WaveFist1 and WaveFist3 wait for an animation time, WaveFist2 for frame 75. The master form of
// WaveFist1 stands in the row facing left, so both forms are seen to slide alike.
TEST_F(AttackPresetsTest, AWaveFistSlidesForwardFromItsCueUpToItsDistanceWhicheverWayItFaces) {
    // Each gate helper returns a function that puts the fighter exactly on the cue, or just short
    // of it: 0.01 of the animation, or one frame. That pins the cue from both sides, with the cue
    // itself included.
    auto animTime = [](float at) { return [at](Brawler& b, bool open) { b.animTime = open ? at : at - 0.01f; }; };
    auto frame = [](int at) { return [at](Brawler& b, bool open) { b.frameNumber = open ? at : at - 1; }; };
    const std::vector<SlideRow> rows = {
        {"WaveFist1 facing right", [] { return Attack::WaveFist1(false); }, animTime(0.2f), 180, 50, true},
        {"WaveFist1 facing left", [] { return Attack::WaveFist1(true); }, animTime(0.2f), 180, 50, false},
        {"WaveFist2 facing right", [] { return Attack::WaveFist2(false); }, frame(75), 240, 52, true},
        {"WaveFist2 facing left", [] { return Attack::WaveFist2(false); }, frame(75), 240, 52, false},
        {"WaveFist3 facing right", [] { return Attack::WaveFist3(false); }, animTime(0.15f), 165, 50, true},
        {"WaveFist3 facing left", [] { return Attack::WaveFist3(false); }, animTime(0.15f), 165, 50, false},
    };
    const float step = engine::Time::fixedDeltaTime();
    for (const SlideRow& r : rows) {
        SCOPED_TRACE(r.name);
        Brawler* attacker = MakeBrawler("Attacker", 0, r.facingRight);
        auto fist = r.make();
        fist->Start(*attacker);
        r.gate(*attacker, false);
        fist->FixedUpdate(*attacker);
        EXPECT_TRUE(attacker->moves.empty());
        r.gate(*attacker, true);
        // Runs well past the end of the slide, so that a slide without a limit would overshoot the
        // cap.
        for (int i = 0; i < 60; ++i) fist->FixedUpdate(*attacker);
        ASSERT_FALSE(attacker->moves.empty());
        const float sign = r.facingRight ? 1.0f : -1.0f;
        EXPECT_FLOAT_EQ(attacker->moves.front(), r.speed * step * sign);
        float travelled = 0;
        // No step may be longer than full speed or point backwards, and their sum must be the cap,
        // so the last step is cut to what is left. At a step of 0.02 s, for example, WaveFist1
        // makes thirteen moves of 3.6, which is 46.8, and one of 3.2.
        for (float m : attacker->moves) {
            EXPECT_LE(std::fabs(m), r.speed * step + 1e-4f);
            EXPECT_GE(m * sign, 0);
            travelled += m;
        }
        EXPECT_NEAR(travelled, r.cap * sign, 1e-3f);
        // A new activation slides again.
        fist->Start(*attacker);
        // Start must give the distance back. The fighter is still past the cue, so a single step
        // is enough to see it.
        const std::size_t before = attacker->moves.size();
        fist->FixedUpdate(*attacker);
        EXPECT_EQ(attacker->moves.size(), before + 1);
        Clear({attacker});
    }
}

// Two things hang on the hit: the slide ends early, and WaveFist3 alone adds a splash. WaveFist1
// runs the same steps as the control.
TEST_F(AttackPresetsTest, AWaveFistStopsSlidingOnceItHitsAndTheLastOneSplashesOnce) {
    for (bool last : {false, true}) {
        SCOPED_TRACE(last ? "WaveFist3" : "WaveFist1");
        Brawler* attacker = MakeBrawler("Attacker", 0);
        Brawler* target = MakeBrawler("Target", 100);
        auto fist = last ? Attack::WaveFist3(false) : Attack::WaveFist1(false);
        fist->Start(*attacker);
        // Half-way through the animation is past the cue of both fists, 0.2 and 0.15, so each
        // FixedUpdate moves the attacker.
        attacker->animTime = 0.5f;
        attacker->frameNumber = fist->attackStartFrameNumber;
        fist->Update(*attacker);
        fist->FixedUpdate(*attacker);
        fist->FixedUpdate(*attacker);
        ASSERT_EQ(attacker->moves.size(), 2u);
        // A miss on the hit frame does not end a continuous check; the attack stays able to hit in
        // a later Update.
        EXPECT_EQ(fist->attackState, AttackState::CHECKED_NOT_HIT);

        // Placed relative to the attacker, whose position the slide may have changed.
        target->transform().SetPosition({attacker->transform().position().x + 12, 0, 0});
        fist->Update(*attacker);
        ASSERT_EQ(fist->attackState, AttackState::HIT);
        // Goes on after the hit to show that nothing repeats: no further move, no second hit and
        // no second splash.
        for (int i = 0; i < 4; ++i) {
            fist->FixedUpdate(*attacker);
            fist->Update(*attacker);
        }
        EXPECT_EQ(attacker->moves.size(), 2u);
        EXPECT_EQ(CountSounds(*attacker, prefabs->waveFistSplashSound), last ? 1 : 0);
        if (last) {
            // The splash is the last sound played. Its pitch is 1 although this fist's swing is
            // pitched at 1.23, so it does not take over the swing's pitch.
            const auto& splash = attacker->sounds.back();
            EXPECT_FLOAT_EQ(splash.volume, 0.14f);
            EXPECT_FLOAT_EQ(splash.pitch, 1);
        }
        EXPECT_EQ(target->hitsTaken.size(), 1u);
        Clear({attacker, target});
    }
}

// Expected effect of one wave fist, with the first frame on which it may appear.
struct EffectRow {
    std::string name;
    Factory make;
    std::string effect;
    int frame;
    int sortingOrder;
};

// The effect does not wait for a hit, as no target exists here. It comes one frame before the hit
// frame for the first two fists (70 and 75 against 71 and 76) and on it for the third (80).
TEST_F(AttackPresetsTest, EachWaveFistShowsItsEffectOnceFromItsFrame) {
    const std::vector<EffectRow> rows = {
        {"WaveFist1", [] { return Attack::WaveFist1(false); }, "Wave fist 1", 70, 25},
        {"WaveFist2", [] { return Attack::WaveFist2(false); }, "Wave fist 2", 75, 9},
        {"WaveFist3", [] { return Attack::WaveFist3(false); }, "Wave fist 3", 80, 25},
    };
    for (const EffectRow& r : rows) {
        SCOPED_TRACE(r.name);
        Brawler* attacker = MakeBrawler("Attacker", 0);
        auto fist = r.make();
        fist->Start(*attacker);
        attacker->frameNumber = r.frame - 1;
        fist->Update(*attacker);
        EXPECT_TRUE(effects.empty());
        // A frame past the cue still shows it.
        attacker->frameNumber = r.frame + 1;
        fist->Update(*attacker);
        attacker->frameNumber = r.frame + 2;
        fist->Update(*attacker);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0]->object().name(), r.effect);
        EXPECT_EQ(effects[0]->transform().parent(), &attacker->Sprite->transform());
        EXPECT_EQ(effects[0]->sortingOrder, r.sortingOrder);
        // Once per activation.
        fist->Start(*attacker);
        // The frame number is still past the cue, so the restarted attack shows its effect again
        // in its first Update.
        fist->Update(*attacker);
        EXPECT_EQ(effects.size(), 2u);
        Clear({attacker});
    }
}

// One wave fist that lands, and what it should leave behind on the attacker and in the counters.
struct WaveFistHitRow {
    std::string name;
    Factory make;
    bool attackerIsPlayer;
    int targetType;
    float cooldown;  // 0: none set
    int uses;
    bool waveVsWave;
};

// The duties are split over the three moves: only WaveFist1 sets the cooldown, 30 s or 8 s when
// mastered, and gives the achievement on the wave master; only WaveFist3 adds a use. An enemy's
// fist sets the cooldown too but earns no use and no achievement.
TEST_F(AttackPresetsTest, AWaveFistThatLandsCoolsDownAndCounts) {
    const int MASTER_WAVE = static_cast<int>(EnemyType::MASTER_WAVE);
    const std::vector<WaveFistHitRow> rows = {
        {"WaveFist1", [] { return Attack::WaveFist1(false); }, true, 1, 30, 0, false},
        {"WaveFist1 mastered", [] { return Attack::WaveFist1(true); }, true, 1, 8, 0, false},
        {"WaveFist1 on the wave master", [] { return Attack::WaveFist1(false); }, true, MASTER_WAVE, 30, 0, true},
        {"an enemy's WaveFist1 on the wave master", [] { return Attack::WaveFist1(false); }, false, MASTER_WAVE, 30,
         0, false},
        {"WaveFist2", [] { return Attack::WaveFist2(false); }, true, MASTER_WAVE, 0, 0, false},
        {"WaveFist3", [] { return Attack::WaveFist3(false); }, true, MASTER_WAVE, 0, 1, false},
        {"an enemy's WaveFist3", [] { return Attack::WaveFist3(false); }, false, 1, 0, 0, false},
    };
    RunFrames(3);
    for (const WaveFistHitRow& r : rows) {
        SCOPED_TRACE(r.name);
        Brawler* attacker = r.attackerIsPlayer ? MakePlayer("Attacker", 0) : MakeBrawler("Attacker", 0);
        Brawler* target = MakeBrawler("Target", 100);
        target->enemy = true;
        target->enemyType = r.targetType;
        auto fist = r.make();
        fist->Start(*attacker);
        attacker->frameNumber = fist->attackStartFrameNumber;
        // Misses count nothing.
        fist->Update(*attacker);
        EXPECT_FLOAT_EQ(attacker->waveFistCooldownEndTime, 0);
        // The first Update missed at a distance of 100. Bringing the target close and updating
        // again lets the same activation hit, which works because wave fists keep checking.
        target->transform().SetPosition({10, 0, 0});
        fist->Update(*attacker);
        ASSERT_EQ(target->hitsTaken.size(), 1u);
        // For the second and third fists the time must stay 0: a cooldown set there would put off
        // the one that WaveFist1 had begun.
        EXPECT_FLOAT_EQ(attacker->waveFistCooldownEndTime, r.cooldown > 0 ? Now() + r.cooldown : 0);
        EXPECT_EQ(waveFistUses, r.uses);
        EXPECT_EQ(achievementsAdded, r.waveVsWave ? std::vector<Player::Achievement>{Player::Achievement::WAVE_VS_WAVE}
                                                  : std::vector<Player::Achievement>{});
        Clear({attacker, target});
    }
}

}  // namespace
