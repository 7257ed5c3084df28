// The bestiary's screens: rows and the selected entry, enhancement costs and kills, the boss's
// lore, the introduction, device levels batched into one call, the overcharge panel and the
// codex's lock.
#include <gtest/gtest.h>

#include <string>

#include "engine/Button.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "progression/BeastmasterHelper.h"
#include "progression/BeastmasterScreen.h"
#include "server/CloudHelper.h"
#include "shell/ConfirmationPopup.h"
#include "tests/progression/ListScreenParts.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using engine::Object;
using platform::Json;
using testsupport::ScriptedBackend;
using testsupport::Wire;
using Type = EnemyType;
using State = BeastmasterHelper::OverchargeState;

using testsupport::RowTemplate;
using testsupport::TextOn;

// Builds a button with its three labels on a child object of the parent. The panels write to all
// of them, the alternative label being the one that carries the overcharge's countdown, so none
// may be left unset.
KzrButton* MakeButton(engine::Scene& scene, Object* parent, const std::string& name) {
    Object* o = scene.CreateObject(name, &parent->transform());
    auto* button = o->AddComponent<KzrButton>();
    button->mainLabel = TextOn(scene, o, "Main");
    button->costLabel = TextOn(scene, o, "Cost");
    button->altLabel = TextOn(scene, o, "Alternative");
    return button;
}

// Puts the screen and its two device panels together by hand, with a scripted server behind them.
// A test prepares the player's record, the local kills and the server's answers, calls Open(), and
// then presses buttons or calls the click handlers and lets frames run until the reply has been
// dealt with.
class BeastmasterScreenTest : public testsupport::CloudTest {
protected:
    BeastmasterScreenTest() {
        player = Make("Player")->AddComponent<Player>();
        alert = MakeAlert<AlertMessage>();
        model = Make("Bestiary")->AddComponent<BeastmasterHelper>();
        Object* o = Make("Bestiary screen");
        // Inactive before the screen is added, so that its opening code doesn't run until Open(),
        // when the fields below have been filled in.
        o->SetActive(false);
        screen = o->AddComponent<BeastmasterScreen>();
        screen->rowPrefab = RowTemplate;
        screen->scrollContent = Make("Rows", &o->transform());
        screen->loadingDisplay = Make("Loading", &o->transform());
        // One of the two right-hand panels: the device with its upgrades and overcharge. The other
        // shows the selected entry.
        screen->defaultRightPanel = Make("Device", &o->transform());
        screen->selectionRightPanel = Make("Entry", &o->transform());
        // Each field gets a text object of its own, so that a value written to one can't be read
        // back through another by mistake.
        for (auto* text : {&screen->totalXpBonusText, &screen->totalGoldBonusText, &screen->totalWisdomBonusText,
                           &screen->enemyNameText, &screen->enemyStageText, &screen->enemyDescriptionText,
                           &screen->percentBonusText, &screen->killsRequiredText, &screen->enhanceCostText,
                           &screen->disabledEnhanceCostText}) {
            *text = TextOn(scene, o, "Text");
        }
        screen->enhanceButton = Make("Enhance", &o->transform());
        screen->disabledEnhanceButton = Make("Enhance disabled", &o->transform());
        for (auto* icon : {&screen->xpBonusIcon, &screen->goldBonusIcon, &screen->wisdomBonusIcon}) {
            *icon = Make("Icon", &o->transform());
        }
        // The introduction types these paragraphs out one after another, so two are needed to
        // catch it with the first begun and the second still blank.
        for (const char* paragraph : {"First paragraph.", "Second one."}) {
            Object* arrow = Make("Arrow", &o->transform());
            TextOn(scene, arrow, "Paragraph")->text = paragraph;
            screen->mainDescArrows.emplace_back(arrow);
        }
        // Placed under the device panel and so inactive until the screen is opened.
        upgrades = Make("Upgrades", &screen->defaultRightPanel->transform())->AddComponent<BeastmasterUpgradePanel>();
        upgrades->upgradeButton = MakeButton(scene, &upgrades->object(), "Upgrade");
        upgrades->upgradeBonusAmountLabel = TextOn(scene, &upgrades->object(), "Factor");
        // The panel tells the screen about levels that are bought but not yet confirmed, which the
        // screen's totals include.
        upgrades->beastmasterScreen = screen;
        overcharge = Make("Overcharge", &screen->defaultRightPanel->transform())->AddComponent<BeastmasterOverchargePanel>();
        overcharge->header = TextOn(scene, &overcharge->object(), "Header");
        overcharge->subheader = TextOn(scene, &overcharge->object(), "Subheader");
        overcharge->overchargeButton = MakeButton(scene, &overcharge->object(), "Overcharge button");
        overcharge->beastmasterScreen = screen;
        Object* question = Make("Question");
        popup = question->AddComponent<ConfirmationPopup>();
        popup->messageBox = Make("Question box", &question->transform());
        popup->message = TextOn(scene, popup->messageBox.get(), "Question text");
        popup->mtCost = TextOn(scene, popup->messageBox.get(), "Question cost");
        // Only the box is hidden. The popup component sits on the outer object, which stays active
        // so that a panel can open the question.
        popup->messageBox->SetActive(false);
        RunFrames(1);
        // A session well under way, so an overcharge can have ended a while ago.
        scene.clock().realtimeSinceStartup = 5000;
        CloudHelper::isLoggedIn = true;
        // The device has been found. Without it the screen wouldn't ask the server for the gold
        // levels.
        player->beastmaster.level = 1;
        player->gold = 1e9;
        // Prices for two kinds: 101, which is ordinary, and 104, which is a boss. A round 1000
        // makes the enhancement costs easy to check.
        backend->Answer("GetBeastmasterGoldLevels", ScriptedBackend::Reply(Wire({{"101", 1000.0}, {"104", 1000.0}})));
    }
    // The login flag is static and would otherwise stay set for the tests that follow.
    ~BeastmasterScreenTest() override { CloudHelper::isLoggedIn = false; }

