// The enemy's frame step and the boss scenes' side effects, its pause with the screens, its
// damage rules, its death and what follows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "combat/CombatScreen.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Collider2D.h"
#include "fighters/EnergyBlast.h"
#include "kit/AlertMessage.h"
#include "kit/Jukebox.h"
#include "server/CloudHelper.h"
#include "shell/CutsceneBars.h"
#include "shell/Game.h"
#include "shell/Menu.h"
#include "tests/combat/EnemyWorld.h"

namespace {

using enemyworld::EnemyWorldTest;
using enemyworld::ScriptedEnemy;
using B = Enemy::BehaviourState;
using Skill = Character::Skill;
using engine::Decimal;

// Drives a scripted enemy from state to state and checks what each change, blow or death does to
// it, the player, the screens and the achievements. A move sets the enemy's target state and runs
// one frame, so its side effects have happened when the call returns. The named states are mostly
// empty holds, so what the tests see comes from the enemy's own reactions to a change and not from
// the states. Achievements gather in one list across a whole test, which is why tests clear it
// just before the blow or move they measure.
class EnemyUpdateTest : public EnemyWorldTest {
protected:
    EnemyUpdateTest() {
        combat = Make("CombatScreen")->AddComponent<CombatScreen>();
        // Zone 2 matches the ideal zone set in the boss scene test, and it is not the dream
        // level's 0, so kills are handed over.
        combat->zoneNumber = 2;
        engine::Object* bars = Make("Bars");
        cutscene = bars->AddComponent<CutsceneBars>();
        cutscene->topBar = Make("Top", &bars->transform());
        cutscene->bottomBar = Make("Bottom", &bars->transform());
        Make("Music")->AddComponent<Jukebox>();
        CloseBuild();
    }
    // An enemy whose reaction loop keeps out of the way: a slug at its slowest.
    ScriptedEnemy* MakeSlowEnemy(const std::function<void(ScriptedEnemy&)>& fill = {}) {
        // The slow settings go in before the caller's own, so a test can override them, and both
        // are in place before the enemy's first frame.
        return MakeEnemy([&](ScriptedEnemy& e) {
            e.reactionSpeed = Enemy::ReactionSpeed::SLUG;
            e.draw = [](float, float max) { return max; };
            if (fill) fill(e);
        });
    }

