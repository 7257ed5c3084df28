// The check-in: its attempts and their alerts, the version gate, the screens it waits for, the
// resume, and the reply applied to the player, the combat screen and the story state.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "items/Equipment.h"
#include "combat/CombatScreen.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Hair.h"
#include "fighters/Player.h"
#include "items/Shopkeeper.h"
#include "kit/AlertMessage.h"
#include "progression/OfflineProgressScreen.h"
#include "server/CloudHelper.h"
#include "startup/CheckInCalls.h"
#include "startup/GameFighterWorld.h"
#include "shell/Game.h"
#include "shell/Interactive.h"
#include "social/WarningScreen.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/ServerRecordFixtures.h"
#include "world/HallwayMaster.h"
#include "world/SpaceDreamController.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;
using Choice = CloudHelper::OfflineProgressChoice;
using Story = CloudHelper::StoryState;

// The default argument is evaluated on each call, so every reply starts from a fresh player record
// that a test may alter freely.
Json CheckInReply(Json player = testsupport::PlayerJson()) { return testsupport::CheckInReplyJson(std::move(player)); }

// Each test gets a player, a combat screen and an alert box, the objects that a check-in reads or
// changes. Most tests script a reply, run frames and then look at these objects, at the alert's
// text or at the response that was handed back.
class CheckInTest : public testsupport::CloudTest {
protected:
    CheckInTest() {
        player = Make("Player")->AddComponent<Player>();
        combat = Make("Combat")->AddComponent<CombatScreen>();
        alert = MakeAlert<AlertMessage>();
        RunFrames(1);
    }
    // The time scale is global and outlives the fixture, so it is put back to 1 for whichever test
    // runs next.
    ~CheckInTest() override { engine::Time::SetTimeScale(1); }

    // A closed alert reads as an empty text, which is how the tables below express that no alert
    // is expected.
    std::string AlertText() const { return alert->IsOpen() ? alert->message->text : ""; }
    // Runs a check-in whose reply is given, until it reports (or a few frames pass).
    std::optional<CloudHelper::CheckInResponseData> CheckInWith(const Json& reply, Choice choice = Choice::NONE) {
        backend->Answer("CheckIn", ScriptedBackend::Reply(reply));
        // Cleared first, so that a check-in which is refused or still waiting returns nothing
        // rather than the previous reply.
        response.reset();
        CheckInCalls::CheckIn([this](const CloudHelper::CheckInResponseData& r) { response = r; }, choice);
        // Four frames are enough for a check-in that nothing holds up. One that waits for a screen
        // returns empty here, but its callback writes to the member, so a test can run more frames
        // and look at response again.
        RunFrames(4);
        return response;
    }
    // What the last check-in handed back; none until it did.
    std::optional<CloudHelper::CheckInResponseData> response;
    // Reads the newest backend function call, so at least one call with a parameter must have been
    // made.
    Json LastParams() const { return *backend->functionCalls().back().request.functionParameter; }

    Player* player = nullptr;
    CombatScreen* combat = nullptr;
    AlertMessage* alert = nullptr;
};

TEST_F(CheckInTest, ThreeFailedAttemptsCountDownAndThenGiveUp) {
    // This single scripted failure answers all three attempts below.
    backend->Answer("CheckIn", ScriptedBackend::ScriptFailure("down"));
    int failures = 0;
    bool done = false;
    // The 1 is the number of the attempt being made. Attempt 1 fails with 2 remaining, attempt 2
    // with 1 remaining, and attempt 3 ends in the final message.
    CheckInCalls::CheckIn([&](const CloudHelper::CheckInResponseData&) { done = true; }, Choice::NONE, 1,
                         [&] { ++failures; });
    const std::string retry =
        "Error checking in! Ensure you have an Internet connection. Try restarting the game if issue persists. ";
    RunFrames(3);
    EXPECT_EQ(AlertText(), retry + "2 ATTEMPTS REMAINING.");
    EXPECT_EQ(alert->buttonLabel->text, "Try again");
    EXPECT_EQ(failures, 1);
    // Closing the alert is what starts the next attempt; the frames after it let that attempt fail
    // in turn.
    alert->Close();
    RunFrames(3);
    EXPECT_EQ(AlertText(), retry + "1 ATTEMPTS REMAINING.");
    EXPECT_EQ(failures, 2);
    alert->Close();
    RunFrames(3);
    EXPECT_EQ(AlertText(),
              "Failed to check in with game server. Your connection might still be down or there may be a disturbance "
              "in the ether. Please double-check your Internet access and restart the game. If the issue persists and "
              "you're certain your Internet is working, let Vennick know in the Discord or at " +
                  CloudHelper::accountSettings().supportEmail + ".");
    EXPECT_EQ(alert->buttonLabel->text, AlertMessage::DEFAULT_BUTTON_LABEL);
    EXPECT_EQ(failures, 3);
    alert->Close();
    // Closing the final alert must not start anything, and these extra frames would give a fourth
    // call time to show up.
    RunFrames(5);
    EXPECT_EQ(backend->functionCalls().size(), 3u) << "no fourth attempt";
    EXPECT_FALSE(done);
}

