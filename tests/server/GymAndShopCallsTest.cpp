// The gym's and the shop's server calls against scripted replies: what each reply applies, what a
// reply that does not read leaves alone, the time-out of a lesson's completion, and the secret
// collectible's retry series.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fighters/Character.h"
#include "training/TrainingMethod.h"
#include "world/HallSensei.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/ConsumableCalls.h"
#include "fighters/Player.h"
#include "items/ShopCalls.h"
#include "kit/AlertMessage.h"
#include "progression/AchievementHelper.h"
#include "server/CloudHelper.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/ServerRecordFixtures.h"
#include "training/TrainingCalls.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;
using testsupport::Wire;

// Fixture for both halves of the file: a player, the achievement counter and an alert box on top
// of the scripted server that CloudTest supplies. A test queues a reply under a function's name
// with Answer, starts the call, lets frames pass, then reads the live objects and the recorded
// requests. Nothing arrives until frames run, so checks made before Settle would see the old
// state.
class GymAndShopTest : public testsupport::CloudTest {
protected:
    GymAndShopTest() {
        player = Make("Player")->AddComponent<Player>();
        achievements = Make("Achievements")->AddComponent<AchievementHelper>();
        alert = MakeAlert<AlertMessage>();
        RunFrames(1);
        // Set after the first frame, so a test begins with 10 gold whatever that frame did to the
        // player.
        player->gold = 10;
    }
    // The time scale is static and outlives the fixture; a value left behind by one test would
    // change how time runs in the next.
    ~GymAndShopTest() override { engine::Time::SetTimeScale(1); }

    // Counts calls in the order they were sent, whatever their names, so index 1 is the second
    // call of the test. The call must have been sent with a parameter, since the optional is
    // dereferenced.
    const Json& Params(std::size_t call) const { return *backend->functionCalls().at(call).request.functionParameter; }
    // Four frames are enough for a scripted reply without a delay to arrive and be applied.
    // Delayed replies and retries need RunSeconds instead.
    void Settle() { RunFrames(4); }

    Player* player = nullptr;
    AchievementHelper* achievements = nullptr;
    AlertMessage* alert = nullptr;
};

// ----- the gym -----

TEST_F(GymAndShopTest, ACompletedLessonWithoutANewSkillPassesNoneWithTheLimit) {
    // Flag 3 is expected back as UNLOCKED_POWER_NAP and story state 2 as GUT_BLENDER. Flag 101 is
    // compared through a cast, so the number itself has to survive the reading.
    backend->Answer("CompleteTraining",
                    ScriptedBackend::Reply(Wire({{"newSkill", nullptr}, {"powerUpLimit", 4}, {"flags", {3, 101}}, {"storyState", 2}})));
    // The outer optional tells whether the callback ran at all, the inner one whether it was
    // handed a skill. A single optional could not tell "never called" from "called with none".
    std::optional<std::optional<Character::Skill>> skill;
    int limit = -1;
    TrainingCalls::CompleteTraining([&](std::optional<Character::Skill> s, int l) { skill = s; limit = l; }, {}, {});
    Settle();
    ASSERT_TRUE(skill.has_value());
    EXPECT_FALSE(skill->has_value());
    EXPECT_EQ(limit, 4);
    EXPECT_TRUE(player->trainingModePassed);
    EXPECT_EQ(player->flags, (std::set<Player::Flag>{Player::Flag::UNLOCKED_POWER_NAP, static_cast<Player::Flag>(101)}));
    EXPECT_EQ(CloudHelper::storyState, CloudHelper::StoryState::GUT_BLENDER);
}