    // Activating the screen is what starts its requests; five frames are enough for the gold
    // levels to arrive and the rows to be built.
    void Open() {
        screen->object().SetActive(true);
        RunFrames(5);
    }
    // Usable only after Open(), as the rows don't exist before. A kind that has no row makes at()
    // throw.
    LeaderboardRow& Row(Type type) { return *screen->rowByItem->at(type); }
    int Calls(const std::string& name) const {
        int n = 0;
        for (const auto& call : backend->functionCalls()) n += call.request.functionName == name;
        return n;
    }
    // A reply holding a whole player record, in which just the gold and the device level are
    // chosen by the test.
    Json Record(int level, double gold) {
        Json record = testsupport::PlayerJson();
        record["gold"] = gold;
        record["beastmaster"]["level"] = level;
        return Wire({{"data", record}});
    }

    Player* player = nullptr;
    AlertMessage* alert = nullptr;
    BeastmasterHelper* model = nullptr;
    BeastmasterScreen* screen = nullptr;
    BeastmasterUpgradePanel* upgrades = nullptr;
    BeastmasterOverchargePanel* overcharge = nullptr;
    ConfirmationPopup* popup = nullptr;
};

TEST_F(BeastmasterScreenTest, RowsShowUnknownKindsAsUnselectableAndMetOnesWithTheirStageAndColour) {
    // The server's stages: kind 101 is complete and 104 is at stage 2.
    player->beastmaster.enemies = {{101, 5}, {104, 2}};
    // The second mugger is known from local kills alone, which puts it at stage 1.
    model->killsMap = {{Type::NASTY_MUGGER_2, 3}, {Type::RICK, 10}};
    Open();
    ASSERT_TRUE(screen->rowByItem);
    EXPECT_EQ(screen->rowByItem->size(), BeastmasterScreen::ListedTypes().size());
    EXPECT_FALSE(screen->rowByItem->count(Type::LLAMA_1));
    EXPECT_FALSE(screen->rowByItem->count(Type::DREAMSCAPE_SPIRIT));

    LeaderboardRow& unknown = Row(Type::NASTY_MUGGER_3);
    EXPECT_EQ(unknown.name->text, "???");
    EXPECT_EQ(unknown.power->text, "");
    EXPECT_FALSE(unknown.IsEnabled());
    // Invoking the event goes past the row's disabled look, so it is the selection itself that has
    // to be ruled out.
    unknown.GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_FALSE(screen->selectedEnemyType) << "cannot be selected";

    LeaderboardRow& seen = Row(Type::NASTY_MUGGER_2);
    EXPECT_EQ(seen.name->text, "NASTY MUGGER");
    // The share of the four enhancements made so far: stage 1 gives 0 %, stage 2 25 %, stage 3 50
    // % and stage 5 100 %.
    EXPECT_EQ(seen.power->text, "0%");
    EXPECT_EQ(seen.pos->text, "");
    // The darker grey is for a kind still short of its next threshold, here 3 kills of 20. The
    // boss further down has met its own and is white.
    EXPECT_EQ(seen.name->color, engine::Color(0.8f, 0.8f, 0.8f, 1));
    EXPECT_EQ(Row(Type::NASTY_MUGGER_1).power->text, "100%");
    EXPECT_EQ(Row(Type::NASTY_MUGGER_1).name->color, screen->completedBlueColor);
    LeaderboardRow& boss = Row(Type::RICK);
    EXPECT_EQ(boss.pos->text, "*");
    EXPECT_EQ(boss.power->text, "25%");
    EXPECT_EQ(boss.name->color, engine::Color::White()) << "10 kills reach a boss's stage 2";
}