TEST_F(CheckInTest, ATimeOutOrARequestThatCannotStartIsAFailedAttempt) {
    const ScriptedBackend::Outcome outcomes[] = {ScriptedBackend::NoAnswer(), ScriptedBackend::StartFailure("no socket")};
    for (const auto& outcome : outcomes) {
        backend->Answer("CheckIn", outcome);
        int failures = 0;
        // Starting at attempt 3, the last one, means that closing the alert does not launch a
        // retry into the next case. The empty callback is fine because no attempt here succeeds.
        CheckInCalls::CheckIn({}, Choice::NONE, 3, [&] { ++failures; });
        // One second beyond the call's time limit, so the request that is never answered has been
        // given up by then.
        RunSeconds(CloudHelper::CALL_TIMEOUT_SECONDS + 1);
        EXPECT_EQ(failures, 1) << "the check-in does not wait for ever";
        alert->Close();
    }
}

TEST_F(CheckInTest, OnlyTheClientsOwnVersionPasses) {
    // A lower server version means the server is behind, a higher one that the client is. Both -1
    // and a version that is not a number count as an outdated client, although -1 is also lower
    // than the client's.
    const struct {
        Json version;
        const char* alertText;
    } cases[] = {
        {42117, ""},
        {42116, "The server is still being updated. Please check back soon, or ask about the status in Discord or "
                "Reddit."},
        {42118, "Game client is out of date. Please download the latest update from the app store."},
        {-1, "Game client is out of date. Please download the latest update from the app store."},
        {"new", "Game client is out of date. Please download the latest update from the app store."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::JsonText(c.version));
        Json reply = CheckInReply();
        reply["version"] = c.version;
        // The reply's record brings 7 tokens. Resetting to 0 before each case shows whether this
        // reply was applied, not an earlier one.
        player->morvaneTokens = 0;
        int failures = 0;
        backend->Answer("CheckIn", ScriptedBackend::Reply(reply));
        bool done = false;
        CheckInCalls::CheckIn([&](const CloudHelper::CheckInResponseData&) { done = true; }, Choice::NONE, 1,
                             [&] { ++failures; });
        RunFrames(4);
        EXPECT_EQ(AlertText(), c.alertText);
        const bool passes = std::string(c.alertText).empty();
        EXPECT_EQ(done, passes);
        // A version refusal is not a failed attempt: the failure callback stays silent and no
        // retry is counted.
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(player->morvaneTokens, passes ? 7 : 0) << "a refused reply applies nothing";
        alert->Close();
    }
}

TEST_F(CheckInTest, ThenWaitsForTheDailyRewardTheOfflineScreenAndTheWarningsInThatOrder) {
    auto* panel = Make("Daily reward");
    panel->SetActive(false);
    cloud->dailyRewardsMessage = panel;
    cloud->dailyRewardAmount = Make("Amount")->AddComponent<engine::Text>();
    auto* offline = Make("Offline")->AddComponent<OfflineProgressScreen>();
    auto* warnings = Make("Warnings")->AddComponent<WarningScreen>();
    Json record = testsupport::PlayerJson();
    // Flag 103 lets the offline gold record through; without it the offline screen would not be
    // offered.
    record["flags"] = Json::array({103});
    Json warning = testsupport::WarningJson();
    // The warning is marked unread so that it has to be shown and acknowledged before the check-in
    // can finish.
    warning["read"] = false;
    record["warnings"] = Json::array({warning});
    Json reply = CheckInReply(record);
    reply["loginReward"] = 1500;
    reply["offlineMinutes"] = 5;
    reply["offlineGold"] = {{"stageName", "Back Alleys"}, {"kills", 4}, {"goldGained", 80.0}};

    // The result is ignored because the check-in is still held by the reward panel when the helper
    // returns.
    CheckInWith(reply);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(cloud->dailyRewardAmount->text, "1,500");
    EXPECT_FALSE(offline->isOpen) << "the offline screen waits for the daily reward";
    // Hiding the panel is the dismissal the check-in waits for; the next two frames let it notice
    // and open the offline screen.
    panel->SetActive(false);
    RunFrames(2);
    EXPECT_TRUE(offline->isOpen);
    EXPECT_EQ(offline->minutes, 5);
    ASSERT_TRUE(offline->gold.has_value());
    EXPECT_FALSE(WarningScreen::IsShowing()) << "the warnings wait for the offline screen";
    offline->Close();
    RunFrames(2);
    EXPECT_TRUE(WarningScreen::IsShowing());
    EXPECT_FALSE(response.has_value());
    // The answer has to be in place before Continue, which sends the acknowledgement. Every box is
    // ticked first, as the player would have to do.
    backend->Answer("CheckWarnings", ScriptedBackend::Reply(Json::object()));
    for (const auto& box : warnings->Ticks()) box->SetIsOn(true);
    warnings->Continue();
    RunFrames(4);
    EXPECT_TRUE(response.has_value());
}