TEST_F(GymAndShopTest, ACompletionThatDoesNotReadHasPassedTheLessonButAppliesNothingElse) {
    // The reply lacks storyState and is otherwise filled in. Its flag 3 would show up on the
    // player if fields were applied as they were read instead of after the whole reply had been.
    backend->Answer("CompleteTraining", ScriptedBackend::Reply(Wire({{"newSkill", "BLOCK"}, {"powerUpLimit", 4}, {"flags", {3}}})));
    bool then = false, failed = false;
    TrainingCalls::CompleteTraining([&](auto, int) { then = true; }, [&] { failed = true; }, {});
    Settle();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(then);
    EXPECT_TRUE(player->trainingModePassed) << "set as soon as the server answered";
    EXPECT_TRUE(player->flags.empty()) << "the rest waits for a reply that reads whole";
    EXPECT_EQ(CloudHelper::storyState, CloudHelper::StoryState::NOT_LOADED);
}

// Both calls count into the same variable, so a total of one proves that exactly one of the two
// answers got through, and the count of two requests proves that the retry was really sent.
TEST_F(GymAndShopTest, ACompletionThatTimedOutRunsThenOnlyForTheRetry) {
    const Json reply = Wire({{"newSkill", "BLOCK"}, {"powerUpLimit", 1}, {"flags", Json::array()}, {"storyState", 0}});
    // Answers under one name are used in the order given: the first call gets the one that comes
    // after 20 seconds, past the call's time-out, and the retry gets the prompt one.
    backend->Answer("CompleteTraining", ScriptedBackend::Reply(reply).After(20));
    backend->Answer("CompleteTraining", ScriptedBackend::Reply(reply));
    int thens = 0, timeouts = 0;
    std::function<void()> retry;
    retry = [&] {
        ++timeouts;
        // The retry passes no time-out handler of its own, so it cannot start a further round.
        TrainingCalls::CompleteTraining([&](auto, int) { ++thens; }, {}, {});
    };
    TrainingCalls::CompleteTraining([&](auto, int) { ++thens; }, {}, retry);
    // Runs past the 20 seconds of the delayed answer. Stopping earlier would pass even if that
    // answer were still going to be applied.
    RunSeconds(25);
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(backend->functionCalls().size(), 2u);
    EXPECT_EQ(thens, 1) << "the late answer of the timed-out call is dropped";
}

TEST_F(GymAndShopTest, AGymUpgradeTakesTheLessonButNotTheRecordsGold) {
    Json reply = {{"playerData", testsupport::PlayerJson()}, {"gymMeta", testsupport::GymMetaJson()}};
    backend->Answer("UpgradeGym", ScriptedBackend::Reply(Wire(reply)));
    // Starts as passed, so that the false expected below shows the upgrade clearing it for the new
    // lesson.
    player->trainingModePassed = true;
    bool then = false;
    TrainingCalls::UpgradeGym([&] { then = true; }, {});
    Settle();
    ASSERT_TRUE(then);
    // The record in the reply carries 5000 gold, so a balance still at 10 shows that this field
    // was passed over while the lesson fields of the same record were taken.
    EXPECT_EQ(player->gold, BigNumber(10)) << "the caller has taken the cost already";
    EXPECT_EQ(player->trainingMode, TrainingMethod::Mode::IGNITE_KI);
    EXPECT_FALSE(player->trainingModePassed);
    EXPECT_EQ(player->startedTrainingAtLevel, 6);
    EXPECT_EQ(player->highestTrainingModeStarted, 5);
    EXPECT_DOUBLE_EQ(player->gymMeta.expTick, 0.5);
    EXPECT_EQ(EventsNamed("Upgrade_Gym").size(), 1u);
}

TEST_F(GymAndShopTest, TheSenseiStateIsSentAsItsNumberAndAFailureChangesNothing) {
    // A script failure is an answer from the server that the function itself failed, unlike
    // HttpFailure, where the request fails at the HTTP level. It is neither repeated within these
    // frames nor shown to the player.
    backend->Answer("UpdateSenseiState", ScriptedBackend::ScriptFailure("down"));
    CloudHelper::UpdateSenseiState(HallSensei::SenseiState::WAITING_IN_GYM);
    Settle();
    ASSERT_EQ(backend->functionCalls().size(), 1u);
    EXPECT_EQ(Params(0), Json({{"newState", 3}}));
    EXPECT_FALSE(alert->IsOpen());
}

