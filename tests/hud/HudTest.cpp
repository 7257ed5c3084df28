/*
 * Checks the HUD's number labels, the row of buff timers and the flow panel. The fixtures build
 * small scenes by hand, with a text or image wherever the component expects one; the tests then
 * set the player's fields, run frames and compare texts, positions and active states. Buff timers
 * depend on two clocks: bonuses end at a real time, cooldowns at a game time, and a test has to
 * set each end time from the matching clock. Two table tests need no scene and call the power and
 * time calculations directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Character.h"
#include "hud/BuffBar.h"
#include "shell/FlowPanel.h"
#include "hud/HudCounters.h"
#include "tests/shell/ShellFixture.h"

namespace {

using shelltest::ShellTest;

class CountersTest : public ShellTest {
protected:
    template <typename Counter>
    engine::Text* MakeCounter(engine::Transform* parent = nullptr) {
        // The label starts with a placeholder, so an expected text can only come from the counter.
        // Without a parent the counter stands for one on the HUD; under a fighter's transform it
        // belongs to that fighter.
        auto* o = Make("Counter", parent);
        auto* text = o->AddComponent<engine::Text>();
        text->text = "placeholder";
        o->AddComponent<Counter>();
        return text;
    }
};

TEST_F(CountersTest, GoldShowsWhatIsNotStillOnTheGround) {
    player->gold = 1000;
    player->uncollectedGold = 250;
    engine::Text* label = MakeCounter<Gold>();
    RunFrames(1);
    // 1000 owned less 250 still on the ground.
    EXPECT_EQ(label->text, "750");
    player->uncollectedGold = 0;
    RunFrames(1);
    EXPECT_EQ(label->text, "1,000");
    // Written only when the value changes.
    label->text = "touched";
    // The gold has not changed since the last frame, so the counter must leave the foreign text
    // alone.
    RunFrames(1);
    EXPECT_EQ(label->text, "touched");
    // More on the ground than owned would give -4000; the label stops at zero.
    player->uncollectedGold = 5000;
    RunFrames(1);
    EXPECT_EQ(label->text, "0");
}

TEST_F(CountersTest, TheOtherCountersWriteEveryFrame) {
    player->morvaneTokens = 1234567;
    player->nuggetsOfWisdom = 2500000;
    player->unrealisedWisdom = 1500;
    player->uncollectedUnrealisedWisdom = 250.5;
    engine::Text* tokens = MakeCounter<MorvaneTokenText>();
    engine::Text* nuggets = MakeCounter<NuggetsOfWisdom>();
    engine::Text* unrealised = MakeCounter<UnrealisedWisdom>();
    RunFrames(1);
    EXPECT_EQ(tokens->text, "1,234,567");
    EXPECT_EQ(nuggets->text, "2.5M");
    // 1500 - 250.5 = 1249.5, and the fraction is dropped, not rounded up. The nuggets above are
    // shortened to millions, while the tokens are written out in full.
    EXPECT_EQ(unrealised->text, "1,249");
    tokens->text = "touched";
    player->morvaneTokens = 0;
    RunFrames(1);
    // A balance of zero is written as a figure, not as an empty label.
    EXPECT_EQ(tokens->text, "0");
}

TEST_F(CountersTest, PowerLevelFollowsTheNearestFighterScaledByStamina) {
    player->powerLevel = engine::Decimal(12345);
    player->stamina = 100;
    auto* enemyObject = Make("Enemy");
    auto* enemy = enemyObject->AddComponent<Character>();
    enemy->powerLevel = engine::Decimal(1000);
    enemy->stamina = 35;  // above 30 %: 0.90
    engine::Text* hud = MakeCounter<PowerLevel>();
    // This counter sits under the enemy and shows 1000 x 0.90 = 900, while the one without a
    // fighter above it shows the player's power.
    engine::Text* overEnemy = MakeCounter<PowerLevel>(&enemyObject->transform());
    RunFrames(1);
    EXPECT_EQ(hud->text, "12,345");
    EXPECT_EQ(overEnemy->text, "900");
    player->stamina = 65;  // above 60 %: 0.97
    RunFrames(1);
    EXPECT_EQ(hud->text, "11,974");  // 11,974.65 in full, no decimals from 1,000
}

TEST(EffectivePowerTest, StaminaFactorTable) {
    struct Case {
        float stamina;
        const char* factor;
    };
    // The table sits on the edges of the bands: a stamina of exactly 70, 60, 40 or 30 already
    // belongs to the lower band, so 71 keeps the full power and 70 gives 0.97.
    const Case cases[] = {{100, "1"},    {71, "1"},    {70, "0.97"}, {61, "0.97"}, {60, "0.95"},
                          {50, "0.93"}, {41, "0.93"}, {40, "0.90"}, {31, "0.90"}, {30, "0.87"}, {0, "0.87"}};
    for (const Case& c : cases) {
        Character fighter;
        fighter.powerLevel = engine::Decimal(200);
        fighter.stamina = c.stamina;
        // The factor is parsed from text, so the expected value never passes through a binary
        // float: 200 x 0.97 is compared as 194.
        EXPECT_EQ(fighter.GetEffectivePowerLevel(), engine::Decimal(200) * engine::Decimal::Parse(c.factor))
            << c.stamina;
    }
}

TEST(BuffTimeTextTest, RemainingTimeTable) {
    struct Case {
        double secondsLeft;
        std::string number, unit;
    };
    // The time shown is the whole seconds left plus one, and that sum also picks the unit: 358
    // becomes 359 and stays in seconds, 359 becomes 360 and turns into 6 minutes, 10799 becomes
    // 10800 and turns into 3 hours. Minutes and hours are cut off, so 10798 gives 10799 / 60 =
    // 179.
    const Case cases[] = {
        {0.2, "1", "s"},      {4.4, "5", "s"},       {299, "300", "s"},     {358, "359", "s"},
        {359, "6", "M"},      {3599, "60", "M"},     {10798, "179", "M"},   {10799, "3", "H"},
        {86400, "24", "H"},   {400000, "111", "H"},  {3600000, "1,000", "H"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuffBar::GetTimeRemainingAsString(c.secondsLeft),
                  c.number + "<size=15> </size><size=29>" + c.unit + "</size>")
            << c.secondsLeft;
    }
}

class BuffBarTest : public ShellTest {
protected:
    // The bar's scale puts the screen's right edge (17.8 world units out) at 355.6 of its own units.
    static constexpr float BAR_SCALE = 0.05f;

    // Builds a bar whose fifteen prefabs all make the same simple timer. A timer kind added to the
    // bar needs its prefab in this list too, or these tests leave it unset.
    BuffBarTest() {
        barObject = Make("Buff bar");
        barObject->transform().SetLocalScale({BAR_SCALE, BAR_SCALE, 1});
        bar = barObject->AddComponent<BuffBar>();
        for (engine::Template BuffBar::*prefab :
             {&BuffBar::staminaPillBuffPrefab, &BuffBar::xpUpBuffPrefab, &BuffBar::autoTapperBuffPrefab,
              &BuffBar::neuroPillsBuffPrefab, &BuffBar::soulOrbBuffPrefab, &BuffBar::overchargeBuffPrefab,
              &BuffBar::collectionBoostPrefab, &BuffBar::invigoratedPrefab, &BuffBar::blastCooldownPrefab,
              &BuffBar::beamCooldownPrefab, &BuffBar::waveCooldownPrefab, &BuffBar::waveFistCooldownPrefab,
              &BuffBar::gutBlenderCooldownPrefab, &BuffBar::thousandFangCooldownPrefab,
              &BuffBar::shadowKickCooldownPrefab}) {
            bar->*prefab = [](engine::Scene& scene, engine::Transform* parent) {
                engine::Object* o = scene.CreateObject("Timer", parent);
                // Height 7 and depth 2 are unusual on purpose: the placing test can then tell that
                // the bar moves a timer sideways only.
                o->transform().SetLocalPosition({0, 7, 2});
                // The text stays recognisable, which shows whether the bar ever wrote a time into
                // the timer.
                o->AddComponent<engine::Text>()->text = "template";
                // The child image is where the invigoration timer shows its icon.
                scene.CreateObject("Icon", &o->transform())->AddComponent<engine::Image>();
                return o;
            };
        }
        bar->invigorated1 = engine::MakeSprite("invigorated 1");
        bar->invigorated2 = engine::MakeSprite("invigorated 2");
        bar->invigorated3 = engine::MakeSprite("invigorated 3");
    }

    // End times of bonuses are built from this clock, those of cooldowns from Game below; mixing
    // them up would go wrong as soon as the game clock stops.
    float Real() const { return static_cast<float>(scene.clock().realtimeSinceStartup); }
    float Game() const { return static_cast<float>(scene.clock().time); }
    static float X(const engine::Ref<engine::Text>& timer) { return timer->transform().localPosition().x; }
    // Plain pointers in row order, so that one comparison checks both which timers are shown and
    // their slots.
    std::vector<engine::Text*> Buffs() const {
        std::vector<engine::Text*> out;
        for (const auto& b : bar->buffs) out.push_back(b.get());
        return out;
    }

    engine::Object* barObject = nullptr;
    BuffBar* bar = nullptr;
};

TEST_F(BuffBarTest, TimersComeInFromTheRightEdgeInCheckOrder) {
    RunFrames(1);
    // Checked later in the list, but set first: the check order decides the slots.
    player->xpUpEndTime = Real() + 100;
    player->staminaPillEndTime = Real() + 30;
    RunFrames(1);
    // The pills come first although the experience bonus was set before them.
    ASSERT_EQ(Buffs(), (std::vector<engine::Text*>{bar->pills.get(), bar->xpUp.get()}));
    EXPECT_EQ(bar->pills->text, "31<size=15> </size><size=29>s</size>");
    // Placed at the screen's right edge, at its own height and depth, and already on its way.
    EXPECT_GT(X(bar->xpUp), 300);
    EXPECT_LE(X(bar->xpUp), 355.6f);
    EXPECT_FLOAT_EQ(bar->xpUp->transform().position().y, 7 * BAR_SCALE);
    EXPECT_FLOAT_EQ(bar->xpUp->transform().localPosition().z, 2);
    RunSeconds(1);
    // Slots are SPACING apart and start at zero; a second is enough for the slide to finish.
    EXPECT_FLOAT_EQ(X(bar->pills), 0);
    EXPECT_FLOAT_EQ(X(bar->xpUp), BuffBar::SPACING);
}

TEST_F(BuffBarTest, TheOthersCloseTheGapWhenOneEnds) {
    RunFrames(1);
    player->staminaPillEndTime = Real() + 1;
    player->neuroPillEndTime = Real() + 60;
    player->blastCooldownEndTime = Game() + 60;
    RunSeconds(0.5);
    ASSERT_EQ(bar->buffs.size(), 3u);
    EXPECT_FLOAT_EQ(X(bar->neuroPills), BuffBar::SPACING);
    EXPECT_FLOAT_EQ(X(bar->blastCooldown), 2 * BuffBar::SPACING);

    // 0.5 + 0.6 s is past the pills' one second, while the other two have 60.
    RunSeconds(0.6);  // the pills end
    EXPECT_FALSE(bar->pills);
    EXPECT_EQ(Buffs(), (std::vector<engine::Text*>{bar->neuroPills.get(), bar->blastCooldown.get()}));
    std::vector<float> neuroXs, blastXs;
    // Positions are recorded frame by frame, because the end positions alone would not show a
    // timer that jumps back on its way.
    for (int i = 0; i < 20; ++i) {
        RunFrames(1);
        neuroXs.push_back(X(bar->neuroPills));
        blastXs.push_back(X(bar->blastCooldown));
    }
    EXPECT_FLOAT_EQ(neuroXs.back(), 0);
    EXPECT_FLOAT_EQ(blastXs.back(), BuffBar::SPACING);
    for (std::size_t i = 1; i < neuroXs.size(); ++i) {
        EXPECT_LE(neuroXs[i], neuroXs[i - 1]);  // never to the right
        EXPECT_LE(blastXs[i], blastXs[i - 1]);
    }
    // A new timer goes to the end of the row.
    player->shadowKickCooldownEndTime = Game() + 5;
    // One second leaves time to slide in, well within the cooldown's five.
    RunSeconds(1);
    EXPECT_FLOAT_EQ(X(bar->shadowKickCooldown), 2 * BuffBar::SPACING);
}

// Cooldowns count in game time, and the fighter pulls their end times earlier while the game clock
// is stopped, so they run on like the bonuses, which count in real time.
TEST_F(BuffBarTest, CooldownsAndBonusesRunOnAtTimeScaleZero) {
    RunFrames(1);
    player->waveCooldownEndTime = Game() + 2;
    player->soulOrbEndTime = Real() + 3;
    RunFrames(1);
    const std::string atStart = bar->waveCooldown->text;
    engine::Time::SetTimeScale(0);
    RunSeconds(1);
    // An assertion that stops the test, since the next line reads through the reference.
    ASSERT_TRUE(bar->waveCooldown);
    // A changed text is the sign that the cooldown went on counting with the game clock at zero.
    EXPECT_NE(bar->waveCooldown->text, atStart);
    // 2.5 s have now passed: beyond the cooldown's 2 and short of the orb's 3. The last second
    // ends the orb as well.
    RunSeconds(1.5);
    EXPECT_FALSE(bar->waveCooldown);
    EXPECT_TRUE(bar->soulOrb);
    RunSeconds(1);
    EXPECT_FALSE(bar->soulOrb);
    EXPECT_TRUE(bar->buffs.empty());
    engine::Time::SetTimeScale(1);
}

TEST_F(BuffBarTest, InvigorationIconByLevel) {
    struct Case {
        int level;
        const char* icon;  // empty: no timer
    };
    // Levels 1 to 3, 4 to 6 and 7 upwards share an icon. Level 0 comes last, so that there is a
    // timer to take away.
    const Case cases[] = {{1, "invigorated 1"}, {3, "invigorated 1"}, {4, "invigorated 2"}, {6, "invigorated 2"},
                          {7, "invigorated 3"}, {12, "invigorated 3"}, {0, ""}};
    for (const Case& c : cases) {
        player->invigoration = c.level;
        RunFrames(1);
        if (*c.icon) {
            ASSERT_TRUE(bar->invigorated) << c.level;
            EXPECT_EQ(bar->invigoratedImage->sprite->name, c.icon) << c.level;
            // This timer shows a level, not a time, so the prefab's text is left as it was.
            EXPECT_EQ(bar->invigorated->text, "template");
        } else {
            EXPECT_FALSE(bar->invigorated);
            EXPECT_TRUE(bar->buffs.empty());
        }
    }
}

class FlowPanelTest : public ShellTest {
protected:
    // Puts the panel under a holder, because floating messages are looked for beside the panel and
    // not inside it.
    FlowPanelTest() {
        holder = Make("Training canvas");
        panelObject = Make("Flow panel", &holder->transform());
        panel = panelObject->AddComponent<FlowPanel>();
        auto* barObject = Make("Bar", &panelObject->transform());
        panel->bar = barObject->AddComponent<engine::SpriteRenderer>();
        panel->bar->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
        panel->bar->size = {24, 3};
        panel->expText = Make("Exp", &panelObject->transform())->AddComponent<engine::Text>();
        panel->nextMoveText = Make("Next move", &panelObject->transform())->AddComponent<engine::Text>();
        // The prefab is inactive and three times too large, so the message test can tell that the
        // panel switches its copy on and resets the scale.
        panel->tryAgainTextPrefab = [](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* o = scene.CreateObject("Try again", parent);
            o->transform().SetLocalScale({3, 3, 3});
            o->AddComponent<engine::Text>();
            o->SetActive(false);
            return o;
        };
        // The panel takes its first frame here and hides itself, so every test starts with it
        // hidden.
        RunFrames(1);
    }
    float BarWidth() const { return panel->bar->DrawnSize().x; }

    engine::Object* holder = nullptr;
    engine::Object* panelObject = nullptr;
    FlowPanel* panel = nullptr;
};

TEST_F(FlowPanelTest, HiddenFromTheStartAndShownEmpty) {
    EXPECT_EQ(FlowPanel::instance, panel);
    EXPECT_FALSE(panelObject->activeSelf());
    // A left-over text that Show has to clear.
    panel->expText->text = "old";
    panel->Show();
    EXPECT_TRUE(panelObject->activeSelf());
    EXPECT_EQ(panel->expText->text, "");
    EXPECT_EQ(BarWidth(), 0);
    EXPECT_EQ(panel->bar->DrawnSize().y, 3);
}

TEST_F(FlowPanelTest, PointsAndTexts) {
    panel->Show();
    // Points come as a percentage or as a fraction: 50 and 0.5 both fill half of the 24 units, 100
    // fills them all.
    panel->SetPoints(50);
    EXPECT_FLOAT_EQ(BarWidth(), 12);
    panel->SetPoints(0);
    EXPECT_FLOAT_EQ(BarWidth(), 0);
    panel->SetPoints(0.5);
    EXPECT_FLOAT_EQ(BarWidth(), 12);
    panel->SetPoints(100);
    EXPECT_FLOAT_EQ(BarWidth(), 24);

    // A number is grouped and gets the XP suffix; a string is shown as it is.
    panel->SetSideText(1500.0);
    EXPECT_EQ(panel->expText->text, "1,500 XP");
    panel->SetSideText("GREAT");
    EXPECT_EQ(panel->expText->text, "GREAT");

    panel->ShowNextMoveText(3);
    EXPECT_EQ(panel->nextMoveText->text, "MOVE 3!!");
    EXPECT_TRUE(panel->nextMoveText->object().activeSelf());
    panel->Hide();
    EXPECT_EQ(panel->nextMoveText->text, "");
    EXPECT_FALSE(panel->nextMoveText->object().activeSelf());
    EXPECT_FALSE(panelObject->activeSelf());
}

TEST_F(FlowPanelTest, AFloatingMessageOutlivesThePanelForFourSeconds) {
    panel->Show();
    panel->ShowFloatingText("TRY AGAIN");
    // The panel goes inactive right after the message, which must stay visible because it hangs on
    // the holder.
    panel->Hide();
    engine::Transform* message = holder->transform().Find("Try again");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->object().activeSelf());
    EXPECT_EQ(message->object().GetComponent<engine::Text>()->text, "TRY AGAIN");
    EXPECT_EQ(message->localPosition(), (engine::Vec3{118, -115, 1}));
    EXPECT_EQ(message->localScale(), (engine::Vec3{1, 1, 1}));
    // Looks on both sides of the four seconds: still there at 3.9, gone at 4.1.
    RunSeconds(3.9);
    EXPECT_NE(holder->transform().Find("Try again"), nullptr);
    RunSeconds(0.2);
    EXPECT_EQ(holder->transform().Find("Try again"), nullptr);
}

}  // namespace
