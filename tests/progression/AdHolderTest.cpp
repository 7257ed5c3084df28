// The timed bonus-reward offers: which reward is drawn, when the button shows and hides, and what
// redeeming it does with the server's answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "fighters/Player.h"
#include "platform/AnalyticsRecorder.h"
#include "progression/AdHolder.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using Reward = AdHolder::Reward;
using testsupport::ScriptedBackend;
using testsupport::Wire;

// Draws and the player's progress as the test sets them.
class ScriptedAdHolder : public AdHolder {
public:
    // Answers for PickIndex(), handed out front to back, one per draw. A test must list them in
    // the order the holder draws: the offer first, the headline last.
    std::deque<int> picks;
    // The answer to each Chance() call, whatever probability is asked for. With true, a double-exp
    // or neuro-pill offer in a stage is swapped for one from the stage's own pool.
    bool chance = false;
    // True by default, so that tests which don't deal with training aren't held back by it.
    // HasNotStartedTraining() returns the opposite.
    bool started = true;
    bool inStage = false;

protected:
    // With no picks left the first item is drawn, so a test that doesn't care about the draw can
    // leave the queue empty. The modulo keeps a scripted pick inside the pool: a pick of 5 from
    // four items gives index 1.
    int PickIndex(int count) override {
        if (picks.empty()) return 0;
        const int pick = picks.front();
        picks.pop_front();
        return pick % count;
    }
    bool Chance(float) override { return chance; }
    bool HasNotStartedTraining() const override { return !started; }
    bool InStage() const override { return inStage; }
};

// Wires a holder to one hand-built button, with no scene file behind it. The tests move the clock
// with RunFrames() and RunSeconds(), set the holder's times directly, and read the button's active
// flag and texts.
class AdHolderTest : public testsupport::CloudTest {
protected:
    AdHolderTest() {
        // The recorder goes in before the player and the holder are made, so events from their
        // first frame onwards reach it too.
        platform::Analytics::SetDefault(analytics);
        player = Make("Player")->AddComponent<Player>();
        engine::Object* buttonObject = Make("Offer button");
        buttonObject->AddComponent<engine::UIRect>();
        button = buttonObject->AddComponent<AdButton>();
        button->button = buttonObject->AddComponent<engine::Button>();
        engine::Object* arrow = Make("Arrow", &buttonObject->transform());
        // x = 100 is the arrow's rest place; the bobbing test measures its swing from there.
        arrow->AddComponent<engine::UIRect>()->anchoredPosition = {100, 0};
        button->arrow = arrow->AddComponent<engine::Image>();
        button->watchAd = Make("Headline", &buttonObject->transform())->AddComponent<engine::Text>();
        button->rewardText = Make("Reward", &buttonObject->transform())->AddComponent<engine::Text>();
        // Hidden from the start, so a button that is later found shown was shown by the holder.
        buttonObject->SetActive(false);
        holder = Make("Offers")->AddComponent<ScriptedAdHolder>();
        // Joined before the first frame runs, so the holder already has its button when its
        // updates begin.
        holder->adButton = button;
        RunFrames(1);
        // A static value, so it is set again for each test. The expected text "GET 2,500 GOLD"
        // comes from it.
        CloudHelper::goldAdRewardAmount = 2500;
        // With none remaining, a token offer would turn into gold, so the tests start with some in
        // hand.
        player->morvaneTokenAdRewardsRemaining = 3;
    }
    float Now() const { return static_cast<float>(engine::Time::time()); }
    // Reads the button's own flag, not that of its parents, as the holder switches this object
    // itself.
    bool Shown() const { return button->object().activeSelf(); }
    // Scripts the server's reply to a redemption. Success and the wait in minutes are what the
    // tests vary; the token and gold figures stay fixed. It has to be called before the redemption
    // it is meant to answer.
    void AnswerReward(bool success, int minutes) {
        backend->Answer("ReceiveAdReward", ScriptedBackend::Reply(Wire({{"success", success},
                                                                       {"tokensGiven", 0},
                                                                       {"morvaneTokens", 50},
                                                                       {"morvaneTokenAdRewardsRemaining", 2},
                                                                       {"minutesBeforeNextAdReward", minutes},
                                                                       {"goldGiven", 0.0},
                                                                       {"totalGold", 0.0},
                                                                       {"relevantBonusSecondsRemaining", 0.0}})));
    }
    // The reward names sent to the server, in call order. Calls to other functions are left out,
    // so other traffic doesn't disturb the comparison.
    std::vector<std::string> RewardsSent() const {
        std::vector<std::string> sent;
        for (const auto& call : backend->functionCalls()) {
            if (call.request.functionName == "ReceiveAdReward") sent.push_back(call.request.functionParameter->at("reward"));
        }
        return sent;
    }