// ----- the shop -----

TEST_F(GymAndShopTest, TheShopsRestockCountdownComesOnlyWithTheShopCall) {
    // The same ShopJson serves both calls, so the 90 and the 0 expected below come from how each
    // reply is read, not from different data. Code that replaces its shop data after a purchase
    // must therefore keep the countdown it already has.
    backend->Answer("GetShop", ScriptedBackend::Reply(testsupport::ShopJson()));
    std::optional<CloudHelper::ShopData> shop;
    CloudHelper::GetShopData([&](const CloudHelper::ShopData& s) { shop = s; }, [] {});
    Json purchase = {{"success", true}, {"playerData", testsupport::PlayerJson()}, {"shopData", testsupport::ShopJson()}};
    backend->Answer("BuyConsumableFromShop", ScriptedBackend::Reply(Wire(purchase)));
    std::optional<CloudHelper::ShopData> after;
    ShopCalls::BuyConsumableFromShop(Consumable::Type::SOUL_ORB, [&](bool, const CloudHelper::ShopData& s) { after = s; }, {});
    // The two calls were started back to back, hence more frames than Settle gives. They are
    // recorded in the order sent, which makes the purchase Params(1).
    RunFrames(8);
    ASSERT_TRUE(shop && after);
    EXPECT_EQ(shop->secondsUntilRestock, 90);
    EXPECT_EQ(after->secondsUntilRestock, 0);
    EXPECT_EQ(Params(1), Json({{"itemType", "SOUL_ORB"}}));
}

TEST_F(GymAndShopTest, ARefusedPurchaseSetsTheGoldAndNothingElse) {
    // The record in the replies would put a SOUL_ORB in place of this bean, so a bean still there
    // shows that the consumables were left alone. Item 9 in the refused record does the same for
    // the inventory, which starts empty.
    player->consumables = {Consumable{Consumable::Type::BEAN, 1, 5}};
    player->expBooksBought = 7;
    const Json refused = Wire({{"success", false}, {"playerData", testsupport::PlayerJson(Json::array({testsupport::EquipmentJson(9)}))},
                               {"shopData", testsupport::ShopJson()}});
    struct Case {
        const char* call;
        // Gives the four purchase calls one shape, since their own callbacks take different
        // arguments. The reply comes after start has returned, so each wrapper captures the
        // callback by value.
        std::function<void(std::function<void(bool)>)> start;
        Json reply;
        double gold;
    };
    // Both next costs are present and differ. The purchase below asks for the book that is not
    // exp, so 90 must be handed on and not 1, and the 2 owned must land in wisBooksBought while
    // expBooksBought keeps its 7.
    const Json book = Wire({{"success", false}, {"gold", 77.0}, {"owned", 2}, {"nextWisBookCost", 90.0}, {"nextExpBookCost", 1.0}});
    BigNumber nextCost;
    const Case cases[] = {
        {"BuyConsumableFromShop", [](auto then) { ShopCalls::BuyConsumableFromShop(Consumable::Type::BEAN, [then](bool s, auto&) { then(s); }, {}); }, refused, 5000},
        {"BuyItemFromShop", [](auto then) { ShopCalls::BuyItemFromShop(21, then, {}); }, refused, 5000},
        {"BuySkillBook", [&](auto then) { ShopCalls::BuySkillBook(false, [then, &nextCost](bool s, const BigNumber& c) { nextCost = c; then(s); }, {}); }, book, 77},
        {"BuyCollectible", [](auto then) { ShopCalls::BuyCollectibleFromShop({Player::CollectionType::GOTHIC, 2, 500}, then, {}); },
         Wire({{"success", false}, {"gold", 12.0}}), 12},
    };
    // The cases share one player, and the gold runs 5000, 5000, 77, 12. Each figure is the reply's
    // own balance, not a sum worked out from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        backend->Answer(c.call, ScriptedBackend::Reply(c.reply));
        std::optional<bool> success;
        c.start([&](bool s) { success = s; });
        Settle();
        ASSERT_TRUE(success.has_value());
        EXPECT_FALSE(*success);
        EXPECT_EQ(player->gold, BigNumber(c.gold));
        ASSERT_EQ(player->consumables.size(), 1u);
        EXPECT_EQ(player->consumables[0].type, Consumable::Type::BEAN);
        EXPECT_TRUE(player->inventory.empty());
        ASSERT_TRUE(player->collections.has_value()) << "a refusal keeps the collections";
        EXPECT_EQ(player->collections->purchased, 0);
        EXPECT_TRUE(player->collections->collectibles.empty());
    }
    // Index 2 is the book, the third case of the table; moving the rows moves this index.
    EXPECT_EQ(Params(2), Json({{"isExp", false}}));
    EXPECT_EQ(player->wisBooksBought, 2) << "the count follows the server whatever it decided";
    EXPECT_EQ(player->expBooksBought, 7);
    EXPECT_EQ(nextCost, BigNumber(90));
    EXPECT_TRUE(EventsNamed("Bought_Item").empty());
    EXPECT_TRUE(EventsNamed("Bought_Consumable").empty());
}

