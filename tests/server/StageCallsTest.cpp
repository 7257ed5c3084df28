// Going to a stage and the stage reports: the retry chain, the optional results of a report, the
// time-out that ends a report, the rank; and one run on the local backend from a fresh account to
// the next stage.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "items/Equipment.h"
#include "combat/CombatScreen.h"
#include "combat/StageCalls.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/ExperienceCalls.h"
#include "fighters/Player.h"
#include "items/CollectionHelper.h"
#include "kit/AlertMessage.h"
#include "platform/LocalBackend.h"
#include "platform/LocalBackendPlayer.h"
#include "progression/AchievementHelper.h"
#include "server/CloudHelper.h"
#include "startup/CheckInCalls.h"
#include "social/VorrelChat.h"
#include "social/VorrelChatHelper.h"
#include "tests/support/FakeChatTransport.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/ServerRecordFixtures.h"
#include "tests/support/TestServerClock.h"
#include "world/HallSensei.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;

// Drives the stage calls against scripted replies. StageProgress and GoToStage are handed no
// player, yet the tests read the results from this player and the static CloudHelper fields, so
// the scene objects must exist before a call is made.
class StageCallsTest : public testsupport::CloudTest {
protected:
    StageCallsTest() {
        player = Make("Player")->AddComponent<Player>();
        player->name = "Kai";
        combat = Make("Combat")->AddComponent<CombatScreen>();
        achievements = Make("Achievements")->AddComponent<AchievementHelper>();
        alert = MakeAlert<AlertMessage>();
        RunFrames(1);
    }
    // The time scale is static and outlives the fixture, so it goes back to 1 here; otherwise a
    // scale left by one test would change how the time-outs of the next one run.
    ~StageCallsTest() override { engine::Time::SetTimeScale(1); }

    // What became of one report. done and failed are kept apart so that a test can tell a report
    // that ended in failure from one whose reply came as well.
    struct Report {
        bool done = false;
        bool failed = false;
        std::optional<CombatScreen::Stage> next;
    };
    // Sends a fixed report of 40 gold, 3 kills and a power of 9, and returns at once, before any
    // frame has run. Both callbacks share ownership of the result, so a reply that comes late
    // still has somewhere to write, even if the test has dropped its pointer.
    std::shared_ptr<Report> SendReport(const Equipment* drop, bool advance) {
        auto report = std::make_shared<Report>();
        StageCalls::StageProgress(
            BigNumber(40), 3, engine::Decimal(9), drop, advance,
            [report](const CloudHelper::ServerPlayerData&, const std::optional<CombatScreen::Stage>& next) {
                report->done = true;
                report->next = next;
            },
            [report] { report->failed = true; });
        return report;
    }
    // The results of an advance, with nextStage either a stage or JSON null. The other figures (2,
    // 1, 4, 70) are what the tests later look for in CloudHelper, so a change here must be carried
    // over to them.
    static Json AdvanceResults(Json nextStage) {
        return {{"nextStage", std::move(nextStage)}, {"storyState", 2},          {"idealNextZoneId", 2},
                {"idealNextAreaId", 1},                {"idealNextStageId", 4},    {"adjustedGearGoldBonusForStage", 3.0},
                {"goldAdRewardAmount", 70.0},          {"bonusData", testsupport::RelicBonusJson()}};
    }

    Player* player = nullptr;
    CombatScreen* combat = nullptr;
    AchievementHelper* achievements = nullptr;
    AlertMessage* alert = nullptr;
};