TEST_F(CheckInTest, TheDailyRewardTakesTheThousandsSeparatorSetting) {
    auto* panel = Make("Daily reward");
    panel->SetActive(false);
    cloud->dailyRewardsMessage = panel;
    cloud->dailyRewardAmount = Make("Amount")->AddComponent<engine::Text>();
    // The separator is a static setting shared by all tests, so it is put back to a comma at the
    // end.
    CloudHelper::thousandsSeparator = ".";
    Json reply = CheckInReply();
    reply["loginReward"] = 1234567;
    CheckInWith(reply);
    EXPECT_EQ(cloud->dailyRewardAmount->text, "1.234.567");
    CloudHelper::thousandsSeparator = ",";
}

TEST_F(CheckInTest, TheOfflineScreenIsOfferedFromFiveMinutesWithARecordAndNoChoice) {
    auto* offline = Make("Offline")->AddComponent<OfflineProgressScreen>();
    const Json gold = {{"stageName", "Back Alleys"}, {"kills", 4}, {"goldGained", 80.0}};
    // The first row meets every condition and each other row breaks one: four minutes is just
    // short of the limit, -30 is a clock set back, then the record is absent, the flag is absent,
    // or a choice has already been made.
    const struct {
        int minutes;
        bool withRecord;
        bool withFlag;
        Choice choice;
        bool offered;
    } cases[] = {
        {5, true, true, Choice::NONE, true},   {4, true, true, Choice::NONE, false},
        {-30, true, true, Choice::NONE, false}, {5, false, true, Choice::NONE, false},
        {5, true, false, Choice::NONE, false}, {500, true, true, Choice::GOLD, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        Json record = testsupport::PlayerJson();
        if (c.withFlag) record["flags"] = Json::array({103});
        Json reply = CheckInReply(record);
        reply["offlineMinutes"] = c.minutes;
        if (c.withRecord) reply["offlineGold"] = gold;
        CheckInWith(reply, c.choice);
        EXPECT_EQ(offline->isOpen, c.offered);
        // An offered screen holds the check-in open, so it is closed and given frames to finish
        // before the next case reuses the same objects.
        if (c.offered) {
            offline->Close();
            RunFrames(2);
        } else {
            ASSERT_TRUE(response.has_value());
            EXPECT_GE(response->offlineMinutes, 0) << "a clock set back counts as no time away";
            // The gold record is handed back whenever it and its flag are both there, even if the
            // time away was too short for the screen to be offered.
            EXPECT_EQ(response->offlineGoldProgress.has_value(), c.withRecord && c.withFlag);
        }
    }
}

TEST_F(CheckInTest, EachOfflineRecordNeedsItsOwnFlag) {
    // All three records are in the reply in every case and only the flags change: 103 admits gold,
    // 108 training and 106 planet patrol. A record without its flag must be dropped.
    Json reply = CheckInReply();
    reply["offlineGold"] = {{"stageName", "Back Alleys"}, {"kills", 4}, {"goldGained", 80.0}};
    reply["offlineTraining"] = {{"expGained", 5.0}, {"basePowerGained", 2.0}, {"goldSpent", 9.0}, {"lessonAdvances", 1}};
    reply["offlinePp"] = {{"kills", 3}, {"stageAdvances", 2}, {"wisdomGained", 1.5}};
    const struct {
        std::vector<int> flags;
        bool gold, training, patrol;
    } cases[] = {
        {{}, false, false, false},
        {{103}, true, false, false},
        {{108}, false, true, false},
        {{106}, false, false, true},
        {{103, 106, 108}, true, true, true},
    };
    for (const auto& c : cases) {
        Json record = testsupport::PlayerJson();
        record["flags"] = c.flags;
        reply["playerData"] = record;
        // Zero minutes and a choice already made both rule out the offline offer, so the check-in
        // reports within the helper's frames. The records must come through all the same.
        reply["offlineMinutes"] = 0;
        CheckInWith(reply, Choice::GOLD);
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->offlineGoldProgress.has_value(), c.gold);
        EXPECT_EQ(response->offlineTrainingProgress.has_value(), c.training);
        EXPECT_EQ(response->offlinePlanetPatrolProgress.has_value(), c.patrol);
    }
}

