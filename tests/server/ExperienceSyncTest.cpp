// The experience buffer against a scripted server: when it sends, how accepted and refused replies
// reconcile the player's level state, the actions that wait for a sync, and every way a sync can
// fail without leaving the buffer stuck.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Aura.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "fighters/AntiCheat.h"
#include "server/CloudHelper.h"
#include "social/VorrelChatHelper.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;
using testsupport::Wire;

// Sets up a player, the experience buffer, the chat and the alert in a scene whose server is
// scripted. Tests queue a reply on backend, change the player or the buffer, then run frames to
// let the sync start, travel and be answered.
class ExperienceSyncTest : public testsupport::CloudTest {
protected:
    ExperienceSyncTest() {
        // Quarter-second frames add up to whole seconds exactly, so the window's edge can be hit.
        host.SetFrameStep(0.25);
        player = Make("Player")->AddComponent<Player>();
        antiCheat = Make("AntiCheat")->AddComponent<AntiCheat>();
        chat = Make("Chat")->AddComponent<VorrelChatHelper>();
        alert = MakeAlert<AlertMessage>();
        // The frame runs before the state below is set, so nothing the new components do in it can
        // replace these values.
        RunFrames(1);
        player->level = 7;
        player->exp = 100;
        player->highestBasePower = engine::Decimal(40);
        player->powerUpLimit = 3;
    }
    // The time scale belongs to the engine and not to this fixture, so a test that stops time has
    // to be undone here or the following tests would stand still too.
    ~ExperienceSyncTest() override { engine::Time::SetTimeScale(1); }

    // A reply whose record holds level 7, exp 120, base power 33, power-up limit 3 and highest
    // base power 40 unless changed.
    static Json Reply(bool success, int rank = 5, const std::function<void(Json&)>& change = {}) {
        // The change edits the record before it is put in the reply. A negative rank leaves the
        // field out altogether, which is how tests build a reply without a rank.
        Json record = testsupport::PlayerJson();
        if (change) change(record);
        Json reply = {{"success", success}, {"playerData", record}};
        if (rank >= 0) reply["rank"] = rank;
        return Wire(reply);
    }
    std::size_t Sent() const { return backend->functionCalls().size(); }
    // Calls are numbered from 0 in the order sent. at() throws for a call that was not made, so a
    // missing sync fails the test instead of reading past the end.
    double SentExp(std::size_t call) const {
        return backend->functionCalls().at(call).request.functionParameter->at("expGained").get<double>();
    }
    std::string RequestId(std::size_t call) const {
        return backend->functionCalls().at(call).request.functionParameter->at("requestId").get<std::string>();
    }
    // Frames until the call in flight has been answered.
    void Answered() {
        // The condition also holds before a sync has begun, so returning from here does not by
        // itself show that a call was sent; tests check Sent() or the reply's effects for that.
        host.RunUntil([&] { return !antiCheat->isSyncingExp; }, 20);
    }

    Player* player = nullptr;
    AntiCheat* antiCheat = nullptr;
    VorrelChatHelper* chat = nullptr;
    AlertMessage* alert = nullptr;
};

TEST_F(ExperienceSyncTest, TheBufferGoesOutOnTheFirstFrameAfterFiveSecondsAndNeverWhileTimeStandsStill) {
    // With no answer coming, the sync is still in flight when the later checks look at it.
    backend->Answer("AddPlayerExperience", ScriptedBackend::NoAnswer());
    player->AddExp(0.1);
    player->AddExp(0.2);
    // In doubles 0.1 + 0.2 is 0.30000000000000004, so this exact comparison holds only because the
    // buffer rounds.
    EXPECT_EQ(antiCheat->unsynchronisedExp, 0.3) << "gains are rounded into the buffer";
    const double start = antiCheat->lastExpFlushTime;
    // Twenty frames of 0.25 seconds are exactly 5.0. The window has to be exceeded, so the sync
    // starts on frame 21, at 5.25 seconds.
    RunFrames(20);
    ASSERT_DOUBLE_EQ(engine::Time::time() - start, 5.0);
    EXPECT_FALSE(antiCheat->isSyncingExp) << "exactly five seconds is not yet past the window";
    RunFrames(1);
    EXPECT_TRUE(antiCheat->isSyncingExp);
    RunFrames(1);
    ASSERT_EQ(Sent(), 1u);
    EXPECT_EQ(SentExp(0), 0.3);
    // The buffer is emptied when the sync goes out, not when it is answered, so gains made in
    // flight are counted apart from those already sent.
    EXPECT_EQ(antiCheat->unsynchronisedExp, 0);
}

