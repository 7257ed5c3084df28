// The achievement tracker against a scripted server: offers are batched and sent one batch at a
// time, a failure backs off (never longer than five minutes), a batch that is never answered
// counts as failed, refused ids are held back for two minutes, granted ones reach the banner; the
// ladders are walked over several rungs at once; the counters travel with the save record and
// come back from the attained rungs when the record lost them; ids not yet granted survive a
// quit; meditation timing takes the larger of the wall clock and the played minutes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "combat/CombatScreen.h"
#include "kit/SaveFile.h"
#include "platform/Json.h"
#include "platform/Preferences.h"
#include "platform/WallClock.h"
#include "progression/AchievementHelper.h"
#include "progression/AchievementPopup.h"
#include "social/VorrelChatHelper.h"
#include "tests/server/ServerCallsFixture.h"
#include "tests/support/ServerRecordFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using A = Player::Achievement;
using platform::Json;
using testsupport::ScriptedBackend;

class TrackerTest : public testsupport::ServerCallsTest {
protected:
    // Starts logged in with a save file, a banner and the tracker. The save file is made before
    // the tracker, which reads its counters from it.
    TrackerTest() {
        CloudHelper::isLoggedIn = true;
        Make("Save")->AddComponent<SaveFile>();
        popup = Make("Popup")->AddComponent<AchievementPopup>();
        popup->popup = Make("Banner");
        tracker = Make("Achievements")->AddComponent<AchievementHelper>();
        // The wall clock stands at wallMs until a test moves it; running frames advances game time
        // but not this clock, so the two can be set against each other.
        platform::WallClock::Set([this] { return wallMs; });
        RunFrames(1);
    }

    // The server grants these (each worth its points) and refuses the rest of the batch; its
    // record then holds them and those attained before.
    static ScriptedBackend::Outcome Grants(const std::map<A, int>& granted, std::set<A> attainedBefore = {}) {
        // The reply has two parts that do different work: newAchievements lists what this batch
        // won, with the points for the banner, while the record's attained list replaces the
        // player's own. An id that was sent but is in neither is a refused one.
        Json list = Json::array();
        for (const auto& [a, points] : granted) {
            list.push_back({{"id", static_cast<int>(a)}, {"points", points}});
            // attainedBefore is a copy taken by value, so the granted ids can be merged into it
            // without touching the caller's set.
            attainedBefore.insert(a);
        }
        Json attained = Json::array();
        for (A a : attainedBefore) attained.push_back(static_cast<int>(a));
        // The rest of the achievements record comes from the sample player, because the tracker
        // takes the record as a whole and not just the attained ids.
        Json record = testsupport::PlayerJson().at("achievements");
        record["attained"] = attained;
        return ScriptedBackend::Reply(testsupport::Wire({{"achievements", record}, {"newAchievements", list}}));
    }
    static ScriptedBackend::Outcome Fails() {
        return ScriptedBackend::HttpFailure(503, "Service Unavailable", "down");
    }
    // The ids of every "AddAchievements" sent so far, one list per request.
    std::vector<std::vector<int>> Batches() const {
        // Other functions share the call list, such as the "GetShop" calls used to block the
        // queue, so the name is checked before the parameter is read. A batch counts once it has
        // left, answered or not.
        std::vector<std::vector<int>> batches;
        for (const auto& call : backend->functionCalls()) {
            if (call.request.functionName != "AddAchievements") continue;
            batches.push_back(call.request.functionParameter->at("achievementIds").get<std::vector<int>>());
        }
        return batches;
    }
    // Times on the same clock as realtimeSinceStartup, so they can be compared with the moment of
    // an offer.
    std::vector<double> SendTimes() const {
        std::vector<double> times;
        for (const auto& call : backend->functionCalls()) {
            if (call.request.functionName == "AddAchievements") times.push_back(call.realTime);
        }
        return times;
    }
    // The name on show comes first and the waiting ones follow in turn, which makes the result the
    // order in which the player sees them.
    std::vector<std::string> Announced() const {
        std::vector<std::string> names;
        if (popup->currentlyShowing) names.push_back(popup->currentlyShowing->name);
        for (const auto& data : popup->queue) names.push_back(data.name);
        return names;
    }

    testsupport::TempFolder folder{true};
    std::int64_t wallMs = 1'700'000'000'000;
    AchievementPopup* popup = nullptr;
    AchievementHelper* tracker = nullptr;
};

