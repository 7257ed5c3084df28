// The dream's llama fights and the dash in the built scene: a dream stage's controller with its
// script stopped runs one fight at a time against the scene's own llama and spirit templates,
// the player's keys going in through the keyboard (D right, J the A button, K the B button).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
#include "engine/Assets.h"
#include "engine/Collider2D.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "fighters/EnergyBlast.h"
#include "fighters/Player.h"
#include "kit/Lang.h"
#include "kit/SaveFile.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/DataFolder.h"
#include "scene/SceneBuilder.h"
#include "kit/TapHandler.h"
#include "shell/CutsceneBars.h"
#include "shell/FadeOut.h"
#include "shell/Speak.h"
#include "shell/Game.h"
#include "shell/TipCanvas.h"
#include "statemachine/ControlledPlayer.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "tests/support/SceneFixture.h"
#include "world/SpaceDreamBag.h"
#include "world/SpaceDreamController.h"

namespace {

using Key = engine::KeyCode;
constexpr Key RIGHT = Key::D;
constexpr Key A = Key::J;
constexpr Key B = Key::K;

// A test calls EnterDream, then Start with one fight, then steers it with keys and moved positions
// while RunUntil waits for each stage. The pointers are null until EnterDream has run. The done
// flag is not reset, so a test starts one fight.
class DreamLlamas : public testsupport::BuiltSceneTest {
protected:
    // The scene is built in EnterDream instead, which leaves a test room to replace assets before
    // anything reads them, as the one with the changed line does.
    DreamLlamas() : BuiltSceneTest(false) {}
    // Held keys, replaced assets and the language instance are static and outlive the scene.
    // Cleaning them up here also covers a test that a failed ASSERT leaves early, perhaps with a
    // key still down.
    ~DreamLlamas() override {
        for (Key key : {RIGHT, A, B}) engine::Input::ReleaseKey(key);
        engine::Assets::ClearOverrides();
        Lang::ResetInstance();
    }

    // The scene, a dream stage, and its controller with nothing of its own running (with
    // keepScript, the script runs from the record's checkpoint, with the record's spheres).
    void EnterDream(int checkpoint = 0, bool keepScript = false, int spheres = 0) {
        BuildScene(scene);
        // The start-up screens are behind a fighter in the dream.
        scene.FindObject("Logo screen")->SetActive(false);
        RunFrames(1);
        // The record is filled in before the stage is set up, because a kept script picks its
        // starting point and spheres from it.
        if (SaveFile::instance) {
            SaveFile::instance->data.dreamIntroCheckpoint = checkpoint;
            SaveFile::instance->data.dreamIntroSpheres = spheres;
        }
        ASSERT_NE(CombatScreen::instance, nullptr);
        SetUpStage(CombatScreen::LevelType::SPACE_DREAM, 0, 0, 0);
        dream = SpaceDreamController::instance;
        ASSERT_NE(dream, nullptr);
        if (!keepScript) {
            // This has to happen before Start, since the fight runs as a routine on the same
            // controller and would be stopped along with the script.
            dream->StopAllRoutines();
            // As when the visions are over.
            HandToTheWorld();
        }
        player = ControlledPlayer::instance;
        ASSERT_NE(player, nullptr);
        player->Unpause();
        RunFrames(1);
    }

    // Starts the fight; done turns true when it ends.
    void Start(engine::Routine fight) {
        // The routine and the flag are passed as parameters, not captured. A coroutine keeps its
        // parameters in its own frame, but captures live in the lambda object, which is gone once
        // Start returns. The flag points to a member of the fixture and so stays valid while the
        // fight runs. It is set after the fight has run to its end, not when the fight is stopped.
        auto watch = [](engine::Routine r, bool* flag) -> engine::Routine {
            co_await std::move(r);
            *flag = true;
        };
        dream->StartRoutine(watch(std::move(fight), &done));
    }

    // Runs frames until the test holds (at most the seconds given); true when it held.
    bool RunUntil(const std::function<bool()>& test, double seconds) {
        // The limit is in game time, not real time. The test is tried before the first frame, so a
        // condition that already holds costs no frames, and it is tried again before the limit is
        // checked, so one that comes true on the last frame still counts.
        const double end = engine::Time::time() + seconds;
        while (!test()) {
            if (engine::Time::time() > end) return false;
            RunFrames(1);
        }
        return true;
    }