TEST_F(ExperienceSyncTest, AtTimeScaleZeroOnlyAnImmediateRequestSends) {
    backend->Answer("AddPlayerExperience", ScriptedBackend::Reply(Reply(true)));
    engine::Time::SetTimeScale(0);
    player->AddExp(2);
    // Two hundred quarter-second frames would be 50 seconds, ten times the window, but the scaled
    // clock the window is measured on does not move.
    RunFrames(200);
    EXPECT_EQ(Sent(), 0u);
    bool ran = false;
    // The true asks for a sync at once, without waiting for the window. The action itself is held
    // back until the reply has come.
    antiCheat->DoAfterExpSync(true, [&] { ran = true; });
    EXPECT_FALSE(ran);
    RunFrames(3);
    EXPECT_EQ(Sent(), 1u);
    Answered();
    EXPECT_TRUE(ran);
}

TEST_F(ExperienceSyncTest, AnEmptyOrNegativeBufferIsNeverSent) {
    // Thirty frames are 7.5 seconds, so neither the immediate request nor the passing of the
    // five-second window gets a zero or negative buffer sent.
    for (double buffer : {0.0, -3.0}) {
        antiCheat->unsynchronisedExp = buffer;
        antiCheat->syncExpImmediately = true;
        RunFrames(30);
        EXPECT_EQ(Sent(), 0u) << buffer;
    }
    bool ran = false;
    antiCheat->unsynchronisedExp = 0;
    antiCheat->DoAfterExpSync(true, [&] { ran = true; });
    EXPECT_TRUE(ran) << "with nothing to send the action runs before DoAfterExpSync returns";
}

TEST_F(ExperienceSyncTest, AnAcceptedReplyKeepsTheGainsMadeInFlightForTheNextFlush) {
    // The half-second delay spans two frames, which leaves room to gain experience while the
    // request is out.
    backend->Answer("AddPlayerExperience", ScriptedBackend::Reply(Reply(true, 9)).After(0.5));
    player->AddExp(10);
    antiCheat->syncExpImmediately = true;
    RunFrames(1);
    ASSERT_TRUE(antiCheat->isSyncingExp);
    player->AddExp(4);
    Answered();
    EXPECT_DOUBLE_EQ(player->exp, 124) << "the server's 120 plus the 4 not yet sent";
    EXPECT_EQ(player->level, 7);
    EXPECT_EQ(player->basePowerLevel, engine::Decimal(33));
    EXPECT_EQ(player->rank, 9);
    EXPECT_DOUBLE_EQ(antiCheat->unsynchronisedExp, 4);
    // Twenty-five frames are 6.25 seconds, enough for the window to pass again without an
    // immediate request. The second sync carries just the 4, since the first 10 were accepted.
    RunFrames(25);
    ASSERT_EQ(Sent(), 2u);
    EXPECT_DOUBLE_EQ(SentExp(1), 4);
}