// The first attempt and two quiet retries make three calls before the alert opens. After that each
// failure opens it again straight away: one call for each press, with no new round of quiet
// retries.
TEST_F(StageCallsTest, GoToStageRetriesTwiceQuietlyThenAsksEveryTime) {
    // This one scripted failure answers all four failing calls of the test; the success scripted
    // further down takes over for the fifth.
    backend->Answer("GoToStage", ScriptedBackend::ScriptFailure("down"));
    int stages = 0;
    StageCalls::GoToStage(1, 0, 2, [&](const CombatScreen::Stage&) { ++stages; });
    RunFrames(8);
    EXPECT_EQ(backend->functionCalls().size(), 3u);
    ASSERT_TRUE(alert->IsOpen());
    EXPECT_EQ(alert->message->text,
              "Error loading stage. Please verify your Internet connection. If issue persists, restart game.");
    EXPECT_EQ(alert->buttonLabel->text, "Try Again");
    // Closing the alert counts as pressing its button: the request goes out again without the test
    // calling GoToStage a second time.
    alert->Close();
    RunFrames(4);
    EXPECT_EQ(backend->functionCalls().size(), 4u) << "Try Again sends one more";
    EXPECT_TRUE(alert->IsOpen()) << "and its failure asks again";
    // Comparing the text and not the parsed values also pins the order of the keys and that an
    // area of 0 is sent and not left out.
    EXPECT_EQ(platform::JsonText(*backend->functionCalls()[0].request.functionParameter),
              R"({"zoneId":1,"areaId":0,"stageId":2})");

    backend->Answer("GoToStage", ScriptedBackend::Reply({{"playerData", testsupport::PlayerJson()},
                                                         {"goldAdRewardAmount", 80.0},
                                                         {"adjustedGearGoldBonusForStage", 6.0},
                                                         {"stage", testsupport::StageJson()}}));
    alert->Close();
    RunFrames(4);
    EXPECT_EQ(stages, 1);
    EXPECT_EQ(CloudHelper::goldAdRewardAmount, BigNumber(80));
    // The drop comes with the player record: the reply in the next test holds nothing but
    // playerData and sets nextDrop too.
    ASSERT_TRUE(CloudHelper::nextDrop.has_value());
    EXPECT_EQ(CloudHelper::nextDrop->id, 99);
}

TEST_F(StageCallsTest, AReportWithoutResultsChangesOnlyTheDropUnlocksAndCollections) {
    // A marker unlike the 2 that AdvanceResults carries. It must still be 5 after the reply, which
    // shows that missing advance results leave the old values alone and do not reset them to zero.
    CloudHelper::idealNextZoneId = 5;
    backend->Answer("StageProgress", ScriptedBackend::Reply({{"playerData", testsupport::PlayerJson()}}));
    auto report = SendReport(nullptr, false);
    RunFrames(3);
    ASSERT_TRUE(report->done);
    EXPECT_FALSE(report->next.has_value());
    ASSERT_TRUE(CloudHelper::nextDrop.has_value());
    EXPECT_TRUE(player->collections.has_value());
    EXPECT_EQ(CloudHelper::idealNextZoneId, 5);
    EXPECT_TRUE(player->inventory.empty());
    const Json params = *backend->functionCalls()[0].request.functionParameter;
    EXPECT_EQ(params["goldGained"], 40.0);
    EXPECT_EQ(params["enemiesKilledSoFar"], 3);
    // SendReport passed a null drop, and that alone makes this false; the drop test below passes
    // one and expects true.
    EXPECT_EQ(params["collectNextDrop"], false);
}