TEST_F(TrackerTest, OffersGoOutAsOneBatchAfterTheLastOfferAndOneBatchAtATime) {
    // With 3 s in flight there is time to offer more ids before the first answer comes.
    backend->Answer("AddAchievements", Grants({{A::MUTE, 5}, {A::DISCORD, 5}}).After(3));
    backend->Answer("AddAchievements", Grants({{A::REDDIT, 5}}, {A::MUTE, A::DISCORD}).After(3));
    for (int i = 0; i < 10; ++i) {
        tracker->AddAchievement(A::MUTE);
        // Ten offers take 0.9 s, less than the 1.5 s a batch waits, so nothing has gone out by the
        // end of the loop.
        RunSeconds(0.09);
    }
    EXPECT_EQ(tracker->waitingToSend, std::set<A>{A::MUTE}) << "ten offers, one id";
    // A new id a second in puts the batch off to 1.5 s after it; repeats of a queued one do not.
    const double lastOffer = engine::Time::realtimeSinceStartup();
    tracker->AddAchievement(A::DISCORD);
    // The first offer of MUTE is 2.3 s old by the end of this wait and would have been sent long
    // before if DISCORD had not restarted the 1.5 s.
    RunSeconds(1.4);
    EXPECT_TRUE(Batches().empty());
    RunSeconds(0.2);
    // DISCORD is 63 and MUTE 64: the ids come out in the order of the set, not in the order they
    // were offered.
    ASSERT_EQ(Batches(), (std::vector<std::vector<int>>{{63, 64}}));
    EXPECT_NEAR(SendTimes()[0] - lastOffer, 1.5, 0.05);

    // In flight: the same id is dropped, another waits for the next batch.
    tracker->AddAchievement(A::MUTE);
    tracker->AddAchievement(A::REDDIT);
    EXPECT_EQ(tracker->waitingToSend, std::set<A>{A::REDDIT});
    // The first answer needs 3 s, so REDDIT must still be waiting here even though its own 1.5 s
    // are over.
    RunSeconds(2);
    EXPECT_EQ(Batches().size(), 1u) << "one request in flight";
    RunSeconds(3);
    EXPECT_EQ(Batches(), (std::vector<std::vector<int>>{{63, 64}, {60}}));
    RunSeconds(4);
    EXPECT_FALSE(tracker->sending);
    EXPECT_TRUE(player->achievements.attained.contains(A::REDDIT)) << "the server's record replaces the player's";
}

TEST_F(TrackerTest, FailuresBackOffByPowersOfThreeUpToFiveMinutesAndKeepEveryId) {
    // This single scripted failure serves the sends that follow, until another answer is scripted.
    backend->Answer("AddAchievements", Fails());
    tracker->AddAchievement(A::MUTE);
    RunSeconds(1.6);
    // Offers during the back-off neither shorten nor lengthen it.
    for (int i = 0; i < 4; ++i) {
        // Four new ids at 0.5 s steps, within the first 5 s back-off. If an offer restarted the
        // wait, the first gap checked below would be longer than 6.5 s.
        RunSeconds(0.5);
        tracker->AddAchievement(static_cast<A>(60 + i));
    }
    // The eight gaps below add up to 988 s of back-off and 8 x 1.5 = 12 s of batching, 1000 s in
    // all, so this is long enough to see them.
    RunSeconds(1300);
    const std::vector<double> times = SendTimes();
    // 4 + 3^n seconds after the n-th failure in a row, then the 1.5 s every batch waits.
    const std::vector<double> expectedGaps = {5, 7, 13, 31, 85, 247, 300, 300};
    // The gaps themselves: the exponent counts the failures before the current one, so the first
    // waits 4 + 1 = 5 s and the sixth 4 + 243 = 247 s. The seventh would be 4 + 729 = 733 s and is
    // cut to 300. One more send than there are gaps is needed to measure the last.
    ASSERT_GT(times.size(), expectedGaps.size());
    for (std::size_t i = 0; i < expectedGaps.size(); ++i) {
        EXPECT_NEAR(times[i + 1] - times[i], expectedGaps[i] + 1.5, 0.1) << "after failure " << i + 1;
    }
    EXPECT_EQ(Batches().back(), (std::vector<int>{60, 61, 62, 63, 64})) << "nothing is dropped";
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR,
                             "Error sending achievements. Consecutive errors: 1 -- Backing off for 5 seconds"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "Consecutive errors: 8 -- Backing off for 300 seconds"));

    backend->Answer("AddAchievements", Grants({{A::MUTE, 5}}));
    // The longest back-off, the 1.5 s of batching and a little room, so the granted batch has gone
    // out and come back whatever was left of the wait.
    RunSeconds(301.6);
    EXPECT_FALSE(tracker->sending);
    // One success clears the count, so a later failure starts again at 5 s.
    EXPECT_EQ(tracker->consecutiveFailures, 0);
}