    CombatScreen* combat = nullptr;
    CutsceneBars* cutscene = nullptr;
};

TEST_F(EnemyUpdateTest, TheDamageRulesSpareBossesInTheirScenesAndFromFarWeakerPlayers) {
    Character* bystander = Make("Bystander")->AddComponent<Character>();
    // With a power of 1 the bystander is far weaker than a boss of 250, yet his blow still lands
    // in full. That shows the 2.5 times rule looks at the player alone.
    bystander->powerLevel = Decimal(1);
    RunFrames(1);
    // The player's power is 100, so a boss of 250 is spared and one of 249 is not. A blow that
    // lands takes 30 from 100 and leaves 70. When a boss still has a scene due, a lethal blow
    // stops at 10: 50 less 80 leaves 10, but a boss already at 5 stays at 5 and is not healed up
    // to 10.
    const struct {
        const char* what;
        // The defaults describe a boss at full health and at its base power, struck in the hub by
        // the player for 30. A row names what differs from that.
        bool boss = true;
        bool invincible = false;
        int state = 0;  // 0 the hub; 1 intro wait, 2 intro walk, 3 intro dialogue, 4 laughing
        std::set<Skill> skills = {};
        bool rainbow = false;
        int power = 100, base = 100;
        bool fromPlayer = true;
        float health = 100, damage = 30;
        float left = 0;
        std::vector<Achievement> earned = {};
    } rows[] = {
        {.what = "invincible", .boss = false, .invincible = true, .left = 100},
        {.what = "an ordinary enemy in the intro's state", .boss = false, .state = 3, .left = 70},
        {.what = "intro wait", .state = 1, .left = 100},
        {.what = "intro walk", .state = 2, .left = 100},
        {.what = "intro dialogue", .state = 3, .left = 100},
        {.what = "laughing", .state = 4, .left = 70, .earned = {Achievement::CHEAP_SHOT}},
        {.what = "laughing, hit by another", .state = 4, .fromPlayer = false, .left = 70},
        {.what = "reveal due", .skills = {Skill::HIDE_POWER}, .power = 50, .health = 50, .damage = 80, .left = 10},
        {.what = "reveal due, at 10 already", .skills = {Skill::HIDE_POWER}, .power = 50, .health = 5, .damage = 80, .left = 5},
        {.what = "revealed: dies", .skills = {Skill::HIDE_POWER}, .health = 50, .damage = 80, .left = 0},
        {.what = "power-up due", .skills = {Skill::POWER_UP}, .health = 30, .damage = 30, .left = 10},
        {.what = "powered up: dies", .skills = {Skill::POWER_UP}, .power = 150, .health = 30, .damage = 30, .left = 0},
        {.what = "transformation due", .rainbow = true, .power = 40, .health = 20, .damage = 25, .left = 10},
        {.what = "a due scene, the blow not lethal", .skills = {Skill::POWER_UP}, .health = 50, .damage = 20, .left = 30},
        {.what = "2.5 times the player", .power = 250, .base = 250, .left = 100},
        {.what = "2.5 times, hit by another", .power = 250, .base = 250, .fromPlayer = false, .left = 70},
        {.what = "just under 2.5 times", .power = 249, .base = 249, .left = 70},
    };
    for (const auto& r : rows) {
        ScriptedEnemy* enemy = MakeSlowEnemy([&](ScriptedEnemy& e) {
            e.isBoss = r.boss;
            e.invincible = r.invincible;
            e.skills = r.skills;
            e.isRainbowBoss = r.rainbow;
            e.basePowerLevel = Decimal(r.base);
            e.powerLevel = Decimal(r.power);
        });
        // The start's own scaling is not what this tests.
        enemy->skills = r.skills;
        enemy->basePowerLevel = Decimal(r.base);
        enemy->powerLevel = Decimal(r.power);
        // Indexed by the row's state number, so the order here must match the numbering in the
        // struct. It is built anew for each row because the states belong to that enemy's own
        // machine.
        State<Enemy>* states[] = {enemy->decide, enemy->bossIntroWaitForPlayer, enemy->bossIntroWalkToPlayer,
                                  enemy->bossIntroDialogue, enemy->bossIntroLaughing};
        if (r.state != 0) MoveTo(*enemy, states[r.state]);
        // Stops the test here, since the expected health means nothing if the enemy never reached
        // the state.
        ASSERT_EQ(enemy->GetCurrentState(), states[r.state]) << r.what;
        // Set after the move, so nothing that a change of state does to health can reach the
        // figure being checked.
        enemy->health = r.health;
        achievements.clear();
        enemy->TakeAbsoluteDamage(r.fromPlayer ? static_cast<Character*>(player) : bystander, r.damage);
        EXPECT_FLOAT_EQ(enemy->health, r.left) << r.what;
        EXPECT_EQ(achievements, r.earned) << r.what;
        // A boss scene leaves the player paused, and the next row must begin with him free.
        if (player->isPaused) player->Unpause();
    }
}

TEST_F(EnemyUpdateTest, TheFirstHardBlowOfThePlayerThatFellsTheGangBossWrecksHim) {
    // The health is also the damage dealt, so every row kills. A blow of 100 by the player earns
    // the feat; the same kill at 99, or by somebody else, does not.
    const struct {
        float health;
        bool fromPlayer;
        bool wrecked;
    } rows[] = {{100, true, true}, {99, true, false}, {100, false, false}};
    Character* bystander = Make("Bystander")->AddComponent<Character>();
    for (const auto& r : rows) {
        ScriptedEnemy* boss = MakeSlowEnemy([](ScriptedEnemy& e) {
            e.isBoss = true;
            e.enemyType = Enemy::Type::VOZADUZA;
        });
        boss->health = r.health;
        achievements.clear();
        boss->TakeAbsoluteDamage(r.fromPlayer ? static_cast<Character*>(player) : bystander, r.health);
        EXPECT_TRUE(boss->isDead);
        // Counted within the list, so other achievements from the same kill do not matter, while
        // earning this one twice would fail.
        const bool wrecked = std::count(achievements.begin(), achievements.end(), Achievement::VOZADUZA_WRECKED) == 1;
        EXPECT_EQ(wrecked, r.wrecked) << r.health << r.fromPlayer;
    }
}

TEST_F(EnemyUpdateTest, AHiddenPowerBossLivesToRevealAndTheRevealRefillsIt) {
    ScriptedEnemy* boss = MakeSlowEnemy([](ScriptedEnemy& e) {
        e.isBoss = true;
        e.skills = {Skill::HIDE_POWER};
    });
    // Half of the base power of 100 means the boss is still hiding its strength, so the reveal is
    // due and 50 less 80 stops at 10.
    boss->powerLevel = Decimal(50);
    boss->health = 50;
    boss->TakeAbsoluteDamage(player, 80);
    EXPECT_FLOAT_EQ(boss->health, 10);
    MoveTo(*boss, boss->revealPower);
    EXPECT_FLOAT_EQ(boss->health, 100) << "refilled";
    // The fixture's reveal state is an empty hold that does not raise the power, so the test does
    // it. From here the reveal counts as done and no longer shields the boss.
    boss->powerLevel = boss->basePowerLevel;
    MoveTo(*boss, boss->decide);
    // The refill is what saves it this time: 100 less 80 leaves 20, without any help from the due
    // scene.
    boss->TakeAbsoluteDamage(player, 80);
    EXPECT_FLOAT_EQ(boss->health, 20) << "a full boss outlives the second blow";
    EXPECT_FALSE(boss->isDead);
}

TEST_F(EnemyUpdateTest, LeavingTheHubUsesTheIntentionUpUnlessAHitInterruptedIt) {
    ScriptedEnemy* enemy = MakeSlowEnemy();
    const struct {
        // A pointer to member, because the table names the state before it is looked up on a
        // particular enemy.
        State<Enemy>* ScriptedEnemy::*to;
        bool kept;
    } rows[] = {{&ScriptedEnemy::other, false}, {&ScriptedEnemy::powerUp, false}};
    for (const auto& r : rows) {
        MoveTo(*enemy, enemy->decide);
        // Set once the enemy is in the hub, so that the next move is the departure which uses the
        // intention up.
        enemy->desiredBehaviour = B::BLOCK;
        MoveTo(*enemy, enemy->*r.to);
        EXPECT_EQ(enemy->desiredBehaviour == B::BLOCK, r.kept);
    }
    MoveTo(*enemy, enemy->decide);
    enemy->desiredBehaviour = B::BLOCK;
    MoveTo(*enemy, enemy->hurtin);
    EXPECT_EQ(enemy->desiredBehaviour, B::BLOCK) << "into the hurt state";
    // The intention is still the one set before the hit. Leaving the hurt state must not clear it,
    // so the enemy can come back to the hub with its plan intact.
    MoveTo(*enemy, enemy->other);
    EXPECT_EQ(enemy->desiredBehaviour, B::BLOCK) << "not from the hub";
    const float before = static_cast<float>(engine::Time::time());
    MoveTo(*enemy, enemy->decide);
    EXPECT_GE(enemy->lastStateChangeTime, before) << "every change is stamped";
    // Lowered first, so that a full bar after the move can only come from the walk away.
    enemy->stamina = 10;
    MoveTo(*enemy, enemy->victoryWalkAway);
    EXPECT_FLOAT_EQ(enemy->stamina, enemy->GetEffectiveMaxStamina());
}

TEST_F(EnemyUpdateTest, ABossSceneHoldsThePlayerBehindTheBarsAndItsEndLetsHimGo) {
    // Together with the combat screen's zone 2, these make the present stage the ideal one, on
    // which the end of the scene records that the boss was met.
    CloudHelper::idealNextZoneId = 2;
    CloudHelper::idealNextAreaId = 0;
    CloudHelper::idealNextStageId = 0;
    ScriptedEnemy* boss = MakeSlowEnemy([](ScriptedEnemy& e) { e.isBoss = true; });
    engine::Object* bar = Make("Health bar");
    // The second entry is an empty reference, which both the hiding and the showing of the bars
    // have to pass over.
    boss->turnTheseOffDuringDeathAnimation = {engine::Ref<engine::Object>(bar), {}};
    EnergyBlast* blast = Make("Blast")->AddComponent<EnergyBlast>();
    // The blast is put in the shared list by hand, and the reference below turns false once the
    // blast is destroyed.
    EnergyBlast::CURRENT_BLASTS.emplace_back(blast);
    engine::Ref<EnergyBlast> flying(blast);

    MoveTo(*boss, boss->bossIntroWalkToPlayer);
    EXPECT_FALSE(bar->activeSelf()) << "health bars hidden";
    EXPECT_EQ(Jukebox::instance->GetCurrentSong(), Jukebox::Song::TARGET_SIGHTED);
    EXPECT_TRUE(cutscene->IsAlreadyShowing());
    EXPECT_TRUE(player->isPaused);
    // The blasts are looked at one frame later, when their destruction has been carried out.
    RunFrames(1);
    EXPECT_FALSE(flying) << "the blasts in flight are gone";

    // From the walk to the dialogue is a change within the same scene, so the player must stay
    // held and the boss not yet count as met.
    MoveTo(*boss, boss->bossIntroDialogue);
    EXPECT_TRUE(player->isPaused) << "still in the scene";
    EXPECT_FALSE(combat->metBoss);
    // Going back to the hub is what ends the scene: the player, the bars and the health bar are
    // all restored in this one step.
    MoveTo(*boss, boss->decide);
    EXPECT_FALSE(player->isPaused);
    EXPECT_FALSE(cutscene->IsAlreadyShowing());
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_TRUE(combat->metBoss) << "on the ideal stage";

    // The same scene for an ordinary enemy changes nothing.
    ScriptedEnemy* grunt = MakeSlowEnemy();
    engine::Object* gruntBar = Make("Grunt bar");
    grunt->turnTheseOffDuringDeathAnimation = {engine::Ref<engine::Object>(gruntBar)};
    MoveTo(*grunt, grunt->bossIntroWalkToPlayer);
    EXPECT_TRUE(gruntBar->activeSelf());
    EXPECT_FALSE(player->isPaused);
}

TEST_F(EnemyUpdateTest, APowerUpOrRevealRefillsTheBossAndOnlyTheNecromancersPowerUpIsAFeat) {
    const struct {
        Enemy::Type type;
        State<Enemy>* ScriptedEnemy::*to;
        bool feat;
    } rows[] = {{Enemy::Type::NECROMANCER, &ScriptedEnemy::powerUp, true},
                {Enemy::Type::NECROMANCER, &ScriptedEnemy::revealPower, false},
                {Enemy::Type::TOM, &ScriptedEnemy::powerUp, false}};
    for (const auto& r : rows) {
        ScriptedEnemy* boss = MakeSlowEnemy([&](ScriptedEnemy& e) {
            e.isBoss = true;
            e.enemyType = r.type;
        });
        // Lowered after the start, so the full values below must come from the move.
        boss->health = 20;
        boss->stamina = 5;
        achievements.clear();
        MoveTo(*boss, boss->*r.to);
        EXPECT_FLOAT_EQ(boss->health, boss->maxHealth);
        EXPECT_FLOAT_EQ(boss->stamina, boss->maxStamina);
        // True only when the list holds this feat and nothing else.
        EXPECT_EQ(achievements == std::vector<Achievement>{Achievement::NECROMANCER_POWERUP}, r.feat);
        MoveTo(*boss, boss->decide);
    }
}

TEST_F(EnemyUpdateTest, TheOpenMenuFreezesTheEnemyAndClosingItResumesItTheNextFrame) {
    ScriptedEnemy* enemy = MakeSlowEnemy();
    auto* animator = enemy->Sprite->object().GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    // The first state built is the hub. Its count is reset because the enemy's starting frame may
    // already have stepped it.
    enemy->holds.front()->performed = 0;
    engine::Object* menu = Make("Menu");
    menu->AddComponent<Menu>();
    RunFrames(1);
    EXPECT_TRUE(enemy->isPaused);
    EXPECT_FLOAT_EQ(animator->speed, 0) << "the pose is kept";
    EXPECT_EQ(enemy->GetStateName(), "Decide") << "the normal machine's name still";
    // With the frame above, that makes four frames under the open menu without a single step of
    // the hub.
    RunFrames(3);
    EXPECT_EQ(enemy->holds.front()->performed, 0) << "the hub is not stepped";
    menu->SetActive(false);
    RunFrames(1);
    EXPECT_FALSE(enemy->isPaused);
    EXPECT_FLOAT_EQ(animator->speed, 1);
    // Exactly one: the frame that lifts the pause also steps the machine, so no frame is lost and
    // none is made up for.
    EXPECT_EQ(enemy->holds.front()->performed, 1) << "stepped in the frame it resumed";
}

TEST_F(EnemyUpdateTest, ADeadEnemyIsNeverSteppedItsColliderIsOffAndItsKillIsHandedOver) {
    ScriptedEnemy* enemy = MakeSlowEnemy();
    auto* box = enemy->object().AddComponent<engine::BoxCollider2D>();
    combat->enemy = engine::Ref<Enemy>(enemy);
    int killsSeenAsCurrent = 0;
    // The machine owns this state, so the pointer is good only while something still holds the
    // machine. Death drops the enemy's own hold on it.
    enemyworld::Hold* hub = enemy->holds.front();
    const auto keepStates = enemy->fsm;  // so the test can still count the hub's frames
    enemy->TakeAbsoluteDamage(player, 500);
    // Checked before any frame runs: the kill must be counted within the blow itself, while the
    // screen still has this enemy as its current one.
    if (combat->enemiesKilled == 1 && combat->enemy.get() == enemy) ++killsSeenAsCurrent;
    EXPECT_EQ(killsSeenAsCurrent, 1);
    EXPECT_EQ(enemy->fsm, nullptr);
    EXPECT_FALSE(box->enabled());
    EXPECT_EQ(enemy->GetStateName(), "No State");
    const int performed = hub->performed;
    // Called directly as well as through the frames, since an update without a machine must do
    // nothing.
    enemy->Update();
    RunFrames(5);
    EXPECT_EQ(hub->performed, performed);
    RunSeconds(4);
    EXPECT_TRUE(scene.FindComponents<ScriptedEnemy>().empty()) << "faded and gone";

    // On the dream level (zone 0) no kill is handed over.
    combat->zoneNumber = 0;
    ScriptedEnemy* dreamer = MakeSlowEnemy();
    dreamer->TakeAbsoluteDamage(player, 500);
    // Still the one kill from the first half of the test.
    EXPECT_EQ(combat->enemiesKilled, 1);
}

TEST_F(EnemyUpdateTest, OnlyTheFirstPunchOfASuckerPunchCounts) {
    ScriptedEnemy* enemy = MakeSlowEnemy();
    enemy->DoSuckerPunched();
    enemy->DoSuckerPunched();
    EXPECT_EQ(combat->enemiesSuckerPunched, 1);
}

// Adds what the aftermath of a death needs to the same world: the game object and an alert box on
// which the bestiary message can open.
class EnemyDeathTest : public EnemyUpdateTest {
protected:
    EnemyDeathTest() {
        Make("Game")->AddComponent<Game>();
        alerts = MakeAlert<AlertMessage>();
        CloseBuild();
    }
    AlertMessage* alerts = nullptr;
};

TEST_F(EnemyDeathTest, TheFirstKillOfTheGangBossGivesTheBestiaryAMomentLater) {
    // Only the type is set and not the boss flag, so the gift depends on the type alone.
    ScriptedEnemy* boss = MakeSlowEnemy([](ScriptedEnemy& e) { e.enemyType = Enemy::Type::VOZADUZA; });
    boss->TakeAbsoluteDamage(player, 500);
    RunSeconds(2.5);
    EXPECT_EQ(player->beastmaster.level, 0);
    EXPECT_FALSE(alerts->IsOpen());
    // The gift falls between 2.5 s and 2.7 s after the death, so both sides of the delay are
    // checked.
    RunSeconds(0.2);
    EXPECT_EQ(player->beastmaster.level, 1);
    ASSERT_TRUE(alerts->IsOpen());
    EXPECT_EQ(alerts->message->text, Enemy::BESTIARY_UNLOCK_MESSAGE);
    // Closed here so that an open alert at the end could only come from the second kill.
    alerts->Close();

    ScriptedEnemy* again = MakeSlowEnemy([](ScriptedEnemy& e) { e.enemyType = Enemy::Type::VOZADUZA; });
    // Level 2 shows up both mistakes a later kill could make: adding a level would give 3, and
    // granting the first level again would give 1.
    player->beastmaster.level = 2;
    again->TakeAbsoluteDamage(player, 500);
    RunSeconds(3);
    EXPECT_EQ(player->beastmaster.level, 2) << "later kills give nothing";
    EXPECT_FALSE(alerts->IsOpen());
}

TEST_F(EnemyDeathTest, ADyingBossCriesAndTheCryEchoesFainterThreeTimes) {
    // At 0.1 s the clip is far shorter than the 0.45 s between echoes, so one has ended before the
    // next begins.
    const auto cry = engine::MakeAudioClip("cry", 0.1f);
    const auto groan = engine::MakeAudioClip("groan", 0.1f);
    ScriptedEnemy* boss = MakeSlowEnemy([&](ScriptedEnemy& e) { e.isBoss = true; });
    boss->voice.death.variants = {cry};
    boss->voice.death.volume = 0.8f;
    // The frame each volume of the cry was first heard in.
    std::vector<std::pair<float, int>> firstHeard;
    const auto listen = [&](int frame) {
        for (const engine::AudioSource* source : scene.FindComponents<engine::AudioSource>()) {
            for (const auto& sound : source->Sounding()) {
                if (sound.clip != cry) continue;
                bool known = false;
                // A volume already noted is skipped, so a sound that lasts several frames keeps
                // its first frame, and two cries at the same volume count as one.
                for (const auto& [volume, at] : firstHeard) known = known || std::abs(volume - sound.volume) < 1e-6f;
                if (!known) firstHeard.emplace_back(sound.volume, frame);
            }
        }
    };
    boss->TakeAbsoluteDamage(player, 500);
    // Frame 0 is heard before any time passes, because the cry starts within the blow itself.
    listen(0);
    // The last echo comes at about frame 81, three gaps of 27, so 100 frames cover it.
    for (int frame = 1; frame <= 100; ++frame) {
        RunFrames(1);
        listen(frame);
    }
    ASSERT_EQ(firstHeard.size(), 4u) << "the cry (the base's death voice at the same volume) and three echoes";
    // Shares of the 0.8 volume, giving 0.8, 0.32, 0.08 and 0.02.
    const float shares[] = {1, 0.4f, 0.1f, 0.025f};
    for (std::size_t i = 0; i < firstHeard.size(); ++i) {
        EXPECT_NEAR(firstHeard[i].first, 0.8f * shares[i], 1e-6) << i;
        if (i > 0) {
            EXPECT_NEAR(firstHeard[i].second - firstHeard[i - 1].second, 27, 1) << "0.45 s apart";
        }
    }

    // An ordinary enemy's death has no echo.
    ScriptedEnemy* grunt = MakeSlowEnemy();
    grunt->voice.death.variants = {groan};
    grunt->voice.death.volume = 1;
    grunt->TakeAbsoluteDamage(player, 500);
    // Stays at -1 if the groan is never heard, which the first check below would catch.
    int lastHeard = -1;
    for (int frame = 0; frame < 100; ++frame) {
        for (const engine::AudioSource* source : scene.FindComponents<engine::AudioSource>()) {
            for (const auto& sound : source->Sounding()) {
                if (sound.clip == groan) lastHeard = frame;
            }
        }
        RunFrames(1);
    }
    EXPECT_GE(lastHeard, 0) << "its death voice";
    // The 0.1 s clip fills about six frames, while a first echo would be heard around frame 27.
    EXPECT_LT(lastHeard, 10) << "and nothing after it";
}

}  // namespace