// The three cases run on one player, so the counts after the loop are totals: the two confirmed
// drops count and the refused one does not. A message needs both a ROYAL quality and a success,
// and the cases cover each half missing in turn.
TEST_F(StageCallsTest, AConfirmedDropIsCollectedAndARoyalOneIsAnnounced) {
    // The sewers' clothing set: cross, mask, lizard nose, cuffs, hood.
    const auto sewersPiece = [](Equipment::Type type) {
        const auto& set = *CollectionHelper::GetInstance().collectionsByType.at(CollectionType::AREA_SEWERS);
        for (const auto& piece : set.collectibles) {
            if (piece.eqType == type) return piece.collected;
        }
        return -1;
    };
    // A chat that is connected, so that an announcement goes out.
    engine::Object* chatObject = Make("Chat");
    auto* chat = chatObject->AddComponent<VorrelChat>();
    chatObject->AddComponent<VorrelChatHelper>();
    auto transport = std::make_shared<testsupport::FakeChatTransport>();
    // The fake transport takes the place of a connection and keeps what is sent, which is how the
    // test reads the messages.
    chat->client = transport;
    chat->connectionState = VorrelChat::ConnectionState::CONNECTED;
    // Each case names a different piece, because the collected counts last from one case to the
    // next: a type used twice would fail the check that it starts at 0.
    const struct {
        Equipment::Quality quality;
        bool success;
        size_t emotes;
        Equipment::Type collected;
    } cases[] = {
        {Equipment::Quality::ELITE, true, 0, Equipment::Type::CROSS},
        {Equipment::Quality::ROYAL, false, 0, Equipment::Type::MASK},
        {Equipment::Quality::ROYAL, true, 1, Equipment::Type::LIZARD_NOSE},
    };
    for (const auto& c : cases) {
        // Messages of an earlier case would otherwise be counted against this one.
        transport->sent.clear();
        Equipment::Data data;
        data.id = 70;
        data.quality = c.quality;
        Equipment* drop = Equipment::Create(data);
        drop->metadata.name = "Ninja Hood";
        // Set by hand so that the check after SendReport has something to see cleared.
        CloudHelper::nextDrop = data;
        // A refusal holds success and nothing else, so the reply must be handled without the three
        // fields that come with a confirmed drop.
        Json results = {{"success", c.success}};
        if (c.success) {
            results = {{"success", true},
                       {"equipmentTypeCollected", static_cast<int>(c.collected)},
                       {"collectionCompleted", true},
                       {"collectionAreaName", "Sewers"}};
        }
        // Item 70 is in the record in all three cases, the refused one included; the inventory
        // check below relies on that, as it expects one item whatever the result.
        Json record = testsupport::PlayerJson(Json::array({testsupport::EquipmentJson(70)}));
        backend->Answer("StageProgress",
                        ScriptedBackend::Reply({{"playerData", record}, {"collectDropResults", results}}));
        ASSERT_EQ(sewersPiece(c.collected), 0);
        auto report = SendReport(drop, false);
        // This has to be checked before any frame runs: the player record in the reply brings a
        // new drop and would fill nextDrop again.
        EXPECT_FALSE(CloudHelper::nextDrop.has_value()) << "the drop is used up at once";
        RunFrames(3);
        ASSERT_TRUE(report->done);
        EXPECT_EQ(platform::JsonText(backend->functionCalls().back().request.functionParameter->at("collectNextDrop")),
                  "true");
        EXPECT_EQ(player->inventory.size(), 1u) << "the inventory is rebuilt either way";
        EXPECT_EQ(sewersPiece(c.collected), c.success ? 1 : 0) << "a confirmed drop's type counts for its set";
        std::vector<std::string> lines;
        for (const std::string& m : transport->sent) {
            // rfind with position 0 can match only at the start, so this is a test for the prefix.
            // Whatever else the chat sends over the transport is left out of the count.
            if (m.rfind("C.", 0) == 0) lines.push_back(m);
        }
        ASSERT_EQ(lines.size(), c.emotes);
        if (c.emotes) {
            EXPECT_EQ(lines[0], "C.W.E.Kai took their enemy's ROYAL NINJA HOOD") << "an emote to the world";
        }
    }
    EXPECT_EQ(achievements->itemsLooted, 2);
    EXPECT_EQ(player->completedCollectionAreas.size(), 2u);
    EXPECT_EQ(EventsNamed("Collected_Item").size(), 2u);
}

// A null nextStage means there is nowhere new to go, but the rest of the advance results still
// apply. The same report with a stage in its reply then hands that stage to the callback.
TEST_F(StageCallsTest, AnAdvanceWithoutANextStageStillMovesTheStory) {
    // The sensei must be in the scene before the report goes, since the test counts how often the
    // reply makes him load.
    auto* sensei = Make("Sensei")->AddComponent<HallSensei>();
    Json record = testsupport::PlayerJson();
    backend->Answer("StageProgress",
                    ScriptedBackend::Reply({{"playerData", record}, {"advanceStageResults", AdvanceResults(nullptr)}}));
    auto report = SendReport(nullptr, true);
    RunFrames(3);
    ASSERT_TRUE(report->done);
    EXPECT_FALSE(report->next.has_value());
    EXPECT_EQ(CloudHelper::storyState, CloudHelper::StoryState::GUT_BLENDER);
    EXPECT_EQ(CloudHelper::idealNextStageId, 4);
    EXPECT_EQ(CloudHelper::goldAdRewardAmount, BigNumber(70));
    // Exactly one load for the one reply that moved the story; the count is read before the second
    // report is sent.
    EXPECT_EQ(sensei->loads, 1);

    backend->Answer("StageProgress", ScriptedBackend::Reply({{"playerData", record},
                                                             {"advanceStageResults", AdvanceResults(testsupport::StageJson())}}));
    report = SendReport(nullptr, true);
    RunFrames(3);
    ASSERT_TRUE(report->next.has_value());
    EXPECT_EQ(report->next->displayName, "Back Alleys");
}

// The reply is due 2 seconds after the time-out and the run lasts 4 seconds past it, so the reply
// falls inside the run. Once failed has been called the caller takes its gold back, and calling
// done as well would count that gold twice.
TEST_F(StageCallsTest, ATimedOutReportIsOverAndItsLateReplyIsNotApplied) {
    backend->Answer("StageProgress",
                    ScriptedBackend::Reply({{"playerData", testsupport::PlayerJson()}})
                        .After(CloudHelper::CALL_TIMEOUT_SECONDS + 2));
    auto report = SendReport(nullptr, false);
    RunSeconds(CloudHelper::CALL_TIMEOUT_SECONDS + 4);
    EXPECT_TRUE(report->failed);
    EXPECT_FALSE(report->done) << "the gold given back is not counted again";
}

