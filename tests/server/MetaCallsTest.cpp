// Achievements, flags and the bestiary against the server: what each call sends, what it takes
// from the reply, and how it fails.
#include <gtest/gtest.h>

#include <optional>

#include "fighters/Player.h"
#include "combat/Enemy.h"
#include "combat/CombatScreen.h"
#include "platform/LocalBackend.h"
#include "progression/MetaCalls.h"
#include "server/CloudHelper.h"
#include "tests/server/ServerCallsFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;
using testsupport::Wire;

// These tests run against scripted replies, so they pin down the parameters sent and how a reply
// is read. The rules the server itself applies are tested further down with MetaLocalTest.
class MetaCallsTest : public testsupport::ServerCallsTest {};

TEST_F(MetaCallsTest, AddAchievementsSendsTheSetAndHandsOnWhatTheServerGranted) {
    struct Case {
        std::set<Player::Achievement> sent;
        const char* params;
    };
    // The ids go out in ascending order because a std::set sorts them: ESCAPE_MASH_CITY is 9 and
    // MUTE is 64, though MUTE is written first. An empty set still sends a request with an empty
    // list.
    const Case cases[] = {
        {{}, R"({"achievementIds":[]})"},
        {{Player::Achievement::MUTE, Player::Achievement::ESCAPE_MASH_CITY}, R"({"achievementIds":[9,64]})"},
    };
    backend->Answer("AddAchievements",
                    ScriptedBackend::Reply(Wire({{"achievements", testsupport::PlayerJson().at("achievements")},
                                                 {"newAchievements", Json::array({{{"id", 9}, {"points", 2}}})}})));
    for (const Case& c : cases) {
        std::optional<CloudHelper::AchievementPoints> granted;
        MetaCalls::AddAchievements(c.sent, [&](const CloudHelper::AchievementPoints& p) { granted = p; }, [] {});
        RunFrames(3);
        // Calls pile up over the cases, so the parameters are read from the latest one.
        EXPECT_EQ(platform::JsonText(Params(backend->functionCalls().size() - 1)), c.params);
        ASSERT_TRUE(granted);
        EXPECT_EQ(*granted, (CloudHelper::AchievementPoints{{Player::Achievement::ESCAPE_MASH_CITY, 2}}));
    }
    // The 3 gold points come from the record's achievements, which replace the player's. The
    // granted list, with its 2 points for id 9, only goes to the callback.
    EXPECT_EQ(player->achievements.goldPoints, 3);
    EXPECT_TRUE(player->achievements.attained.count(Player::Achievement::FASHION_COLLECTION));
}

TEST_F(MetaCallsTest, AchievementPointListsThatAreNotListsOfPairsFailTheReply) {
    const Json achievements = testsupport::PlayerJson().at("achievements");
    // The four bad shapes are an entry that is no object, the same id twice, an entry without
    // points, and an object where a list belongs.
    const Json lists[] = {
        Json::array({5}),
        Json::array({{{"id", 9}, {"points", 1}}, {{"id", 9}, {"points", 2}}}),
        Json::array({{{"id", 9}}}),
        Json::object(),
    };
    for (const Json& list : lists) {
        SCOPED_TRACE(platform::JsonText(list));
        // The player's achievements are emptied for each list, so that the 3 gold points of the
        // record would show if any of it were applied before the bad list was noticed.
        player->achievements = {};
        backend->Answer("AddAchievements", ScriptedBackend::Reply(Wire({{"achievements", achievements}, {"newAchievements", list}})));
        bool got = false, failed = false;
        MetaCalls::AddAchievements({}, [&](const CloudHelper::AchievementPoints&) { got = true; }, [&] { failed = true; });
        RunFrames(3);
        EXPECT_TRUE(failed);
        EXPECT_FALSE(got);
        // The reply is read whole before anything is applied.
        EXPECT_EQ(player->achievements.goldPoints, 0);
    }
    // A null list is an empty one.
    backend->Answer("GetAchievementPoints", ScriptedBackend::Reply({{"achievements", nullptr}}));
    std::optional<CloudHelper::AchievementPoints> points;
    CloudHelper::GetAchievementPoints([&](const CloudHelper::AchievementPoints& p) { points = p; }, [] {});
    RunFrames(3);
    ASSERT_TRUE(points);
    EXPECT_TRUE(points->empty());
}