TEST_F(ExperienceSyncTest, ALocalLevelUpInFlightTakesOnlyTheLimitHighestPowerAndRank) {
    // The record still says level 7 with 120 experience, because the server has not heard of the
    // level-up that happens below. It raises the limit from 3 to 4 and the highest base power from
    // 40 to 45.
    backend->Answer("AddPlayerExperience", ScriptedBackend::Reply(Reply(true, 2, [](Json& p) {
                                                p["powerUpLimit"] = 4;
                                                p["highestBasePower"] = 45.0;
                                            })).After(0.5));
    player->AddExp(10);
    antiCheat->syncExpImmediately = true;
    RunFrames(1);
    player->level = 8;  // levelled up while the request was out
    player->exp = 5;
    player->basePowerLevel = engine::Decimal(36);
    Answered();
    EXPECT_EQ(player->powerUpLimit, 4);
    EXPECT_EQ(player->highestBasePower, engine::Decimal(45));
    EXPECT_EQ(player->rank, 2);
    // Level, experience and base power keep their local values. Taking the record's 7, 120 and 33
    // would undo the level gained while the request was out.
    EXPECT_EQ(player->level, 8);
    EXPECT_DOUBLE_EQ(player->exp, 5);
    EXPECT_EQ(player->basePowerLevel, engine::Decimal(36));
}

TEST_F(ExperienceSyncTest, ARefusalPutsThePlayerBackToTheServersStateAndEndsEveryBoost) {
    // A rank of -1 leaves it out of the reply, so the player's rank has to stay at its initial -1.
    backend->Answer("AddPlayerExperience", ScriptedBackend::Reply(Reply(false, -1)).After(0.5));
    player->AddExp(500);
    antiCheat->syncExpImmediately = true;
    RunFrames(1);
    // Gained after the request left, so the refusal of the 500 does not cover it: the 6 is added
    // to the record's 120, while the 500 disappears.
    player->AddExp(6);
    player->level = 9;
    player->basePowerLevel = engine::Decimal(50);
    player->powerLevel = engine::Decimal(90);
    player->activeSoulFistLevel = 2;
    player->powerBeforeSoulFistEnabled = engine::Decimal(70);
    player->activeTransformationLevel = 1;
    player->powerBeforeTransformation = engine::Decimal(60);
    player->aura = Make("Aura")->AddComponent<Aura>();
    Answered();
    EXPECT_DOUBLE_EQ(player->exp, 126) << "the server's experience plus the unsent gains";
    EXPECT_DOUBLE_EQ(player->expRequired, 900);
    EXPECT_EQ(player->level, 7);
    EXPECT_EQ(player->levelMeta.level, 7);
    EXPECT_EQ(player->revivance.bonus, 2);
    EXPECT_EQ(player->basePowerLevel, engine::Decimal(33));
    // Neither of the powers remembered before the boosts, 70 and 60, is restored. Power falls to
    // the record's base power of 33, because the remembered values come from the state that was
    // refused.
    EXPECT_EQ(player->powerLevel, engine::Decimal(33));
    EXPECT_EQ(player->activeSoulFistLevel, 0);
    EXPECT_EQ(player->activeTransformationLevel, 0);
    EXPECT_FALSE(player->IsAuraActive());
    EXPECT_EQ(antiCheat->unsynchronisedExp, 0);
    EXPECT_FALSE(alert->IsOpen()) << "a refusal is no error";
    EXPECT_EQ(player->rank, -1) << "a refusal carries no rank";
}

TEST_F(ExperienceSyncTest, WaitingActionsRunInOrderBeforeTheRecordIsApplied) {
    backend->Answer("AddPlayerExperience", ScriptedBackend::Reply(Reply(true, 1, [](Json& p) { p["level"] = 8; })).After(0.5));
    player->AddExp(10);
    std::vector<std::string> order;
    // Records the level at the moment it runs. The reply brings level 8, so seeing 7 proves that
    // the actions run before the record is applied.
    antiCheat->DoAfterExpSync(true, [&] {
        order.push_back("first at level " + std::to_string(player->level));
        antiCheat->DoAfterExpSync(false, [&] { order.push_back("queued by the first"); });
    });
    RunFrames(1);
    ASSERT_TRUE(antiCheat->isSyncingExp);
    player->AddExp(1);
    // Added while the request is already out, and it waits for that same reply.
    antiCheat->DoAfterExpSync(true, [&] { order.push_back("second"); });
    Answered();
    // An action queued by a running action goes behind those already waiting, so it comes after
    // "second". It still runs before the wait ends, so the list of actions can grow while it is
    // being worked through.
    EXPECT_EQ(order, (std::vector<std::string>{"first at level 7", "second", "queued by the first"}));
    EXPECT_EQ(player->level, 8);
}

