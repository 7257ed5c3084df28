// The dream level: its controller's queries, save hook and helpers, the spheres and lucidity, the
// head, the spirits, the training bag and the script's first steps.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "combat/CombatScreen.h"
#include "engine/AmbientLight.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/SaveFile.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"
#include "shell/Game.h"
#include "shell/TipCanvas.h"
#include "shell/WorldLayout.h"
#include "world/DreamSphere.h"
#include "combat/DreamscapeSpirit.h"
#include "world/SceneEffects.h"
#include "world/SpaceDreamBag.h"
#include "world/SpaceDreamController.h"
#include "world/SpaceDreamQZBR.h"

namespace {

using Checkpoint = SpaceDreamController::Checkpoint;

// The fighters ask the dream as the game's own world does.
class DreamWorld : public testsupport::TestFighterWorld {
public:
    bool ShouldPlayerBeInvincible() const override { return SpaceDreamController::ShouldPlayerBeInvincible(); }
};

// A controller whose draws the test scripts.
class ScriptedDream : public SpaceDreamController {
public:
    // Draws are taken from the front, in the order the code under test asks for them. An empty
    // queue is allowed: Roll then gives 99 and ChanceOf gives true, so a test scripts just the
    // draws it depends on.
    std::deque<int> rolls;
    std::deque<bool> chances;
    float range = 150;

protected:
    int Roll() override {
        if (rolls.empty()) return 99;
        const int r = rolls.front();
        rolls.pop_front();
        return r;
    }
    // The bounds are ignored, so a test must set a value that suits the range being drawn from.
    float RandomRange(float, float) override { return range; }
    bool ChanceOf(float) override {
        if (chances.empty()) return true;
        const bool c = chances.front();
        chances.pop_front();
        return c;
    }
};

// Fixture with a player at x 100, the origin of many expected numbers below: a goal 35 ahead is
// 135, a farm 324 ahead is 424, and a follower 30 behind stands at 70.
class DreamTest : public testsupport::SceneTest {
protected:
    DreamTest() {
        player = Make("Player")->AddComponent<Player>();
        player->transform().SetPosition({100, world_layout::dream::START_Y, 0});
    }

    // A controller with its sphere template, count text and buttons.
    ScriptedDream* MakeDream() {
        // Builds the least a dream needs for its purse and spheres. It runs no frame, so a test
        // that needs the components started must run one itself.
        Object* level = Make("Level");
        auto* dream = level->AddComponent<ScriptedDream>();
        Object* sphere = Make("Sphere template", &level->transform());
        // The hint the template carries, hidden, as the dream's place builds it.
        Make("Tap to collect", &sphere->transform())->SetActive(false);
        dream->purse().SetSphereTemplate(engine::Ref<DreamSphere>(sphere->AddComponent<DreamSphere>()));
        // The template is hidden, so it neither shows nor gets picked up. Copies must therefore be
        // switched on when they are made.
        sphere->SetActive(false);
        SpaceDreamPurse::Panel panel;
        panel.dreamSphereCount = engine::Ref<engine::Text>(Make("Count", &level->transform())->AddComponent<engine::Text>());
        panel.dreamSpherePowerAmount =
            engine::Ref<engine::Text>(Make("Bonus", &level->transform())->AddComponent<engine::Text>());
        panel.levelUpButton = engine::Ref<Object>(Make("Level up", &level->transform()));
        panel.wakeUpButton = engine::Ref<Object>(Make("Wake up", &level->transform()));
        dream->purse().SetPanel(panel);
        return dream;
    }

    // Lists the spheres of the given dream. The counts expected in the spawning test show that the
    // template and another dream's spheres are left out.
    std::vector<DreamSphere*> Spheres(SpaceDreamController& dream) { return dream.AllSpheres(); }

