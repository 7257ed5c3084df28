// Currency gains and the floating texts above the player: gathering within 1.2 s, gains that
// round to nothing, the premium-token prediction and its undo, the inventory limit of the
// equipment pick-up and the delayed collection message.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Object.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "items/ItemList.h"
#include "shell/FadeOut.h"
#include "shell/Rise.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace {

// Another effect a text may carry switched off; letting the text go leaves it off.
class OtherTextEffect : public engine::Component {};

// Gains are made through the player's own methods and read back from the Text components that
// appear under his canvas. The templates carry their effects switched off, so a test can tell that
// a text has been let go by its fade and rise being enabled. Listeners record the tokens and
// experience that the player reports.
class PlayerGainsTest : public testsupport::SceneTest {
protected:
    PlayerGainsTest() {
        player = Make("Player")->AddComponent<Player>();
        canvas = Make("Canvas", &player->transform())->AddComponent<engine::Canvas>();
        player->canvas = canvas;
        // Builds a template whose copies start with the three effects disabled. The inner lambda
        // keeps only the pointer to the name, so the string must outlive the template, as the
        // literals passed below do.
        const auto textTemplate = [](const char* name) {
            return engine::TemplateOf<engine::Text>(
                [name](engine::Scene& scene, engine::Transform* parent) {
                    engine::Object* o = scene.CreateObject(name, parent);
                    o->AddComponent<engine::Text>();
                    // The float-away effects, disabled until the text is let go; the fade is
                    // long, so a text let go stays for the test to look at.
                    auto* fade = o->AddComponent<FadeOut>();
                    fade->FadeTime = 60;
                    fade->SetEnabled(false);
                    o->AddComponent<Rise>()->SetEnabled(false);
                    o->AddComponent<OtherTextEffect>()->SetEnabled(false);
                    return o;
                },
                name);
        };
        player->goldTextTemplate = textTemplate("Gold text");
        player->wisdomTextTemplate = textTemplate("Wisdom text");
        player->expTextTemplate = textTemplate("Exp text");
        CloseBuild();
        // Keeps the tokens gained and the drops taken from the day's count, the pair that an undo
        // needs.
        tokenListener = Player::onMorvaneTokensCollected.Add([this](int t, int d) { recorded.emplace_back(t, d); });
        expListener = Player::onExpGained.Add([this](double gain) { reported.push_back(gain); });
    }
    ~PlayerGainsTest() override {
        // Both events are static and the listeners hold this fixture's address, so they must be
        // removed before it goes; otherwise a gain in a later test would call into a destroyed
        // object.
        Player::onMorvaneTokensCollected.Remove(tokenListener);
        Player::onExpGained.Remove(expListener);
    }

    // The texts under the player's canvas, oldest first.
    std::vector<engine::Text*> Texts() const {
        std::vector<engine::Text*> texts;
        for (engine::Transform* child : canvas->transform().children()) {
            if (auto* t = child->object().GetComponent<engine::Text>()) {
                // A text marked for destruction may still hang under the canvas, and counting it
                // would hide that it has gone.
                if (!child->object().IsBeingDestroyed()) texts.push_back(t);
            }
        }
        return texts;
    }
    // Reads both effects and fails the test if only one of them is on, so a true result means that
    // the text was let go properly.
    static bool Floating(const engine::Text* t) {
        const bool fading = t->object().GetComponent<FadeOut>()->enabled();
        const bool rising = t->object().GetComponent<Rise>()->enabled();
        EXPECT_EQ(fading, rising) << "the fade-out and the rise start together";
        return fading && rising;
    }
    static bool OtherEffectOn(const engine::Text* t) { return t->object().GetComponent<OtherTextEffect>()->enabled(); }
    Equipment* Item(Equipment::Quality quality, std::string name) {
        auto* e = Make(name)->AddComponent<Equipment>();
        e->data.quality = quality;
        // The name is moved only here, after Make has used it for the object.
        e->metadata.name = std::move(name);
        return e;
    }
    // Empty references are enough, because the pick-up limit is tested by the number of entries.
    void FillInventory(int items) { player->inventory.assign(static_cast<std::size_t>(items), engine::Ref<Equipment>()); }

    testsupport::TestFighterWorld world;
    Player* player = nullptr;
    engine::Canvas* canvas = nullptr;
    std::vector<std::pair<int, int>> recorded;
    // Holds the gains as reported, after rounding: 0.005 arrives here as 0.01.
    std::vector<double> reported;
    engine::Event<int, int>::Id tokenListener = 0;
    engine::Event<double>::Id expListener = 0;
};