TEST_F(BeastmasterScreenTest, EnhancingCostsTheGoldLevelTimesTheStageGrowthAndNeedsTheKills) {
    // At a gold level of 1000, stage 1 costs 12 times that and stage 2 180 times. A boss costs 2.4
    // times as much as an ordinary kind: 2.4 x 180,000 = 432,000.
    EXPECT_EQ(BeastmasterScreen::EnhanceCost(Type::NASTY_MUGGER_1, 2, 1000), BigNumber(180000));
    EXPECT_EQ(BeastmasterScreen::EnhanceCost(Type::RICK, 2, 1000), BigNumber(432000));
    EXPECT_EQ(BeastmasterScreen::EnhanceCost(Type::NASTY_MUGGER_1, 1, 1000), BigNumber(12000));
    // Stage 5 is the last, so there is nothing left to buy and the cost is 0.
    EXPECT_EQ(BeastmasterScreen::EnhanceCost(Type::NASTY_MUGGER_1, 5, 1000), BigNumber(0));

    player->beastmaster.enemies = {{101, 2}};
    // Stage 2 asks for 50 kills, so 20 are missing.
    model->killsMap = {{Type::NASTY_MUGGER_1, 30}};
    Open();
    Row(Type::NASTY_MUGGER_1).GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(screen->killsRequiredText->text, "KILLS 30/50");
    EXPECT_EQ(screen->killsRequiredText->color, screen->inProgressGreyColor);
    // The price is filled in even while the button that carries it is hidden.
    EXPECT_EQ(screen->enhanceCostText->text, "180,000");
    EXPECT_FALSE(screen->enhanceButton->activeSelf()) << "not enough kills";
    EXPECT_EQ(screen->enemyStageText->text, "STAGE 2/5");
    EXPECT_EQ(screen->percentBonusText->text, "1%");
    // Kind 101 gives exp, so of the bonus icons the exp one is shown.
    EXPECT_TRUE(screen->xpBonusIcon->activeSelf());
    EXPECT_FALSE(screen->goldBonusIcon->activeSelf());

    // More than needed: the label stops at 50/50 instead of showing 80.
    model->killsMap[Type::NASTY_MUGGER_1] = 80;
    // Changing the counts doesn't redraw the panel, so it is filled again by hand.
    screen->PopulateSelectionPanel(Type::NASTY_MUGGER_1);
    EXPECT_EQ(screen->killsRequiredText->text, "KILLS 50/50");
    EXPECT_EQ(screen->killsRequiredText->color, screen->completedBlueColor);
    EXPECT_TRUE(screen->enhanceButton->activeSelf());
    EXPECT_FALSE(screen->disabledEnhanceButton->activeSelf());
    // The kills are enough now, so the gold alone decides: 1000 against a price of 180,000.
    player->gold = 1000;
    screen->PopulateSelectionPanel(Type::NASTY_MUGGER_1);
    EXPECT_FALSE(screen->enhanceButton->activeSelf()) << "not enough gold";

    // The enhancement: the reply's record, the kills back to the threshold just met.
    player->gold = 1e9;
    screen->PopulateSelectionPanel(Type::NASTY_MUGGER_1);
    Json record = testsupport::PlayerJson();
    // The reply carries a whole player record, so the device level is written in beside the
    // entry's new stage.
    record["beastmaster"]["level"] = 1;
    record["beastmaster"]["enemies"] = {{"101", 3}};
    backend->Answer("UpgradeBeastmasterEntry", ScriptedBackend::Reply(Wire({{"data", record}})));
    screen->UpgradeEntryClick();
    // Shown at the press, before any frame has run and so before the reply.
    EXPECT_EQ(screen->enhanceCostText->text, BeastmasterScreen::LOADING_TEXT);
    RunFrames(4);
    EXPECT_EQ(Calls("UpgradeBeastmasterEntry"), 1);
    EXPECT_EQ(model->GetStage(Type::NASTY_MUGGER_1), 3);
    // 80 kills fall back to the 50 that stage 2 asked for, and the next goal of 100 is counted
    // from there.
    EXPECT_EQ(model->GetKillCount(Type::NASTY_MUGGER_1), 50);
    EXPECT_EQ(screen->killsRequiredText->text, "KILLS 50/100");
    EXPECT_EQ(Row(Type::NASTY_MUGGER_1).power->text, "50%");
    EXPECT_TRUE(screen->scrollContent->activeSelf());

    // Refused: the entry stays, the alert says so.
    backend->Answer("UpgradeBeastmasterEntry", ScriptedBackend::ScriptFailure("no"));
    // The kills meet stage 3's threshold, so the server's failure is the one thing that stops this
    // enhancement.
    model->killsMap[Type::NASTY_MUGGER_1] = 100;
    screen->PopulateSelectionPanel(Type::NASTY_MUGGER_1);
    screen->UpgradeEntryClick();
    RunFrames(4);
    EXPECT_EQ(model->GetStage(Type::NASTY_MUGGER_1), 3);
    EXPECT_EQ(alert->message->text, BeastmasterScreen::ENHANCE_ERROR);
}