    using Object = engine::Object;
    DreamWorld world;
    Player* player = nullptr;
};

// ===== Controller ===================================================================================

TEST_F(DreamTest, TheQueriesAnswerAsOutsideTheDreamUntilADreamRunsInTheDreamZone) {
    // The queries are static and must answer before a dream or a combat screen exists.
    EXPECT_FALSE(SpaceDreamController::ShouldPlayerBeInvincible());
    EXPECT_FALSE(SpaceDreamController::ShouldPlayerHaveAura());
    EXPECT_TRUE(SpaceDreamController::ShouldAllowResumeGame());

    auto* combat = Make("Combat")->AddComponent<CombatScreen>();
    combat->zoneNumber = 1;
    SpaceDreamController* dream = MakeDream();
    // A dream alone is not enough: the combat screen's zone must also be 0, so the same dream
    // gives different answers as the zone changes.
    EXPECT_FALSE(SpaceDreamController::ShouldPlayerBeInvincible()) << "not in the dream's zone";
    combat->zoneNumber = 0;
    EXPECT_TRUE(SpaceDreamController::ShouldPlayerBeInvincible());
    EXPECT_FALSE(SpaceDreamController::ShouldAllowResumeGame()) << "the dream's body stays until the waking";
    // The flags are raised one after another, and the matching query is read after each, which
    // ties every flag to its own answer.
    dream->shared.allowPlayerDeath = true;
    EXPECT_FALSE(SpaceDreamController::ShouldPlayerBeInvincible());
    dream->shared.allowPlayerAura = true;
    EXPECT_TRUE(SpaceDreamController::ShouldPlayerHaveAura());
    dream->shared.allowResumeGameOverridePlayerData = true;
    EXPECT_TRUE(SpaceDreamController::ShouldAllowResumeGame());

    // Destruction needs a frame to take effect. The aura flag was still raised on the destroyed
    // dream, so the false answer shows that nothing is read from it any more.
    scene.Destroy(&dream->object());
    RunFrames(1);
    EXPECT_FALSE(SpaceDreamController::ShouldPlayerHaveAura());
    EXPECT_TRUE(SpaceDreamController::ShouldAllowResumeGame());
}

TEST_F(DreamTest, InTheDreamABlowNeverLeavesThePlayerBelowFifteen) {
    auto* combat = Make("Combat")->AddComponent<CombatScreen>();
    // Zone 0 with a dream in place, and allowPlayerDeath left unset, is what makes the player
    // invincible here.
    combat->zoneNumber = 0;
    MakeDream();
    RunFrames(1);
    struct Case {
        float health, damage, left;
    };
    // The cases are a blow past zero (30 - 40 = -10, held at 15), one far above the floor (100 -
    // 10 = 90), and one landing exactly on it (16 - 1 = 15).
    for (const Case c : {Case{30, 40, 15}, Case{100, 10, 90}, Case{16, 1, 15}}) {
        // Health is set afresh for each case, since the blows would otherwise add up.
        player->maxHealth = 150;
        player->health = c.health;
        player->TakeAbsoluteDamage(nullptr, c.damage);
        EXPECT_FLOAT_EQ(player->health, c.left) << c.health << " - " << c.damage;
        EXPECT_FALSE(player->isDead);
    }
}

TEST_F(DreamTest, TheFirstLoadReplaysThePurseAndCheckpointAndALaterOneChangesNothing) {
    ScriptedDream* dream = MakeDream();
    RunFrames(1);
    SaveFile::Data record;
    record.dreamIntroCheckpoint = static_cast<int>(Checkpoint::AFTER_FIRE);
    record.dreamIntroSpheres = 120;
    record.dreamIntroLucidtyUpgradesPurchased = 3;
    // The second argument picks the direction: true reads the record into the dream, false writes
    // the dream into the record.
    dream->OnSaveOrLoad(record, true);
    EXPECT_EQ(dream->shared.currentCheckpoint, Checkpoint::AFTER_FIRE);
    EXPECT_EQ(dream->purse().spheres(), 120);
    // Three upgrades give a bonus of 5 and a next price of 5 doubled three times, 40. Neither is
    // in the record; both follow from the number of upgrades bought.
    EXPECT_EQ(dream->purse().bonus(), 5);
    EXPECT_EQ(dream->purse().nextLevelCost(), 40);
    EXPECT_EQ(log.Count(engine::LogLevel::INFO, "Starting Dreamscape intro at checkpoint AFTER_FIRE"), 1);

    SaveFile::Data later;
    later.dreamIntroSpheres = 7;
    // A later load must not overwrite progress made since the first, nor start a second script
    // beside the running one. The log is searched without a checkpoint name, so a second start at
    // a different checkpoint would be counted too.
    dream->OnSaveOrLoad(later, true);
    EXPECT_EQ(dream->purse().spheres(), 120);
    EXPECT_EQ(dream->shared.currentCheckpoint, Checkpoint::AFTER_FIRE);
    EXPECT_EQ(log.Count(engine::LogLevel::INFO, "Starting Dreamscape intro at checkpoint"), 1) << "one script";

    // The purse is moved on from the loaded 120, so the save must write the present amount and not
    // echo the record.
    dream->purse().Restore(121, 3);
    SaveFile::Data saved;
    dream->OnSaveOrLoad(saved, false);
    // The plain 2 pins the number stored for AFTER_FIRE. Reordering the checkpoints would change
    // the meaning of existing saves and fails here.
    EXPECT_EQ(saved.dreamIntroCheckpoint, 2);
    EXPECT_EQ(saved.dreamIntroSpheres, 121);
    EXPECT_EQ(saved.dreamIntroLucidtyUpgradesPurchased, 3);
}

TEST_F(DreamTest, EveryEntryGivesTheDreamBodyAndAnEntryAtPoweredUpItsPowerAndAura) {
    // Both passes share one player, while the dream is made anew and destroyed each time, so its
    // flags start fresh but the player carries over what the first pass gave him.
    for (const Checkpoint at : {Checkpoint::BEGINNING, Checkpoint::POWERED_UP}) {
        ScriptedDream* dream = MakeDream();
        RunFrames(1);
        SaveFile::Data record;
        record.dreamIntroCheckpoint = static_cast<int>(at);
        dream->OnSaveOrLoad(record, true);
        const bool powered = at == Checkpoint::POWERED_UP;
        EXPECT_EQ(player->powerLevel, powered ? engine::Decimal(8000000) : engine::Decimal(1600000));
        EXPECT_EQ(dream->shared.allowPlayerAura, powered);
        EXPECT_FLOAT_EQ(player->maxHealth, 150);
        EXPECT_FLOAT_EQ(player->maxKi, 200);
        EXPECT_FLOAT_EQ(player->GetBonusData().staminaBonusPercent, powered ? 50 : 0);
        EXPECT_TRUE(player->HasSkill(Character::Skill::SHADOW_KICK));
        scene.Destroy(&dream->object());
        RunFrames(1);
    }
}

TEST_F(DreamTest, AWalkEndsAtTheFirstFrameThePlayerReachesItsGoalWhateverHeDidBetween) {
    ScriptedDream* dream = MakeDream();
    RunFrames(1);
    bool done = false;
    // The lambda captures nothing and takes pointers as parameters, which the coroutine frame
    // keeps by copy. What they point to must still outlive the routine.
    auto walk = [](SpaceDreamController* d, bool* flag) -> engine::Routine {
        co_await d->WaitForPlayerToMoveRight(35);
        *flag = true;
    };
    // The routine runs up to its first wait inside StartRoutine, so the goal is fixed at 100 + 35
    // = 135 before the player is moved. Were it read a frame later, it would be 134 + 35 = 169 and
    // the last step would fail.
    dream->StartRoutine(walk(dream, &done));
    // One unit short of the goal, to pin the exact threshold.
    player->transform().SetPosition({134, world_layout::dream::START_Y, 0});
    RunFrames(1);
    EXPECT_FALSE(done);
    player->transform().SetPosition({90, world_layout::dream::START_Y, 0});
    RunFrames(1);
    EXPECT_FALSE(done) << "walking back does not move the goal";
    player->transform().SetPosition({135, world_layout::dream::START_Y, 0});
    RunFrames(1);
    EXPECT_TRUE(done);
}

TEST_F(DreamTest, TheBurningFarmHoldsBlackAndItsFirstSavedColourComesBackAfterEveryFlicker) {
    ScriptedDream* dream = MakeDream();
    Object* farm = Make("Farm");
    farm->SetActive(false);
    dream->scenery.burningFarm = engine::Ref<Object>(farm);
    RunFrames(1);
    std::vector<engine::Ref<DreamSphere>> group;
    DreamSphere* sphere = dream->CreateDreamSphereAt(group, {200, 150, 0});
    ASSERT_NE(sphere, nullptr);
    // Two channels lie above 1, so a copy that clamped or went through 8-bit channels would not
    // compare equal later.
    const engine::Color scenery{1.4f, 1.2f, 0.9f, 1};
    engine::AmbientLight::Set(scenery);
    // The farm appears 324 ahead of the player at 100. The call returns the ambient light it
    // replaces with black, and the caller has to keep that value to undo it.
    const engine::Color first = dream->EnableBurningFarm(324);
    EXPECT_EQ(first, scenery) << "channels above 1 kept";
    EXPECT_EQ(engine::AmbientLight::Get(), engine::Color::Black());
    EXPECT_FALSE(sphere->object().activeSelf());
    EXPECT_FLOAT_EQ(farm->transform().position().x, 424);
    // Since a second showing returns black, a script that flickers must hold on to the colour from
    // its first call; passing on the latest one would leave the scene dark.
    EXPECT_EQ(dream->EnableBurningFarm(0), engine::Color::Black()) << "a second showing reads its own black";
    // Hiding the farm brings back the spheres it hid, but must not switch on the template, which
    // was hidden beforehand.
    dream->DisableBurningFarm(first);
    EXPECT_EQ(engine::AmbientLight::Get(), scenery);
    EXPECT_TRUE(sphere->object().activeSelf());
    EXPECT_FALSE(dream->purse().sphereTemplate()->object().activeSelf()) << "the template stays hidden";
    EXPECT_FALSE(farm->activeSelf());
}

TEST_F(DreamTest, AMissingSpiritTemplateSkipsItsEncounterWithALog) {
    ScriptedDream* dream = MakeDream();
    RunFrames(1);
    // No spirit template was given, so spawning yields null and a warning in place of a crash.
    // Callers have to handle the null.
    EXPECT_EQ(dream->SpawnEnemyOffScreen(Enemy::Type::DREAMSCAPE_SPIRIT, SpaceDreamController::SPIRIT_POWER), nullptr);
    bool over = false;
    auto fight = [](SpaceDreamController* d, bool* flag) -> engine::Routine {
        co_await d->FightStandardDreamscapeSpirit();
        *flag = true;
    };
    dream->StartRoutine(fight(dream, &over));
    // The fight must end by itself; a routine waiting for the death of a spirit that never came
    // would stall the dream's script.
    RunFrames(2);
    EXPECT_TRUE(over);
    // One warning comes from the direct spawn above and at least one more from the fight.
    EXPECT_GE(log.Count(engine::LogLevel::WARNING, "its encounter is skipped"), 2);
}

// ===== Spheres and lucidity =========================================================================

TEST_F(DreamTest, EachLucidityUpgradeRaisesTheBonusAndDoublesThePrice) {
    ScriptedDream* dream = MakeDream();
    // The steps grow by one after every second upgrade: 1, 1, 2, 2, 3, 3 and so on up to 5, 5. The
    // price runs from 5 to 5120 at ten upgrades.
    const int bonus[] = {1, 2, 3, 5, 7, 10, 13, 17, 21, 26, 31};
    int price = 5;
    for (int bought = 0; bought <= 10; ++bought) {
        EXPECT_EQ(dream->purse().bonus(), bonus[bought]) << bought;
        EXPECT_EQ(dream->purse().nextLevelCost(), price) << bought;
        // This raises the level without asking for payment: the purse is not filled here. LevelUp
        // is the way in that checks and spends the price.
        dream->purse().IncreaseLucidity();
        price *= 2;
    }
}

TEST_F(DreamTest, ALevelUpSpendsThePriceAndHidesTheButtonWhenThePurseRunsShort) {
    ScriptedDream* dream = MakeDream();
    RunFrames(1);
    // Exactly the first price, so the test also pins that having just enough suffices.
    dream->purse().Restore(5, 0);
    dream->purse().UpdatePanel();
    EXPECT_TRUE(dream->purse().panel().levelUpButton->activeSelf());
    dream->purse().LevelUp();
    EXPECT_EQ(dream->purse().spheres(), 0);
    EXPECT_EQ(dream->purse().bonus(), 2);
    EXPECT_EQ(dream->purse().nextLevelCost(), 10);
    // The next price is 10 and the purse is empty. No UpdatePanel is called in between, so LevelUp
    // must refresh the button itself.
    EXPECT_FALSE(dream->purse().panel().levelUpButton->activeSelf());
    dream->purse().LevelUp();
    EXPECT_EQ(dream->purse().timesUpgraded(), 1) << "unaffordable: nothing";
}

TEST_F(DreamTest, TheWakeUpShowsWithTheDashAndThreeThousandAndTakesExactlyThat) {
    ScriptedDream* dream = MakeDream();
    RunFrames(1);
    dream->purse().Restore(3100, 0);
    dream->purse().UpdatePanel();
    EXPECT_FALSE(dream->purse().panel().wakeUpButton->activeSelf()) << "no super dash yet";
    // Adding the skill does not touch the panel, hence the explicit update. The button needs both
    // conditions: the spheres were there before and it stayed hidden.
    player->skills.insert(Character::Skill::SUPER_DASH);
    dream->purse().UpdatePanel();
    EXPECT_TRUE(dream->purse().panel().wakeUpButton->activeSelf());
    dream->OnWakeUpClicked();
    // 3100 - 3000 = 100: the price is taken and the remainder stays. The count text below follows
    // without a separate update.
    EXPECT_EQ(dream->purse().spheres(), 100);
    EXPECT_TRUE(dream->shared.pressedWakeUp);
    EXPECT_EQ(dream->purse().panel().dreamSphereCount->text, "100");

    ScriptedDream* poorer = MakeDream();
    // One sphere short. The player still has the dash from above, so the price alone turns the
    // click down, and nothing may be spent.
    poorer->purse().Restore(2999, 0);
    poorer->OnWakeUpClicked();
    EXPECT_EQ(poorer->purse().spheres(), 2999);
    EXPECT_FALSE(poorer->shared.pressedWakeUp);
}

TEST_F(DreamTest, TheSpawningLaysRoadRowsThenTheHintSphereAndAfterTheFireNoHint) {
    ScriptedDream* dream = MakeDream();
    // Round 0: three (roll 10); rounds 1-4: one each (roll 50); round 5: the hint.
    dream->rolls = {10, 50, 50, 50, 50};
    dream->chances = {false, false, false, false, false, false};
    // Above the road, so the road rows are not taken as he passes.
    player->transform().SetPosition({100, 300, 0});
    RunFrames(1);
    // The first row is laid within StartRoutine, before a frame runs, so the first count is
    // already 3.
    dream->StartRoutine(dream->SpawnDreamSpheres());
    std::vector<std::size_t> counts;
    for (int round = 0; round < 6; ++round) {
        counts.push_back(Spheres(*dream).size());
        // A step of 125 brings on one further round, and the two frames give the routine time to
        // notice and lay it.
        player->transform().SetPosition({player->transform().position().x + 125, 300, 0});
        RunFrames(2);
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{3, 4, 5, 6, 7, 8}));
    std::vector<DreamSphere*> all = Spheres(*dream);
    // The loop moves the player once more after its last count, so a further row may exist by now;
    // hence at least 8, not exactly 8.
    ASSERT_GE(all.size(), 8u);
    const DreamSphere* first = all[0];
    // The row lies 125 ahead of where the player stood: 100 + 125 = 225.
    EXPECT_FLOAT_EQ(first->transform().position().x, 225);
    EXPECT_FLOAT_EQ(first->transform().position().y, world_layout::dream::ROAD_Y);
    EXPECT_EQ(first->cohort.size(), 3u);
    // Spheres come in the order laid: 0 to 2 are the first row, 3 to 6 the four single ones, 7 the
    // hint sphere.
    const DreamSphere* hint = all[7];
    EXPECT_FLOAT_EQ(hint->transform().position().y, world_layout::dream::HINT_SPHERE_Y);
    ASSERT_TRUE(hint->tapToCollectHint);
    EXPECT_TRUE(hint->tapToCollectHint->activeSelf()) << "the sixth round's sphere shows its hint";
    for (std::size_t i = 0; i < 7; ++i) {
        ASSERT_TRUE(all[i]->tapToCollectHint) << i;
        EXPECT_FALSE(all[i]->tapToCollectHint->activeSelf()) << "a road sphere shows no hint, " << i;
    }