    // Takes the recorder away again, so that the default doesn't carry over into the next test.
    ~AdHolderTest() override { platform::Analytics::SetDefault(nullptr); }

    // Initialised here and not in the constructor's body, so it already exists when the body's
    // first statement installs it.
    std::shared_ptr<platform::AnalyticsRecorder> analytics = std::make_shared<platform::AnalyticsRecorder>();
    Player* player = nullptr;
    AdButton* button = nullptr;
    ScriptedAdHolder* holder = nullptr;
};

// The offer pool reads 0 tokens, 1 gold, 2 refill, 3 double exp, 4 stamina, 5 neuro pills.
// Replacements for a refill outside a stage, or for tokens that have run out, use up no pick. A
// swap in a stage does: {3, 3, 0} draws double exp, then index 3 of the stage's pool, which is
// stamina, then headline 0.
TEST_F(AdHolderTest, TheRewardDrawnFollowsThePlaceTheTokensLeftAndTheRedemptionsSinceTheLastTokens) {
    const struct {
        const char* what;
        std::deque<int> picks;  // offer pool, then (when swapped) the stage's pool, then the headline
        bool inStage;
        bool chance;
        int tokenRewardsLeft;
        // Redemptions since the last token offer. At 2 the next offer becomes tokens, whatever was
        // drawn, provided a token reward is left: a pick of 4 gives tokens with one left, but
        // stays stamina with none.
        int sinceTokens;
        Reward reward;
        std::string text;
    } rows[] = {
        {"tokens", {0, 0}, false, false, 3, 0, Reward::MT, "GET 20 MORVANE TOKENS"},
        {"gold", {1, 0}, false, false, 3, 0, Reward::GOLD, "GET 2,500 GOLD"},
        {"no refill outside a stage", {2, 0}, false, false, 3, 0, Reward::MT, "GET 20 MORVANE TOKENS"},
        {"a refill in a stage", {2, 0}, true, false, 3, 0, Reward::REFILL, "RE-FILL HEALTH, STAMINA & KI"},
        {"double exp outside a stage", {3, 0}, false, true, 3, 0, Reward::XP_UP, "DOUBLE EXP FOR 4 MINUTES"},
        {"double exp kept in a stage", {3, 0}, true, false, 3, 0, Reward::XP_UP, "DOUBLE EXP FOR 4 MINUTES"},
        {"double exp swapped in a stage", {3, 3, 0}, true, true, 3, 0, Reward::STAMINA_TIME,
         "MORE STAMINA FOR 4 MINUTES"},
        {"neuro pills swapped for a refill", {5, 2, 0}, true, true, 3, 0, Reward::REFILL, "RE-FILL HEALTH, STAMINA & KI"},
        {"neuro pills", {5, 0}, false, false, 3, 0, Reward::NEURO_PILL_TIME, "NEURO PILLS FOR 3 MINUTES"},
        {"no token rewards left", {0, 0}, false, false, 0, 0, Reward::GOLD, "GET 2,500 GOLD"},
        {"refill to tokens to gold", {2, 0}, false, false, 0, 0, Reward::GOLD, "GET 2,500 GOLD"},
        {"after two others, tokens", {4, 0}, false, false, 1, 2, Reward::MT, "GET 20 MORVANE TOKENS"},
        {"after two others, none left", {4, 0}, false, false, 0, 2, Reward::STAMINA_TIME, "MORE STAMINA FOR 4 MINUTES"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The whole queue is replaced, so picks a row didn't use can't shift the draws of the next
        // one.
        holder->picks = r.picks;
        holder->inStage = r.inStage;
        holder->chance = r.chance;
        player->morvaneTokenAdRewardsRemaining = r.tokenRewardsLeft;
        holder->adsShownSinceLastMtReward = r.sinceTokens;
        // Called directly, so neither of the two waiting times nor the training check has a part
        // in the result.
        holder->SetUpSpecialRewardButton();
        EXPECT_EQ(holder->currentReward, r.reward);
        EXPECT_EQ(button->rewardText->text, r.text);
        EXPECT_EQ(button->watchAd->text, "THANK YOU!");
        // Offering tokens is enough to restart the count; it doesn't wait for them to be redeemed.
        if (r.reward == Reward::MT) {
            EXPECT_EQ(holder->adsShownSinceLastMtReward, 0);
        }
    }
    // Gold again, but with headline pick 5 in place of 0, which shows that the headline is drawn
    // separately from the reward.
    holder->picks = {1, 5};
    holder->SetUpSpecialRewardButton();
    EXPECT_EQ(button->watchAd->text, "<3");
}

TEST_F(AdHolderTest, AnOfferWaitsForTrainingShowsAfterItsTimeHidesAfter90SecondsAndReturns240SecondsLater) {
    holder->started = false;
    // This time passes one second into the 30, so from then on training is what holds the offer
    // back.
    holder->nextSpecialAdTime = Now() + 1;
    RunSeconds(30);
    EXPECT_FALSE(Shown()) << "not before training has begun";

    holder->started = true;
    // The offer's own time is long past by now, leaving this one as the last barrier. It falls at
    // 5 s; the checks look at 4 s and at 6 s.
    holder->timeBeforeAdsEnabled = Now() + 5;
    RunSeconds(4);
    EXPECT_FALSE(Shown());
    // Set while the button is still hidden, because the reward is drawn when the offer appears.
    // Gold, then headline 0.
    holder->picks = {1, 0};
    RunSeconds(2);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(holder->currentReward, Reward::GOLD);
    // The event is recorded when the button appears, not in each frame in which it is up.
    EXPECT_EQ(analytics->Named("Ad_ShowingButton").size(), 1u);

    // The button appeared about 1 s before this point, so 88 s more makes about 89 and the next 3
    // s carry it past 90.
    RunSeconds(88);
    EXPECT_TRUE(Shown());
    RunSeconds(3);
    EXPECT_FALSE(Shown()) << "left alone for 90 s";
    holder->picks = {5, 0};
    // Hidden for about 2 s already, so this reaches about 238 s, and the 4 s after it pass the
    // 240.
    RunSeconds(236);
    EXPECT_FALSE(Shown());
    RunSeconds(4);
    EXPECT_TRUE(Shown()) << "back 240 s later";
    EXPECT_EQ(holder->currentReward, Reward::NEURO_PILL_TIME) << "drawn anew";
}

TEST_F(AdHolderTest, PressingRedeemsTheRewardOnTheButtonAndTheServersWaitSetsTheNextOffer) {
    // Pick 2 stays a refill because the holder is told it is in a stage; outside one it would
    // become tokens.
    holder->picks = {2, 0};
    holder->inStage = true;
    holder->timeBeforeAdsEnabled = 0;
    // Both times have now been reached, so the offer appears within the two frames that follow.
    holder->nextSpecialAdTime = Now();
    RunFrames(2);
    ASSERT_TRUE(Shown());
    ASSERT_EQ(holder->currentReward, Reward::REFILL);
    // All three are put below their maximum, so that the refill can be seen on each of them.
    player->health = 10;
    player->ki = 5;
    player->stamina = 1;
    AnswerReward(true, 10);
    button->button->onClick.Invoke();
    EXPECT_FALSE(Shown());
    // Pressing sets a wait of 600 s straight away, before any answer, which keeps the offer from
    // returning while the request is under way.
    EXPECT_NEAR(holder->nextSpecialAdTime, Now() + 600, 0.1) << "until the server answers";
    RunFrames(3);
    EXPECT_EQ(RewardsSent(), std::vector<std::string>{"REFILL"});
    // The answer replaces the provisional wait with its own minutes plus 2 s: 10 x 60 + 2 = 602.
    // The tolerance of 0.1 is narrow enough to tell this from the 600.
    EXPECT_NEAR(holder->nextSpecialAdTime, Now() + 602, 0.1);
    EXPECT_EQ(player->health, player->maxHealth);
    EXPECT_EQ(player->ki, player->maxKi);
    EXPECT_EQ(player->stamina, player->maxStamina);
    EXPECT_EQ(holder->adsShownSinceLastMtReward, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "AdHolder: Processing reward REFILL"));

    // Refused: only the next time changes.
    player->health = 10;
    AnswerReward(false, 3);
    // Redeemed without the button, since a refusal is handled the same way wherever the call comes
    // from.
    holder->RedeemReward(Reward::REFILL);
    RunFrames(3);
    EXPECT_EQ(player->health, 10);
    EXPECT_EQ(holder->adsShownSinceLastMtReward, 1);
    // The server's wait counts even when it refuses: 3 x 60 + 2 = 182.
    EXPECT_NEAR(holder->nextSpecialAdTime, Now() + 182, 0.1);
    EXPECT_GE(log.Count(engine::LogLevel::ERROR), 1);

    // Tokens do not count towards the next token offer.
    AnswerReward(true, 1);
    holder->RedeemReward(Reward::MT);
    RunFrames(3);
    EXPECT_EQ(holder->adsShownSinceLastMtReward, 1);
    holder->RedeemReward(Reward::NONE);
    RunFrames(3);
    // The three are the two refills, of which one was refused, and the tokens.
    EXPECT_EQ(RewardsSent().size(), 3u) << "nothing is sent for no reward";
}