TEST_F(MetaCallsTest, AFlagTakesTheRecordsFlagsAndGoldPlusTheUnconfirmedCombatGold) {
    auto* combat = Make("Combat")->AddComponent<CombatScreen>();
    RunFrames(1);
    // The combat screen holds 7 gold that the server hasn't confirmed yet. The record says 5000,
    // so the player must end with 5007, and the 1 set below is overwritten, not added.
    combat->unsynchronisedGold = 7;
    player->gold = 1;
    backend->Answer("AddFlag", ScriptedBackend::Reply(Wire({{"data", testsupport::PlayerJson()}, {"nextRelicCost", 42.5}})));
    std::optional<double> cost;
    MetaCalls::AddFlag(Player::Flag::MET_RIRA, [&](double c) { cost = c; }, [] {});
    RunFrames(3);
    EXPECT_EQ(platform::JsonText(Params(0)), R"({"flag":2})");
    ASSERT_TRUE(cost);
    EXPECT_DOUBLE_EQ(*cost, 42.5);
    // The flags are taken from the record as they stand. MET_RIRA was sent but is not in the
    // scripted record, so it is not in the set either, while 101 is kept although it is written
    // here only as a number.
    EXPECT_EQ(player->flags, (std::set<Player::Flag>{Player::Flag::UNLOCKED_POWER_NAP, static_cast<Player::Flag>(101)}));
    EXPECT_EQ(player->gold, BigNumber(5007));
}

TEST_F(MetaCallsTest, BestiaryUpgradesApplyTheRecordsBestiaryAndEveryFailureReachesTheCaller) {
    const Json good = Wire({{"data", testsupport::PlayerJson()}});
    backend->Answer("UpgradeBeastmaster", ScriptedBackend::Reply(good));
    backend->Answer("UpgradeBeastmasterEntry", ScriptedBackend::Reply(good));
    int thens = 0;
    MetaCalls::UpgradeBeastmaster(3, [&] { ++thens; }, [] {});
    MetaCalls::UpgradeBeastmasterEntry(Enemy::Type::NASTY_MUGGER_2, [&] { ++thens; }, [] {});
    RunFrames(6);
    EXPECT_EQ(thens, 2);
    EXPECT_EQ(platform::JsonText(Params(0)), R"({"upgrades":3})");
    EXPECT_EQ(platform::JsonText(Params(1)), R"({"enemyType":102})");
    EXPECT_EQ(player->beastmaster.level, 2);
    EXPECT_EQ(player->beastmaster.enemies.at(101), 4);
    // No combat screen was made in this test, so there is no unconfirmed gold to add and the
    // record's 5000 stands alone.
    EXPECT_EQ(player->gold, BigNumber(5000));

    // One failure of each kind: the server function refuses, the HTTP request fails, and a reply
    // arrives in good order but without the player record. The caller must hear of each exactly
    // once.
    const ScriptedBackend::Outcome failures[] = {
        ScriptedBackend::ScriptFailure("refused"),
        ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"),
        ScriptedBackend::Reply(Json::object()),
    };
    for (const auto& failure : failures) {
        backend->Answer("SpendAchievementPoints", failure);
        int errors = 0;
        MetaCalls::SpendAchievementPoints(1, 2, 3, 4, "spend-1", [&] { ++thens; }, [&] { ++errors; });
        RunFrames(3);
        EXPECT_EQ(errors, 1);
    }
    // The count is still 2 from the upgrades above, so none of the failed spendings ran its
    // success callback.
    EXPECT_EQ(thens, 2);
    EXPECT_EQ(platform::JsonText(Params(2)),
              R"({"pointsOnExp":1,"pointsOnGold":2,"pointsOnUnrealisedWisdom":3,"pointsOnRealisedWisdom":4,)"
              R"("requestId":"spend-1"})");
}