    // From AFTER_FIRE every round is a road row or a sky group by the 60 % chance.
    ScriptedDream* later = MakeDream();
    // The checkpoint must be set before the spawning starts, because the first group is laid at
    // once by the rules of that checkpoint.
    later->shared.currentCheckpoint = Checkpoint::AFTER_FIRE;
    // A failed chance picks the sky group over the road row, and the roll of 90 then makes it four
    // spheres.
    later->chances = {false};
    later->rolls = {90};
    later->range = 160;
    RunFrames(1);
    later->StartRoutine(later->SpawnDreamSpheres());
    std::vector<DreamSphere*> sky = Spheres(*later);
    ASSERT_EQ(sky.size(), 4u) << "a sky group of four at roll 90";
    // With the range draw fixed at 160, the fourth sphere of the group is expected at height 140.
    EXPECT_FLOAT_EQ(sky[3]->transform().position().y, 140);
    // Round after round, the sixth among them, a road row or a sky group, and never a hint.
    later->chances = {true, false, true, false, false, true, false};
    later->rolls = {10, 10, 50, 90, 10, 50, 90};
    for (int round = 1; round <= 7; ++round) {
        player->transform().SetPosition({player->transform().position().x + 125, 300, 0});
        RunFrames(2);
    }
    sky = Spheres(*later);
    // One sphere a round would give 4 + 7 = 11. Several of the scripted rolls lay larger groups,
    // so the total must be above that.
    ASSERT_GT(sky.size(), 4u + 7u) << "every round laid its spheres";
    for (const DreamSphere* s : sky) {
        ASSERT_TRUE(s->tapToCollectHint);
        EXPECT_FALSE(s->tapToCollectHint->activeSelf()) << "no hint after the fire";
        EXPECT_NE(s->transform().position().y, world_layout::dream::HINT_SPHERE_Y);
    }
}