TEST_F(AdHolderTest, TheArrowBobsBesideTheShownButton) {
    button->object().SetActive(true);
    // One frame lets the arrow begin its movement before the measuring starts.
    RunFrames(1);
    auto* rect = button->arrow->GetComponent<engine::UIRect>();
    // Both begin at the rest place, so they change only if the arrow passes it on that side. It
    // should swing 13 units outwards and not go inwards past 100.
    float highest = 100, lowest = 100;
    for (int i = 0; i < 240; ++i) {
        RunFrames(1);
        highest = std::max(highest, rect->anchoredPosition.x);
        lowest = std::min(lowest, rect->anchoredPosition.x);
    }
    EXPECT_NEAR(highest, 113, 0.5);
    EXPECT_NEAR(lowest, 100, 0.5);
    button->object().SetActive(false);
    // Taken after the button is hidden: the arrow has to stay where it stopped for the ten frames
    // that follow.
    const float stopped = rect->anchoredPosition.x;
    RunFrames(10);
    EXPECT_EQ(rect->anchoredPosition.x, stopped);
}

// The offer's button as the game builds it: it stands with the game's bonus buttons, so whatever
// hides the game UI, the controls or the bonus buttons (a cutscene, a tip, a full-screen panel)
// hides it too, and showing them again brings it back.
class AdHolderInTheGame : public testsupport::BuiltSceneTest {
protected:
    AdHolderInTheGame() {
        RunFrames(1);
        HandToTheWorld();
    }
};