TEST_F(ExperienceSyncTest, CrossingTheChatPowerReauthorisesTheChatOnce) {
    struct Case {
        double before, after;
        int reauthorisations;
    };
    // Counts over the whole test, as the backend keeps earlier calls. Each round therefore
    // compares with the count taken at its start.
    const auto tokenRequests = [&] {
        return std::count_if(backend->functionCalls().begin(), backend->functionCalls().end(),
                             [](const ScriptedBackend::FunctionCall& call) { return call.request.functionName == "GetChatToken"; });
    };
    // The chat power is 2. Going from 1.5 to 2.0 crosses it, since reaching the value is enough;
    // 1.99 stays below, and a player already at 2.0 does not cross it again by reaching 3.0.
    for (const Case& c : {Case{1.5, 2.0, 1}, Case{1.0, 1.99, 0}, Case{2.0, 3.0, 0}}) {
        SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.after));
        const auto requestsBefore = tokenRequests();
        if (c.reauthorisations) {
            backend->Answer("GetChatToken", ScriptedBackend::Reply({{"chatToken", "fresh"}, {"chatTokenValiditySeconds", 600}}));
        }
        const double after = c.after;
        backend->Answer("AddPlayerExperience",
                        ScriptedBackend::Reply(Reply(true, 3, [after](Json& p) { p["highestBasePower"] = after; })));
        // Sets the power before the sync; the reply brings the power after it, so the crossing
        // happens when the record is applied.
        player->highestBasePower = engine::Decimal(c.before);
        player->AddExp(1);
        antiCheat->syncExpImmediately = true;
        RunFrames(1);
        Answered();
        // Gives the token request, which follows from the applied reply, time to go out and be
        // answered.
        RunFrames(3);
        EXPECT_EQ(tokenRequests() - requestsBefore, c.reauthorisations);
        // Without a connection the fresh token waits for the next one.
        if (c.reauthorisations) {
            EXPECT_EQ(chat->chatToken, std::optional<std::string>("fresh"));
        }
    }
}

struct FailureCase {
    const char* name;
    ScriptedBackend::Outcome outcome;
    int framesToFail;
    // The server may have applied it: it goes again as it was, with its request id. Otherwise
    // (refused outright) its gains go back into the buffer and out as a new sync.
    bool mayHaveApplied;
};