TEST_F(DreamTest, ATapSendsItsCohortAndASuperDashEverySphere) {
    ScriptedDream* dream = MakeDream();
    RunFrames(1);
    std::vector<engine::Ref<DreamSphere>> skyGroup;
    std::vector<engine::Ref<DreamSphere>> other;
    for (int i = 0; i < 4; ++i) dream->CreateDreamSphereAt(skyGroup, {300.0f + 10 * i, 170, 0});
    dream->CreateDreamSphereAt(other, {500, 170, 0});
    // The cohort is what a tap collects, so the test fills it by hand with the whole group.
    for (auto& s : skyGroup) s->cohort = skyGroup;
    other[0]->cohort = other;
    RunFrames(1);
    // Clicking the second sphere, not the first, shows that whichever member is hit sends the
    // group.
    skyGroup[1]->OnClick();
    for (auto& s : skyGroup) EXPECT_TRUE(s->collected);
    EXPECT_FALSE(other[0]->collected) << "another group stays";
    EXPECT_FLOAT_EQ(skyGroup[0]->speed, DreamSphere::START_SPEED);

    player->movement = Character::Move::SUPER_FAST;
    RunFrames(1);
    // A sphere is destroyed once it is taken, which empties the reference, so it is checked before
    // being read.
    ASSERT_TRUE(other[0]);
    EXPECT_TRUE(other[0]->collected);
    // The dash gives a higher speed than a tap's START_SPEED. A frame has run since the change, so
    // the check leaves one unit of slack.
    EXPECT_GT(other[0]->speed, DreamSphere::SUPER_DASH_SPEED - 1);
}