TEST_F(MetaCallsTest, GoldLevelsAreReadByEnemyTypeAndABadReplyHandsOnNothing) {
    struct Case {
        Json reply;
        std::optional<CloudHelper::GoldLevels> levels;
    };
    // An empty object is a good reply with no levels. One bad entry spoils the whole reply, even
    // next to a good one: a key that is no number, a level sent as text, or "0101", which would
    // name type 101 a second time.
    const Case cases[] = {
        {Wire({{"101", 250}, {"102", 1.5}}),
         CloudHelper::GoldLevels{{Enemy::Type::NASTY_MUGGER_1, BigNumber(250)}, {Enemy::Type::NASTY_MUGGER_2, BigNumber(1.5)}}},
        {Json::object(), CloudHelper::GoldLevels{}},
        {Wire({{"101", 250}, {"mugger", 3}}), std::nullopt},
        {Wire({{"101", "250"}}), std::nullopt},
        {Wire({{"101", 250}, {"0101", 3}}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::JsonText(c.reply));
        backend->Answer("GetBeastmasterGoldLevels", ScriptedBackend::Reply(c.reply));
        std::optional<CloudHelper::GoldLevels> got;
        bool failed = false;
        CloudHelper::GetBeastmasterGoldLevels([&](const CloudHelper::GoldLevels& l) { got = l; }, [&] { failed = true; }, 0);
        RunFrames(3);
        EXPECT_EQ(got, c.levels);
        EXPECT_EQ(failed, !c.levels.has_value());
    }
    EXPECT_EQ(platform::JsonText(Params(0)), "{}");
}

TEST_F(MetaCallsTest, GoldLevelsAreTriedAgainASecondApartWhileRetriesRemain) {
    struct Case {
        int retries;
        std::size_t attempts;
    };
    // The number counts retries after the first attempt, so 0 gives one call and 3 gives four. The
    // error callback runs once, after the last attempt, not once per attempt.
    for (const Case c : {Case{0, 1}, Case{3, 4}}) {
        SCOPED_TRACE(c.retries);
        const std::size_t before = backend->functionCalls().size();
        backend->Answer("GetBeastmasterGoldLevels", ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"));
        int errors = 0;
        CloudHelper::GetBeastmasterGoldLevels([](const CloudHelper::GoldLevels&) {}, [&] { ++errors; }, c.retries);
        RunFrames(3);
        if (c.retries == 0) {
            EXPECT_EQ(errors, 1) << "no wait before the error";
        }
        // Three retries a second apart take about three seconds. Running for six leaves time for a
        // fifth call to show up if there were one.
        RunSeconds(6);
        const auto& calls = backend->functionCalls();
        ASSERT_EQ(calls.size() - before, c.attempts);
        // The loop starts at the second call of this case, since the first has no earlier one to
        // be measured against. The lower bound allows for rounding in the summed frame times, and
        // the upper one for the frames it takes to notice that the second is over.
        for (std::size_t i = before + 1; i < calls.size(); ++i) {
            EXPECT_GE(calls[i].realTime - calls[i - 1].realTime, 1.0 - 1e-6);
            EXPECT_LT(calls[i].realTime - calls[i - 1].realTime, 1.1);
        }
        EXPECT_EQ(errors, 1);
    }
}

// ----- the local backend's rules -----

class MetaLocalTest : public testsupport::SceneTest {
protected:
    MetaLocalTest() {
        CloudHelper::backend = local;
        Make("CloudHelper")->AddComponent<CloudHelper>();
        player = Make("Player")->AddComponent<Player>();
        CloseBuild();
        bool loggedIn = false;
        local->LoginWithCustomId({"guid-meta", true, {}}, [&](const platform::LoginResult&) { loggedIn = true; }, {});
        host.RunUntil([&] { return loggedIn; }, 10);
    }
    template <typename Done>
    void Wait(Done done) {
        // Reaching the limit of 60 does not fail the test here, so each caller has to check
        // afterwards that what it waited for did happen.
        host.RunUntil(done, 60);
    }

    std::shared_ptr<platform::LocalBackend> local =
        std::make_shared<platform::LocalBackend>(":memory:", platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    Player* player = nullptr;
};

TEST_F(MetaLocalTest, AchievementsGiveTheirPointsOnceAndPointsCannotBeOverspent) {
    std::optional<CloudHelper::AchievementPoints> first, second;
    MetaCalls::AddAchievements({Player::Achievement::MUTE, Player::Achievement::REDDIT},
                               [&](const CloudHelper::AchievementPoints& p) { first = p; }, [] {});
    // This goes out without waiting for the first answer. Only the second is waited for, so the
    // assertion below checks both before either is used.
    MetaCalls::AddAchievements({Player::Achievement::MUTE}, [&](const CloudHelper::AchievementPoints& p) { second = p; }, [] {});
    Wait([&] { return second.has_value(); });
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), 2u);
    EXPECT_TRUE(second->empty()) << "an achievement already attained gives nothing again";
    const int earned = first->at(Player::Achievement::MUTE) + first->at(Player::Achievement::REDDIT);
    EXPECT_GT(earned, 1);
    EXPECT_EQ(player->achievements.availablePoints, earned);

    bool spent = false, refused = false;
    // This asks for one point more than was earned, so the whole spending has to be refused.
    MetaCalls::SpendAchievementPoints(earned, 1, 0, 0, "too-many", [&] { spent = true; }, [&] { refused = true; });
    Wait([&] { return spent || refused; });
    EXPECT_TRUE(refused);
    spent = refused = false;
    // All of them, kept in balance (no bonus above five times another; single points for a few).
    const int quarter = earned / 4;
    // With 10 points earned, quarter is 2: gold, wisdom and nuggets get 2 each and exp gets the
    // remaining 4. With 3 earned, exp, gold and wisdom get 1 each and nuggets none. Either way the
    // sum is exactly what was earned.
    const int gold = earned >= 4 ? quarter : 1;
    const int exp = earned >= 4 ? earned - 3 * quarter : 1;
    const int wisdom = earned >= 4 ? quarter : earned - 2;
    const int nuggets = earned >= 4 ? quarter : 0;
    MetaCalls::SpendAchievementPoints(exp, gold, wisdom, nuggets, "all", [&] { spent = true; }, [&] { refused = true; });
    Wait([&] { return spent || refused; });
    EXPECT_TRUE(spent);
    EXPECT_EQ(player->achievements.availablePoints, 0);
    EXPECT_EQ(player->achievements.goldPoints, gold);
}

TEST_F(MetaLocalTest, ASpendingSentAgainUnderItsRequestIdIsSpentOnceAndAnsweredWithTheFirstRecord) {
    std::optional<CloudHelper::AchievementPoints> granted;
    MetaCalls::AddAchievements({Player::Achievement::MUTE, Player::Achievement::REDDIT},
                               [&](const CloudHelper::AchievementPoints& p) { granted = p; }, [] {});
    Wait([&] { return granted.has_value(); });
    const int available = player->achievements.availablePoints;
    // Two separate spendings of 4 points follow, so at least 8 must be available, or the last one
    // would be refused for want of points.
    ASSERT_GE(available, 8);
    int answers = 0;
    // The first answer is lost on the way (the game gave up waiting), so the same save goes again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool done = false;
        MetaCalls::SpendAchievementPoints(1, 1, 1, 1, "save-7", [&] { done = true; ++answers; }, [&] { done = true; });
        Wait([&] { return done; });
        // The balance is down by 4 after the first attempt and still by 4 after the second. Both
        // attempts must also count as answered, so the repeat is a success with the same record
        // and not a refusal.
        EXPECT_EQ(player->achievements.availablePoints, available - 4) << "attempt " << attempt;
        EXPECT_EQ(player->achievements.expPoints, 1) << "attempt " << attempt;
    }
    EXPECT_EQ(answers, 2);
    bool done = false;
    MetaCalls::SpendAchievementPoints(1, 1, 1, 1, "save-8", [&] { done = true; }, [&] { done = true; });
    Wait([&] { return done; });
    EXPECT_EQ(player->achievements.availablePoints, available - 8) << "another save is another spending";
}