TEST_F(TrackerTest, ABatchNeverAnsweredCountsAsFailedAndItsLateAnswerStillShowsWhatItGranted) {
    // Five calls ahead of it that the server never answers: each holds the queue for its time-out,
    // 75 s in all.
    backend->Answer("GetShop", ScriptedBackend::NoAnswer());
    for (int i = 0; i < 5; ++i) CloudHelper::DoCloudscriptCall("GetShop", [](const Json*) {});
    backend->Answer("AddAchievements", Grants({{A::MUTE, 5}}));
    backend->Answer("AddAchievements", Grants({}, {A::MUTE}));  // granted once only
    tracker->AddAchievement(A::MUTE);
    RunSeconds(1.6);
    // sending is true although the request is still queued behind the shop calls: it covers the
    // whole time from handing the batch over to its answer, not just the time on the wire.
    ASSERT_TRUE(tracker->sending);
    // The tracker's own limit runs out before the calls ahead do. It then treats the batch as
    // failed and puts the id back in the queue, but the request already handed over cannot be
    // taken back.
    RunSeconds(AchievementHelper::SEND_REPORT_LIMIT_SECONDS + 0.5);
    EXPECT_FALSE(tracker->sending) << "given up on";
    EXPECT_EQ(tracker->consecutiveFailures, 1);
    EXPECT_EQ(tracker->waitingToSend, std::set<A>{A::MUTE});
    EXPECT_TRUE(Batches().empty()) << "still waiting behind the others";
    // Both batches go out at last, once the calls ahead have timed out: the first one's grant is
    // shown, once.
    RunSeconds(14);
    // The first request and its retry, which joined the queue after the 5 s back-off and the 1.5 s
    // of batching.
    EXPECT_EQ(Batches().size(), 2u);
    EXPECT_EQ(Announced(), std::vector<std::string>{AchievementHelper::GetAchievementText(A::MUTE).first});
    EXPECT_TRUE(tracker->waitingToSend.empty());
    // Longer than one whole announcement, so a second banner for the same id would be showing now.
    RunSeconds(6);
    EXPECT_TRUE(Announced().empty());
    EXPECT_FALSE(tracker->sending);
    EXPECT_TRUE(player->achievements.attained.contains(A::MUTE));
}

// A late answer that comes during the back-off settles its ids: the granted one is shown, the
// refused one held back, and neither waits to be sent again.
TEST_F(TrackerTest, ALateAnswerDuringTheBackOffTakesItsIdsOutOfTheQueue) {
    backend->Answer("GetShop", ScriptedBackend::NoAnswer());
    for (int i = 0; i < 5; ++i) CloudHelper::DoCloudscriptCall("GetShop", [](const Json*) {});
    // MUTE is granted and REDDIT is left out, so this one late answer has to settle both a win and
    // a refusal.
    backend->Answer("AddAchievements", Grants({{A::MUTE, 5}}));
    tracker->consecutiveFailures = 5;  // the next back-off is 4 + 3^5 s, longer than the wait below
    tracker->AddAchievement(A::MUTE);
    tracker->AddAchievement(A::REDDIT);
    RunSeconds(1.6 + AchievementHelper::SEND_REPORT_LIMIT_SECONDS + 0.5);
    ASSERT_FALSE(tracker->sending);
    EXPECT_EQ(tracker->waitingToSend, (std::set<A>{A::MUTE, A::REDDIT}));
    // Until the answer has been read (the calls ahead time out 75 s in).
    for (int frame = 0; frame < 2000 && !tracker->waitingToSend.empty(); ++frame) RunFrames(1);
    // The loop above stops in the frame that emptied the queue, before the block on REDDIT could
    // lapse or the banner finish. A single batch shows that the late answer emptied it and not a
    // retry.
    ASSERT_EQ(Batches().size(), 1u) << "answered before the back-off ended";
    EXPECT_TRUE(tracker->waitingToSend.empty());
    ASSERT_TRUE(tracker->blocked);
    EXPECT_EQ(*tracker->blocked, std::set<A>{A::REDDIT});
    EXPECT_EQ(Announced(), std::vector<std::string>{AchievementHelper::GetAchievementText(A::MUTE).first});
    EXPECT_EQ(tracker->consecutiveFailures, 6) << "a late answer does not undo the failure";
}