TEST_F(GymAndShopTest, AnAcceptedCollectiblePurchaseCountsIt) {
    backend->Answer("BuyCollectible", ScriptedBackend::Reply(Wire({{"success", true}, {"gold", 3.0}})));
    ShopCalls::BuyCollectibleFromShop({Player::CollectionType::GOTHIC, 2, 500}, [](bool) {}, {});
    Settle();
    ASSERT_TRUE(player->collections.has_value());
    EXPECT_EQ(player->collections->purchased, 1);
    // The index 2 counts from zero, so the third of the five places goes up. The reply holds no
    // collection data, which means the game does this counting itself once the server has
    // accepted.
    EXPECT_EQ(player->collections->collectibles.at(Player::CollectionType::GOTHIC), (std::array<int, 5>{0, 0, 1, 0, 0}));
}

// Builds the answer to using a consumable from the standard record, with a base power of 38.5 and
// a chosen revivance bonus. Leaving out the rank gives a reply that is complete but for one key
// and so must not be applied.
Json UseReply(bool success, double seconds, int revivanceBonus = 2, bool withRank = true) {
    Json record = testsupport::PlayerJson();
    record["revivance"]["bonus"] = revivanceBonus;
    record["basePowerLevel"] = 38.5;
    Json reply = {{"success", success}, {"relevantBonusSecondsRemaining", seconds}, {"playerData", record}};
    if (withRank) reply["rank"] = 6;
    return Wire(reply);
}