TEST_F(ExperienceSyncTest, AFailedSyncKeepsItsGainsAndItsWaitingActionsForTheNextSync) {
    // An accepted reply without a rank counts as a failure even though success is true, and the
    // server may well have applied it. The case without an answer needs 68 frames, or 17 seconds,
    // because the call has to time out before the alert opens.
    const FailureCase cases[] = {
        {"script error", ScriptedBackend::ScriptFailure("boom"), 5, false},
        {"network error", ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"), 5, true},
        {"accepted without a rank", ScriptedBackend::Reply(Reply(true, -1)), 5, true},
        {"no answer", ScriptedBackend::NoAnswer(), 16 * 4 + 4, true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        backend->Answer("AddPlayerExperience", c.outcome);
        // The calls of earlier rounds stay in the backend's list, so this round's are counted from
        // here.
        const std::size_t before = Sent();
        player->level = 7;
        player->exp = 100;
        player->expRequired = 1000;  // short of a local level-up, which would spend the experience
        player->AddExp(12);
        bool ran = false;
        antiCheat->DoAfterExpSync(true, [&] { ran = true; });
        RunFrames(c.framesToFail);
        ASSERT_TRUE(alert->IsOpen());
        EXPECT_EQ(alert->message->text, AntiCheat::SYNC_ERROR_MESSAGE);
        EXPECT_TRUE(antiCheat->isSyncingExp) << "nothing more is sent while the alert is up";
        // The two ways of keeping the gains exclude each other. A sync that may have been applied
        // is held whole, with the buffer at 0; a refused one is dissolved back into the buffer.
        // Holding the 12 in both places would send it twice.
        if (c.mayHaveApplied) {
            ASSERT_TRUE(antiCheat->unansweredSync.has_value()) << "the sync waits to go again";
            EXPECT_DOUBLE_EQ(antiCheat->unansweredSync->expGained, 12);
            EXPECT_DOUBLE_EQ(antiCheat->unsynchronisedExp, 0);
        } else {
            EXPECT_FALSE(antiCheat->unansweredSync.has_value());
            EXPECT_DOUBLE_EQ(antiCheat->unsynchronisedExp, 12) << "the gains wait for the next flush";
        }
        EXPECT_FALSE(ran);
        // The 112 is the local 100 plus the 12 gained on the spot. The record's 120 must not show
        // up, not even from the reply that claimed success.
        EXPECT_DOUBLE_EQ(player->exp, 112) << "nothing of a failed reply is applied";
        EXPECT_EQ(player->rank, -1);

        // Queued before the alert closes, because closing it lets the next sync go.
        backend->Answer("AddPlayerExperience", ScriptedBackend::Reply(Reply(true, 4)));
        alert->Close();
        EXPECT_FALSE(antiCheat->isSyncingExp);
        Answered();
        RunFrames(2);
        // One failed call and one repeat, whichever way the gains were kept.
        ASSERT_EQ(Sent(), before + 2);
        EXPECT_DOUBLE_EQ(SentExp(before + 1), 12);
        // An equal id marks a repeat the server can recognise; gains that went back into the
        // buffer leave under a new id.
        EXPECT_EQ(RequestId(before + 1) == RequestId(before), c.mayHaveApplied);
        EXPECT_FALSE(antiCheat->unansweredSync.has_value());
        EXPECT_TRUE(ran) << "the waiting action runs after the next sync";
        EXPECT_EQ(player->rank, 4);
        // Back to the initial value, so the next round can show again that a failed reply brings
        // no rank.
        player->rank = -1;
        RunFrames(8);  // the alert's queue delay passes
    }
}

// The server applies a sync's request id once: a sync no answer came for goes again exactly as it
// was, and the gains gathered meanwhile follow in a sync of their own.
TEST_F(ExperienceSyncTest, ASyncWithoutAnAnswerGoesAgainUnchangedAndTheGainsSinceFollowIt) {
    backend->Answer("AddPlayerExperience", ScriptedBackend::NoAnswer());
    player->expRequired = 1000;
    player->AddExp(10);
    antiCheat->syncExpImmediately = true;
    RunFrames(2);
    ASSERT_EQ(Sent(), 1u);
    // Gained while the first sync is out, so it lands in the buffer and not in the request being
    // repeated.
    player->AddExp(5);
    // One second beyond the call's timeout, so the missing answer has turned into an error and the
    // alert is up.
    RunSeconds(CloudHelper::CALL_TIMEOUT_SECONDS + 1);
    ASSERT_TRUE(alert->IsOpen());
    backend->Answer("AddPlayerExperience", ScriptedBackend::Reply(Reply(true, 4)));
    alert->Close();
    antiCheat->syncExpImmediately = true;
    RunFrames(2);
    Answered();
    // The first sync after the alert carried the repeat alone. Asking again sends the 5 without
    // waiting for the window.
    antiCheat->syncExpImmediately = true;
    RunFrames(2);
    Answered();
    ASSERT_EQ(Sent(), 3u);
    // The repeat keeps both its amount and its id. Since the server applies an id once, sending 15
    // under the old id could lose the 5, and sending the 10 under a new id could count it twice.
    EXPECT_DOUBLE_EQ(SentExp(1), 10);
    EXPECT_EQ(RequestId(1), RequestId(0));
    EXPECT_DOUBLE_EQ(SentExp(2), 5);
    EXPECT_NE(RequestId(2), RequestId(0));
    EXPECT_DOUBLE_EQ(antiCheat->unsynchronisedExp, 0);
}

}  // namespace