TEST_F(TrackerTest, GrantedIdsReachTheBannerAndRefusedOnesAreHeldBackTwoMinutesAfterTheLastRefusal) {
    // REDDIT is offered but not granted. A refusal is not reported as such: it is what remains of
    // the batch once the granted ids are taken out.
    backend->Answer("AddAchievements", Grants({{A::MUTE, 40}, {A::WEIRD_RAINBOW_BOSS, 70}}));
    for (A a : {A::MUTE, A::REDDIT, A::WEIRD_RAINBOW_BOSS}) tracker->AddAchievement(a);
    RunSeconds(1.6);
    RunFrames(3);
    ASSERT_FALSE(tracker->sending);
    ASSERT_TRUE(popup->currentlyShowing);
    EXPECT_EQ(popup->currentlyShowing->points, 40);
    EXPECT_EQ(popup->currentlyShowing->showDuration, 3);
    // The first grant is on show and the second waits in the popup's queue with its own duration.
    ASSERT_EQ(popup->queue.size(), 1u);
    EXPECT_EQ(popup->queue[0].showDuration, 13) << "the rainbow boss waits for his banner";
    EXPECT_EQ(popup->currentlyShowing->name, AchievementHelper::GetAchievementText(A::MUTE).first);
    EXPECT_FALSE(popup->currentlyShowing->name.empty()) << "the texts are the game's";

    EXPECT_EQ(tracker->blocked, std::set<A>{A::REDDIT});
    // Grants nothing, so from here on whatever is sent counts as refused.
    backend->Answer("AddAchievements", Grants({}));
    // One minute into REDDIT's two, so the offer that follows has to be dropped while DISCORD goes
    // out alone.
    RunSeconds(60);
    tracker->AddAchievement(A::REDDIT);
    tracker->AddAchievement(A::DISCORD);
    RunSeconds(1.6);
    EXPECT_EQ(Batches().back(), std::vector<int>{63}) << "the held-back id is not sent again yet";
    RunSeconds(1);
    // The refusal of DISCORD restarted the two minutes: REDDIT stays held back until then.
    RunSeconds(100);
    // About 163 s after REDDIT's own refusal, but just 101 s after that of DISCORD. The blocked
    // ids share one timer, so the later refusal keeps the earlier id held back too.
    tracker->AddAchievement(A::REDDIT);
    EXPECT_FALSE(tracker->waitingToSend.contains(A::REDDIT));
    // Brings the time since DISCORD's refusal to about 122 s, past the two minutes, and the whole
    // set is let go at once.
    RunSeconds(21);
    EXPECT_FALSE(tracker->blocked);
    tracker->AddAchievement(A::REDDIT);
    EXPECT_TRUE(tracker->waitingToSend.contains(A::REDDIT));
}

TEST_F(TrackerTest, NothingIsOfferedInTheDreamLevelOrOnceAttained) {
    auto* combat = Make("Combat")->AddComponent<CombatScreen>();
    // In this zone an offer is dropped at the door, not kept for later: the queue is still without
    // MUTE until it is offered again below in another zone.
    combat->zoneNumber = static_cast<int>(CombatScreen::Zone::INTRO);
    tracker->AddAchievement(A::MUTE);
    EXPECT_TRUE(tracker->waitingToSend.empty());
    combat->zoneNumber = static_cast<int>(CombatScreen::Zone::MASH_CITY);
    player->achievements.attained = {A::REDDIT};
    tracker->AddAchievement(A::REDDIT);
    tracker->AddAchievement(A::MUTE);
    EXPECT_EQ(tracker->waitingToSend, std::set<A>{A::MUTE});
}