// The three coins come a second apart, so the last falls 2 seconds after the first. They still
// share one text, 5 + 7 + 10 = 22, because each new gain restarts the 1.2 seconds.
TEST_F(PlayerGainsTest, GoldWithin1point2SecondsGathersInOneTextThatFloatsAfterTheLastGain) {
    player->DisplayGoldCollected(5);
    RunSeconds(1.0);
    player->DisplayGoldCollected(7);
    RunSeconds(1.0);
    player->DisplayGoldCollected(10);
    ASSERT_EQ(Texts().size(), 1u);
    engine::Text* text = Texts()[0];
    EXPECT_EQ(text->text, "+22 GOLD");
    RunSeconds(1.1);
    EXPECT_FALSE(Floating(text)) << "1.2 s after the last coin, not the first";
    // This makes 1.3 seconds since the last coin, just past the limit, where 1.1 was just short of
    // it.
    RunSeconds(0.2);
    EXPECT_TRUE(Floating(text));
    EXPECT_FALSE(OtherEffectOn(text)) << "letting go starts the two float-away effects only";
    const float heightLetGo = text->transform().localPosition().y;
    RunSeconds(0.5);
    EXPECT_GT(text->transform().localPosition().y, heightLetGo) << "the rise takes it up";
    // Letting the text go must also drop the reference and the running sum. If the sum stayed, the
    // next coin would show +29 instead of +7.
    EXPECT_FALSE(player->currentGoldText);
    EXPECT_EQ(player->currentGoldCollectionAmount.core, 0);

    // The next coin starts a text of its own from 0.
    player->DisplayGoldCollected(7);
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[1]->text, "+7 GOLD");
}

TEST_F(PlayerGainsTest, WisdomAndExperienceGatherInTextsOfTheirOwn) {
    player->DisplayWisdomCollected(1);
    // The gains are rounded before they are added: 12.345 becomes 12.3 and 1.2345 becomes 1.23,
    // which makes 13.53. Rounding only the sum of 13.5795 could not give that number.
    player->AddExp(12.345);
    RunSeconds(0.5);
    player->DisplayWisdomCollected(2);
    player->AddExp(1.2345);
    ASSERT_EQ(Texts().size(), 2u);
    engine::Text* wisdom = player->currentWisdomText.get();
    engine::Text* exp = player->currentExpText.get();
    ASSERT_TRUE(wisdom && exp);
    EXPECT_EQ(wisdom->text, "+3 UNREALISED WISDOM");
    EXPECT_FLOAT_EQ(wisdom->transform().localPosition().y, 9);
    EXPECT_EQ(exp->text, "+13.53XP") << "each gain rounded by its size, no blank before XP";
    EXPECT_DOUBLE_EQ(player->exp, 13.53);
    // The second gains came at 0.5 seconds, so both texts are now 1.3 seconds past their last
    // gain.
    RunSeconds(1.3);
    EXPECT_TRUE(Floating(wisdom));
    EXPECT_TRUE(Floating(exp));
}

TEST_F(PlayerGainsTest, AGainThatRoundsToNothingIsNeitherReportedNorShown) {
    // 0.004 rounds down to zero, and a negative gain is dropped in the same way, so AddExp does
    // not lower the experience here.
    for (double gain : {0.004, 0.0, -5.0}) {
        player->AddExp(gain);
        EXPECT_TRUE(reported.empty()) << gain;
        EXPECT_FALSE(player->currentExpText) << gain;
        EXPECT_EQ(player->exp, 0) << gain;
    }
    EXPECT_TRUE(Texts().empty());
    player->AddExp(0.005);
    EXPECT_EQ(reported, std::vector<double>{0.01}) << "half a hundredth rounds up and counts";
}

TEST_F(PlayerGainsTest, WhileFloatingIsOffAnExpiringExperienceTextGoesAtOnce) {
    // Floating stays off for ten seconds, well beyond the moment the text expires at 1.2. It is
    // then removed outright, without the fade and rise.
    player->expTextFloatDisabledUntil = static_cast<float>(engine::Time::time()) + 10;
    player->AddExp(5);
    ASSERT_EQ(Texts().size(), 1u);
    RunSeconds(1.3);
    EXPECT_TRUE(Texts().empty());
    EXPECT_FALSE(player->currentExpText);
}

TEST_F(PlayerGainsTest, TokensRiseAtOnceTheServerIsAskedAndAnUndoGivesBackWhatWasTaken) {
    struct Case {
        int dropsLeft, tokens, dropsAfter, dropsTaken;
    };
    // The day's count never goes below 0, and only what it lost comes back.
    const Case cases[] = {{20, 10, 10, 10}, {3, 10, 0, 3}, {0, 5, 0, 0}};
    for (const Case& c : cases) {
        recorded.clear();
        player->morvaneTokens = 40;
        player->morvaneTokenDropsRemaining = c.dropsLeft;
        // Starting from zero shows that the pick-up itself sets the wait to 300.
        player->timeRemainingUntilNextMorvaneTokenDrop = 0;
        player->AddMorvaneTokens(c.tokens);
        EXPECT_EQ(player->morvaneTokens, 40 + c.tokens);
        EXPECT_EQ(player->morvaneTokenDropsRemaining, c.dropsAfter) << c.dropsLeft;
        EXPECT_FLOAT_EQ(player->timeRemainingUntilNextMorvaneTokenDrop, 300);
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0], std::make_pair(c.tokens, c.dropsTaken));
        // The undo is fed from the recorded event, which proves that the event carries enough to
        // reverse the gain.
        player->UndoMorvaneTokens(recorded[0].first, recorded[0].second);
        EXPECT_EQ(player->morvaneTokens, 40);
        EXPECT_EQ(player->morvaneTokenDropsRemaining, c.dropsLeft);
    }
}