TEST_F(DreamTest, ASphereWalkedUnderStaysAndOneOnTheRoadIsTakenAsHeWalksThrough) {
    ScriptedDream* dream = MakeDream();
    RunFrames(1);
    std::vector<engine::Ref<DreamSphere>> group;
    // Both spheres share the player's x, so height alone decides which one he touches.
    dream->CreateDreamSphereAt(group, {100, 160, 0});
    dream->CreateDreamSphereAt(group, {100, world_layout::dream::ROAD_Y, 0});
    RunFrames(2);
    EXPECT_TRUE(group[0]) << "a sky sphere above his head stays";
    EXPECT_FALSE(group[1]) << "the road sphere was taken";
    // With no upgrades a pickup pays 1, so one pickup leaves exactly 1.
    EXPECT_EQ(dream->purse().spheres(), 1);
}

TEST_F(DreamTest, TwoPickupsWithinHalfASecondShowOneBurstAndBothPay) {
    ScriptedDream* dream = MakeDream();
    // Two upgrades bought: three spheres a pickup.
    dream->purse().Restore(0, 2);
    RunFrames(1);
    std::vector<engine::Ref<DreamSphere>> group;
    std::vector<Object*> bursts;
    for (int i = 0; i < 2; ++i) {
        // The spheres hang high above the player, so walking cannot collect them before the direct
        // calls below.
        DreamSphere* s = dream->CreateDreamSphereAt(group, {100, 200, 0});
        Object* burst = Make("Burst", &s->transform());
        burst->SetActive(false);
        s->particles = engine::Ref<Object>(burst);
        bursts.push_back(burst);
    }
    RunFrames(1);
    EXPECT_TRUE(group[0]->DoCollection(*player));
    // No frame runs between the two pickups, so they fall at the same game time. The limit applies
    // to the burst alone: each still pays 3, giving 6.
    EXPECT_TRUE(group[1]->DoCollection(*player));
    EXPECT_TRUE(bursts[0]->activeSelf());
    EXPECT_FALSE(bursts[1]->activeSelf());
    EXPECT_EQ(dream->purse().spheres(), 6);
}