TEST_F(GymAndShopTest, AConsumablesBuffEndsItsSecondsAfterTheReply) {
    struct Case {
        Consumable::Type type;
        // A pointer to the member that holds this buff's end, so one loop can clear and check a
        // different field for each type.
        float Player::*endTime;
    };
    const Case cases[] = {{Consumable::Type::STAMINA_PILLS, &Player::staminaPillEndTime},
                          {Consumable::Type::EXP_PILLS, &Player::xpUpEndTime},
                          {Consumable::Type::NEURO_PILLS, &Player::neuroPillEndTime},
                          {Consumable::Type::SOUL_ORB, &Player::soulOrbEndTime},
                          {Consumable::Type::AUTO_TAPPER, &Player::autoTapperEndTime}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Consumable::TypeName(c.type));
        for (double seconds : {600.0, 0.0}) {
            // Cleared before each round, because the zero-second round expects 0 and would
            // otherwise meet the end time left by the 600-second one.
            player->*c.endTime = 0;
            const std::size_t events = EventsNamed("Used_Consumable").size();
            backend->Answer("UseConsumable", ScriptedBackend::Reply(UseReply(true, seconds)));
            bool success = false;
            float replyTime = 0;
            ConsumableCalls::UseConsumable({c.type, 1, 5}, [&](bool s) {
                success = s;
                // Taken inside the callback, at the moment the reply is applied. Settle goes on
                // running frames afterwards, so a time read after it would be too late to compare
                // with.
                replyTime = static_cast<float>(engine::Time::realtimeSinceStartup());
            }, {});
            Settle();
            ASSERT_TRUE(success);
            EXPECT_FLOAT_EQ(player->*c.endTime, seconds > 0 ? replyTime + 600 : 0);
            EXPECT_EQ(EventsNamed("Used_Consumable").size(), events + 1) << "sent also for 0 seconds";
            EXPECT_EQ(player->rank, 6);
        }
    }
    // The pills were used once with 600 seconds and once with 0, and both uses count.
    EXPECT_EQ(achievements->staminaPillUses, 2);
    EXPECT_TRUE(achievements->waitingToSend.contains(Player::Achievement::CONSUME_SOUL));
}

// The live bonus is 2. A reply with 2 changes nothing; a reply with 3 takes level 7 and base power
// 38.5 from the record and adds the difference to the current power: 45 + (38.5 - 30) = 53.5. The
// record's base is 38.5 in both rounds, so the bonus alone decides.
TEST_F(GymAndShopTest, OnlyAHigherRevivanceBonusRaisesThePowerByTheBaseDifference) {
    // The unchanged bonus has to go first: revivanceGainsShown is not reset between the rounds,
    // and is expected at 0 and then at 1.
    for (int bonus : {2, 3}) {
        SCOPED_TRACE(bonus);
        player->revivance.bonus = 2;
        player->level = 5;
        player->basePowerLevel = engine::Decimal(30);
        player->powerLevel = engine::Decimal(45);
        // The use is reported as unsuccessful, which shows that the power gain hangs on the
        // record's bonus and the buff on success.
        backend->Answer("UseConsumable", ScriptedBackend::Reply(UseReply(false, 0, bonus)));
        ConsumableCalls::UseConsumable({Consumable::Type::SOUL_ORB, 1, 5}, [](bool) {}, {});
        Settle();
        const bool rose = bonus > 2;
        EXPECT_EQ(player->level, rose ? 7 : 5);
        EXPECT_EQ(player->basePowerLevel, rose ? engine::Decimal(38.5) : engine::Decimal(30));
        EXPECT_EQ(player->powerLevel, rose ? engine::Decimal(53.5) : engine::Decimal(45));
        EXPECT_EQ(player->revivanceGainsShown, rose ? 1 : 0);
        EXPECT_EQ(player->soulOrbEndTime, 0) << "no buff without success";
    }
}

TEST_F(GymAndShopTest, AUseReplyWithoutARankChangesNothingAndReportsTheFailureOnce) {
    // Three beans that the record's own consumables would replace, so a quantity still at 3 shows
    // that the record was not applied.
    player->consumables = {Consumable{Consumable::Type::BEAN, 3, 5}};
    backend->Answer("UseConsumable", ScriptedBackend::Reply(UseReply(true, 600, 2, false)));
    int thens = 0, errors = 0;
    ConsumableCalls::UseConsumable({Consumable::Type::STAMINA_PILLS, 1, 5}, [&](bool) { ++thens; }, [&] { ++errors; });
    Settle();
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(thens, 0);
    ASSERT_EQ(player->consumables.size(), 1u);
    EXPECT_EQ(player->consumables[0].quantity, 3);
    EXPECT_EQ(player->staminaPillEndTime, 0);
    EXPECT_FALSE(Params(0)["isFightingBoss"].get<bool>()) << "not engaged, so no boss fight";
    // With no fight going on the health goes out as full, on a scale that ends at 100 and not at
    // 1.
    EXPECT_FLOAT_EQ(Params(0)["currentHealthPercentage"].get<float>(), 100);
}

