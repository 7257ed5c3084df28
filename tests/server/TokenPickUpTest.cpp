// A premium-token pick-up through the server client: the player's prediction, the server's
// figures on success, and on a failure the prediction taken back and the balance read again.
#include <gtest/gtest.h>

#include "platform/BackendClient.h"
#include "server/CloudHelper.h"
#include "tests/server/ServerCallsFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;
using testsupport::Wire;

class TokenPickUpTest : public testsupport::ServerCallsTest {
protected:
    TokenPickUpTest() {
        player->morvaneTokens = 40;
        player->morvaneTokenDropsRemaining = 5;
    }
    static ScriptedBackend::Outcome Balance(int mt) {
        platform::UserInventoryResult inventory;
        inventory.virtualCurrency["MT"] = mt;
        return ScriptedBackend::Succeeds(inventory);
    }
    void Settle() { RunSeconds(0.5); }
};

TEST_F(TokenPickUpTest, APickUpIsRecordedOnTheServerAndItsFiguresReplaceThePrediction) {
    const Json reply = {{"tokensGiven", 1}, {"morvaneTokens", 41}, {"morvaneTokenDropsRemaining", 4}, {"minutesBeforeDropAllowed", 7}};
    backend->Answer("CollectMorvaneTokens", ScriptedBackend::Reply(Wire(reply)));
    player->AddMorvaneTokens(1);
    EXPECT_EQ(player->morvaneTokens, 41);
    EXPECT_EQ(player->morvaneTokenDropsRemaining, 4);
    Settle();
    ASSERT_EQ(backend->functionCalls().size(), 1u);
    EXPECT_EQ(backend->functionCalls()[0].request.functionName, "CollectMorvaneTokens");
    EXPECT_EQ(player->morvaneTokens, 41);
    EXPECT_EQ(player->morvaneTokenDropsRemaining, 4);
    // The reply's 7 minutes, counting down since it arrived.
    EXPECT_LE(player->timeRemainingUntilNextMorvaneTokenDrop, 7 * 60);
    EXPECT_GT(player->timeRemainingUntilNextMorvaneTokenDrop, 7 * 60 - 0.5f);
    EXPECT_EQ(EventsNamed("Collected_Morvane_Tokens").size(), 1u);
}

TEST_F(TokenPickUpTest, AFailedRecordTakesThePredictionBackAndTheServersBalanceSettlesIt) {
    struct Case {
        const char* name;
        bool balanceAnswers;
        int balance;
        int expectedTokens;
    };
    // The balance read decides when it answers (a lost reply may still have been recorded);
    // without it the prediction alone is taken back.
    const Case cases[] = {
        {"balance read answers", true, 46, 46},
        {"balance read fails too", false, 0, 40},
    };
    for (const Case& c : cases) {
        player->morvaneTokens = 40;
        player->morvaneTokenDropsRemaining = 5;
        backend->Answer("CollectMorvaneTokens", ScriptedBackend::ScriptFailure("no drop for you"));
        backend->AnswerOperation("GetUserInventory", c.balanceAnswers ? Balance(c.balance)
                                                                      : ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"));
        player->AddMorvaneTokens(6);
        EXPECT_EQ(player->morvaneTokens, 46) << c.name;
        Settle();
        EXPECT_EQ(player->morvaneTokens, c.expectedTokens) << c.name;
        EXPECT_EQ(player->morvaneTokenDropsRemaining, 5) << c.name << ": the drops taken come back";
        EXPECT_TRUE(EventsNamed("Collected_Morvane_Tokens").empty()) << c.name;
    }
}

}  // namespace