TEST_F(MetaLocalTest, PaidFlagsAndBestiaryLevelsNeedGoldAndFreeMarkersDoNot) {
    bool done = false, refused = false;
    MetaCalls::AddFlag(static_cast<Player::Flag>(100), [&](double) { done = true; }, [&] { refused = true; });
    Wait([&] { return done || refused; });
    EXPECT_TRUE(refused) << "a new player has no gold for an upgrade";
    // Both marks are cleared before each call. A leftover one would end the next wait at once and
    // let the old result pass for the new.
    done = refused = false;
    MetaCalls::AddFlag(Player::Flag::MET_RIRA, [&](double) { done = true; }, [&] { refused = true; });
    Wait([&] { return done || refused; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(player->flags.count(Player::Flag::MET_RIRA));
    done = refused = false;
    MetaCalls::AddFlag(static_cast<Player::Flag>(999), [&](double) { done = true; }, [&] { refused = true; });
    Wait([&] { return done || refused; });
    EXPECT_TRUE(refused) << "an unknown flag";

    done = refused = false;
    MetaCalls::UpgradeBeastmasterEntry(Enemy::Type::NASTY_MUGGER_1, [&] { done = true; }, [&] { refused = true; });
    Wait([&] { return done || refused; });
    EXPECT_TRUE(refused);
    std::optional<CloudHelper::GoldLevels> levels;
    CloudHelper::GetBeastmasterGoldLevels([&](const CloudHelper::GoldLevels& l) { levels = l; }, [] {}, 0);
    Wait([&] { return levels.has_value(); });
    // A fresh account has no gold levels yet, and that arrives as an empty map through the success
    // callback, not as an error.
    EXPECT_TRUE(levels->empty());
}

}  // namespace