    // Null while there is no screen or no enemy. Tests that run on past an enemy's death hold it
    // in a Ref, which turns false when the object is destroyed, where this plain pointer would
    // dangle.
    Enemy* CurrentEnemy() const { return CombatScreen::instance ? CombatScreen::instance->enemy.get() : nullptr; }

    // The llama comes within speaking range of the player.
    void BringNear(Enemy& llama, float gap = 50) {
        // The llama is moved, not the player, and just along x. Its own height and depth are kept,
        // and a positive gap puts it to the player's right.
        const engine::Vec3 at = llama.transform().position();
        llama.transform().SetPosition({player->transform().position().x + gap, at.y, at.z});
    }

    // The result "none" means that no lesson or other override holds the player, so the tests use
    // it as the sign that a lesson has let go of him.
    std::string PlayerOverrideState() const {
        return player->overrideMachine ? player->overrideMachine->GetState().ToString() : "none";
    }
    engine::Object* ShownTip() const { return TipCanvas::instance ? TipCanvas::instance->GetCurrentTip() : nullptr; }
    // The tip is named by its member, so the comparison is with the object in the scene's own
    // slot. Unlike ShownTip, this needs the TipCanvas to exist.
    engine::Object* TipOf(engine::Ref<engine::Object> TipCanvas::*which) const { return (TipCanvas::instance->*which).get(); }

    // The damage is the health left plus 1000 and names the player as its source. It does nothing
    // to shorten what follows, so the tests still wait for the last words before done turns true.
    void Kill(Enemy& enemy) { enemy.TakeAbsoluteDamage(player, static_cast<float>(enemy.health) + 1000); }

    // Through the intro: near, the line said, the normal machine back.
    void ThroughIntro(Enemy& llama) {
        BringNear(llama);
        ASSERT_TRUE(RunUntil([&] { return llama.controlOverrideMachine == nullptr; }, 30)) << "the intro ends";
    }

    static void Hold(Key key) { engine::Input::PressKey(key); }
    static void Let(Key key) { engine::Input::ReleaseKey(key); }
    // Press and release each get a frame of their own, so that the game sees two separate changes.
    // Two taps in a row make a dodge and three a dash, at two frames a tap.
    void Tap(Key key) {
        Hold(key);
        RunFrames(1);
        Let(key);
        RunFrames(1);
    }

