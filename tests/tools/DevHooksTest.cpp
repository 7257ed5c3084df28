// The gym balancing hook, the test hooks and the developer tools by name, on a small scene with a
// player, and the test hooks and trailer switches on the scene the game builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "social/SocialButton.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"
#include "tools/DevTools.h"
#include "kit/TapHandler.h"
#include "tools/GainRecording.h"
#include "tools/GymRebuild.h"
#include "tools/InputTestHooks.h"
#include "tools/TestGymBalancing.h"
#include "tools/TrailerHelper.h"

namespace {

class CountingGym : public GymRebuild {
public:
    int rebuilt = 0;
    // Starts on a mode that the gym test does not ask for, so PICKING_TOMATOES in it can only have
    // been copied during a rebuild.
    TrainingMode modeSeen = TrainingMode::BOXING_BAG_1;
    void RebuildGymForTrainingMode() override {
        ++rebuilt;
        if (Player::instance) modeSeen = Player::instance->trainingMode;
    }
};

// The bonus offers the experience recorder switches off, and the mode names it asks for.
class RecordingGame : public GainRecording {
public:
    // Borrowed from the scene and null until a test sets it; the recorder test without recording
    // leaves it null, hence the check below.
    engine::Object* offers = nullptr;
    void SwitchOffBonusOffers() override {
        if (offers) offers->SetActive(false);
    }
    std::string TrainingModeName(TrainingMode mode) const override {
        // Two answers are enough: the summaries then show whether the name came from this game
        // object and for which mode it was asked.
        return mode == TrainingMode::PICKING_TOMATOES ? "PICKING_TOMATOES" : "OTHER";
    }
};

class DevHooksTest : public testsupport::SceneTest {
protected:
    // The hooks sit together on one object, while the player and the tap handler have their own.
    // The gym and the recording game are fixture members reached through static pointers, which
    // are set before the first frame so that the components find them from the start.
    DevHooksTest() {
        player = Make("Player")->AddComponent<Player>();
        input = Make("Input")->AddComponent<TapHandler>();
        engine::Object* tools = Make("Tools");
        gymHook = tools->AddComponent<TestGymBalancing>();
        hooks = tools->AddComponent<InputTestHooks>();
        trailer = tools->AddComponent<TrailerHelper>();
        GymRebuild::current = &gym;
        GainRecording::current = &game;
        RunFrames(1);
    }
    // The static pointers aim at members of this fixture. The destructor's body runs before the
    // members are destroyed, so clearing them here leaves no later test with a pointer to a dead
    // object.
    ~DevHooksTest() override {
        GymRebuild::current = nullptr;
        GainRecording::current = nullptr;
    }

    // Counts log lines by their opening words, so a test can ask for a message without spelling
    // out the numbers that follow.
    int Lines(const std::string& start) const {
        int n = 0;
        for (const engine::LogLine& line : log.Lines()) n += line.text.starts_with(start) ? 1 : 0;
        return n;
    }
    // Keeps overwriting the match, so the latest line wins. With no match it returns an empty
    // string, which then fails the comparison with the full text.
    std::string Last(const std::string& start) const {
        std::string found;
        for (const engine::LogLine& line : log.Lines()) {
            if (line.text.starts_with(start)) found = line.text;
        }
        return found;
    }