TEST_F(GymAndShopTest, ASecretCollectibleTriesFiveTimesPerSeriesAndTryAgainStartsAnother) {
    // One answer is enough for the whole test: the last one given for a name goes on serving later
    // calls.
    backend->Answer("AddSecretCollectible", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    CloudHelper::AddSecretCollectible(Player::CollectionType::HATS, 3);
    // Five tries have four gaps of 2.5 seconds, which makes 10; the extra second leaves room for
    // the frames in between.
    RunSeconds(2.5 * 4 + 1);
    ASSERT_EQ(backend->functionCalls().size(), 5u);
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_NEAR(backend->functionCalls()[i].realTime - backend->functionCalls()[i - 1].realTime, 2.5, 0.1);
    }
    // The collection type travels as a number, 116 for HATS.
    EXPECT_EQ(Params(0), Json({{"type", 116}, {"index", 3}}));
    ASSERT_TRUE(alert->IsOpen());
    EXPECT_EQ(alert->buttonLabel->text, "Try Again");
    // Long enough for eight more gaps, so a series that went on by itself behind the alert would
    // be noticed.
    RunSeconds(20);
    EXPECT_EQ(backend->functionCalls().size(), 5u) << "the series waits for the player";
    // Closing the alert is what starts the second series. It again makes five tries and then
    // alerts again, so the total goes from 5 to 10.
    alert->Close();
    RunSeconds(2.5 * 4 + 1);
    EXPECT_EQ(backend->functionCalls().size(), 10u);
    EXPECT_TRUE(alert->IsOpen());
}

}  // namespace

TEST_F(GymAndShopTest, AStoryStepTheServerNeverHeardOfIsSentAgainAtTheNextCheckIn) {
    // Counts by name, so that any other call made meanwhile does not disturb the numbers.
    const auto sends = [this] {
        int n = 0;
        for (const auto& c : backend->functionCalls()) n += c.request.functionName == "UpdateSenseiState" ? 1 : 0;
        return n;
    };
    backend->Answer("UpdateSenseiState", ScriptedBackend::HttpFailure(503, "Unavailable", "down"));
    // STANDARD is the state numbered 4, the value that the check-ins below are expected to give
    // back.
    CloudHelper::UpdateSenseiState(SenseiState::STANDARD);
    Settle();
    ASSERT_EQ(sends(), 1);
    // An empty result is enough for the step to count as taken.
    backend->Answer("UpdateSenseiState", ScriptedBackend::Reply(nullptr));
    // The check-in is given the server's state, 3, and answers with the unsent 4 while sending it
    // again. The request goes out behind the return value, hence the Settle before the count.
    EXPECT_EQ(CloudHelper::SenseiStateForCheckIn(3), 4) << "the check-in keeps the step, not the server's old state";
    Settle();
    EXPECT_EQ(sends(), 2);
    EXPECT_EQ(CloudHelper::SenseiStateForCheckIn(4), 4);
    // With nothing left to send, the argument comes straight back, and the count below stays at 2.
    EXPECT_EQ(CloudHelper::SenseiStateForCheckIn(5), 5) << "once taken, the server's state holds again";
    Settle();
    EXPECT_EQ(sends(), 2);

    // A step the server refuses is dropped.
    backend->Answer("UpdateSenseiState", ScriptedBackend::ScriptFailure("no such step"));
    // Here the server did answer, with a refusal, so the step is not held back for a resend as it
    // was after the HTTP failure: the next check-in returns the server's 4.
    CloudHelper::UpdateSenseiState(SenseiState::NECROMANCER_NAP);
    Settle();
    EXPECT_EQ(CloudHelper::SenseiStateForCheckIn(4), 4);
}