// A report no answer came for may have been applied: the next report sends it again as it was,
// with its request id, then only what it adds. A report the server refused is not sent again.
TEST_F(StageCallsTest, AReportWithoutAnAnswerGoesAgainUnchangedBeforeWhatTheNextOneAdds) {
    // One way for a first report to fail, how long the failure takes to reach the caller, and
    // whether the next report must send the first one again.
    struct Case {
        const char* name;
        ScriptedBackend::Outcome firstOutcome;
        // With no answer at all the caller hears only when the time-out has passed, so that case
        // has to run beyond it; the other two fail as soon as their reply is in.
        double secondsToFail;
        bool sentAgain;
    };
    const Case cases[] = {
        {"no answer", ScriptedBackend::NoAnswer(), CloudHelper::CALL_TIMEOUT_SECONDS + 1, true},
        {"a network failure", ScriptedBackend::HttpFailure(502, "Bad Gateway", "down"), 0.5, true},
        {"a refusal", ScriptedBackend::ScriptFailure("StageProgress: goldGained is more than the kills give"), 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The backend's records grow through all the cases, so the calls of this case are found by
        // their distance from this count.
        const std::size_t before = backend->functionCalls().size();
        backend->Answer("StageProgress", c.firstOutcome);
        auto first = SendReport(nullptr, false);  // 40 gold, 3 kills
        RunSeconds(c.secondsToFail);
        ASSERT_TRUE(first->failed);

        // The caller puts the 40 back and adds what came since: 25 gold, a fourth kill.
        backend->Answer("StageProgress", ScriptedBackend::Reply({{"playerData", testsupport::PlayerJson()}}));
        bool done = false;
        // Gold is an amount still to be credited, while kills are a running count for the stage:
        // 40 put back plus 25 new makes 65, but the kills go from 3 to 4 and are not added up.
        StageCalls::StageProgress(
            BigNumber(65), 4, engine::Decimal(9), nullptr, false,
            [&](const CloudHelper::ServerPlayerData&, const std::optional<CombatScreen::Stage>&) { done = true; }, [] {});
        // Enough frames for two calls one after the other, as the remainder goes out after the
        // repeated report.
        RunFrames(10);
        EXPECT_TRUE(done);
        const auto& calls = backend->functionCalls();
        auto params = [&](std::size_t i) { return *calls.at(before + i).request.functionParameter; };
        // Sent again, the calls are 40 gold with 3 kills, the same once more under the same
        // request id, then 65 - 40 = 25 gold with kill count 4 under a new id. The unchanged id is
        // what lets the server know a report it has already applied.
        if (c.sentAgain) {
            ASSERT_EQ(calls.size(), before + 3);
            EXPECT_EQ(params(1), params(0)) << "the same report, its request id and all";
            EXPECT_DOUBLE_EQ(params(2).at("goldGained").get<double>(), 25);
            EXPECT_EQ(params(2).at("enemiesKilledSoFar"), 4);
            EXPECT_NE(params(2).at("requestId"), params(0).at("requestId"));
        } else {
            ASSERT_EQ(calls.size(), before + 2);
            // A refused report was not applied, so nothing is taken off: the whole 65 goes in one
            // call with an id of its own.
            EXPECT_DOUBLE_EQ(params(1).at("goldGained").get<double>(), 65);
            EXPECT_NE(params(1).at("requestId"), params(0).at("requestId"));
        }
    }
}

// A report sent again that turns out to have advanced the stage: what follows carries no kills of
// the stage left behind and asks for no second advance, and the caller hears of the next stage.
TEST_F(StageCallsTest, AReportSentAgainThatAdvancedLeavesTheFollowingReportOnTheNextStage) {
    // The first report asks to advance and is never answered, so the client cannot know whether
    // the stage has changed on the server.
    backend->Answer("StageProgress", ScriptedBackend::NoAnswer());
    auto first = SendReport(nullptr, true);
    RunSeconds(CloudHelper::CALL_TIMEOUT_SECONDS + 1);
    ASSERT_TRUE(first->failed);
    Json stage = testsupport::StageJson();
    // A name other than the fixture's own, so that the check below proves which reply the stage
    // came from.
    stage["displayName"] = "Market Street";
    // The two replies are used in order: this one answers the repeated report, the one after it
    // answers the remainder. Only the first holds a stage, yet the second report's callback must
    // receive it.
    backend->Answer("StageProgress",
                    ScriptedBackend::Reply({{"playerData", testsupport::PlayerJson()}, {"advanceStageResults", AdvanceResults(stage)}}));
    backend->Answer("StageProgress", ScriptedBackend::Reply({{"playerData", testsupport::PlayerJson()}}));
    std::optional<CombatScreen::Stage> next;
    StageCalls::StageProgress(
        BigNumber(55), 6, engine::Decimal(9), nullptr, true,
        [&](const CloudHelper::ServerPlayerData&, const std::optional<CombatScreen::Stage>& n) { next = n; }, [] {});
    RunFrames(10);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->displayName, "Market Street");
    const auto& calls = backend->functionCalls();
    ASSERT_EQ(calls.size(), 3u);
    const Json& rest = *calls[2].request.functionParameter;
    // 55 gold less the 40 of the repeated report leaves 15. The 6 kills belong to the stage just
    // left, so they go as 0, and the advance is dropped because the repeated report has already
    // made it.
    EXPECT_DOUBLE_EQ(rest.at("goldGained").get<double>(), 15);
    EXPECT_EQ(rest.at("enemiesKilledSoFar"), 0);
    EXPECT_FALSE(rest.at("advanceToNextStage").get<bool>());
}

