/*
 * Tests two parts of the game's presentation: the bars that slide in for a cutscene and the
 * banners that play over a fighter. The bar tests show and hide the bars and time the slides by
 * the state, which is DOING_SHOW or DOING_HIDE while they move. The banner tests spawn effects
 * from a prefab function. One banner plays at a time; later ones wait in a queue that moves on
 * when the playing effect goes, and is dropped when the player goes.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Canvas.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "fighters/Character.h"
#include "kit/SetTextForLanguage.h"
#include "shell/CutsceneBars.h"
#include "shell/LevelUpEffect.h"
#include "shell/Prefabs.h"
#include "tests/shell/ShellFixture.h"

namespace {

using shelltest::ShellTest;
using State = CutsceneBars::State;

// Builds the bars hidden, with the caption inactive, and runs one frame, which the timing checks
// take off again as 1/60 s. The top bar's x of 3 and z of 4 let a test see that a slide changes
// only y.
class CutsceneBarsTest : public ShellTest {
protected:
    CutsceneBarsTest() {
        auto* o = Make("Cutscene bars");
        bars = o->AddComponent<CutsceneBars>();
        bars->topBar = Make("Top bar", &o->transform());
        bars->topBar->transform().SetLocalPosition({3, CutsceneBars::TOP_BAR_HIDE_Y, 4});
        bars->bottomBar = Make("Bottom bar", &o->transform());
        bars->bottomBar->transform().SetLocalPosition({0, CutsceneBars::BOTTOM_BAR_HIDE_Y, 0});
        auto* caption = Make("Caption", &bars->topBar->transform());
        bars->topBarText = caption->AddComponent<engine::Text>();
        caption->SetActive(false);
        RunFrames(1);
    }
    float TopY() const { return bars->topBar->transform().localPosition().y; }
    float BottomY() const { return bars->bottomBar->transform().localPosition().y; }
    bool UIShown() const { return game->mainUICanvas->activeSelf(); }
    bool CaptionShown() const { return bars->topBarText->object().activeSelf(); }
    // Runs until the state is reached; the game time it took.
    double RunUntilState(State s) {
        const double from = Now();
        host.RunUntil([&] { return bars->state == s; }, 600);
        return Now() - from;
    }

    CutsceneBars* bars = nullptr;
};

TEST_F(CutsceneBarsTest, AShowTakesTheBottomBarsTime) {
    EXPECT_EQ(CutsceneBars::instance, bars);
    EXPECT_EQ(bars->state, State::HIDDEN);
    bars->Show();
    EXPECT_EQ(bars->state, State::DOING_SHOW);
    EXPECT_TRUE(bars->IsAlreadyShowing());
    EXPECT_FALSE(UIShown());
    EXPECT_FALSE(CaptionShown());
    bars->SetTopBarText("THE CHALLENGER");

    // The top bar needs about 0.55 s and the bottom bar 0.89 s. The state and the caption wait for
    // the slower one, so about 0.34 s is left for the check on took.
    host.RunUntil([&] { return TopY() == CutsceneBars::TOP_BAR_SHOW_Y; }, 600);
    EXPECT_NEAR(Now() - 1.0 / 60, 0.55, 1.5 / 60);
    EXPECT_EQ(bars->state, State::DOING_SHOW);
    EXPECT_FALSE(CaptionShown());  // the top bar waits for the bottom one
    const double took = RunUntilState(State::SHOWING);
    EXPECT_NEAR(Now() - 1.0 / 60, 0.89, 1.5 / 60);
    EXPECT_GT(took, 0.3);
    EXPECT_EQ(TopY(), CutsceneBars::TOP_BAR_SHOW_Y);
    EXPECT_EQ(BottomY(), CutsceneBars::BOTTOM_BAR_SHOW_Y);
    EXPECT_TRUE(CaptionShown());
    EXPECT_EQ(bars->topBarText->text, "THE CHALLENGER");
    EXPECT_FALSE(UIShown());
    // Only y moves.
    EXPECT_EQ(bars->topBar->transform().localPosition().x, 3);
    EXPECT_EQ(bars->topBar->transform().localPosition().z, 4);

    // The caption goes at once, while the game's own interface comes back only when both bars are
    // out.
    bars->Hide();
    EXPECT_FALSE(CaptionShown());
    EXPECT_NEAR(RunUntilState(State::HIDDEN), 0.89, 1.5 / 60);
    EXPECT_TRUE(UIShown());
}

TEST_F(CutsceneBarsTest, ShowTwiceLetsTheFirstSlideGoOn) {
    bars->Show();
    RunSeconds(0.3);
    const float top = TopY();
    bars->Show();
    EXPECT_EQ(TopY(), top);
    EXPECT_EQ(bars->state, State::DOING_SHOW);
    RunUntilState(State::SHOWING);
    // Measured from the first Show. A slide begun again from the hidden place at 0.3 s would end
    // near 1.19 s.
    EXPECT_NEAR(Now() - 1.0 / 60, 0.89, 1.5 / 60);
    bars->Show();
    EXPECT_EQ(bars->state, State::SHOWING);
}

TEST_F(CutsceneBarsTest, HideHalfwayTurnsTheBarsBackFromWhereTheyAre) {
    bars->Show();
    RunSeconds(0.45);
    const float top = TopY(), bottom = BottomY();
    bars->Hide();
    EXPECT_EQ(bars->state, State::DOING_HIDE);
    EXPECT_FALSE(bars->IsAlreadyShowing());
    EXPECT_FALSE(UIShown());
    RunFrames(1);
    EXPECT_GT(TopY(), top);
    EXPECT_LT(BottomY(), bottom);
    EXPECT_FALSE(UIShown());  // hidden until they are out
    // The extra 1/60 s is the frame already run since Hide.
    const double took = RunUntilState(State::HIDDEN) + 1.0 / 60;
    // The way back is as long as the way there was for the slower bar.
    EXPECT_NEAR(took, (bottom - CutsceneBars::BOTTOM_BAR_HIDE_Y) / CutsceneBars::BOTTOM_BAR_SPEED, 1.5 / 60);
    EXPECT_TRUE(UIShown());
    EXPECT_FALSE(CaptionShown());
}

TEST_F(CutsceneBarsTest, InstantCallsLandInTheSameFrame) {
    bars->Show();
    RunSeconds(1);
    bars->Hide();
    RunSeconds(0.3);
    // Called in the middle of a hide, so it must both stop that slide and put the bars in place.
    bars->ShowInstantly();
    EXPECT_EQ(bars->state, State::SHOWING);
    EXPECT_EQ(TopY(), CutsceneBars::TOP_BAR_SHOW_Y);
    EXPECT_EQ(BottomY(), CutsceneBars::BOTTOM_BAR_SHOW_Y);
    EXPECT_TRUE(CaptionShown());
    RunSeconds(0.5);  // the stopped slide moves nothing
    EXPECT_EQ(BottomY(), CutsceneBars::BOTTOM_BAR_SHOW_Y);
    EXPECT_EQ(bars->state, State::SHOWING);

    bars->HideInstantly();
    EXPECT_EQ(bars->state, State::HIDDEN);
    EXPECT_EQ(TopY(), CutsceneBars::TOP_BAR_HIDE_Y);
    EXPECT_TRUE(UIShown());
    // Hiding what is already hidden does nothing: the state does not go to DOING_HIDE.
    bars->Hide();
    EXPECT_EQ(bars->state, State::HIDDEN);
}

TEST_F(CutsceneBarsTest, ALocalisedCaptionIsFilledWhenItShows) {
    bars->topBarText->text = "old";
    bars->SetTopBarText(Lang::File::INTRO, "BOSS_TITLE");
    // The old caption is cleared at once, so it cannot appear in place of the new one. The key and
    // file wait on a component beside the text.
    EXPECT_EQ(bars->topBarText->text, "");
    auto* filler = bars->topBarText->GetComponent<SetTextForLanguage>();
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(filler->key, "BOSS_TITLE");
    EXPECT_EQ(filler->file, Lang::File::INTRO);
}

// ===== Level-up banners ==========================================================================

class LevelUpEffectTest : public ShellTest {
protected:
    // The prefab's positions are chosen to show changes: Spawn has to bring the effect from (9, 9,
    // 9) to the fighter's own position, and the light must keep its x of 2 and z of 5 as it drops.
    // With the player at x 10, the canvas at height 30 stands at (10, 30, 0).
    LevelUpEffectTest() {
        prefabs->levelUpEffect = [](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* o = scene.CreateObject("Level up", parent);
            o->transform().SetLocalPosition({9, 9, 9});
            auto* effect = o->AddComponent<LevelUpEffect>();
            effect->heavenlyLight = scene.CreateObject("Light", &o->transform());
            effect->heavenlyLight->transform().SetLocalPosition({2, 0, 5});
            engine::Object* canvas = scene.CreateObject("Canvas", &o->transform());
            canvas->transform().SetLocalPosition({0, 30, 0});
            effect->canvas = canvas->AddComponent<engine::Canvas>();
            effect->levelUpText = scene.CreateObject("Text", &canvas->transform())->AddComponent<engine::Text>();
            effect->bottomSprite = scene.CreateObject("Glow", &o->transform())->AddComponent<engine::SpriteRenderer>();
            effect->backSprites.emplace_back(
                scene.CreateObject("Back", &o->transform())->AddComponent<engine::SpriteRenderer>());
            effect->frontSprites.emplace_back(
                scene.CreateObject("Front", &o->transform())->AddComponent<engine::SpriteRenderer>());
            return o;
        };
        playerObject->transform().SetPosition({10, 0, 0});
        RunFrames(1);
    }
    LevelUpEffect* EffectOn(const engine::Object& o) const {
        for (engine::Transform* child : o.transform().children()) {
            // An object marked for destruction may still be listed as a child, so it is passed
            // over.
            if (auto* e = child->object().GetComponent<LevelUpEffect>(); e && !child->object().IsBeingDestroyed()) {
                return e;
            }
        }
        return nullptr;
    }
    // The texts on screen: the canvases detached from their effects.
    int CanvasesShown() const { return static_cast<int>(scene.FindComponents<engine::Canvas>().size()); }
};

TEST_F(LevelUpEffectTest, TwoBannersInOneFramePlayOneAfterTheOther) {
    LevelUpEffect::SkillLearned("Wave Fist");
    LevelUpEffect* first = EffectOn(*playerObject);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->levelUpText->text, "NEW TECHNIQUE!!\r\nWAVE FIST UNLOCKED");
    EXPECT_EQ(first->transform().localPosition(), (engine::Vec3{0, 0, 0}));
    // Null here means that the banner was queued, not lost, so a caller cannot count on getting an
    // effect back.
    EXPECT_EQ(LevelUpEffect::Spawn("NEW TECHNIQUE!!\r\nKIAI UNLOCKED"), nullptr);
    EXPECT_EQ(LevelUpEffect::QueuedMessages().size(), 1u);
    EXPECT_TRUE(LevelUpEffect::IsAlreadyActive());

    const engine::Ref<LevelUpEffect> firstRef(first);
    const double start = Now();
    // The Ref turns false when the first effect is destroyed, and by then the next banner must
    // already be there. A banner lasts 1/8 + 1.2 = 1.325 s, so the 1.5 s run below lets the second
    // one finish too.
    host.RunUntil([&] { return !firstRef; }, 600);
    EXPECT_NEAR(Now() - start, 1.0 / 8 + 1.2, 2.5 / 60);
    LevelUpEffect* second = EffectOn(*playerObject);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->levelUpText->text, "NEW TECHNIQUE!!\r\nKIAI UNLOCKED");
    EXPECT_TRUE(LevelUpEffect::QueuedMessages().empty());
    EXPECT_TRUE(LevelUpEffect::IsAlreadyActive());
    RunSeconds(1.5);
    EXPECT_FALSE(LevelUpEffect::IsAlreadyActive());
}

TEST_F(LevelUpEffectTest, TheLightDropsAndTheTextStaysWhereItShowedForFiveSeconds) {
    LevelUpEffect* effect = LevelUpEffect::Spawn("LIMITS BROKEN! POWER UP!");
    ASSERT_NE(effect, nullptr);
    // Fetched now because the effect is destroyed long before its text. Spawn has detached the
    // canvas, so this pointer stays good until the canvas's own five seconds are over.
    engine::Canvas* canvas = effect->canvas.get();
    EXPECT_EQ(canvas->transform().parent(), nullptr);
    EXPECT_EQ(canvas->transform().position(), (engine::Vec3{10, 30, 0}));
    // The light falls from 85 to -13 and one frame catches it in between; 0.2 s later it must rest
    // exactly at the bottom.
    RunFrames(1);
    const engine::Vec3 light = effect->heavenlyLight->transform().localPosition();
    EXPECT_LT(light.y, 85);
    EXPECT_GT(light.y, -13);
    EXPECT_EQ(light.x, 2);
    EXPECT_EQ(light.z, 5);
    RunSeconds(0.2);
    EXPECT_EQ(effect->heavenlyLight->transform().localPosition().y, -13);

    playerObject->transform().SetPosition({40, 0, 0});
    RunSeconds(4.6);  // the light is long gone; the text has not followed the player
    EXPECT_FALSE(EffectOn(*playerObject));
    ASSERT_EQ(CanvasesShown(), 1);
    EXPECT_EQ(canvas->transform().position(), (engine::Vec3{10, 30, 0}));
    // So far 1/60 + 0.2 + 4.6 s, about 4.82, have passed since the spawn; another 0.3 makes 5.12,
    // past the five seconds.
    RunSeconds(0.3);
    EXPECT_EQ(CanvasesShown(), 0);
}

TEST_F(LevelUpEffectTest, AQueuedBossBannerPlaysOverThePlayer) {
    auto* bossObject = Make("Boss");
    auto* boss = bossObject->AddComponent<Character>();
    LevelUpEffect::PowerUpIncreased();
    // The banner was spawned for the boss but had to wait. When the first one ends, after about
    // 1.325 s, it plays over the player instead.
    EXPECT_EQ(LevelUpEffect::Spawn("TRANSFORMED", boss), nullptr);
    RunSeconds(1.4);
    EXPECT_FALSE(EffectOn(*bossObject));
    ASSERT_NE(EffectOn(*playerObject), nullptr);
    EXPECT_EQ(EffectOn(*playerObject)->levelUpText->text, "TRANSFORMED");
}

TEST_F(LevelUpEffectTest, AFighterDestroyedMidBannerHandsTheQueueToThePlayer) {
    auto* enemyObject = Make("Enemy");
    auto* enemy = enemyObject->AddComponent<Character>();
    ASSERT_NE(LevelUpEffect::Spawn("ENRAGED", enemy), nullptr);
    LevelUpEffect::Spawn("NEXT");
    RunSeconds(0.3);
    // The effect is the enemy's child and goes with it before its 1.325 s are up. The queue must
    // still move on, or NEXT would wait for ever.
    scene.Destroy(enemyObject);
    RunFrames(1);
    ASSERT_NE(EffectOn(*playerObject), nullptr);
    EXPECT_EQ(EffectOn(*playerObject)->levelUpText->text, "NEXT");
}

TEST_F(LevelUpEffectTest, WaitingBannersAreDroppedWhenThePlayerGoes) {
    LevelUpEffect::Spawn("ONE");
    LevelUpEffect::Spawn("TWO");
    LevelUpEffect::Spawn("THREE");
    // ONE is playing and two banners wait, which is the count in the log message below.
    RunSeconds(0.3);
    scene.Destroy(playerObject);
    RunFrames(1);
    EXPECT_EQ(Player::instance, nullptr);
    EXPECT_TRUE(LevelUpEffect::QueuedMessages().empty());
    EXPECT_FALSE(LevelUpEffect::IsAlreadyActive());
    EXPECT_EQ(scene.FindComponents<LevelUpEffect>().size(), 0u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "2 waiting banner(s) dropped"));
    // Without a player there is nothing to spawn over.
    EXPECT_EQ(LevelUpEffect::Spawn("FOUR"), nullptr);
    EXPECT_FALSE(LevelUpEffect::IsAlreadyActive());
}

TEST_F(LevelUpEffectTest, SetColorTintsTheLayers) {
    LevelUpEffect* effect = LevelUpEffect::Spawn("RED");
    ASSERT_NE(effect, nullptr);
    // The alpha of 7 is ignored: each layer keeps its own, 210, 162 or 53 out of 255, and takes
    // over only the colour.
    effect->SetColor({255, 0, 0, 7});
    EXPECT_EQ(effect->bottomSprite->color, (engine::Color{1, 0, 0, 210 / 255.0f}));
    EXPECT_EQ(effect->backSprites[0]->color, (engine::Color{1, 0, 0, 162 / 255.0f}));
    EXPECT_EQ(effect->frontSprites[0]->color, (engine::Color{1, 0, 0, 53 / 255.0f}));
}

// The playing flag and the queue belong to the scene: a second scene starts idle and empty, and
// closing a scene with banners waiting shows none of them.
TEST(LevelUpEffectSceneTest, TheQueueStartsEmptyInEachScene) {
    // The second round is the real check: the first scene closes with FIRST playing and SECOND
    // waiting, and neither may carry over.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        engine::Scene scene;
        EXPECT_FALSE(LevelUpEffect::IsAlreadyActive());
        EXPECT_TRUE(LevelUpEffect::QueuedMessages().empty());
        auto* prefabs = scene.CreateObject("Prefabs")->AddComponent<Prefabs>();
        // This effect has no light, text or sprites, so Spawn and a step also have to work with
        // those left empty.
        prefabs->levelUpEffect = [](engine::Scene& s, engine::Transform* parent) {
            engine::Object* o = s.CreateObject("Level up", parent);
            o->AddComponent<LevelUpEffect>();
            return o;
        };
        scene.CreateObject("Player")->AddComponent<Player>();
        ASSERT_NE(LevelUpEffect::Spawn("FIRST"), nullptr);
        LevelUpEffect::Spawn("SECOND");
        scene.Step(1.0 / 60);
        EXPECT_EQ(LevelUpEffect::QueuedMessages().size(), 1u);
    }
}

}  // namespace