    SpaceDreamController* dream = nullptr;
    ControlledPlayer* player = nullptr;
    bool done = false;
};

TEST_F(DreamLlamas, ALlamaCriesUntilThePlayerComesNearThenSpeaksFightsAndFadesAfterItsLastWords) {
    EnterDream();
    Start(dream->FightStandardLlama(player->powerLevel, "05_LLAMA2", "06_LLAMA2_DEATH"));
    // The fight makes its enemy once it runs, so CurrentEnemy is read after two frames and not
    // straight after Start.
    RunFrames(2);
    const engine::Ref<Enemy> llama(CurrentEnemy());
    ASSERT_TRUE(llama);
    EXPECT_EQ(llama->enemyType, Enemy::Type::LLAMA_1);
    EXPECT_FALSE(log.Contains(engine::LogLevel::ERROR, "not cached in advance")) << "whatever the stage lists";
    EXPECT_FALSE(llama->GetComponent<engine::BoxCollider2D>()->enabled()) << "no blow lands during the intro";
    ASSERT_TRUE(dream->lessons().pieces().tearsEffect);
    EXPECT_TRUE(dream->lessons().pieces().tearsEffect->activeSelf());
    // Three seconds without moving anyone show that it is the distance, not a timer, that ends the
    // crying.
    RunSeconds(3);
    ASSERT_TRUE(llama->controlOverrideMachine);
    EXPECT_EQ(llama->controlOverrideMachine->GetState().ToString(), "AnimationState") << "far off it keeps crying";
    EXPECT_FALSE(player->isPaused);

    BringNear(*llama);
    ASSERT_TRUE(RunUntil([&] { return player->isPaused; }, 1)) << "the line pauses the player";
    EXPECT_TRUE(dream->shared.enableStatsPanel);
    EXPECT_FALSE(dream->shared.enableDreamUi);
    ASSERT_TRUE(RunUntil([&] { return !llama->controlOverrideMachine; }, 30));
    EXPECT_FALSE(player->isPaused);
    EXPECT_TRUE(llama->GetComponent<engine::BoxCollider2D>()->enabled());
    EXPECT_FALSE(dream->lessons().pieces().tearsEffect->activeSelf());
    EXPECT_FALSE(done);

    // Lowered so that the refill at the llama's death can be seen; at full health the check below
    // would prove nothing.
    player->health = 40;
    Kill(*llama);
    // A FadeOut that is present but disabled means the body is held back. The llama is checked
    // first in each round because the Ref may empty while waiting.
    ASSERT_TRUE(RunUntil([&] { return llama && llama->GetComponent<FadeOut>() && !llama->GetComponent<FadeOut>()->enabled(); }, 5))
        << "the body stays while it speaks";
    EXPECT_TRUE(dream->shared.enableDreamUi);
    ASSERT_TRUE(RunUntil([&] { return done; }, 30));
    EXPECT_FLOAT_EQ(player->health, player->maxHealth) << "the death refills the player";
    // The fight ends before the fade does, so the llama is given one more second before its Ref is
    // expected to be empty.
    RunSeconds(1);
    EXPECT_FALSE(llama) << "then it fades away";
}

TEST_F(DreamLlamas, WithoutATripleTapTheDashStartsByItselfAndAWakeUpEndsTheLoopAfterItsSpirit) {
    EnterDream();
    Start(dream->DoDashThroughEnemies());
    RunFrames(2);
    EXPECT_EQ(ShownTip(), TipOf(&TipCanvas::dashTip));
    EXPECT_TRUE(player->HasSkill(Character::Skill::SUPER_DASH));
    // Right held down is no triple tap; it keeps the dash going once it starts.
    Hold(RIGHT);
    // The lesson gives up waiting at about 30 s: at 29 s the player still stands in the Stance
    // state, and the 1.5 s allowed below reach to 30.5 s.
    RunSeconds(29);
    EXPECT_EQ(PlayerOverrideState(), "Stance") << "still waiting for the triple tap";
    // The dash sets off by itself the moment the lesson gives up waiting (a spirit ahead soon
    // stops it, as any living enemy stops a dash).
    ASSERT_TRUE(RunUntil([&] { return PlayerOverrideState() == "none"; }, 1.5));
    EXPECT_EQ(player->movement, Character::Move::SUPER_FAST);
    EXPECT_EQ(ShownTip(), nullptr);
    Let(RIGHT);

    Enemy* spirit = CurrentEnemy();
    ASSERT_NE(spirit, nullptr);
    EXPECT_EQ(spirit->enemyType, Enemy::Type::DREAMSCAPE_SPIRIT);
    // The wake-up comes while the spirit is alive. The loop looks at it after the fight, so done
    // stays false for these frames and turns true once the spirit is dead.
    dream->shared.pressedWakeUp = true;
    RunFrames(3);
    EXPECT_FALSE(done) << "the spirit on screen is fought out first";
    Kill(*spirit);
    ASSERT_TRUE(RunUntil([&] { return done; }, 2));
}

TEST_F(DreamLlamas, ATripleTapStartsTheDashAtOnceAndAWakeUpWhileWalkingEndsTheLoopThere) {
    EnterDream();
    Start(dream->DoDashThroughEnemies());
    RunFrames(2);
    // Three taps take six frames, and one more lets the lesson end, far short of the wait of the
    // test above.
    for (int i = 0; i < 3; ++i) Tap(RIGHT);
    RunFrames(1);
    EXPECT_EQ(PlayerOverrideState(), "none") << "the lesson is over as soon as the dash starts";
    EXPECT_EQ(ShownTip(), nullptr);
    Enemy* spirit = CurrentEnemy();
    ASSERT_NE(spirit, nullptr);
    Kill(*spirit);
    // The old pointer is compared and not followed, because the dead spirit may already have been
    // destroyed.
    ASSERT_TRUE(RunUntil([&] { return !CurrentEnemy() || CurrentEnemy() != spirit; }, 5));
    RunSeconds(1);
    EXPECT_FALSE(done) << "walking to the next spirit";
    // This time there is no fight to finish, so the walk is broken off and the loop ends within
    // two frames.
    dream->shared.pressedWakeUp = true;
    RunFrames(2);
    EXPECT_TRUE(done);
}

TEST_F(DreamLlamas, TheGutBlenderLessonWaitsForADodgeThenAFullChargeAndAnEarlyReleaseStartsTheChargeAgain) {
    EnterDream();
    Start(dream->DoGutBlenderLlama());
    RunFrames(2);
    const engine::Ref<Enemy> llama(CurrentEnemy());
    ASSERT_TRUE(llama);
    // Just inside the range where it starts talking, as a player walking up comes.
    BringNear(*llama, 69);
    // After its line the llama fires one blast at the paused player.
    ASSERT_TRUE(RunUntil([&] { return ShownTip() == TipOf(&TipCanvas::dodgeTip); }, 30)) << "the blast stops short of him";
    const std::vector<EnergyBlast*> blasts = scene.FindComponents<EnergyBlast>();
    ASSERT_EQ(blasts.size(), 1u);
    const engine::Ref<EnergyBlast> blast(blasts.front());
    EXPECT_TRUE(blast->paused);
    EXPECT_LE(blast->transform().position().x - player->transform().position().x, 32);
    RunSeconds(2);
    EXPECT_EQ(ShownTip(), TipOf(&TipCanvas::dodgeTip)) << "the tip waits for the dodge";
    // The lesson is done on the controls: a touch player still has the d-pad and the buttons.
    ASSERT_TRUE(Game::instance->controllerDpad && Game::instance->controllerButtons);
    EXPECT_TRUE(Game::instance->controllerDpad->activeInHierarchy());
    EXPECT_TRUE(Game::instance->controllerButtons->activeInHierarchy());

    // The dodge has to close its tip at once, while the state is still Dodge. The next tip follows
    // when the player is back in Stance, so the two are waited for one after the other.
    Tap(RIGHT);
    Tap(RIGHT);
    ASSERT_TRUE(RunUntil([&] { return ShownTip() == nullptr; }, 1));
    EXPECT_EQ(PlayerOverrideState(), "Dodge");
    ASSERT_TRUE(RunUntil([&] { return ShownTip() == TipOf(&TipCanvas::gutBlenderTip); }, 3));
    EXPECT_EQ(PlayerOverrideState(), "Stance");

    // Three frames are enough to enter the charge but not to fill it. Letting go now must lead
    // back to Stance with the tip still open, so that the player can try again.
    Hold(A);
    RunFrames(3);
    EXPECT_EQ(PlayerOverrideState(), "ChargeGutBlender");
    Let(A);
    RunFrames(2);
    EXPECT_EQ(PlayerOverrideState(), "Stance") << "released early: back to waiting";
    EXPECT_EQ(ShownTip(), TipOf(&TipCanvas::gutBlenderTip)) << "the tip stays";

    // The key stays down until the tip closes. By then the state has left ChargeGutBlender, so the
    // release below no longer breaks off the charge.
    Hold(A);
    ASSERT_TRUE(RunUntil([&] { return ShownTip() == nullptr; }, 5)) << "the tip closes when the blow begins";
    EXPECT_NE(PlayerOverrideState(), "ChargeGutBlender");
    Let(A);
    // Control comes back in two steps, first to the player and then to the llama. The llama is
    // killed after both, when its normal machine is running again.
    ASSERT_TRUE(RunUntil([&] { return !player->overrideMachine; }, 3));
    ASSERT_TRUE(RunUntil([&] { return !llama->controlOverrideMachine; }, 10)) << "the llama fights again";
    EXPECT_FALSE(done);
    Kill(*llama);
    ASSERT_TRUE(RunUntil([&] { return done; }, 30));
}

TEST_F(DreamLlamas, TheTrainingLlamaCannotFallBelowFiftyAndThePlayersFallBringsTheBagAndTheSensei) {
    EnterDream();
    Start(dream->DoTrainingLlamaFight(engine::Decimal(4000000)));
    RunFrames(2);
    const engine::Ref<Enemy> llama(CurrentEnemy());
    ASSERT_TRUE(llama);
    EXPECT_EQ(llama->powerLevel, engine::Decimal(4000000));
    EXPECT_TRUE(dream->shared.allowPlayerDeath);
    ThroughIntro(*llama);
    // The blow would leave 10 health, below the floor, so the fight has to lift the result to 50.
    // A killing blow would not tell a floor from a refusal to die.
    llama->TakeAbsoluteDamage(player, static_cast<float>(llama->health) - 10);
    RunFrames(1);
    EXPECT_FLOAT_EQ(static_cast<float>(llama->health), 50);
    EXPECT_FALSE(llama->isDead);

    // Taken while the llama exists: the flash destroys it, and the bag has to stand at the same x.
    const float llamaX = llama->transform().position().x;
    player->TakeAbsoluteDamage(llama.get(), player->health + 100);
    ASSERT_TRUE(player->isDead) << "this fight the player may lose";
    ASSERT_TRUE(RunUntil([&] { return !llama; }, 5)) << "the flash takes the llama";
    EXPECT_FALSE(dream->shared.allowPlayerDeath);
    ASSERT_TRUE(dream->lessons().pieces().punchingBag);
    EXPECT_TRUE(dream->lessons().pieces().punchingBag->object().activeSelf());
    EXPECT_FLOAT_EQ(dream->lessons().pieces().punchingBag->transform().position().x, llamaX);
    ASSERT_TRUE(RunUntil([&] { return !player->isDead && !player->isPaused; }, 5));
    EXPECT_FLOAT_EQ(player->GetBonusData().staminaBonusPercent, 67);
    EXPECT_FLOAT_EQ(player->health, player->maxHealth);

    RunSeconds(1);
    EXPECT_FALSE(dream->lessons().pieces().senseiGhost->currentSpeak) << "the ghost waits for him to come up";
    const engine::Vec3 at = player->transform().position();
    // Forty to the left of the bag brings the player close enough for the ghost. In the second
    // before, he stood where he fell and the ghost kept silent.
    player->transform().SetPosition({llamaX - 40, at.y, at.z});
    RunFrames(2);
    EXPECT_TRUE(dream->lessons().pieces().senseiGhost->currentSpeak) << "near the bag the ghost talks";
    RunSeconds(1);
    EXPECT_FALSE(player->isPaused) << "training until the bag breaks";
    // Set by hand in place of the blows that would break the bag, so this test covers what follows
    // the training and not the training itself.
    dream->lessons().pieces().punchingBag->done = true;
    ASSERT_TRUE(RunUntil([&] { return player->isPaused; }, 2));
    ASSERT_TRUE(RunUntil([&] { return done; }, 6));
    EXPECT_TRUE(player->isPaused) << "the power-up fight takes it from here";
    EXPECT_FALSE(player->HasSkill(Character::Skill::POWER_UP)) << "announced, not yet taught";
    EXPECT_DOUBLE_EQ(player->exp, 0);
}

TEST_F(DreamLlamas, ThePowerUpNeedsBHeldBeforeForwardAndEndsAtEightMillion) {
    EnterDream();
    // The training fight ends with the player paused and the power-up fight starts from there, so
    // the same state is made here. The fight itself must unpause him by the time the tip shows.
    player->Pause();
    Start(dream->DoPowerUpLlamaFight(engine::Decimal(4000000)));
    ASSERT_TRUE(RunUntil([&] { return ShownTip() == TipOf(&TipCanvas::powerUpTip); }, 20)) << "the head demands power";
    const engine::Ref<Enemy> llama(CurrentEnemy());
    ASSERT_TRUE(llama);
    EXPECT_TRUE(llama->invincible);
    EXPECT_FALSE(player->isPaused);
    EXPECT_TRUE(dream->shared.allowPlayerAura);

    struct Step {
        std::function<void()> keys;
        const char* state;
    };
    // The keys carry over from row to row. B is pressed in the fourth row and still down in the
    // fifth, where forward joins it and starts the power-up. The first row has forward alone, and
    // the second lets it go before B is pressed, so the order is what is tested.
    const Step steps[] = {
        {[] { Hold(RIGHT); }, "Stance"},            // forward alone does nothing
        {[] { Let(RIGHT); Hold(B); }, "Block"},     // B held: blocking
        {[] { Let(B); }, "Stance"},                 // B let go: ready again
        {[] { Hold(B); }, "Block"},
        {[] { Hold(RIGHT); }, "ManagePowerUp"},     // B held, then forward
    };
    for (const Step& step : steps) {
        step.keys();
        RunFrames(3);
        EXPECT_EQ(PlayerOverrideState(), step.state);
    }
    EXPECT_EQ(ShownTip(), nullptr);
    // The llama's own reactions stand still meanwhile, so what he is handed back with is seen
    // before they choose anew (at their own random times).
    llama->SetEnabled(false);
    // Both keys stay down until the override is gone, because the power-up is held by the player
    // and not started by a single press.
    ASSERT_TRUE(RunUntil([&] { return !player->overrideMachine; }, 15));
    Let(RIGHT);
    Let(B);
    EXPECT_EQ(player->powerLevel, SpaceDreamController::POWER_AFTER_POWERING_UP);
    EXPECT_EQ(player->basePowerLevel, SpaceDreamController::POWER_AFTER_POWERING_UP);
    EXPECT_EQ(player->powerUpLimit, 0);
    EXPECT_FALSE(player->HasSkill(Character::Skill::POWER_UP));
    // The llama could not be hurt during the lesson. This has to be lifted before the kill below
    // can end the fight.
    EXPECT_FALSE(llama->invincible);
    EXPECT_FALSE(llama->controlOverrideMachine);
    EXPECT_EQ(llama->desiredBehaviour, Enemy::BehaviourState::BLOCK);
    llama->SetEnabled(true);
    Kill(*llama);
    ASSERT_TRUE(RunUntil([&] { return done; }, 30));
}

TEST_F(DreamLlamas, ALineThatLacksItsTriggerWordFiresItsEffectsWhenTheBubbleEnds) {
    // The burning llama's line as a translation might give it, without the word.
    engine::Assets::SetText("language/intro.xml",
                            "<texts><English><string name=\"07_LLAMA3\">It hurts so much.</string>"
                            "<string name=\"08_LLAMA3_DEATH\">Bye.</string></English></texts>");
    Lang::ResetInstance();
    EnterDream();
    Start(dream->DoItBurnsLlamaFight());
    RunFrames(2);
    const engine::Ref<Enemy> llama(CurrentEnemy());
    ASSERT_TRUE(llama);
    BringNear(*llama);
    ASSERT_TRUE(RunUntil([&] { return player->isPaused; }, 1));
    RunSeconds(0.5);
    EXPECT_FALSE(llama->IsAuraActive()) << "nothing before the line is over";
    ASSERT_TRUE(RunUntil([&] { return llama->IsAuraActive(); }, 30)) << "the line's end fires it";
    ASSERT_TRUE(dream->scenery.singSongAudio);
    // The song is silent from the moment the llama burns and is expected back once the fight is
    // over.
    EXPECT_FALSE(dream->scenery.singSongAudio->object().activeSelf());
    ASSERT_TRUE(RunUntil([&] { return !llama->controlOverrideMachine; }, 5));
    Kill(*llama);
    ASSERT_TRUE(RunUntil([&] { return done; }, 30));
    EXPECT_TRUE(dream->scenery.singSongAudio->object().activeSelf());
}

TEST_F(DreamLlamas, TheBurningLlamaBurnsAtItsWordNotWhenItsLineBegins) {
    EnterDream();
    Start(dream->DoItBurnsLlamaFight());
    RunFrames(2);
    const engine::Ref<Enemy> llama(CurrentEnemy());
    ASSERT_TRUE(llama);
    BringNear(*llama);
    ASSERT_TRUE(RunUntil([&] { return player->isPaused; }, 1));
    RunSeconds(0.5);
    EXPECT_FALSE(llama->IsAuraActive());
    ASSERT_TRUE(RunUntil([&] { return llama->IsAuraActive(); }, 10));
    // The bubble is found by its trigger word, since other bubbles may exist in the scene. That it
    // is not done, yet its text already holds the word, places the fire in the middle of the line
    // and not at its end.
    const Speak* bubble = nullptr;
    for (Speak* s : scene.FindComponents<Speak>()) {
        if (s->triggerWord == "BUUUURNS") bubble = s;
    }
    ASSERT_NE(bubble, nullptr) << "still typing when it burns";
    EXPECT_FALSE(bubble->IsDone());
    EXPECT_NE(bubble->text->text.find("BUUUURNS"), std::string::npos);
}

TEST_F(DreamLlamas, AnEntryAfterTheFireMeetsTheFirstLlamaAfterAWalkOf35) {
    // The script is kept here, so the checkpoint decides where the dream begins and the enemies
    // come from the script, without a call to Start.
    EnterDream(static_cast<int>(SpaceDreamController::Checkpoint::AFTER_FIRE), true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "Starting Dreamscape intro at checkpoint AFTER_FIRE"));
    RunSeconds(2.5);
    EXPECT_EQ(CurrentEnemy(), nullptr) << "nothing before the walk";
    const engine::Vec3 at = player->transform().position();
    // The walk is made in one jump. The script compares positions, so two frames are enough for it
    // to notice and bring the llama.
    player->transform().SetPosition({at.x + 35, at.y, at.z});
    RunFrames(2);
    ASSERT_NE(CurrentEnemy(), nullptr);
    EXPECT_EQ(CurrentEnemy()->enemyType, Enemy::Type::LLAMA_1) << "the gut blender's llama comes first";
    EXPECT_FALSE(dream->scenery.burningFarm->activeSelf()) << "the farm never shows again";
}