TEST_F(StageCallsTest, TheRankComesFromTheReply) {
    ExperienceCalls::CheckForRankUp(Json({{"rank", 4}}));
    EXPECT_EQ(player->rank, 4);
    // A reply without a rank is an error and is not read as rank 0.
    EXPECT_THROW(ExperienceCalls::CheckForRankUp(Json::object()), CloudHelper::ReadError);
}

// A fresh account on the local backend checks in, goes to its first stage, reports kills up to the
// boss and moves on.
class StageCallsLocal : public testsupport::SceneTest {
protected:
    // The members are initialised before this body runs, so local is already there to be set as
    // the backend before the CloudHelper component is made.
    StageCallsLocal() {
        CloudHelper::backend = local;
        cloud = Make("CloudHelper")->AddComponent<CloudHelper>();
        player = Make("Player")->AddComponent<Player>();
        combat = Make("Combat")->AddComponent<CombatScreen>();
        alert = MakeAlert<AlertMessage>();
        CloseBuild();
        clock.AttachTo(*local);
    }

    // An in-memory SQLite database: each test starts with no accounts and leaves nothing on disk.
    // Replies wait for a frame, so the host has to run before any callback can be expected.
    std::shared_ptr<platform::LocalBackend> local = std::make_shared<platform::LocalBackend>(
        ":memory:", platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    testsupport::TestServerClock clock;
    CloudHelper* cloud = nullptr;
    Player* player = nullptr;
    CombatScreen* combat = nullptr;
    AlertMessage* alert = nullptr;
};

// The steps build on each other: login, then check-in, then a stage, then its reports. RunUntil
// may also end at its limit, which is why its waits are followed by a check of the value waited
// for.
TEST_F(StageCallsLocal, AFreshAccountChecksInFightsItsFirstStageAndAdvances) {
    bool loggedIn = false;
    local->LoginWithCustomId({"guid-stages", true, {}}, [&](const platform::LoginResult&) { loggedIn = true; }, {});
    host.RunUntil([&] { return loggedIn; }, 10);
    ASSERT_TRUE(loggedIn);

    std::optional<CloudHelper::CheckInResponseData> checkIn;
    CheckInCalls::CheckIn([&](const CloudHelper::CheckInResponseData& r) { checkIn = r; },
                         CloudHelper::OfflineProgressChoice::NONE);
    host.RunUntil([&] { return checkIn.has_value(); }, 30);
    ASSERT_TRUE(checkIn.has_value()) << alert->message->text;
    EXPECT_EQ(checkIn->loginReward, 1500);
    EXPECT_EQ(player->equipped.size(), 1u) << "a new player wears his starting outfit";
    EXPECT_EQ(player->gold, BigNumber(1500));

    std::optional<CombatScreen::Stage> stage;
    StageCalls::GoToStage(1, 0, 1, [&](const CombatScreen::Stage& s) { stage = s; });
    // The refusal never reaches the stage callback, so the wait must also end when the alert
    // opens.
    host.RunUntil([&] { return stage.has_value() || alert->IsOpen(); }, 30);
    EXPECT_TRUE(alert->IsOpen()) << "a stage not yet opened is refused";
    alert->Close();
    // The refused request is tried again until the player gives up; the player picks the first stage.
    StageCalls::GoToStage(1, 0, 0, [&](const CombatScreen::Stage& s) { stage = s; });
    host.RunUntil([&] { return stage.has_value(); }, 60);
    ASSERT_TRUE(stage.has_value());
    const int enemies = stage->enemyCount;
    const double perKill = static_cast<double>(stage->goldLevel);

    // Sends one report and runs the host until it has ended either way. kills is the running count
    // for the stage, gold only what this report adds, and the server's clock moves on first.
    auto report = [&](double gold, int kills, bool advance) {
        struct {
            bool done = false, failed = false;
            std::optional<CombatScreen::Stage> next;
        } r;
        clock.Advance(10);  // a kill takes its time
        StageCalls::StageProgress(
            BigNumber(gold), kills, stage->bossPower, nullptr, advance,
            [&r](const CloudHelper::ServerPlayerData&, const std::optional<CombatScreen::Stage>& next) {
                r.done = true;
                r.next = next;
            },
            [&r] { r.failed = true; });
        host.RunUntil([&] { return r.done || r.failed; }, 30);
        return std::make_tuple(r.done, r.failed, r.next);
    };
    // 50 times the gold of one kill, reported with a single kill. The loop below starts from kill
    // 1 again, as a refused report leaves nothing behind.
    auto [tooMuchDone, tooMuchFailed, none1] = report(perKill * 50, 1, false);
    EXPECT_TRUE(tooMuchFailed) << "gold beyond what the kills give is refused";
    // The first stage is the story's opening, where a fall moves the player on: an early advance is
    // refused on every other stage (the local backend's own tests check both).
    for (int kills = 1; kills < enemies; ++kills) {
        auto [done, failed, next] = report(perKill, kills, false);
        ASSERT_TRUE(done) << kills;
    }
    // The loop stopped one short of enemyCount, so this is the last enemy, the boss. With 5
    // enemies the loop would report kills 1 to 4 and this would be the fifth, with six times a
    // kill's gold and the request to advance.
    auto [done, failed, next] = report(perKill * 6, enemies, true);
    ASSERT_TRUE(done);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(CloudHelper::idealNextStageId, 1);
    EXPECT_EQ(player->bossKills, 1);

    std::optional<CombatScreen::Stage> second;
    // The same request that was refused before the first stage was beaten.
    StageCalls::GoToStage(1, 0, 1, [&](const CombatScreen::Stage& s) { second = s; });
    host.RunUntil([&] { return second.has_value(); }, 30);
    ASSERT_TRUE(second.has_value()) << "the next stage is open now";
    // Its fighters are stronger (the opening's boss stands apart: the story's first defeat).
    ASSERT_FALSE(second->enemyPowers.empty());
    ASSERT_FALSE(stage->enemyPowers.empty());
    // The first enemies of the two stages are compared, after the checks above, since front() on
    // an empty vector is undefined.
    EXPECT_GT(second->enemyPowers.front(), stage->enemyPowers.front());
}

// The combat screen's own cycle against the local backend: a sucker punch's coins fall at once,
// the reports that go before the kill carry none of them, and the kill's report carries them with
// the kill's gold; the server takes it all.
TEST_F(StageCallsLocal, ASuckerPunchsBonusReachesTheServerWithItsKill) {
    // Kept because the test later reads this account's record straight from the server's store.
    std::string account;
    local->LoginWithCustomId({"guid-sucker", true, {}}, [&](const platform::LoginResult& r) { account = r.accountId; }, {});
    host.RunUntil([&] { return !account.empty(); }, 10);
    std::optional<CloudHelper::CheckInResponseData> checkIn;
    CheckInCalls::CheckIn([&](const CloudHelper::CheckInResponseData& r) { checkIn = r; },
                         CloudHelper::OfflineProgressChoice::NONE);
    host.RunUntil([&] { return checkIn.has_value(); }, 30);
    ASSERT_TRUE(checkIn.has_value()) << alert->message->text;
    std::optional<CombatScreen::Stage> stage;
    StageCalls::GoToStage(1, 0, 0, [&](const CombatScreen::Stage& s) { stage = s; });
    host.RunUntil([&] { return stage.has_value(); }, 30);
    ASSERT_TRUE(stage.has_value());
    // The callback above only stores the stage, so the screen is told by hand where it is; its own
    // reports go out from this state.
    combat->zoneNumber = 1;
    combat->areaNumber = 0;
    combat->stageNumber = 0;
    combat->stage = stage;
    const BigNumber start = player->gold;

    // The first enemy, as the screen makes it, punched off guard.
    Enemy* enemy = Make("Enemy")->AddComponent<Enemy>();
    enemy->gold = stage->goldLevel;
    enemy->goldMultiplier = BigNumber(1);
    combat->enemy = engine::Ref<Enemy>(enemy);
    combat->currentEnemyIndex = 1;
    combat->EnemySuckerPunched();
    // Measured before any frame runs, so it is the punch's coins alone, without the gold of the
    // kill.
    const BigNumber bonus = player->gold - start;
    ASSERT_GT(bonus, BigNumber(0));
    // Two clocks are moved: the server's by this line, the game's by RunSeconds, which goes just
    // past the interval so that the screen's own sync comes due.
    clock.Advance(10);
    RunSeconds(CombatScreen::SYNC_INTERVAL_SECONDS + 1);
    // No kill stands behind the bonus yet, so a report that carried it would claim more than the
    // kills give, be refused and open the alert.
    EXPECT_FALSE(alert->IsOpen()) << alert->message->text;

    // He falls; the screen moves on to the next enemy, and the report goes.
    enemy->isDead = true;
    combat->SpawnLoot();
    combat->currentEnemyIndex = 2;
    // The gold on the screen with bonus and loot, taken before the report. It must be the same
    // afterwards and must match the server's record, so a coin lost or counted twice on either
    // side would show.
    const BigNumber shown = player->gold;
    clock.Advance(10);
    RunSeconds(CombatScreen::SYNC_INTERVAL_SECONDS + 1);
    EXPECT_FALSE(alert->IsOpen()) << alert->message->text;
    EXPECT_FALSE(combat->isWaitingForStageProgressCall);
    EXPECT_EQ(combat->GoldAwaitingServer(), BigNumber(0));
    EXPECT_EQ(player->gold, shown) << "the server took the kill's gold and its bonus";
    double kept = 0;
    local->WithStore([&](platform::SqliteDatabase& store) {
        kept = platform::local_backend::PlayerRecordJson(store, account).at("gold").get<double>();
    });
    EXPECT_DOUBLE_EQ(kept, static_cast<double>(shown));
}

// The local backend, whose answer to one report is lost on the way (it ran on the server).
class LosingBackend : public platform::LocalBackend {
public:
    using LocalBackend::LocalBackend;
    void ExecuteFunction(const platform::ExecuteFunctionRequest& request, OnSuccess<platform::ExecuteFunctionResult> onSuccess,
                         OnFailure onFailure) override {
        // The name is compared first, so other functions do not raise the count. The count goes up
        // before the comparison and so starts at 1, which means a loseReport of 0 loses nothing.
        if (request.functionName == "StageProgress" && ++reports == loseReport) {
            LocalBackend::ExecuteFunction(request, {}, {});
            return;
        }
        LocalBackend::ExecuteFunction(request, std::move(onSuccess), std::move(onFailure));
    }
    // Counts every StageProgress request that gets here, repeated ones included; the test compares
    // it with the number of kills.
    int reports = 0;
    int loseReport = 0;
};

// The same scene as StageCallsLocal, but the backend keeps its LosingBackend type so that a test
// can choose the report to lose and read the count.
class StageCallsLocalTimeOut : public testsupport::SceneTest {
protected:
    StageCallsLocalTimeOut() {
        CloudHelper::backend = local;
        Make("CloudHelper")->AddComponent<CloudHelper>();
        player = Make("Player")->AddComponent<Player>();
        combat = Make("Combat")->AddComponent<CombatScreen>();
        alert = MakeAlert<AlertMessage>();
        CloseBuild();
        clock.AttachTo(*local);
    }