TEST_F(TrackerTest, LaddersOfferEveryRungTheValueReachesInOneWalk) {
    struct Case {
        const char* what;
        std::function<void()> act;
        std::set<A> attained;
        std::set<A> offered;
    };
    // Builds a set of ids that follow one another from the first rung. It relies on the rungs of a
    // ladder being numbered without gaps.
    const auto rungs = [](A first, int count) {
        std::set<A> set;
        for (int i = 0; i < count; ++i) set.insert(static_cast<A>(static_cast<int>(first) + i));
        return set;
    };
    player->maxStamina = player->stamina = 100;
    // Each row changes one value and lists the ids that must come out. A walk offers the reached
    // rungs that are not yet attained, but an attained last rung ends it before it starts, so gold
    // of 10^80 offers nothing. Kills are walked at intervals: 51 kills are past the first rung at
    // 25, yet nothing is offered, as 51 is not on the interval. The rows with kills therefore set
    // the counter just below the kill they test.
    const std::vector<Case> cases = {
        {"gold of 10^40: the first 38 rungs", [&] { player->gold = BigNumber(1e40); }, {}, rungs(A::GOLD_1, 38)},
        {"gold of 10^42 reaches the 39th", [&] { player->gold = BigNumber(1e42); }, {}, rungs(A::GOLD_1, 39)},
        {"the final rung attained: no walk", [&] { player->gold = BigNumber(1e80); }, {A::GOLD_50}, {}},
        {"power 9000 reaches the fifth rung",
         [&] { player->powerLevel = player->basePowerLevel = engine::Decimal(9000); },
         {},
         rungs(A::POWER_1, 5)},
        {"60 sold at once: three rungs", [&] { tracker->OnItemsSold(60); }, {}, rungs(A::SELL_1, 3)},
        {"rungs already attained are not offered", [&] { tracker->OnItemsSold(60); }, {A::SELL_1},
         {A::SELL_2, A::SELL_3}},
        {"the fifth drop", [&] { tracker->itemsLooted = 4; tracker->OnItemLooted(); }, {}, {A::LOOT_1}},
        {"24 kills walk nothing; the first one is first blood",
         [&] { for (int i = 0; i < 24; ++i) tracker->OnEnemyKill(); },
         {},
         {A::FIRST_BLOOD}},
        {"the 25th kill", [&] { tracker->enemyKills = 24; tracker->OnEnemyKill(); }, {A::FIRST_BLOOD}, {A::KILLS_1}},
        {"a kill off the interval walks nothing", [&] { tracker->enemyKills = 50; tracker->OnEnemyKill(); },
         {A::FIRST_BLOOD}, {}},
        {"twenty scroll kinds", [&] { tracker->OnScrollScribed(20); }, {}, rungs(A::SCROLLS_1, 9)},
        {"ten entries complete", [&] { tracker->OnBeastmasterEntryCompleted(10); }, {}, rungs(A::BESTIARIES_1, 3)},
        {"five meditations", [&] { player->prestiges = 5; tracker->OnMeditate(); }, {}, rungs(A::MEDITATIONS_1, 2)},
    };
    // The server refuses them all, so each case starts from nothing held back once cleared.
    backend->Answer("AddAchievements", Grants({}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunSeconds(0.2);
        // An id refused in an earlier row would still be held back and its offer dropped, so rows
        // that share a ladder would spoil one another without this.
        tracker->blocked.reset();
        tracker->waitingToSend.clear();
        tracker->itemsSold = tracker->enemyKills = 0;
        // Gold and power are checked by the clock and not by a hook, so a high value left from an
        // earlier row would add its rungs to this one.
        player->gold = BigNumber(0.0);
        player->powerLevel = player->basePowerLevel = engine::Decimal(1);
        player->achievements.attained = c.attained;
        // The batches sent so far belong to earlier rows; the count marks where this row's begin.
        const std::size_t before = Batches().size();
        c.act();
        // Long enough for the gold and power walk, and for what it offers to go out.
        RunSeconds(AchievementHelper::STAT_CHECK_SECONDS + 2);
        // An id may still be waiting or may already have gone out by now, so what was offered is
        // the two together.
        std::set<A> offered = tracker->waitingToSend;
        const auto batches = Batches();
        for (std::size_t i = before; i < batches.size(); ++i) {
            for (int id : batches[i]) offered.insert(static_cast<A>(id));
        }
        EXPECT_EQ(offered, c.offered);
    }
}

TEST_F(TrackerTest, CounterHooksOfferTheirAchievementsAtTheirThresholds) {
    using Hook = void (AchievementHelper::*)();
    // A row ties a hook to the count at which it pays. The hook is held as a member pointer so
    // that one loop can call them all the same way.
    struct Counted {
        const char* what;
        Hook hook;
        int threshold;
        A achievement;
    };
    const std::vector<Counted> hooks = {
        {"cat's mood", &AchievementHelper::OnVurozodEnquiry, 5, A::VUROZOD_FRIEND},
        {"stamina pills", &AchievementHelper::OnUseStaminaPills, 20, A::STAMINA_PILLS},
        {"premium store", &AchievementHelper::OnCheckedEmporium, 10, A::CHECK_IAPS},
        {"chat", &AchievementHelper::OnSentChatMsg, 5, A::CHATTING},
        {"previews", &AchievementHelper::OnPlayerSneakPeak, 10, A::SNEAK_PEAK},
        {"sorting", &AchievementHelper::OnSortInventory, 10, A::SORT_INVENTORY},
        {"respecs", &AchievementHelper::OnRespecAp, 10, A::MIN_MAXER},
    };
    AchievementHelper& t = *tracker;
    for (const Counted& c : hooks) {
        SCOPED_TRACE(c.what);
        // One call short of the threshold, then the last one outside the loop: the id must be
        // missing before it and present after it. No frame runs here, so nothing leaves
        // waitingToSend in between.
        for (int i = 1; i < c.threshold; ++i) (t.*c.hook)();
        EXPECT_FALSE(t.waitingToSend.contains(c.achievement));
        (t.*c.hook)();
        EXPECT_TRUE(t.waitingToSend.contains(c.achievement));
    }
}

TEST_F(TrackerTest, LinesReallySentInTheChatCountTowardsChatting) {
    // Raises the chat's own event instead of calling OnSentChatMsg, which shows that the tracker
    // listens to it. The fifth line pays, as in the table of hooks.
    for (int i = 0; i < 4; ++i) VorrelChatHelper::onChatSent.Invoke();
    EXPECT_EQ(tracker->chatMsgsSent, 4);
    EXPECT_FALSE(tracker->waitingToSend.contains(A::CHATTING));
    VorrelChatHelper::onChatSent.Invoke();
    EXPECT_TRUE(tracker->waitingToSend.contains(A::CHATTING));
}

TEST_F(TrackerTest, TenRestocksWithinTwoMinutesEarnRerollingAndNineDoNot) {
    CloudHelper::isLoggedIn = false;  // nothing leaves the queue
    for (int i = 0; i < 9; ++i) {
        tracker->OnShopRestock();
        // The wait also follows the ninth restock, so the tenth comes 9 x 13 = 117 s after the
        // first, just inside the window of 120 s.
        RunSeconds(13);
    }
    EXPECT_FALSE(tracker->waitingToSend.contains(A::REROLLING));
    tracker->OnShopRestock();  // the first one is 117 s old: ten in the window
    EXPECT_TRUE(tracker->waitingToSend.contains(A::REROLLING));

    tracker->waitingToSend.clear();
    // Without this the restocks above would still be in the window and the slower series would
    // start with some already counted.
    tracker->shopRestockTimes.clear();
    for (int i = 0; i < 10; ++i) {
        tracker->OnShopRestock();
        // Now the tenth comes 9 x 14 = 126 s after the first, so at most nine lie within any two
        // minutes.
        RunSeconds(14);
    }
    EXPECT_FALSE(tracker->waitingToSend.contains(A::REROLLING)) << "the first fell out of the window";
}

TEST_F(TrackerTest, TheAccountingTrickNeedsTheMetafestationMoveWithinNinetySecondsOfTheSalvage) {
    struct Case {
        const char* what;
        int level, owned;
        double wait;
        bool levelUp;  // else a new metafestable scroll
        bool earned;
    };
    CloudHelper::isLoggedIn = false;  // nothing leaves the queue
    // The salvage hands over a level and the number owned. Buying a level pays when the level was
    // below the number owned (1 and 2), gaining a scroll when it was above it (3 and 2); equal
    // numbers pay in neither case. The wait of 91 s is just past the limit of 90.
    const Case cases[] = {
        {"a level bought the salvage made cheap", 1, 2, 30, true, true},
        {"too late", 1, 2, 91, true, false},
        {"the level was no bargain", 2, 2, 10, true, false},
        {"a scroll gained below the level", 3, 2, 10, false, true},
        {"a scroll gained at the level", 2, 2, 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tracker->waitingToSend.clear();
        tracker->OnScrollSalvaged(c.level, c.owned);
        RunSeconds(c.wait);
        if (c.levelUp) {
            tracker->OnLevelUpMetafestation();
        } else {
            tracker->OnGainNewMetafestableScroll();
        }
        EXPECT_EQ(tracker->waitingToSend.contains(A::ACCOUNTING_TRICK), c.earned);
        // Zero stands for no set-up. It is cleared in the rows that earn nothing too, so one
        // salvage serves a single try.
        EXPECT_EQ(tracker->accountingTrickSetupTime, 0) << "the set-up is used up";
    }
    // The same numbers that earned it in the first row, so the missing id can only be due to the
    // reset.
    tracker->OnScrollSalvaged(1, 2);
    tracker->ResetAccountingTrickSetup();
    tracker->waitingToSend.clear();
    tracker->OnLevelUpMetafestation();
    EXPECT_FALSE(tracker->waitingToSend.contains(A::ACCOUNTING_TRICK));
}

TEST_F(TrackerTest, FastMeditationsTakeTheLargerOfTheWallClockAndThePlayedMinutes) {
    struct Case {
        const char* what;
        int playedMinutes;
        int wallMinutes;
        std::set<A> offered;
    };
    // The larger time decides: 3 minutes earn three of the ids and 2 minutes a fourth, but 300 on
    // the clock outweigh 3 played and earn none. With the clock set back its difference is
    // negative, so the 50 played minutes count and earn two.
    const Case cases[] = {
        {"3 and 3 minutes", 3, 3, {A::FAST_MEDITATION_1, A::FAST_MEDITATION_2, A::FAST_MEDITATION_3}},
        {"2 minutes", 2, 2, {A::FAST_MEDITATION_1, A::FAST_MEDITATION_2, A::FAST_MEDITATION_3, A::FAST_MEDITATION_4}},
        {"3 played, 300 on the clock", 3, 300, {}},
        {"the clock set back: the played minutes count", 50, -1000, {A::FAST_MEDITATION_1, A::FAST_MEDITATION_2}},
    };
    // With no prestiges the ladder of meditations has nothing to offer, so the sets below hold the
    // fast ones alone.
    player->prestiges = 0;
    SaveFile::instance->data.minutesPlayed = 0;
    tracker->OnMeditate();
    EXPECT_TRUE(tracker->waitingToSend.empty()) << "no earlier meditation on record";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveFile::instance->data.minutesPlayed = 100;
        // This first meditation only sets the starting point of both clocks. What it offers
        // depends on the row before and is thrown away.
        tracker->OnMeditate();
        tracker->waitingToSend.clear();
        EXPECT_EQ(tracker->gameplayMinutesAtLastMeditation, 100);
        EXPECT_EQ(tracker->systemTimeLastMeditation, wallMs);
        SaveFile::instance->data.minutesPlayed += c.playedMinutes;
        // Minutes become milliseconds in 64 bits; the extra 30 s keep the clock away from the edge
        // of a whole minute.
        wallMs += static_cast<std::int64_t>(c.wallMinutes) * 60000 + 30000;
        // This getter goes by the played minutes alone, also where the wall clock says something
        // else; the larger of the two is taken in OnMeditate.
        EXPECT_EQ(tracker->GetActiveMinutesThisMeditation(), c.playedMinutes);
        tracker->OnMeditate();
        EXPECT_EQ(tracker->waitingToSend, c.offered);
        EXPECT_TRUE(tracker->hasListenedToShopkeeper);
    }
}

TEST_F(TrackerTest, TheCountersTravelWithTheSaveRecord) {
    // The counters get 1 to 17 in the order of the list, so two fields swapped on the way to the
    // record or back would show as wrong numbers. Later checks depend on that order:
    // gameplayMinutesAtLastMeditation is the 13th and itemsSold the 17th.
    int value = 1;
    for (int* counter : {&tracker->vurozodEnquiries, &tracker->kiaiBlockBreaks, &tracker->blockBreaks,
                         &tracker->staminaPillUses, &tracker->waveFistUses, &tracker->gutBlenderUses,
                         &tracker->thousandFangUses, &tracker->shadowKickUses, &tracker->checkedEmporium,
                         &tracker->chatMsgsSent, &tracker->playersSneakPeaked, &tracker->sortedInventory,
                         &tracker->gameplayMinutesAtLastMeditation, &tracker->apRespecs, &tracker->enemyKills,
                         &tracker->itemsLooted, &tracker->itemsSold}) {
        *counter = value++;
    }
    // 250.5 has an exact float value, so it can be compared for equality after the round trip. The
    // time below does not fit in 32 bits and would be cut short by a narrower field.
    tracker->timeSpentPuffing = 250.5f;
    tracker->hasListenedToShopkeeper = false;
    tracker->systemTimeLastMeditation = 1'234'567'890'123;
    SaveFile::SaveNow();
    // A copy, so the checks look at what this save wrote and not at later changes to the live
    // record.
    const SaveFile::Data saved = SaveFile::instance->data;
    EXPECT_EQ(saved.vurozodEnquiries, 1);
    EXPECT_EQ(saved.itemsSold, 17);
    EXPECT_EQ(saved.timeSpentPuffing, 250.5f);
    EXPECT_FALSE(saved.hasListenedToShopkeeper);
    EXPECT_EQ(saved.systemTimeLastMeditation, 1'234'567'890'123);

    // A fresh tracker on the same record reads every one back.
    scene.Destroy(&tracker->object());
    // Lets the old tracker go before the new one is made.
    RunFrames(1);
    auto* again = Make("Achievements again")->AddComponent<AchievementHelper>();
    // The counters are there as soon as the component is added, before any frame has run.
    EXPECT_TRUE(again->initialised);
    EXPECT_EQ(again->vurozodEnquiries, 1);
    EXPECT_EQ(again->gameplayMinutesAtLastMeditation, 13);
    EXPECT_EQ(again->itemsSold, 17);
    EXPECT_EQ(again->timeSpentPuffing, 250.5f);
    EXPECT_FALSE(again->hasListenedToShopkeeper);
    EXPECT_EQ(again->systemTimeLastMeditation, 1'234'567'890'123);
}

TEST_F(TrackerTest, ARecordThatLostItsCountersGetsThemBackFromTheAttainedRungs) {
    struct Case {
        const char* what;
        int level, prestiges;
        std::set<A> attained;
        int kills, looted, sold;
    };
    // A counter goes back to the value of the highest rung reached without a gap: KILLS_3 stands
    // for 100, and KILLS_5 does not count because KILLS_4 is missing. Level 5 or an earlier
    // meditation shows that the player had progress to lose. At level 1 with no prestiges the
    // zeros are taken as real, even with KILLS_1 attained.
    const Case cases[] = {
        {"a gap stops the kills at the third rung", 5, 0,
         {A::KILLS_1, A::KILLS_2, A::KILLS_3, A::KILLS_5, A::LOOT_1, A::SELL_1, A::SELL_2}, 100, 5, 20},
        {"a meditated player at level 1", 1, 2, {A::LOOT_1, A::LOOT_2}, 0, 20, 0},
        {"a new player keeps his zeros", 1, 0, {A::KILLS_1}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->level = c.level;
        player->prestiges = c.prestiges;
        player->achievements.attained = c.attained;
        // Three zeros together are the sign of a lost record, which is why the three are cleared
        // and not just the one under test.
        SaveFile::instance->data.enemyKills = SaveFile::instance->data.itemsLooted = SaveFile::instance->data.itemsSold = 0;
        // Makes the tracker read the record again, which is where the lost counters are
        // recognised.
        SaveFile::HydrateTheBoys();
        EXPECT_EQ(tracker->enemyKills, c.kills);
        EXPECT_EQ(tracker->itemsLooted, c.looted);
        EXPECT_EQ(tracker->itemsSold, c.sold);
    }
    // A record that kept any counter is left as it is.
    player->level = 5;
    player->achievements.attained = {A::KILLS_1, A::KILLS_2};
    // One sale is enough to show that the counters were kept, so the kills stay at 0 although two
    // of their rungs are attained.
    SaveFile::instance->data.itemsSold = 1;
    SaveFile::HydrateTheBoys();
    EXPECT_EQ(tracker->enemyKills, 0);
}

// In the game the save record is read at start-up and the player's record comes later, with the
// check-in: the counters come back once it shows the player's progress, and only while they are
// still the lost zeros.
TEST_F(TrackerTest, LostCountersComeBackWhenThePlayersRecordArrivesAfterTheSaveRecord) {
    for (bool killedMeanwhile : {false, true}) {
        SCOPED_TRACE(killedMeanwhile ? "a kill before the record came" : "the record comes first");
        player->level = 1;
        player->prestiges = 0;
        player->achievements.attained.clear();
        SaveFile::instance->data.enemyKills = SaveFile::instance->data.itemsLooted = SaveFile::instance->data.itemsSold = 0;
        // At level 1 with nothing attained the zeros may be real, so the tracker has to leave the
        // question open and look again in later frames.
        SaveFile::HydrateTheBoys();
        RunFrames(2);
        EXPECT_EQ(tracker->enemyKills, 0) << "nothing to tell by yet";
        // One kill makes the counters real ones. The rungs that arrive afterwards must not
        // overwrite it, and the loot stays at 0 as well, because the three are judged together.
        if (killedMeanwhile) tracker->OnEnemyKill();
        player->level = 12;
        player->achievements.attained = {A::KILLS_1, A::KILLS_2, A::KILLS_3, A::LOOT_1};
        RunFrames(1);
        EXPECT_EQ(tracker->enemyKills, killedMeanwhile ? 1 : 100);
        EXPECT_EQ(tracker->itemsLooted, killedMeanwhile ? 0 : 5);
        // Puts the counters back to zero with still more rungs attained. The question was settled
        // in the frame before, so they must stay as they are until the record is read again.
        tracker->enemyKills = 0;
        tracker->itemsLooted = 0;
        player->achievements.attained.insert(A::KILLS_4);
        RunFrames(1);
        EXPECT_EQ(tracker->enemyKills, 0) << "asked once";
    }
}

TEST_F(TrackerTest, IdsNotYetGrantedAreKeptOnTheDeviceAndSentInTheNextRun) {
    backend->Answer("AddAchievements", ScriptedBackend::NoAnswer());
    tracker->AddAchievement(A::IDLE);
    // Past the 1.5 s of batching, so IDLE has been sent and left the waiting queue, while the next
    // id is still in it.
    RunSeconds(1.6);
    ASSERT_TRUE(tracker->sending) << "in flight when the run ends";
    tracker->AddAchievement(A::FULLY_INVIGORATED);
    // Both ids have to be written, the one in flight and the one waiting. Saving the queue alone
    // would lose IDLE, whose answer never comes.
    SaveFile::SaveNow();

    // The next run: the preferences read from the file again.
    scene.Destroy(&tracker->object());
    RunFrames(1);
    // Drops the copy in memory, so the next tracker can find the ids only if they really reached
    // the file.
    platform::Preferences::ResetShared();
    backend->Answer("AddAchievements", Grants({{A::FULLY_INVIGORATED, 40}}, {A::IDLE}));
    auto* next = Make("Achievements next run")->AddComponent<AchievementHelper>();
    // Checked before any frame runs: the queue is filled when the component is added.
    EXPECT_EQ(next->waitingToSend, (std::set<A>{A::IDLE, A::FULLY_INVIGORATED}));
    // The check-in's record shows the one whose answer was lost as granted: it is not sent again.
    player->achievements.attained.insert(A::IDLE);
    // Out once the old run's call has timed out of the queue.
    RunSeconds(CloudHelper::CALL_TIMEOUT_SECONDS + 1);
    // 84 is FULLY_INVIGORATED on its own. IDLE became attained after it had been queued, so the
    // queue is checked against the record once more when the batch is put together, not just when
    // an id is offered.
    EXPECT_EQ(Batches().back(), (std::vector<int>{84}));
    RunFrames(3);
    // Saving with an empty queue has to remove the key; otherwise the next run would offer ids
    // that were already granted.
    SaveFile::SaveNow();
    platform::Preferences::ResetShared();
    EXPECT_FALSE(platform::Preferences::Shared().HasKey(AchievementHelper::PENDING_PREFERENCE_KEY))
        << "nothing left to keep once granted";
}

TEST_F(TrackerTest, LoggedOutOrBeforeTheRecordNothingIsSentButHooksStillCount) {
    CloudHelper::isLoggedIn = false;
    tracker->AddAchievement(A::MUTE);
    tracker->OnBlockBreak();
    // Well beyond the 1.5 s of batching, so being logged out is what holds the batch back.
    RunSeconds(5);
    EXPECT_TRUE(Batches().empty());
    EXPECT_EQ(tracker->blockBreaks, 1);
    backend->Answer("AddAchievements", Grants({{A::MUTE, 5}}));
    CloudHelper::isLoggedIn = true;
    // The batching time ran out during the logged-out wait and does not start over, so a tenth of
    // a second after the login is enough for the batch to leave.
    RunSeconds(0.1);
    EXPECT_EQ(Batches().size(), 1u);
}

}  // namespace