TEST_F(PlayerGainsTest, ATokenPickUpShowsItsOwnGreenTextThatFloatsAfterTwoSeconds) {
    player->AddMorvaneTokens(1500);
    ASSERT_EQ(Texts().size(), 1u);
    engine::Text* text = Texts()[0];
    EXPECT_EQ(text->text, "1,500 MORVANE TOKENS");
    // Compared as whole bytes, so small float differences in the colour do not matter.
    EXPECT_EQ(engine::Color32::FromColor(text->color), (engine::Color32{86, 173, 74, 255}));
    EXPECT_FLOAT_EQ(text->transform().localPosition().y, 9);
    EXPECT_FALSE(player->currentGoldText) << "it gathers nothing";
    // The text is checked at 1.9 and at 2.1 seconds, either side of its own limit, which is longer
    // than the 1.2 of the gathered texts.
    RunSeconds(1.9);
    EXPECT_FALSE(Floating(text));
    RunSeconds(0.2);
    EXPECT_TRUE(Floating(text));
}

TEST_F(PlayerGainsTest, APickUpFitsUpToTwentyItemsAndAFullInventorySaysSoAtMostEveryFiveSeconds) {
    // The fake world hands item descriptions to the real label function, so the text and colour
    // expected below come from ItemList.
    world.describeItem = ItemList::PickUpLabel;
    RunSeconds(6);  // well past the start, so the first refusal is not inside a quiet time
    Equipment* sword = Item(Equipment::Quality::ELITE, "Sword");
    player->uncollectedEquipment = sword;

    // Twenty entries are refused here and nineteen accepted further down, which fixes the limit:
    // the twentieth item still fits.
    FillInventory(20);
    EXPECT_FALSE(player->CollectItem(*sword));
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0]->text, "INVENTORY FULL!");
    EXPECT_EQ(engine::Color32::FromColor(Texts()[0]->color), ItemList::QUALITY_ELITE_COLOR);
    EXPECT_TRUE(player->uncollectedEquipment) << "the drop stays while refused";
    RunSeconds(4.8);
    EXPECT_FALSE(player->CollectItem(*sword));
    EXPECT_EQ(Texts().size(), 1u) << "quiet within 5 s";
    // Now 5.2 seconds have passed since the first message but only 0.4 since the silent refusal.
    // The second message shows that a refusal without a text does not restart the quiet time.
    RunSeconds(0.4);
    EXPECT_FALSE(player->CollectItem(*sword));
    EXPECT_EQ(Texts().size(), 2u);

    FillInventory(19);
    EXPECT_TRUE(player->CollectItem(*sword));
    // New texts are added at the end, so the last one belongs to this pick-up and the two refusals
    // stay in front of it.
    engine::Text* shown = Texts().back();
    EXPECT_EQ(shown->text, "ELITE Sword");
    EXPECT_EQ(engine::Color32::FromColor(shown->color), ItemList::QUALITY_ELITE_COLOR);
    EXPECT_FLOAT_EQ(shown->transform().localPosition().y, 4.5f);
    EXPECT_TRUE(shown->resizeTextForBestFit) << "a long item name is sized to fit";
    EXPECT_FALSE(player->uncollectedEquipment);
}

TEST_F(PlayerGainsTest, ACompletedCollectionIsAnnouncedThreeSecondsLaterWithItsNameAsPlainText) {
    // The name contains a markup tag on purpose, to see whether it reaches the text as formatting.
    player->OnCollectionCompleted("Sewers <b>");
    RunSeconds(2.9);
    EXPECT_TRUE(Texts().empty());
    RunSeconds(0.2);
    ASSERT_EQ(Texts().size(), 1u);
    // The server's name cannot style the text: nothing turns bold, and the name is all there.
    const engine::Text& text = *Texts()[0];
    for (const auto& run : text.Runs()) EXPECT_FALSE(run.bold) << run.text;
    const std::string shown = text.VisibleText();
    EXPECT_EQ(shown.rfind("Sewers ", 0), 0u) << shown;
    // Neither the word before the tag nor the closing phrase contains this letter, so finding it
    // means that the tag's content is still visible.
    EXPECT_NE(shown.find("b"), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with(" collection completed!")) << shown;
    EXPECT_EQ(engine::Color32::FromColor(Texts()[0]->color), (engine::Color32{255, 255, 255, 255}));
    // The list keeps the name exactly as it came, tag included.
    EXPECT_EQ(player->completedCollectionAreas, std::vector<std::string>{"Sewers <b>"});
}

}  // namespace