    std::shared_ptr<LosingBackend> local =
        std::make_shared<LosingBackend>(":memory:", platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    testsupport::TestServerClock clock;
    Player* player = nullptr;
    CombatScreen* combat = nullptr;
    AlertMessage* alert = nullptr;
};

// Check in, go to the first stage, report each kill (the answer to the third report is lost, and
// the caller puts its gold back into the next one, as the combat screen does), beat the boss and
// advance: every kill and every coin counts once, and nothing is refused.
TEST_F(StageCallsLocalTimeOut, KillsReportedAroundATimeOutCountOnceAndTheStageAdvances) {
    bool loggedIn = false;
    local->LoginWithCustomId({"guid-time-out", true, {}}, [&](const platform::LoginResult&) { loggedIn = true; }, {});
    host.RunUntil([&] { return loggedIn; }, 10);
    std::optional<CloudHelper::CheckInResponseData> checkIn;
    CheckInCalls::CheckIn([&](const CloudHelper::CheckInResponseData& r) { checkIn = r; },
                         CloudHelper::OfflineProgressChoice::NONE);
    host.RunUntil([&] { return checkIn.has_value(); }, 30);
    ASSERT_TRUE(checkIn.has_value()) << alert->message->text;
    const double startGold = checkIn->spd.gold.core;
    std::optional<CombatScreen::Stage> stage;
    StageCalls::GoToStage(1, 0, 0, [&](const CombatScreen::Stage& s) { stage = s; });
    host.RunUntil([&] { return stage.has_value(); }, 30);
    ASSERT_TRUE(stage.has_value());

    // One request goes out for each kill up to here, so the third request is the report of kill 3.
    // The stage needs more than three enemies, or no later report in the loop would send the lost
    // one again.
    local->loseReport = 3;
    const double perKill = static_cast<double>(stage->goldLevel);
    double putBack = 0;
    double earned = 0;
    std::optional<CombatScreen::Stage> next;
    for (int kills = 1; kills <= stage->enemyCount; ++kills) {
        SCOPED_TRACE(kills);
        clock.Advance(10);
        const bool boss = kills == stage->enemyCount;
        const double gold = boss ? perKill * 10 : perKill;
        earned += gold;
        bool done = false, failed = false;
        // Say a kill gives 10 gold and the fourth is not the boss. Kill 3 fails, so putBack is 10,
        // and kill 4 passes in 20. The client sends the lost 10 again, then the other 10, and
        // putBack returns to 0.
        StageCalls::StageProgress(
            BigNumber(putBack + gold), kills, stage->bossPower, nullptr, boss,
            [&](const CloudHelper::ServerPlayerData&, const std::optional<CombatScreen::Stage>& n) {
                done = true;
                next = n;
            },
            [&] { failed = true; });
        // Only the lost report has to wait for the time-out; the others are answered well within
        // half a second.
        RunSeconds(kills == local->loseReport ? CloudHelper::CALL_TIMEOUT_SECONDS + 1 : 0.5);
        ASSERT_TRUE(done || failed);
        EXPECT_EQ(failed, kills == local->loseReport);
        // Gold of a failed report is added to what was already put back, not set in its place, so
        // several failures in a row would keep it all.
        putBack = failed ? putBack + gold : 0;
    }
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(CloudHelper::idealNextStageId, 1);
    EXPECT_EQ(player->bossKills, 1);
    EXPECT_EQ(local->reports, stage->enemyCount + 1) << "a report a kill, the lost one sent once more";

    // A report of nothing brings the server's figure.
    std::optional<double> serverGold;
    // No gold and no kills, so the reply shows the balance without changing it.
    StageCalls::StageProgress(
        BigNumber(0), 0, stage->bossPower, nullptr, false,
        [&](const CloudHelper::ServerPlayerData& spd, const std::optional<CombatScreen::Stage>&) { serverGold = spd.gold.core; },
        [] {});
    RunSeconds(0.5);
    ASSERT_TRUE(serverGold.has_value());
    // Had the server applied the repeated report a second time, this would be higher by one kill's
    // gold.
    EXPECT_DOUBLE_EQ(*serverGold, startGold + earned) << "every coin counted once";
}


// The zone set on the combat screen decides the power claimed: 0 in zone 0, the player's own
// powerLevel in zone 1. The 9 that SendReport passes is a different figure and must not turn up as
// playerPower.
TEST_F(StageCallsTest, AReportFromTheDreamClaimsNoPowerAndOneFromAStageThePlayersOwn) {
    player->powerLevel = engine::Decimal(1600000);
    for (const int zone : {0, 1}) {
        backend->Answer("StageProgress", ScriptedBackend::Reply({{"playerData", testsupport::PlayerJson()}}));
        combat->zoneNumber = zone;
        // Clears the calls of the zone before, so that front() below is the report of this one.
        backend->ClearRecords();
        SendReport(nullptr, false);
        RunFrames(2);
        ASSERT_FALSE(backend->functionCalls().empty()) << zone;
        const auto& request = backend->functionCalls().front().request;
        ASSERT_TRUE(request.functionParameter) << zone;
        EXPECT_DOUBLE_EQ(request.functionParameter->at("playerPower").get<double>(), zone == 0 ? 0.0 : 1600000.0)
            << "zone " << zone;
    }
}

}  // namespace