TEST_F(DreamTest, TheRevealWritesEachWordInTheTextsColourWithTheRestTransparent) {
    // The double space yields an empty word, so positions in the list still match the gaps in the
    // text.
    const std::vector<std::string> words = DreamSphere::Words("Tap  the sphere");
    EXPECT_EQ(words, (std::vector<std::string>{"Tap", "", "the", "sphere"})) << "empty words kept";
    const engine::Color colour{1, 0.5f, 0, 1};
    // Word 1 is being revealed: the one before it is plain, it gets alpha 80, and those after it
    // get alpha 00, so they take up their room unseen and the line does not shift. The half green
    // channel rounds to 80 in hex.
    EXPECT_EQ(DreamSphere::WordsWithOpacity(colour, {"Tap", "the", "sphere"}, 1, 0x80),
              "Tap <color=#FF800080>the</color><color=#FF800000>sphere </color>");
    // On the last word the transparent tag is still written, just empty.
    EXPECT_EQ(DreamSphere::WordsWithOpacity(colour, {"Tap"}, 0, 255), "<color=#FF8000FF>Tap</color><color=#FF800000></color>");
}

// ===== Head and spirit ==============================================================================

class TestHead : public SpaceDreamQZBR {
public:
    std::deque<int> draws;

protected:
    // Without scripted draws the head gets look 0.
    int DrawLook() override {
        if (draws.empty()) return 0;
        const int d = draws.front();
        draws.pop_front();
        return d;
    }
};