TEST_F(AdHolderInTheGame, TheOffersButtonHidesWithTheBonusButtonsTheControlsAndTheGameUi) {
    auto holders = scene.FindComponents<AdHolder>();
    ASSERT_EQ(holders.size(), 1u);
    AdButton* button = holders.front()->adButton.get();
    ASSERT_NE(button, nullptr);
    engine::Object& offer = button->object();
    engine::Object* bonus = Game::instance->adButtonCanvas.get();
    ASSERT_NE(bonus, nullptr);
    // Being a direct child of the bonus buttons' canvas is what makes the offer follow them, since
    // an object is active in the hierarchy only while its parents are.
    EXPECT_EQ(offer.transform().parent(), &bonus->transform());
    // The offer's own flag is switched on once and left alone in the loop, so what changes below
    // comes from its parents.
    offer.SetActive(true);
    ASSERT_TRUE(offer.activeInHierarchy());
    // The three ways of hiding are tried one at a time. After each one all three are shown again,
    // so that the next starts with the offer visible.
    for (void (Game::*hide)() : {&Game::HideAdButtons, &Game::HideUI, &Game::HideControls}) {
        (Game::instance->*hide)();
        EXPECT_FALSE(offer.activeInHierarchy());
        Game::instance->ShowUI();
        Game::instance->ShowControls();
        Game::instance->ShowAdButtons();
        EXPECT_TRUE(offer.activeInHierarchy());
    }
}

}  // namespace