TEST_F(CheckInTest, AppStartingHoldsUntilTheFirstCheckInSucceeds) {
    // The two answers are used in order: the first attempt fails and the retry gets the reply.
    backend->Answer("CheckIn", ScriptedBackend::ScriptFailure("down"));
    backend->Answer("CheckIn", ScriptedBackend::Reply(CheckInReply()));
    bool done = false;
    CheckInCalls::CheckIn([&](const CloudHelper::CheckInResponseData&) { done = true; }, Choice::NONE);
    RunFrames(3);
    // The choice travels as a number: NONE is -1 and, further down, TRAINING is 1.
    EXPECT_EQ(LastParams(), Json({{"offlineProgressType", -1}, {"appStarting", true}}));
    alert->Close();
    RunFrames(4);
    ASSERT_TRUE(done);
    EXPECT_EQ(LastParams()["appStarting"], true) << "the retry of the start-up check-in";
    EXPECT_TRUE(CloudHelper::isLoggedIn);
    // A check-in has succeeded by now, so this one must no longer claim that the app is starting.
    CheckInWith(CheckInReply(), Choice::TRAINING);
    EXPECT_EQ(LastParams(), Json({{"offlineProgressType", 1}, {"appStarting", false}}));
}

TEST_F(CheckInTest, AResumeDuringAResumeOrADreamIsDeclinedAtOnce) {
    // The one-second delay keeps the first resume running while the second is requested. That
    // second one is declined without a backend call, so a single call is on record at the end.
    backend->Answer("CheckIn", ScriptedBackend::Reply(CheckInReply()).After(1));
    int done = 0;
    int declined = 0;
    CheckInCalls::ResumeGame([&](const CloudHelper::CheckInResponseData&) { ++done; }, [&] { ++declined; });
    EXPECT_TRUE(cloud->isResumingGame);
    CheckInCalls::ResumeGame([&](const CloudHelper::CheckInResponseData&) { ++done; }, [&] { ++declined; });
    EXPECT_EQ(declined, 1);
    RunSeconds(1.5);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(backend->functionCalls().size(), 1u);
    EXPECT_FALSE(cloud->isResumingGame);

    auto* dream = Make("Dream")->AddComponent<SpaceDreamController>();
    CheckInCalls::ResumeGame({}, [&] { ++declined; });
    EXPECT_EQ(declined, 2);
    // With this override set, the dream no longer blocks a resume: the declined count stays at 2
    // and a new resume begins.
    dream->shared.allowResumeGameOverridePlayerData = true;
    CheckInCalls::ResumeGame({}, [&] { ++declined; });
    EXPECT_EQ(declined, 2);
    EXPECT_TRUE(cloud->isResumingGame);
}

TEST_F(CheckInTest, ARefusedOrUnreadableResumeStillEndsTheResume) {
    Json refused = CheckInReply();
    refused["version"] = 1;
    Json unreadable = CheckInReply();
    // Taking away a required key makes the reply unreadable, a different path from the version
    // refusal in the other reply.
    unreadable.erase("rank");
    for (const Json& reply : {refused, unreadable}) {
        backend->Answer("CheckIn", ScriptedBackend::Reply(reply));
        // Both callbacks set the same flag, because in these two cases neither may run: the resume
        // was not declined and has no data to report. Only isResumingGame shows that it is over.
        bool reported = false;
        CheckInCalls::ResumeGame([&](const CloudHelper::CheckInResponseData&) { reported = true; },
                                [&] { reported = true; });
        RunFrames(4);
        EXPECT_FALSE(reported);
        EXPECT_FALSE(cloud->isResumingGame) << "a later resume is not declined for ever";
        alert->Close();
    }
}