TEST_F(DreamTest, TheHeadNeverTwitchesTheSameLookTwiceFollowsThirtyBehindAndKeepsItsColour) {
    Object* o = Make("Head");
    auto* head = o->AddComponent<TestHead>();
    head->idle = engine::Ref<engine::SpriteRenderer>(Make("Idle", &o->transform())->AddComponent<engine::SpriteRenderer>());
    head->talk = engine::Ref<engine::SpriteRenderer>(Make("Talk", &o->transform())->AddComponent<engine::SpriteRenderer>());
    head->idle->color = {0.6f, 0.4f, 0.9f, 1};
    // The argument is the drawn look. A draw equal to the last look moves on to the next of three,
    // wrapping round: 2 stays 2, a second 2 becomes 0, and then 0 becomes 1.
    EXPECT_EQ(head->NextLook(2), 2);
    EXPECT_EQ(head->NextLook(2), 0);
    EXPECT_EQ(head->NextLook(0), 1);

    // The idle sprite was given a colour other than white, so leaving the silhouette must bring
    // back the head's own colour and not a default.
    head->SetSilhouetteMode(true);
    EXPECT_EQ(head->idle->color, engine::Color::Black());
    EXPECT_EQ(head->talk->color, engine::Color::Black());
    head->SetSilhouetteMode(false);
    EXPECT_EQ(head->idle->color, (engine::Color{0.6f, 0.4f, 0.9f, 1}));

    o->transform().SetPosition({40, 150, 0});
    RunFrames(1);
    head->FollowPlayer();
    RunFrames(1);
    // The head starts at 40 and the player stands at 100, so its place is 100 - 30 = 70, reached
    // within a frame.
    EXPECT_FLOAT_EQ(o->transform().position().x, 70) << "it jumps up to the player's pace";
    EXPECT_FALSE(head->IsFacingLeft());
    // Now the place is 80 - 30 = 50, behind the head. It covers those 20 units gradually within
    // the 3 s and keeps facing right although it moves left.
    player->transform().SetPosition({80, world_layout::dream::START_Y, 0});
    RunSeconds(3);
    EXPECT_FLOAT_EQ(o->transform().position().x, 50) << "it backs off slowly, then stops exactly there";
    EXPECT_FALSE(head->IsFacingLeft());
}

TEST_F(DreamTest, TheHeadBobsLowerWhileTheStatsPanelShows) {
    auto* game = Make("Game")->AddComponent<Game>();
    Object* stats = Make("Stats panel");
    stats->SetActive(false);
    // The head learns of the panel through the Game object, so the panel must be hooked up there.
    game->statsPanel = engine::Ref<Object>(stats);
    Object* o = Make("Head");
    o->transform().SetPosition({0, 150, 0});
    auto* levitate = o->AddComponent<ItemLevitate>();
    levitate->unparent = false;
    o->AddComponent<SpaceDreamQZBR>();
    RunFrames(1);
    // The levitation takes its base height from where the object stands at the start. The head
    // shifts that base, not its position, so the bobbing goes on around the new height.
    EXPECT_FLOAT_EQ(levitate->startY, 150);
    stats->SetActive(true);
    RunFrames(1);
    EXPECT_FLOAT_EQ(levitate->startY, 150 - SpaceDreamQZBR::STATS_PANEL_DROP) << "lower while the panel shows";
    stats->SetActive(false);
    RunFrames(1);
    // The exact return to 150 shows that the drop does not build up as the panel opens and closes.
    EXPECT_FLOAT_EQ(levitate->startY, 150) << "back up once it goes";
}

TEST_F(DreamTest, ASpiritAlreadyDeadTurnsGreyAtOnceAndALivingOneShimmers) {
    for (const bool dead : {true, false}) {
        Object* o = Make("Spirit");
        auto* enemy = o->AddComponent<Enemy>();
        // Death is set before the spirit component exists, so the spirit cannot rely on seeing the
        // moment of death and has to check the state itself.
        enemy->isDead = dead;
        auto* spirit = o->AddComponent<DreamscapeSpirit>();
        spirit->body = engine::Ref<engine::SpriteRenderer>(o->AddComponent<engine::SpriteRenderer>());
        RunFrames(1);
        if (dead) {
            EXPECT_EQ(spirit->body->color, DreamscapeSpirit::DEAD_COLOUR);
        } else {
            EXPECT_NE(spirit->body->color, DreamscapeSpirit::DEAD_COLOUR);
            // The shimmer changes the colour over time, so its alpha is the one channel with a
            // fixed value to compare.
            EXPECT_FLOAT_EQ(spirit->body->color.a, DreamscapeSpirit::ALPHA);
        }
        scene.Destroy(o);
        RunFrames(1);
    }
}