    testsupport::TestFighterWorld world;
    CountingGym gym;
    RecordingGame game;
    Player* player = nullptr;
    TapHandler* input = nullptr;
    TestGymBalancing* gymHook = nullptr;
    InputTestHooks* hooks = nullptr;
    TrailerHelper* trailer = nullptr;
};

TEST_F(DevHooksTest, TheGymHookPutsThePlayerAtTheProgressOnceAndRebuildsTheGym) {
    struct Case {
        int progress;
        int level;
        const char* power;
    };
    // Both cases fit level = progress + 1 and power = 1 + progress / 100: progress 250 gives level
    // 251 and power 1 + 2.5 = 3.5.
    for (const Case c : {Case{0, 1, "1"}, Case{250, 251, "3.5"}}) {
        // Experience 77 and level 40 match neither case, so the values checked below must come
        // from the hook and not from an earlier state.
        player->exp = 77;
        player->level = 40;
        gym.rebuilt = 0;
        gymHook->progress = c.progress;
        gymHook->mode = TrainingMode::PICKING_TOMATOES;
        // The flag sets the hook off on the next frame, so progress and mode have to be in place
        // before it.
        gymHook->reset = true;
        RunFrames(1);
        EXPECT_FALSE(gymHook->reset) << "cleared once applied";
        EXPECT_EQ(player->level, c.level);
        EXPECT_EQ(player->levelMeta.level, c.level);
        // The expected power is parsed from text into a Decimal, which compares 3.5 as a decimal
        // number. The same value must stand in the base power, the current power and the level's
        // own record, or the three would drift apart.
        EXPECT_EQ(player->basePowerLevel, engine::Decimal::Parse(c.power));
        EXPECT_EQ(player->powerLevel, engine::Decimal::Parse(c.power));
        EXPECT_EQ(player->levelMeta.basePower, engine::Decimal::Parse(c.power));
        EXPECT_EQ(player->exp, 0);
        EXPECT_EQ(player->expRequired, 1000);
        EXPECT_EQ(player->trainingMode, TrainingMode::PICKING_TOMATOES);
        // The training start and the target do not follow the progress: they are 1 and 101 at
        // level 1 and at level 251 alike.
        EXPECT_EQ(player->startedTrainingAtLevel, 1);
        EXPECT_EQ(player->gymMeta.targetLevel, 101);
        EXPECT_EQ(player->gymMeta.expTick, 1.0);
        EXPECT_EQ(player->revivance.meta.level, c.level);
        EXPECT_EQ(player->revivance.bonus, 0);
        EXPECT_EQ(gym.rebuilt, 1);
        EXPECT_EQ(gym.modeSeen, TrainingMode::PICKING_TOMATOES) << "the gym is rebuilt for the new mode";
        // Left alone, it does not act again.
        player->level = 40;
        // The level was set back to 40 by hand; a hook that still acted would overwrite it with
        // the case's level and raise the rebuild count to 2.
        RunFrames(2);
        EXPECT_EQ(player->level, 40) << c.progress;
        EXPECT_EQ(gym.rebuilt, 1);
    }
}

TEST_F(DevHooksTest, WithoutACombatScreenOrASocialButtonTheHooksChangeNothing) {
    // No combat screen: nothing to set up, nothing changes.
    player->health = 80;
    hooks->SetPlayerUpForDeath();
    // The second call would show anything the first one had left half set up.
    hooks->SetPlayerUpForDeath();
    EXPECT_EQ(player->health, 80);
    // No chat screen and no social button: the fake lines go nowhere.
    hooks->SendTestShortChat();
    hooks->SendTestLongChat();
    hooks->SendTestShortEmote();
    hooks->SendTestLongEmote();
    // The long lines have fixed lengths, 140 and 128 characters, so a changed text that no longer
    // fills the space is noticed here.
    EXPECT_EQ(InputTestHooks::LONG_CHAT.size(), 140u);
    EXPECT_EQ(InputTestHooks::LONG_EMOTE.size(), 128u);
}

TEST_F(DevHooksTest, GoldPerMinuteIsTheGainOverTheMinutesSinceTheStart) {
    const float start = static_cast<float>(engine::Time::time());
    player->gold = BigNumber(1000.0);
    // Gain and elapsed time are both zero here. The answer has to be a plain 0, not the outcome of
    // dividing zero by zero.
    EXPECT_EQ(InputTestHooks::CalcGoldPerMinute(BigNumber(1000.0), start).ToString(), "0") << "no time has passed";
    host.SetFrameStep(0.5);
    RunFrames(60);  // 30 s
    player->gold = BigNumber(1600.0);
    // The gain is 1600 - 1000 = 600 over 60 frames of 0.5 s, which is half a minute, so 600 / 0.5
    // = 1200 per minute.
    EXPECT_EQ(InputTestHooks::CalcGoldPerMinute(BigNumber(1000.0), start).ToString(), "1200");
}

TEST_F(DevHooksTest, TheExperienceRecorderPoolsEveryFramesGainsWithoutReportingThem) {
    std::vector<double> reported;
    // The listener stands where the server's buffer would and holds a reference to the local
    // vector, so it has to be removed before this test returns.
    const auto listener = Player::onExpGained.Add([&](double gain) { reported.push_back(gain); });
    game.offers = Make("Bonus offers");
    player->trainingMode = TrainingMode::PICKING_TOMATOES;
    player->level = 7;
    player->exp = 55;
    player->expRequired = 1000;
    // Must be on before the routine starts; the recorder ends at once when it finds the flag off,
    // as the next test shows.
    input->recording = true;
    host.SetFrameStep(0.5);
    // The routine runs to its first wait inside this call: the checks that follow pass without a
    // frame in between. By then it has switched the offers off, cleared the 55 experience and
    // tried out a gain of 1.
    hooks->StartRoutine(hooks->RecordExpGains());
    EXPECT_FALSE(game.offers->activeSelf()) << "no bonus offer changes the gains";
    EXPECT_EQ(player->exp, 0) << "the probe's 1 is taken back";
    EXPECT_EQ(Lines("It seems like player"), 0) << "a plain player gets exactly the 1 added";

    // 3 per frame for 30 frames (15 s), one frame of 12.
    for (int frame = 0; frame < 30; ++frame) {
        // The gains add up to 29 * 3 + 12 = 99, the total the summary must name. The gain comes
        // before the frame, so the recorder collects it within that same frame.
        player->AddExp(frame == 10 ? 12 : 3);
        RunFrames(1);
        EXPECT_EQ(player->exp, 0) << "experience never builds up while recording, frame " << frame;
    }
    EXPECT_EQ(Lines("WARNING: Unusually high exp gains detected!"), 1) << "only the frame of 12";
    EXPECT_EQ(Lines("RECORDING: "), 1) << "one progress line in 15 s";
    EXPECT_EQ(reported, std::vector<double>{}) << "the recording's gains stay out of the server's buffer";
    // Recording stops through the flag, and the recorder notices it on the next frame. That frame
    // still counts: 31 frames of 0.5 s make the 15.5 seconds of the summary.
    input->recording = false;
    RunFrames(1);
    // The rates follow from the total: 99 / 15.5 = 6.387097 per second, and 60 times that is
    // 383.2258 per minute.
    EXPECT_EQ(Last("PICKING_TOMATOES (level 7) - Gained 0 levels."),
              "PICKING_TOMATOES (level 7) - Gained 0 levels. The total exp gained was 99 in 15.5 seconds. That's "
              "383.2258 per minute, or 6.387097 per second.");
    RunFrames(3);
    EXPECT_EQ(Lines("PICKING_TOMATOES (level 7)"), 1) << "the recorder ends with its summary";

    // Out of recording the gains go to the server again.
    player->AddExp(2);
    // The vector holds the 2 and nothing else, so the 99 pooled earlier are not sent late once
    // recording is over.
    EXPECT_EQ(reported, std::vector<double>{2});
    Player::onExpGained.Remove(listener);
}

// Both recorders start with the flag off and no time passing. Their summaries must still appear,
// with a rate of 0 although the elapsed time is zero.
TEST_F(DevHooksTest, ARecorderStartedWithoutRecordingEndsAtOnceWithNoRate) {
    player->level = 1;
    player->expRequired = 1000;
    input->recording = false;
    hooks->StartRoutine(hooks->RecordExpGains());
    hooks->StartRoutine(hooks->RecordGoldGains());
    RunFrames(1);
    // The mode was never set to PICKING_TOMATOES here, so the game object answers OTHER.
    EXPECT_EQ(Lines("OTHER (level 1) - Gained 0 levels. The total exp gained was 0 in 0 seconds. That's 0 per minute"), 1);
    EXPECT_EQ(Lines("Finished recording gold gains. Recorded for 0 seconds and gained 0gold. Total: 0/min"), 1);
    EXPECT_EQ(Lines("It seems like player"), 0);
}

// Run answers with an empty string on success and with some text on refusal. The names reach
// fields on three different components, the trailer helper, the gym hook and the tap handler,
// without the caller saying which.
TEST_F(DevHooksTest, ToolsAreReachedByNameAndRefuseWhatDoesNotFit) {
    EXPECT_EQ(devtools::Run("usePlayerControlledEnemies", "true"), "");
    EXPECT_TRUE(trailer->usePlayerControlledEnemies);
    EXPECT_EQ(devtools::Run("enableMusic", "off"), "");
    EXPECT_FALSE(trailer->enableMusic);
    EXPECT_EQ(devtools::Run("progress", "12"), "");
    EXPECT_EQ(gymHook->progress, 12);
    EXPECT_EQ(devtools::Run("recording", "true"), "");
    EXPECT_TRUE(input->recording);
    // Each pair fails in its own way, among them a name nobody has, a word that is no switch
    // setting, an outfit number that does not exist and a negative progress. The text of the
    // refusal is left open; it just must not be empty.
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"noSuchTool", ""}, {"enableMusic", "maybe"}, {"outfitChange", "7"}, {"progress", "-1"},
             {"UpdateHair", "3"}}) {
        EXPECT_NE(devtools::Run(name, value), "") << name << " " << value;
    }
    EXPECT_TRUE(trailer->usePlayerControlledEnemies) << "a refused value changes nothing";
}