// A fighter who left at the power-up comes back with the price of the waking but without the super
// dash (the dream's body never reaches the server): the walk, the spirit, then the dash lesson,
// and the wake-up button shows the moment the lesson gives him the dash, not at his next pickup.
TEST_F(DreamLlamas, AnEntryAtThePowerUpWithThePriceShowsTheWakeUpAsSoonAsTheDashLessonGivesTheDash) {
    // The record holds enough spheres for the waking, so the missing dash is the one thing that
    // keeps the button hidden at first.
    EnterDream(static_cast<int>(SpaceDreamController::Checkpoint::POWERED_UP), true, 3000);
    ASSERT_FALSE(player->HasSkill(Character::Skill::SUPER_DASH));
    ASSERT_TRUE(dream->purse().panel().wakeUpButton);
    EXPECT_FALSE(dream->purse().panel().wakeUpButton->activeSelf()) << "not before the dash";
    RunSeconds(2.5);
    // Each jump starts from where the player then stands, 165 in all. The frames between them let
    // the script take the first walk as done before the second begins, which a single jump would
    // not.
    for (const float walk : {35.0f, 130.0f}) {
        const engine::Vec3 at = player->transform().position();
        player->transform().SetPosition({at.x + walk, at.y, at.z});
        RunFrames(2);
    }
    ASSERT_TRUE(RunUntil([&] { return CurrentEnemy() != nullptr; }, 2)) << "the spirit comes after the walk";
    const engine::Ref<Enemy> spirit(CurrentEnemy());
    EXPECT_EQ(spirit->enemyType, Enemy::Type::DREAMSCAPE_SPIRIT);
    Kill(*spirit);
    ASSERT_TRUE(RunUntil([&] { return ShownTip() == TipOf(&TipCanvas::dashTip); }, 6)) << "then the dash lesson";
    EXPECT_TRUE(player->HasSkill(Character::Skill::SUPER_DASH));
    EXPECT_TRUE(dream->purse().panel().wakeUpButton->activeSelf());

    RunFrames(2);
    for (int i = 0; i < 3; ++i) Tap(RIGHT);
    RunFrames(1);
    EXPECT_EQ(PlayerOverrideState(), "none") << "the dash is on";
    // The price is taken at the click, before the dash or its spirit has ended, so the spheres are
    // compared without running a frame.
    const int before = dream->purse().spheres();
    dream->OnWakeUpClicked();
    EXPECT_EQ(dream->purse().spheres(), before - SpaceDreamPurse::WAKE_UP_COST);
    // The spirit the dash runs into is fought out first.
    ASSERT_TRUE(RunUntil([&] { return CurrentEnemy() && CurrentEnemy() != spirit.get(); }, 2));
    Kill(*CurrentEnemy());
    ASSERT_TRUE(RunUntil([&] { return log.Contains(engine::LogLevel::INFO, "the transformation begins"); }, 10))
        << "the paid waking ends the dash and the transformation follows";
}

}  // namespace