TEST_F(BeastmasterScreenTest, WithoutGoldLevelsTheCostReadsLoadingAndTheEnhancePressIsIgnored) {
    // The fixture's good answer has to be dropped first, or the screen would still be given the
    // prices.
    backend->ForgetAnswers("GetBeastmasterGoldLevels");
    backend->Answer("GetBeastmasterGoldLevels", ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"));
    player->beastmaster.enemies = {{101, 2}};
    model->killsMap = {{Type::NASTY_MUGGER_1, 80}};
    Open();
    Row(Type::NASTY_MUGGER_1).GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(screen->enhanceCostText->text, BeastmasterScreen::LOADING_TEXT);
    // 80 kills and plenty of gold would do, but without a price the enhancement can't be offered.
    EXPECT_FALSE(screen->enhanceButton->activeSelf());
    // Called directly, as the button is hidden. The handler must turn the press away itself and
    // send nothing.
    screen->UpgradeEntryClick();
    // Long enough for all the retries to run out; the alert is checked after the last of them.
    RunSeconds(5);
    EXPECT_EQ(Calls("UpgradeBeastmasterEntry"), 0);
    EXPECT_EQ(Calls("GetBeastmasterGoldLevels"), 4) << "the first ask and three retries";
    EXPECT_EQ(alert->message->text, BeastmasterScreen::GOLD_LEVELS_ERROR);
}

// Opened before the device is found, the screen asks for no gold levels (the server has none
// then); an empty answer is not kept, so the device found later still brings the prices.
TEST_F(BeastmasterScreenTest, GoldLevelsAreAskedOnlyOnceTheDeviceIsFoundAndAnEmptyAnswerIsNotKept) {
    player->beastmaster.level = 0;
    Open();
    EXPECT_EQ(Calls("GetBeastmasterGoldLevels"), 0);
    // Closed and opened again each time, because the question whether to ask the server is settled
    // on opening.
    screen->object().SetActive(false);
    RunFrames(2);

    player->beastmaster.level = 1;
    backend->ForgetAnswers("GetBeastmasterGoldLevels");
    // An empty object is a successful answer without prices. Keeping it would leave the costs
    // reading as loading for the rest of the run.
    backend->Answer("GetBeastmasterGoldLevels", ScriptedBackend::Reply(Wire(Json::object())));
    Open();
    EXPECT_EQ(Calls("GetBeastmasterGoldLevels"), 1);
    screen->object().SetActive(false);
    RunFrames(2);

    backend->ForgetAnswers("GetBeastmasterGoldLevels");
    backend->Answer("GetBeastmasterGoldLevels", ScriptedBackend::Reply(Wire({{"101", 1000.0}})));
    player->beastmaster.enemies = {{101, 2}};
    model->killsMap = {{Type::NASTY_MUGGER_1, 80}};
    Open();
    EXPECT_EQ(Calls("GetBeastmasterGoldLevels"), 2) << "asked again";
    Row(Type::NASTY_MUGGER_1).GetComponent<engine::Button>()->onClick.Invoke();
    // Stage 2 at a gold level of 1000, so 180 times that.
    EXPECT_EQ(screen->enhanceCostText->text, "180,000");
    screen->object().SetActive(false);
    RunFrames(2);
    Open();
    EXPECT_EQ(Calls("GetBeastmasterGoldLevels"), 2) << "a map with the prices is kept for the run";
}

TEST_F(BeastmasterScreenTest, ABossesLoreLocksItsLinesUntilStageTwoAndItsStoryUntilStageThree) {
    // The stage is passed in, so the lore can be checked without opening the screen or setting up
    // a record.
    const std::string atOne = screen->DescriptionFor(Type::RICK, 1);
    // Grey 808080 marks a part that is still locked, green 008000 one that can be read.
    EXPECT_NE(atOne.find("<color=#808080>[DIALOGUE]</color>"), std::string::npos);
    EXPECT_NE(atOne.find("Boss intro dialogue will be skipped in-game once this entry is upgraded."), std::string::npos);
    EXPECT_NE(atOne.find("<color=#808080>[PART 1]</color>"), std::string::npos);
    EXPECT_EQ(atOne.find("\r\n\r\n<color=#808080>[PART 1]"), std::string::npos) << "a boss's first part has no breaks";
    // At stage 3 a boss has its dialogue and first part open, while the second part is still
    // locked.
    const std::string atThree = screen->DescriptionFor(Type::RICK, 3);
    EXPECT_NE(atThree.find("<color=#008000>[DIALOGUE]</color>"), std::string::npos);
    EXPECT_NE(atThree.find("<color=#008000>[PART 1]</color>"), std::string::npos);
    EXPECT_NE(atThree.find("<color=#808080>[PART 2]</color>"), std::string::npos);
    // An ordinary kind has no dialogue, opens its first part a stage earlier than a boss, and sets
    // a blank line before it.
    const std::string ordinary = screen->DescriptionFor(Type::NASTY_MUGGER_1, 2);
    EXPECT_EQ(ordinary.find("[DIALOGUE]"), std::string::npos);
    EXPECT_NE(ordinary.find("\r\n\r\n<color=#008000>[PART 1]</color>"), std::string::npos);
    EXPECT_NE(ordinary.find("<color=#808080>[PART 2]</color>"), std::string::npos);
}

TEST_F(BeastmasterScreenTest, SelectingAnEntryWhileTheIntroductionTypesFinishesIt) {
    player->beastmaster.enemies = {{101, 2}};
    Open();
    // Five frames after opening the typing has begun but is far from done. If it had finished
    // already, the selection below would prove nothing.
    ASSERT_EQ(screen->introState, BeastmasterScreen::IntroState::MIDST);
    // The argument true makes the search include inactive objects, since a paragraph's arrow may
    // not be shown yet.
    const auto paragraph = [&](int i) {
        return screen->mainDescArrows[static_cast<std::size_t>(i)]->GetComponentInChildren<engine::Text>(true)->text;
    };
    EXPECT_EQ(paragraph(1), "");
    // Selecting swaps the right-hand panel while the typing is under way. The texts have to be
    // completed at that moment, or the introduction would be left cut off.
    Row(Type::NASTY_MUGGER_1).GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(screen->introState, BeastmasterScreen::IntroState::FINISHED);
    EXPECT_EQ(paragraph(0), "First paragraph.");
    EXPECT_EQ(paragraph(1), "Second one.");
    EXPECT_TRUE(screen->mainDescArrows[1]->activeSelf());
}

TEST_F(BeastmasterScreenTest, QuickDeviceUpgradesGoAsOneBatchAndAFailureGivesTheirGoldBack) {
    player->beastmaster.level = 1;
    player->beastmaster.expBonus = 10;
    // Enough for three upgrades, whose prices come to 14,250,000.
    player->gold = 1e8;
    Open();
    upgrades->UpdateButton();
    EXPECT_EQ(upgrades->upgradeButton->mainLabel->text, "UPGRADE 1");
    EXPECT_EQ(upgrades->upgradeButton->costLabel->text, "3M");
    // The price grows by half with each level, pending ones included: 3,000,000, then 4,500,000,
    // then 6,750,000.
    EXPECT_EQ(upgrades->CalculateUpgradeCost(), BigNumber(3000000));
    EXPECT_EQ(screen->totalXpBonusText->text, "10%");

    upgrades->UpgradeClick();
    EXPECT_EQ(upgrades->upgradeButton->mainLabel->text, "UPGRADE 2");
    EXPECT_EQ(upgrades->CalculateUpgradeCost(), BigNumber(4500000));
    upgrades->UpgradeClick();
    upgrades->UpgradeClick();
    // The gold is taken at the press, ahead of the server, so quick presses can't spend the same
    // gold twice.
    EXPECT_EQ(player->gold, BigNumber(1e8 - 3000000 - 4500000 - 6750000));
    // One level confirmed and three pending make 1.04 cubed, rounded to 1.12486; 10 % of it is
    // 11.2486 %, and the label cuts the digits after the second place instead of rounding.
    EXPECT_EQ(screen->totalXpBonusText->text, "11.24%") << "the totals show the three levels already";
    // A batch is sent once the presses have stopped for a while. 0.3 s after the last one it is
    // still held back; after 0.8 s it has gone.
    RunSeconds(0.3);
    EXPECT_EQ(Calls("UpgradeBeastmaster"), 0) << "still pressing";
    // Scripted before the delay is over, so that it is there when the batch is sent.
    backend->Answer("UpgradeBeastmaster", ScriptedBackend::ScriptFailure("no"));
    RunSeconds(0.5);
    EXPECT_EQ(Calls("UpgradeBeastmaster"), 1);
    // One call carrying the number of levels, not three calls.
    EXPECT_EQ(backend->functionCalls().back().request.functionParameter->at("upgrades"), 3);
    EXPECT_EQ(player->gold, BigNumber(1e8)) << "all three prices back";
    EXPECT_EQ(upgrades->upgrades, 0);
    // The screen keeps its own count of pending levels. If it weren't cleared along with the
    // panel's, the totals would go on showing levels the player doesn't have.
    EXPECT_EQ(screen->tentativeUpgrades, 0);
    EXPECT_EQ(alert->message->text, BeastmasterUpgradePanel::UPGRADE_ERROR);

    // The divisor applies to the grown price: 3,000,000 / 2 = 1,500,000, and for the next level
    // 4,500,000 / 2 = 2,250,000.
    player->bonusData.beastmasterUpgradeDivisor = 2;
    EXPECT_EQ(upgrades->CalculateUpgradeCost(), BigNumber(1500000));
    backend->Answer("UpgradeBeastmaster", ScriptedBackend::Reply(Record(2, 5)));
    upgrades->UpgradeClick();
    EXPECT_EQ(upgrades->CalculateUpgradeCost(), BigNumber(2250000));
    RunSeconds(1);
    EXPECT_EQ(Calls("UpgradeBeastmaster"), 2);
    EXPECT_EQ(player->beastmaster.level, 2);
    // The confirmed level now comes from the record, so the pending one has to go, or it would be
    // counted twice.
    EXPECT_EQ(upgrades->upgrades, 0);
    EXPECT_FALSE(upgrades->isLoading);
}

TEST_F(BeastmasterScreenTest, TheOverchargeCountdownAndStatesAndARefusedPurchaseEndsItsLoading) {
    // Whole seconds rounded down, plus one: 599.5 becomes 600, so 10:00, and exactly 9 becomes 10.
    // A time already past gives no text at all.
    EXPECT_EQ(BeastmasterOverchargePanel::Countdown(599.5), "10:00");
    EXPECT_EQ(BeastmasterOverchargePanel::Countdown(9), "0:10");
    EXPECT_EQ(BeastmasterOverchargePanel::Countdown(8.5), "0:09");
    EXPECT_EQ(BeastmasterOverchargePanel::Countdown(-1), std::nullopt);

    Open();
    // The panel redraws itself as frames run, so a frame is needed after a change before its
    // labels are read.
    RunFrames(1);
    EXPECT_EQ(overcharge->header->text, "???");
    EXPECT_EQ(overcharge->overchargeButton->mainLabel->text, "LOCKED");
    EXPECT_EQ(overcharge->subheader->text, "Complete 10 entries to unlock");

    // Kinds 101 to 110 at the last stage make exactly the ten complete entries the unlocking asks
    // for.
    for (int i = 0; i < 10; ++i) player->beastmaster.enemies[101 + i] = 5;
    // The screen has already had the entries counted as zero; without this the panel would stay
    // locked.
    model->entriesCompletedCache = BeastmasterHelper::RELOAD_ENTRY_COMPLETIONS;
    CloudHelper::purchaseCosts.overcharge = 15;
    player->morvaneTokens = 40;
    RunFrames(1);
    EXPECT_EQ(overcharge->overchargeButtonState, State::READY);
    EXPECT_EQ(overcharge->overchargeButton->mainLabel->text, "OVERCHARGE!!");
    EXPECT_EQ(overcharge->overchargeButton->costLabel->text, "15");
    EXPECT_TRUE(overcharge->overchargeButton->IsEnabled());
    EXPECT_EQ(overcharge->subheader->text, "4x all Beastmaster bonuses for 10 minutes");

    // Refused (the price changed): the panel leaves its loading state.
    backend->Answer("ApplyPurchase", ScriptedBackend::Reply(Wire({{"success", false},
                                                                  {"remainingMorvaneTokens", 40},
                                                                  {"updatedCost", 20}})));
    // Pressing just asks the question. The purchase isn't sent until the answer is yes.
    overcharge->OverchargeClick();
    ASSERT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup->message->text, "Do you want to Overcharge your Beastmaster 5000?");
    popup->YesClicked();
    RunFrames(1);
    EXPECT_TRUE(overcharge->isApplyingOvercharge);
    EXPECT_EQ(overcharge->overchargeButton->mainLabel->text, "LOADING");
    RunFrames(4);
    EXPECT_FALSE(overcharge->isApplyingOvercharge);
    // The reply ends the loading state; the labels follow with the next redraw.
    RunFrames(1);
    EXPECT_EQ(overcharge->overchargeButton->mainLabel->text, "OVERCHARGE!!");
    EXPECT_EQ(overcharge->overchargeButton->costLabel->text, "20") << "the server's new price";
    EXPECT_EQ(player->morvaneTokens, 40);

    // Applied: ten minutes of overcharge, then the cooldown.
    backend->Answer("ApplyPurchase", ScriptedBackend::Reply(Wire({{"success", true},
                                                                  {"remainingMorvaneTokens", 20},
                                                                  {"metadata", Json::object()}})));
    // The new price of 20 is in force, and 40 tokens cover it.
    overcharge->OverchargeClick();
    popup->YesClicked();
    RunFrames(5);
    EXPECT_FALSE(overcharge->isApplyingOvercharge);
    EXPECT_EQ(player->morvaneTokens, 20);
    EXPECT_EQ(overcharge->overchargeButtonState, State::ACTIVE);
    EXPECT_EQ(overcharge->header->text, "Overcharge Active!");
    EXPECT_EQ(overcharge->overchargeButton->mainLabel->text, "RAAAAARGH!");
    // A little under 600 s are left by now, and the rounding up lets the countdown still start at
    // a full 10:00.
    EXPECT_EQ(overcharge->overchargeButton->altLabel->text, "10:00");
    EXPECT_EQ(screen->totalXpBonusText->color, BeastmasterHelper::OVERCHARGE_COLOR.ToColor());
    // The end is moved to a second ago, which saves running ten minutes of frames.
    player->overchargeEndTime = static_cast<float>(engine::Time::realtimeSinceStartup() - 1);
    RunFrames(1);
    EXPECT_EQ(overcharge->header->text, "Overcharge Offline");
    EXPECT_EQ(overcharge->overchargeButton->mainLabel->text, "COOLING DOWN");
    // The 20 tokens left would cover the price, so it is the cooldown that keeps the button
    // disabled.
    EXPECT_FALSE(overcharge->overchargeButton->IsEnabled());
}

TEST_F(BeastmasterScreenTest, TheCodexLocksTheBestiaryUntilTheDeviceIsFound) {
    Object* o = Make("Codex");
    // Inactive while it is put together, because the lock is decided when the screen is activated
    // and needs the overlay to be in place.
    o->SetActive(false);
    auto* codex = o->AddComponent<CodexScreen>();
    codex->lockedBeastmasterOverlay = Make("Locked", &o->transform());
    player->beastmaster.level = 0;
    o->SetActive(true);
    // Checked without running a frame: the overlay is set during the activation itself.
    EXPECT_TRUE(codex->lockedBeastmasterOverlay->activeSelf());
    // A new device level isn't noticed while the codex is open; it takes another activation.
    o->SetActive(false);
    player->beastmaster.level = 1;
    o->SetActive(true);
    EXPECT_FALSE(codex->lockedBeastmasterOverlay->activeSelf());
}

}  // namespace