// ----- On the scene the game builds -----

class DevHooksScene : public testsupport::BuiltSceneTest {
protected:
    // The hooks are looked up on the built scene's Services object. The pointer stays null when
    // that object or the component is absent, so the tests that use it assert on it first.
    DevHooksScene() {
        RunFrames(1);
        engine::Object* services = scene.FindObject("Services");
        hooks = services ? services->GetComponent<InputTestHooks>() : nullptr;
    }
    InputTestHooks* hooks = nullptr;
};

TEST_F(DevHooksScene, AShippedSceneStartsWithTheOrdinaryPlaySwitches) {
    TrailerHelper* trailer = TrailerHelper::instance;
    ASSERT_NE(trailer, nullptr) << "the scene's services carry the trailer helper";
    // A second of play passes first, so a switch that something turned on after the start would be
    // caught too.
    RunSeconds(1);
    EXPECT_FALSE(trailer->usePlayerControlledEnemies);
    EXPECT_FALSE(trailer->killAnnoyingStuff);
    EXPECT_FALSE(trailer->doReruvizuCloseup);
    EXPECT_FALSE(trailer->doFarmBackground);
    EXPECT_EQ(trailer->outfitChange, TrailerHelper::OutfitChange::NO_CHANGE);
    for (bool on : {trailer->enableMusic, trailer->enableAttackHaSounds, trailer->enableHurtSounds,
                    trailer->enableDeathSounds}) {
        EXPECT_TRUE(on);
    }
    ASSERT_TRUE(trailer->rerUvizuCloseup);
    EXPECT_FALSE(trailer->rerUvizuCloseup->object().activeInHierarchy()) << "no beat of the trailer shows";
}