TEST_F(CheckInTest, TheDreamsWakingTakesARefusedCheckInAsAFailedOneAndTriesAgainUntilOneIsRead) {
    Make("Game")->AddComponent<Game>();
    Make("World")->AddComponent<GameFighterWorld>();
    auto* dream = Make("Dream")->AddComponent<SpaceDreamController>();
    RunFrames(1);
    // Without the override the dream itself would have the resume declined, and no check-in would
    // be sent.
    dream->shared.allowResumeGameOverridePlayerData = true;
    Json refused = CheckInReply();
    refused["version"] = 1;
    backend->Answer("CheckIn", ScriptedBackend::Reply(refused));
    backend->Answer("CheckIn", ScriptedBackend::Reply(CheckInReply()));
    int woken = 0;
    dream->ResumeGame([&] { ++woken; });
    // Steps one second at a time, closing the alert whenever it is open, and stops at the first
    // waking. The limit of ten keeps a dream that never wakes from hanging the test.
    for (int second = 0; second < 10 && woken == 0; ++second) {
        RunSeconds(1);
        if (alert->IsOpen()) alert->Close();
    }
    EXPECT_EQ(woken, 1) << "not left on the white for ever";
    // One call for the refused reply and one for the reply that was read; the waking must not
    // cause another.
    EXPECT_EQ(backend->functionCalls().size(), 2u);
    EXPECT_FALSE(cloud->isResumingGame);
}

TEST_F(CheckInTest, AReplyThatCannotBeReadChangesNothing) {
    Json reply = CheckInReply();
    reply["offlineMinutes"] = "many";  // the last key: everything before it reads
    // The reply would bring 7 tokens. Since its only bad value comes last, code that applied
    // fields while still reading would have overwritten this 1, so the whole reply must be read
    // before anything is applied.
    player->morvaneTokens = 1;
    player->level = 2;
    bool done = false;
    backend->Answer("CheckIn", ScriptedBackend::Reply(reply));
    CheckInCalls::CheckIn([&](const CloudHelper::CheckInResponseData&) { done = true; }, Choice::NONE);
    RunFrames(4);
    EXPECT_FALSE(done);
    EXPECT_EQ(player->morvaneTokens, 1);
    EXPECT_EQ(player->level, 2);
    EXPECT_EQ(CloudHelper::idealNextZoneId, 1);
    EXPECT_FALSE(CloudHelper::isLoggedIn);
    EXPECT_EQ(AlertText(),
              "Incompatible character data. Please CHECK FOR UPDATES to the game. If you're already on the latest "
              "version, please let Vennick know in Discord or by emailing " +
                  CloudHelper::accountSettings().supportEmail);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "Error parsing checkin data."));
}

TEST_F(CheckInTest, EndTimesAreTakenFromTheServersClock) {
    // The server's clock stands at 1,000,000 ms in the reply, so an end time of 1,030,000 lies 30
    // seconds ahead and 990,000 lies 10 seconds back. An end time of 0 means there is none and
    // stays 0 rather than becoming a moment in the past.
    const struct {
        double endTime;
        double offset;  // from the real time now; NAN: none
    } cases[] = {{1030000.0, 30}, {0.0, NAN}, {990000.0, -10}};
    for (const auto& c : cases) {
        Json record = testsupport::PlayerJson();
        record["staminaPillsEndTime"] = c.endTime;
        ASSERT_TRUE(CheckInWith(CheckInReply(record)).has_value());
        // NAN marks the row without an end time and needs isnan, since it never compares equal,
        // even to itself.
        if (std::isnan(c.offset)) {
            EXPECT_EQ(player->staminaPillEndTime, 0);
        } else {
            // The real clock moves on while the frames run, so the times are compared with a small
            // tolerance.
            EXPECT_NEAR(player->staminaPillEndTime, engine::Time::realtimeSinceStartup() + c.offset, 0.2);
        }
    }
    EXPECT_NEAR(player->nextPowerNapTime, engine::Time::realtimeSinceStartup() + 30, 0.2);
}