// ===== Bag ==========================================================================================

TEST_F(DreamTest, TheBagReactsByItsCyclePaysPowerOnEverySixthHitAndBreaksOnHit126) {
    Object* o = Make("Dream bag");
    auto* bag = o->AddComponent<SpaceDreamPunchingBag>();
    // The health is set before the first frame, so the bag starts up with it. At 4 a hit, 500 is
    // used up after 125 hits.
    bag->maxHealth = bag->health = 500;
    RunFrames(1);
    EXPECT_EQ(bag->CompletionText(), "0%");
    player->basePowerLevel = player->powerLevel = engine::Decimal(1600000);
    // Needing 60 makes the gain easy to follow: 10 a hit, back to 0 on the sixth.
    player->expRequired = 60;
    const char* reactions[] = {"LightHit", "MediumHit", "HeavyHit", "LightHit", "MediumHit", "HeavyHit"};
    for (int hit = 0; hit < 6; ++hit) {
        // The 9999 would empty the bag at once if it counted. The bag works out its own damage, so
        // hits of 9999 and of 1 wear it down alike.
        bag->TakeAbsoluteDamage(player, bag->CalculateDamageToMe(player, 9999));
        EXPECT_EQ(bag->intendedAnimation, reactions[hit]) << hit;
        EXPECT_DOUBLE_EQ(player->exp, 10.0 * ((hit + 1) % 6)) << hit;
    }
    EXPECT_EQ(player->powerLevel, engine::Decimal(1800000)) << "the heavy hit at 2 pays nothing, at 5 it pays";
    // This loop counts hits from 1, the one above from 0. Six are done, so 7 to 125 brings the
    // total to 125.
    for (int hit = 7; hit <= 125; ++hit) bag->TakeAbsoluteDamage(player, bag->CalculateDamageToMe(player, 1));
    EXPECT_FALSE(bag->done) << "empty on the 125th, a medium hit";
    // The bag breaks on a heavy hit, not as soon as it is empty. Hit 125 falls on the medium step
    // of the cycle of three, so hit 126 is the one that ends it.
    bag->TakeAbsoluteDamage(player, bag->CalculateDamageToMe(player, 1));
    EXPECT_TRUE(bag->done);
    // 126 hits hold 21 sixth hits, and 21 times 200000 is 4200000. The breaking hit is itself a
    // paying one.
    EXPECT_EQ(player->powerLevel, engine::Decimal(1600000 + 4200000));
    EXPECT_EQ(bag->CompletionText(), "100%");
}


TEST_F(DreamTest, ATipPausesTheSpiritsOnScreenAndItsCloseLetsGoOnlyTheOnesStillThere) {
    ScriptedDream* dream = MakeDream();
    auto* tips = Make("Tips")->AddComponent<TipCanvas>();
    Object* backdrop = Make("Tip backdrop");
    backdrop->SetActive(false);
    tips->canvas = engine::Ref<Object>(backdrop);
    Object* tip = Make("Strategy tip");
    tip->SetActive(false);
    std::vector<Enemy*> spirits;
    for (int i = 0; i < 2; ++i) {
        Object* o = Make("Spirit");
        auto* enemy = o->AddComponent<Enemy>();
        // The spirit's link to its enemy is set by hand; the pause is checked on that enemy.
        o->AddComponent<DreamscapeSpirit>()->enemy = engine::Ref<Enemy>(enemy);
        spirits.push_back(enemy);
    }
    RunFrames(1);
    dream->ShowTip(tip);
    EXPECT_TRUE(tip->activeSelf());
    EXPECT_TRUE(spirits[0]->isPaused);
    EXPECT_TRUE(spirits[1]->isPaused);
    const engine::Ref<Enemy> survivor(spirits[1]);
    // One paused spirit goes while the tip is open, and the frame lets the destruction finish.
    // Closing must then skip it and still release the other.
    scene.Destroy(&spirits[0]->object());
    RunFrames(1);
    // The tip was opened through the dream but is closed through the canvas, so the canvas has to
    // pass the closing on for the spirits to be released.
    tips->CloseTip();
    ASSERT_TRUE(survivor);
    EXPECT_FALSE(survivor->isPaused);
    EXPECT_FALSE(tip->activeSelf());
}

}  // namespace