// Calls the same hook in three situations: off the stage, facing a living enemy, and on a beaten
// stage with no enemy left. The steps build on each other, so their order matters.
TEST_F(DevHooksScene, SettingUpForDeathOutsideAStageOrWithoutAnEnemyFailsNothing) {
    ASSERT_NE(hooks, nullptr);
    CombatScreen* combat = CombatScreen::instance;
    Player* player = Player::instance;
    ASSERT_TRUE(combat && player);
    ASSERT_FALSE(combat->IsCombatScreenCurrentlyActive());
    // The stage he is at, as the server names it.
    combat->zoneNumber = 1;
    combat->areaNumber = 0;
    combat->stageNumber = 1;
    combat->stage = CombatScreen::Stage{};
    combat->stage->levelType = CombatScreen::LevelType::ALLEYWAY;
    // Three enemies in all, the last of them the boss; the loop further down counts on this
    // number.
    combat->stage->enemyCount = 3;
    combat->stage->enemyTypes = {Enemy::Type::NASTY_MUGGER_1};
    combat->stage->bossType = Enemy::Type::NASTY_MUGGER_1;
    hooks->SetPlayerUpForDeath();
    RunFrames(2);
    EXPECT_TRUE(combat->IsCombatScreenCurrentlyActive()) << "off the stage it sets the stage up";
    EXPECT_GT(player->health, 1) << "and only that";

    // The first enemy needs a while to come out after the set-up, and the second call needs him
    // present.
    RunSeconds(3);
    Enemy* enemy = combat->GetCurrentEnemy();
    ASSERT_NE(enemy, nullptr) << "the stage's first enemy is out";
    hooks->SetPlayerUpForDeath();
    EXPECT_EQ(player->health, 1);
    // With an enemy out, the hook leaves the player 1 health and stands the enemy 20 to his right
    // at the same height.
    EXPECT_FLOAT_EQ(enemy->transform().position().x, player->transform().position().x + 20);
    EXPECT_FLOAT_EQ(enemy->transform().position().y, player->transform().position().y);

    // The line beaten through its boss: the stage is still up, with no living enemy on it.
    const int setUps = combat->stageSetUps;
    // Lifts the health off 1 again; otherwise the last check would pass on what the second call
    // left behind.
    player->health = 60;
    for (int kills = 0; kills < 3; ++kills) {
        Enemy* next = combat->GetCurrentEnemy();
        ASSERT_NE(next, nullptr) << "enemy " << kills + 1 << " of 3";
        if (next->isBoss) {
            // He is spared while he greets the player: the player walks up and hears him out.
            player->transform().SetPosition(next->transform().position() - engine::Vec3{60, 0, 0});
            // Compares state pointers, as the three greeting states belong to this very enemy;
            // while he is in one of them he takes no damage.
            const auto greeting = [next] {
                const State<Enemy>* state = next->GetCurrentState();
                return state == next->bossIntroWaitForPlayer || state == next->bossIntroWalkToPlayer ||
                       state == next->bossIntroDialogue;
            };
            // Waits up to 30 seconds. The assertion after it turns a greeting that never ends into
            // a failure with the state's name, not an endless loop.
            for (int second = 0; second < 30 && greeting(); ++second) RunSeconds(1);
            ASSERT_FALSE(greeting()) << next->GetStateName();
        }
        // Damage equal to his whole health kills in one blow, and no attacker is named.
        next->TakeAbsoluteDamage(nullptr, next->health);
        ASSERT_TRUE(next->isDead);
        // The frame lets the fight move on, so that the next enemy is current when the loop comes
        // round.
        RunFrames(1);
    }
    ASSERT_TRUE(combat->stageFinished) << "the boss fell";
    ASSERT_TRUE(combat->IsCombatScreenCurrentlyActive());
    ASSERT_EQ(combat->GetCurrentEnemy(), nullptr);
    ASSERT_FALSE(player->isDead);
    hooks->SetPlayerUpForDeath();
    EXPECT_EQ(player->health, 1) << "without an enemy he is still set up";
    EXPECT_TRUE(combat->IsCombatScreenCurrentlyActive());
    EXPECT_EQ(combat->stageSetUps, setUps) << "the beaten stage is not set up again";
}

// Preview 0 holds the newest line and the one before it moves to preview 1. A chat line puts a
// colon after the name, an emote just a space.
TEST_F(DevHooksScene, TheTestLinesShowOnTheSocialButtonsPreviews) {
    ASSERT_NE(hooks, nullptr);
    SocialButton* button = SocialButton::instance;
    ASSERT_NE(button, nullptr);
    hooks->SendTestShortChat();
    EXPECT_EQ(button->PreviewText(0), InputTestHooks::TEST_PLAYER_NAME + ": " + InputTestHooks::SHORT_CHAT);
    hooks->SendTestShortEmote();
    EXPECT_EQ(button->PreviewText(0), InputTestHooks::TEST_PLAYER_NAME + " " + InputTestHooks::SHORT_EMOTE);
    EXPECT_EQ(button->PreviewText(1), InputTestHooks::TEST_PLAYER_NAME + ": " + InputTestHooks::SHORT_CHAT);
    hooks->SendTestLongChat();
    // Looks for the long text inside the preview, so it must be there uncut, whatever stands
    // around it.
    EXPECT_NE(button->PreviewText(0).find(InputTestHooks::LONG_CHAT), std::string::npos) << button->PreviewText(0);
}

}  // namespace