TEST_F(CheckInTest, TheFirstCheckInDressesThePlayerAndLaterOnesKeepHisLook) {
    // Item 5 is both owned and worn, so the first check-in should fill the inventory and the
    // equipped list with one entry each.
    Json record = testsupport::PlayerJson(Json::array({testsupport::EquipmentJson(5)}), Json::array({5}));
    // Set above the record's base of 33, to show that the first check-in replaces the value
    // instead of keeping the higher one.
    player->powerLevel = engine::Decimal(100);
    auto first = CheckInWith(CheckInReply(record));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->chatToken, "tok");
    EXPECT_EQ(first->serverVersion, CloudHelper::GAME_VERSION);
    EXPECT_EQ(player->powerLevel, engine::Decimal(33)) << "the first check-in takes the base";
    ASSERT_TRUE(player->hair);
    EXPECT_EQ(player->hair->hairName, "SpikyShort");
    ASSERT_EQ(player->inventory.size(), 1u);
    ASSERT_EQ(player->equipped.size(), 1u);
    EXPECT_EQ(player->name, "Kai");
    EXPECT_EQ(player->rank, 12);
    EXPECT_EQ(CloudHelper::purchaseCosts.relicSlot, 2);
    ASSERT_TRUE(CloudHelper::nextDrop.has_value());
    EXPECT_EQ(CloudHelper::nextDrop->id, 99);
    ASSERT_TRUE(combat->stage.has_value());
    EXPECT_EQ(combat->stage->displayName, "Back Alleys");

    player->powerLevel = engine::Decimal(100);
    // Item, clothing and hair all differ from the first record, so any part of the look taken
    // again would show.
    Json later = testsupport::PlayerJson(Json::array({testsupport::EquipmentJson(6)}), Json::array());
    later["hairName"] = "Bald";
    Json reply = CheckInReply(later);
    reply["currentStage"] = nullptr;
    ASSERT_TRUE(CheckInWith(reply).has_value());
    EXPECT_EQ(player->powerLevel, engine::Decimal(100)) << "a raised power level stays";
    EXPECT_EQ(player->hair->hairName, "SpikyShort");
    ASSERT_EQ(player->inventory.size(), 1u);
    EXPECT_EQ(player->inventory[0]->data.id, 5) << "the inventory is only taken at the first check-in";
    EXPECT_FALSE(combat->stage.has_value()) << "a null stage leaves none";

    // From the second check-in on, the result is the larger of the current power level and the
    // base: 100 stays 100, while 10 rises to 33.
    player->powerLevel = engine::Decimal(10);
    CheckInWith(CheckInReply(later));
    EXPECT_EQ(player->powerLevel, engine::Decimal(33)) << "a lower power level rises to the base";
}

TEST_F(CheckInTest, TheStoryStateOpensTheMapAndStartsTheShopkeeperOver) {
    auto* map = Make("Map");
    auto* cover = Make("Cover", &map->transform());
    auto* interactive = map->AddComponent<Interactive>();
    checkIn->hangingMap = map;
    auto* shopkeeper = Make("Shopkeeper")->AddComponent<Shopkeeper>();
    shopkeeper->conversationIndex = 4;
    auto* masterObject = Make("Master");
    masterObject->AddComponent<Interactive>();
    // The master is tied to WAVE_FIST, so the EARLY state must hide him and the later one bring
    // him back.
    masterObject->AddComponent<HallwayMaster>()->appearTime = Story::WAVE_FIST;
    RunFrames(1);

    CloudHelper::UpdateStoryState(Story::EARLY);
    EXPECT_FALSE(masterObject->activeSelf()) << "the master comes with his story state";
    EXPECT_TRUE(cover->activeSelf());
    EXPECT_FALSE(interactive->AEnabled);
    EXPECT_EQ(interactive->ALabel, "???");
    EXPECT_EQ(shopkeeper->dialogueResets, 0) << "the first state does not start the lines over";

    // A real change from one state to another, the case in which the shopkeeper's lines start
    // over. The first state set above was not such a change, so it left them alone.
    CloudHelper::UpdateStoryState(Story::WAVE_FIST);
    EXPECT_FALSE(cover->activeSelf());
    EXPECT_TRUE(interactive->AEnabled);
    EXPECT_EQ(interactive->ALabel, "Travel");
    EXPECT_EQ(shopkeeper->dialogueResets, 1);
    EXPECT_EQ(shopkeeper->conversationIndex, 0);

    // Repeating the state must have no side effects; otherwise each check-in with an unchanged
    // story would send the shopkeeper back to his first line.
    CloudHelper::UpdateStoryState(Story::WAVE_FIST);
    EXPECT_EQ(shopkeeper->dialogueResets, 1) << "the same state changes nothing";
    EXPECT_TRUE(masterObject->activeSelf());
}

}  // namespace
