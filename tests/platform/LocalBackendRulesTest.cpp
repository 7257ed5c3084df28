// The local backend's rules against claims it cannot back: repeated requests, kills faster than
// the server's clock allows, advances past bosses too strong, gold beyond what the player's
// bonuses give, experience syncs in many small pieces, claims without evidence, and the rules
// for the endless patrol, offline gold and the unlisted purchases. The server's clock stands
// still until a test moves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <set>
#include <vector>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"
#include "records/Achievements.h"
#include "tests/platform/LocalBackendRulesFixture.h"

namespace {

using platform::Json;
namespace lb = platform::local_backend;

// The tests play short runs for one logged-in player: check in, enter a stage, move the clock,
// send a claim, then compare the stored record with what should have been kept. Preconditions that
// would take long to earn, such as levels, scrolls or opened zones, are written straight into the
// store through the fixture's edit helpers. Order matters, since kills are weighed against the
// time since the stage was entered and other claims against the time since the last one. A claim
// can be refused outright, so that ok() is false, or answered with success false, and the tests
// check which of the two it is.
class LocalBackendRulesTest : public testsupport::LocalBackendRulesFixture {};

// ----- requests applied once -----

TEST_F(LocalBackendRulesTest, AStageReportOrSyncIsAppliedOncePerRequestIdAndARepeatGetsTheFirstAnswer) {
    ASSERT_TRUE(CheckIn().ok());
    ASSERT_TRUE(GoToStage(1, 0, 0).ok());
    const double start = Gold();
    // Kills are weighed against the time since GoToStage, so without this step the reports below
    // would be refused for their speed. Thirty seconds leave room for the stage's seven kills.
    clock.Advance(30);
    // The client lost the answer to the first report and sends it again, unchanged; then what
    // came after it, then the boss and the advance.
    const Outcome first = Report(20, 4, false, "A");
    ASSERT_TRUE(first.ok()) << *first.refusal;
    const Outcome repeat = Report(20, 4, false, "A");
    ASSERT_TRUE(repeat.ok()) << *repeat.refusal;
    EXPECT_EQ(repeat.reply, first.reply) << "a repeat is answered with the first answer";
    // Both calls succeed, so it is the gold that shows whether the second one was applied: 20, not
    // 40.
    EXPECT_DOUBLE_EQ(Gold(), start + 20) << "and applied once";
    // The first stage's last fighter is its boss.
    const int bossKill = FirstStageEnemies();
    // The kill figure is a running total for the stage and not an addition: the reports say 4,
    // then 6, then 7, the last being the boss.
    ASSERT_TRUE(Report(5, bossKill - 1, false, "B").ok());
    const Outcome boss = Report(30, bossKill, true, "C");
    ASSERT_TRUE(boss.ok()) << *boss.refusal;
    // 20 + 5 + 30, with the repeated 20 counted once.
    EXPECT_DOUBLE_EQ(Gold(), start + 55);
    EXPECT_EQ(Record().at("bossKills"), 1);
    EXPECT_EQ(Record().at("currentStage"), 1);

    // Built by hand because Report makes up an id when it is given none.
    const Outcome anonymous = Call("StageProgress", Json{{"goldGained", 0.0}, {"enemiesKilledSoFar", 0},
                                                          {"playerPower", 1.0}, {"bossPower", 1.0},
                                                          {"collectNextDrop", false}, {"advanceToNextStage", false}});
    ASSERT_FALSE(anonymous.ok());
    // The refusal has to name the missing field; otherwise one caused by something else would pass
    // here too.
    EXPECT_NE(anonymous.refusal->find("requestId"), std::string::npos);

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Call("AddPlayerExperience", Json{{"expGained", 10.0}, {"requestId", "X"}}).ok());
    }
    EXPECT_DOUBLE_EQ(Record().at("exp").get<double>(), 10) << "one sync sent twice counts once";
}

// ----- the stage reports' bounds -----

TEST_F(LocalBackendRulesTest, KillsNeverOutrunTheServersClockOnAStage) {
    ASSERT_TRUE(CheckIn().ok());
    ASSERT_TRUE(GoToStage(1, 0, 0).ok());
    const double start = Gold();
    // The last two kills of the stage over and over, a hundred reports in 2.2 s.
    const int all = FirstStageEnemies();
    int accepted = 0;
    // The clock moves 0.022 s before each report, so the last one claims seven kills 2.2 s after
    // the stage was entered. The claims carry no gold, so speed is what they are refused for, not
    // the gold cap.
    for (int i = 0; i < 100; ++i) {
        clock.Advance(0.022);
        if (Report(0, i % 2 == 0 ? all - 1 : all).ok()) ++accepted;
    }
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(Record().at("bossKills"), 0);
    EXPECT_DOUBLE_EQ(Gold(), start);
    // Given the time the kills take, the same stage is beaten.
    clock.Advance(all * lb::WORLD_RULES.minSecondsPerKill);
    // The same claim that was just refused is taken once its time has passed, so the hundred
    // refusals do not bar the player from the stage.
    EXPECT_TRUE(Report(0, all).ok());
    EXPECT_EQ(Record().at("bossKills"), 1);
    // Starting the stage over starts its clock over.
    ASSERT_TRUE(GoToStage(1, 0, 0).ok());
    // No time has passed since the second GoToStage, and the time spent on the earlier attempt is
    // not carried over: even one kill is too fast.
    EXPECT_FALSE(Report(0, 1).ok());
    clock.Advance(lb::WORLD_RULES.minSecondsPerKill);
    // Exactly the minimum time is enough for one kill; the bound itself is allowed.
    EXPECT_TRUE(Report(0, 1).ok());
}

TEST_F(LocalBackendRulesTest, TheOpeningStageHoldsSevenFightersAndAFallThereMovesThePlayerOn) {
    ASSERT_TRUE(CheckIn().ok());
    EXPECT_EQ(FirstStageEnemies(), 7);
    EXPECT_EQ(lb::StageRecordJson(1, 0, 0).at("enemyTypes").size(), 6u);
    // The opening has a count of its own; the stage after it already uses the common number of
    // fighters.
    EXPECT_EQ(lb::StageRecordJson(1, 0, 1).at("enemyCount"), lb::WORLD_RULES.enemiesPerStage);
    ASSERT_TRUE(GoToStage(1, 0, 0).ok());
    clock.Advance(10);
    // No kill, a weak fighter: the story's fall there still advances.
    const Outcome advance = Report(0, 0, true, "", 1);
    ASSERT_TRUE(advance.ok()) << advance.refusal.value_or("");
    EXPECT_EQ(Record().at("currentStage"), 1);
    // Elsewhere an advance still needs the boss beaten.
    clock.Advance(10);
    // A claimed power of 1e12 does not stand in for the missing kills. The report before it passed
    // with power 1 and no kills, so what differs is the stage, not the player.
    const Outcome early = Report(0, 0, true, "", 1e12);
    EXPECT_FALSE(early.ok());
    EXPECT_EQ(Record().at("currentStage"), 1);
}

// A new player starts in the dream: off the map, paying nothing, its body's power never weighed
// nor kept. Its one advance leads to the city's opening stage, and the next check-in answers the
// stored player there.
TEST_F(LocalBackendRulesTest, ANewPlayerStartsInTheDreamWhoseAdvanceLeadsOnlyToTheOpeningAndKeepsNoPower) {
    const Outcome first = CheckIn();
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.reply.at("idealNextZoneId"), 0);
    EXPECT_EQ(first.reply.at("currentStage").at("levelType"), "SPACE_DREAM");
    EXPECT_EQ(first.reply.at("currentStage").at("enemyCount"), 0);
    EXPECT_EQ(first.reply.at("currentStage").at("isFinalStage"), false);
    EXPECT_EQ(Record().at("currentZone"), 0);
    // Kept for comparison after the advance, when a far higher power will have been claimed.
    const double basePower = Record().at("basePowerLevel").get<double>();

    EXPECT_FALSE(GoToStage(0, 0, 0).ok()) << "the dream is on no map";
    clock.Advance(60);
    EXPECT_FALSE(Report(1, 0).ok()) << "the dream pays nothing";
    // The upgrades up to 103 open the offline gold. Without them a missing offer would prove
    // nothing, since a player who has not bought it gets none anywhere.
    BuyUpgradesUpTo(103);
    clock.Advance(60 * 60);
    EXPECT_FALSE(CheckIn().reply.contains("offlineGold")) << "no time away is paid in the dream";

    // The dream's body claims any power; the advance still leads to the opening only.
    const Outcome advance = Report(0, 0, true, "", 8e7);
    // The report claims no kill and a power of 8e7. It is taken, yet the power neither changes
    // where the advance leads nor reaches the record, as the base power below shows.
    ASSERT_TRUE(advance.ok()) << advance.refusal.value_or("");
    const Json& results = advance.reply.at("advanceStageResults");
    EXPECT_EQ(results.at("nextStage").at("levelType"), "ALLEYWAY");
    EXPECT_EQ(results.at("idealNextZoneId"), 1);
    EXPECT_EQ(results.at("idealNextAreaId"), 0);
    EXPECT_EQ(results.at("idealNextStageId"), 0);
    EXPECT_EQ(Record().at("basePowerLevel").get<double>(), basePower) << "the server adopts none of it";

    // The second check-in has to find the player in the city from the store alone, where the first
    // one answered zone 0.
    const Outcome next = CheckIn();
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next.reply.at("idealNextZoneId"), 1);
    EXPECT_EQ(next.reply.at("playerData").at("currentZone"), 1);
    EXPECT_EQ(next.reply.at("playerData").at("currentStage"), 0);
    EXPECT_EQ(next.reply.at("playerData").at("basePowerLevel").get<double>(), basePower);
    EXPECT_EQ(next.reply.at("currentStage").at("enemyCount"), FirstStageEnemies());
}

TEST_F(LocalBackendRulesTest, AnAdvanceNeedsAPlayerWhoCouldBeatTheBoss) {
    ASSERT_TRUE(CheckIn().ok());
    // Zone 2 is opened directly, so the boss of its first stage can be tried without playing
    // through zone 1.
    OpenZone(2);
    const double bossPower = lb::StageRecordJson(2, 0, 0).at("bossPower").get<double>();
    // The player needs just a share of the boss's power. The cases are written as multiples of
    // this figure, so they hold whatever the rules set it to.
    const double needed = bossPower * lb::WORLD_RULES.minPowerShareOfBoss;
    struct Case {
        const char* name;
        double basePower;
        int powerUpLimit;
        bool soulFist;
        double reportedPower;
        bool advances;
    };
    // A power the player cannot reach counts for nothing: only the base, the power-up steps his
    // limit opens (the game's chain: +10, +120, +1000, ...) and the soul fist's threefold raise it.
    const Case cases[] = {
        {"a base far too low, claiming any power", needed / 10, 0, false, 1e9, false},
        {"six times a base too low, with no power-up open", needed / 5, 0, false, needed * 1.2, false},
        {"a strong base that reports too little", needed * 2, 0, false, needed * 0.9, false},
        {"strong enough", needed * 1.1, 0, false, needed * 1.1, true},
        {"the steps the limit opens", needed / 10, 3, false, 1e9, needed <= needed / 10 + 10 + 120 + 1000},
        {"half the power without the soul fist", needed / 2, 0, false, 1e9, false},
        {"the soul fist on a base too low", needed / 2, 0, true, 1e9, true},
    };
    // Both the reported power and the power within reach must come up to needed. A base of needed
    // * 2 that reports needed * 0.9 fails on the first, a base of needed / 10 claiming 1e9 on the
    // second. The soul fist triples needed / 2 to 1.5 times needed, so that case passes, while the
    // same base without it does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three fields are set for each case, so nothing is left over from the one before.
        EditGrowth([&](lb::GrowthRow& g) {
            g.record["basePowerLevel"] = c.basePower;
            g.record["powerUpLimit"] = c.powerUpLimit;
            g.record["skills"] = c.soulFist ? Json::array({"STANDARD_COMBO", "SOUL_FIST"}) : Json::array({"STANDARD_COMBO"});
        });
        // Entering the stage again restarts its kills and clock, and brings the player back after
        // a case that advanced him.
        ASSERT_TRUE(GoToStage(2, 0, 0).ok());
        clock.Advance(10);
        const Outcome advance = Report(0, lb::WORLD_RULES.enemiesPerStage, true, "", c.reportedPower);
        EXPECT_EQ(advance.ok(), c.advances) << advance.refusal.value_or("");
    }
    // The last case is one that advances, so the player stands one stage on.
    EXPECT_EQ(Record().at("currentStage"), 1);
}

TEST_F(LocalBackendRulesTest, TheGoldCapCountsEveryGoldBonusTheServerKnows) {
    struct Case {
        // The bonus is a function rather than a value because it has to run inside the loop, after
        // that case's player has logged in.
        const char* name;
        std::function<void()> bonus;
        bool accepted;
    };
    const Case cases[] = {
        {"no bonus", [] {}, false},
        {"a gold scroll", [this] { EditMeta([](lb::MetaRow& m) { m.scrolls.push_back({200, 1}); }); }, true},
        {"worn gear with flat gold",
         [this] {
             // The item is both issued and worn here, since the case is about worn gear.
             OnStore([&](platform::SqliteDatabase& store) {
                 const std::int64_t id = lb::IssueItem(store, account, {{"et", 3}, {"goldCost", 1.0}, {"flatGold", 2.0}});
                 lb::SetWorn(store, account, {id});
             });
         },
         true},
        {"achievement points on gold", [this] { EditMeta([](lb::MetaRow& m) { m.goldPoints = 10; }); }, true},
        {"a complete gold entry of the bestiary",
         [this] { EditMeta([](lb::MetaRow& m) { m.bestiaryEntries[104] = lb::META_RULES.maxEntryStage; }); }, true},
    };
    int player = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each case keeps the bonuses from adding up. Replacing account is enough
        // to turn the edit helpers to him, since they read it when they run.
        account = LogIn("guid-gold-" + std::to_string(++player));
        ASSERT_TRUE(CheckIn().ok());
        ASSERT_TRUE(GoToStage(1, 0, 0).ok());
        // The bonus arrives after the stage was entered, so the cap has to be worked out from the
        // record as it stands when the report comes in.
        c.bonus();
        clock.Advance(10);
        // The claim is built from the stage's own gold level. One kill with no bonus falls 5 %
        // short of it, and each of the bonuses by itself is enough to cover the difference.
        const double goldLevel = lb::StageRecordJson(1, 0, 0).at("goldLevel").get<double>();
        // One kill's gold and 5 % more.
        const Outcome report = Report(PlainEnemyGold(goldLevel) * 1.05, 1);
        EXPECT_EQ(report.ok(), c.accepted) << report.refusal.value_or("");
    }
}

// ----- the check-in answers the stored record -----

TEST_F(LocalBackendRulesTest, TheCheckInAnswersTheFiguresEveryOtherFunctionAnswers) {
    // The first answer is kept to compare its chat token with the later one.
    const Outcome fresh = CheckIn();
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(fresh.reply.at("gymMeta"), lb::GymMetaJson(1));

    // The next lesson, bought; a scroll; a worn item with flat bonuses.
    EditGrowth([](lb::GrowthRow& g) { lb::GrantExp(g.record, 250); });
    SetGold(1e6);
    // UpgradeGym comes after the lesson is finished, and both rest on the edits above: the
    // experience for the lesson's level and the gold for its price.
    ASSERT_TRUE(Call("CompleteTraining").ok());
    const Outcome upgraded = Call("UpgradeGym");
    ASSERT_TRUE(upgraded.ok()) << *upgraded.refusal;
    EditMeta([](lb::MetaRow& m) { m.scrolls.push_back({200, 1}); });
    std::int64_t itemId = 0;
    OnStore([&](platform::SqliteDatabase& store) {
        itemId = lb::IssueItem(store, account, {{"et", 3}, {"goldCost", 1.0}, {"flatExp", 3.0}, {"flatGold", 7.0}});
    });
    // The sync names one worn item, so the outfit the player started in comes off and the flat
    // bonuses below are this item's alone.
    const Outcome sync = Call("SynchroniseInventory", Json{{"equippedIds", Json::array({itemId})}, {"soldIds", Json::array()}});
    ASSERT_TRUE(sync.ok()) << *sync.refusal;
    // Asked after the last change to the record, so that its answer and the check-in's describe
    // the same state.
    const Outcome relics = Call("GetRelics");
    ASSERT_TRUE(relics.ok());

    const Outcome later = CheckIn();
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(later.reply.at("gymMeta"), upgraded.reply.at("gymMeta"));
    EXPECT_EQ(later.reply.at("gymMeta").at("successLevel"), lb::GymMetaJson(2).at("successLevel"));
    EXPECT_EQ(later.reply.at("bonusData"), relics.reply.at("bonusData"));
    // Guards the comparison above, which two empty bonuses would also pass.
    EXPECT_GT(later.reply.at("bonusData").at("goldPercent").get<double>(), 0);
    EXPECT_EQ(later.reply.at("flatExpBonusFromGear"), sync.reply.at("flatExpBonus"));
    EXPECT_EQ(later.reply.at("flatGoldBonusFromGear"), sync.reply.at("flatGoldBonus"));
    EXPECT_EQ(later.reply.at("adjustedGearGoldBonusForStage"), sync.reply.at("adjustedGearGoldBonusForStage"));
    // One worn item with flatGold 7. The fixed figure makes sure that both functions are right,
    // not merely equal.
    EXPECT_DOUBLE_EQ(later.reply.at("flatGoldBonusFromGear").get<double>(), 7);
    const std::string token = later.reply.at("chatToken").get<std::string>();
    EXPECT_FALSE(token.empty());
    // A check-in gives a new token; the earlier one is not answered again.
    EXPECT_NE(token, fresh.reply.at("chatToken").get<std::string>());
    // One entry for each of the companion's upgrades, although the player has bought none.
    EXPECT_EQ(later.reply.at("riraData").size(), lb::META_RULES.companionUpgrades.size());
}

// ----- experience at the server's pace -----

TEST_F(LocalBackendRulesTest, ManySmallSyncsAreHeldToTheSamePaceAsOneLargeOne) {
    ASSERT_TRUE(CheckIn().ok());
    // What one training tick can give the player now; the grace is some ticks' worth.
    double perTick = 0;
    // The pace is asked of the backend, at the server clock's time, instead of being written down
    // here, so the test follows the rules when they change.
    OnStore([&](platform::SqliteDatabase& store) { perTick = lb::MostExpPerTick(store, account, clock.NowMs()); });
    ASSERT_GT(perTick, 0);
    // Four fifths of the grace: one piece fits, while two would need 1.6 times the grace.
    const double piece = perTick * lb::CLAIM_RULES.graceTicks * 0.8;
    // Experience beyond the allowance is answered with success false and not refused. The request
    // id is new each time, since a repeated one would get the first answer back and hide the
    // result.
    auto sync = [&] {
        const Outcome o = Call("AddPlayerExperience", Json{{"expGained", piece}, {"requestId", "sync-" + std::to_string(++reports)}});
        EXPECT_TRUE(o.ok());
        return o.reply.at("success").get<bool>();
    };
    int accepted = 0;
    // The 60 steps of 0.014 s add up to 0.84 s, and what the pace allows in that time has to stay
    // below a second piece.
    for (int i = 0; i < 60; ++i) {
        clock.Advance(0.014);  // 60 syncs in 0.85 s
        if (sync()) ++accepted;
    }
    EXPECT_EQ(accepted, 1) << "the grace is spent once, not given to every sync";
    EXPECT_EQ(Record().at("level"), 1);
    // Time fills the allowance again.
    clock.Advance(piece / (perTick * lb::CLAIM_RULES.trainingTicksPerSecond));
    // The wait is the time in which full training earns exactly one piece, piece / (perTick *
    // ticks per second). One more sync therefore fits, and the next one, sent at once, does not.
    EXPECT_TRUE(sync());
    EXPECT_FALSE(sync());
}

// ----- claims need evidence -----

TEST_F(LocalBackendRulesTest, AnAchievementIsGrantedOnlyWhenTheRecordShowsIt) {
    ASSERT_TRUE(CheckIn().ok());
    Json all = Json::array();
    // One list of 200 ids, many of them unknown. The call is refused as a whole instead of
    // granting those that exist.
    for (int id = 1; id <= 200; ++id) all.push_back(id);
    EXPECT_FALSE(Call("AddAchievements", Json{{"achievementIds", all}}).ok()) << "most of these are no achievement";

    // Known ids without evidence do not refuse the call; they are missing from newAchievements.
    // Hence the helper insists on ok() and returns just the ids that were granted.
    auto grant = [&](const std::vector<int>& ids) {
        const Outcome o = Call("AddAchievements", Json{{"achievementIds", ids}});
        EXPECT_TRUE(o.ok()) << o.refusal.value_or("");
        std::vector<int> granted;
        for (const Json& entry : o.reply.at("newAchievements")) granted.push_back(entry.at("id").get<int>());
        return granted;
    };
    // A feat only the client sees; the first kill, meditation, belt and soul orb, which the
    // record does not show yet.
    EXPECT_EQ(grant({60, 79, 1050, 1300, 82}), std::vector<int>{60});
    // The points of one feat show that the four ids left out gave nothing.
    EXPECT_EQ(Record().at("achievements").at("availablePoints"), lb::ACHIEVEMENT_RULES.featPoints);

    OnStore([&](platform::SqliteDatabase& store) { lb::AddToCounter(store, account, lb::KILLS_COUNTER, 25); });
    EditGrowth([](lb::GrowthRow& g) { g.record["prestiges"] = 1; });
    // With 25 kills and one meditation on the record, 79, 1000 and 1050 are granted, while 1001
    // and 1051 ask for more and are passed over.
    EXPECT_EQ(grant({79, 1000, 1001, 1050, 1051}), (std::vector<int>{79, 1000, 1050}));
}

// The points table covers the game's whole catalogue, whoever asks and whatever he attained, and
// a grant gives exactly the table's points.
TEST_F(LocalBackendRulesTest, ThePointsTableListsEveryAchievementAndAGrantGivesItsPoints) {
    ASSERT_TRUE(CheckIn().ok());
    const Outcome table = Call("GetAchievementPoints");
    ASSERT_TRUE(table.ok());
    // The list keeps the order of the reply for the comparison with the catalogue; the map is for
    // looking up single ids.
    std::vector<int> ids;
    std::map<int, int> points;
    for (const Json& entry : table.reply.at("achievements")) {
        ids.push_back(entry.at("id").get<int>());
        points[ids.back()] = entry.at("points").get<int>();
    }
    std::vector<int> catalogue;
    for (Achievement a : AllAchievements()) catalogue.push_back(static_cast<int>(a));
    // Compares order as well as content, so a missing, doubled or misplaced achievement fails
    // here.
    EXPECT_EQ(ids, catalogue);
    const struct {
        int id;
        int points;
    } cases[] = {{60, 5}, {76, 60}, {86, 70}, {1000, 2}, {1014, 120}, {1150, 2}, {1199, 120}, {1303, 40}};
    for (const auto& c : cases) EXPECT_EQ(points[c.id], c.points) << c.id;

    const Outcome granted = Call("AddAchievements", Json{{"achievementIds", {76, 64}}});
    ASSERT_TRUE(granted.ok());
    std::map<int, int> grantedPoints;
    for (const Json& entry : granted.reply.at("newAchievements")) {
        grantedPoints[entry.at("id").get<int>()] = entry.at("points").get<int>();
    }
    // Asked for as 76 and then 64, but compared as maps, so the order of the answer does not
    // matter. The points are the table's, 60 and 5, which makes the 65 below.
    EXPECT_EQ(grantedPoints, (std::map<int, int>{{64, 5}, {76, 60}}));
    EXPECT_EQ(Record().at("achievements").at("availablePoints"), 65);
    EXPECT_EQ(Call("GetAchievementPoints").reply, table.reply) << "the same table after a grant";
}

TEST_F(LocalBackendRulesTest, ASecretCollectibleIsOnlyThePieceTheTrashCanOffers) {
    ASSERT_TRUE(CheckIn().ok());
    auto find = [&](int set, int index) {
        return Call("AddSecretCollectible", Json{{"type", set}, {"index", index}}).ok();
    };
    // The can holds one piece at a time: a chat puts it in, the player takes it.
    const double between = lb::CLAIM_RULES.secondsBetweenSecretCollectibles;
    EXPECT_FALSE(find(101, 0)) << "the can gives no piece of a shop set";
    EXPECT_FALSE(find(121, 2)) << "the can offers the piece after the highest owned";
    // The first piece needs no wait, and the two refusals just before it did not start one.
    EXPECT_TRUE(find(121, 0));
    EXPECT_TRUE(find(121, 0)) << "a repeat is taken and counts nothing";
    // No time has passed since piece 0 was found. The same claim succeeds after the wait, so time
    // is the reason and not the index.
    EXPECT_FALSE(find(121, 1)) << "the next piece cannot be in the can yet";
    clock.Advance(between);
    EXPECT_TRUE(find(121, 1));
    // Piece 0 stands at 1 although it was sent twice.
    EXPECT_EQ(Record().at("collections").at("collectibles").at("121"), Json({1, 1, 0, 0, 0}));
    // Every piece of every set claimed, each after the time a piece takes: only the can's sets,
    // piece by piece, count.
    int found = 0;
    // The pieces go up by index because a set gives out the one after the highest owned; in
    // another order most claims would fail for that reason.
    for (int set = 1; set <= 121; ++set) {
        for (int index = 0; index < lb::PROGRESS_RULES.piecesPerSet; ++index) {
            // Waiting before every claim rules out time as a reason for a refusal.
            clock.Advance(between);
            if (find(set, index)) ++found;
        }
    }
    // Pieces 0 and 1 of set 121 are already owned from above. They still count in found, since a
    // repeat is answered as a success.
    EXPECT_EQ(found, static_cast<int>(lb::PROGRESS_RULES.trashCanSets.size()) * lb::PROGRESS_RULES.piecesPerSet);
}

TEST_F(LocalBackendRulesTest, ShadowboxingRewardsOnlyAMeditatedPlayerAndTakesTheCombosTime) {
    ASSERT_TRUE(CheckIn().ok());
    auto levels = [&] { return Call("Shadowbox").reply.at("levelsAdded").get<int>(); };
    // Answered with 0 levels, not refused. The next call gives a level without any wait, so this
    // empty one did not start the pause.
    EXPECT_EQ(levels(), 0) << "a player who never meditated does not shadowbox";
    EditGrowth([](lb::GrowthRow& g) { g.record["prestiges"] = 1; });
    EXPECT_EQ(levels(), 1);
    // No time has passed since the rewarded call, so there is nothing yet.
    EXPECT_EQ(levels(), 0);
    clock.Advance(lb::REST_RULES.secondsBetweenShadowboxes);
    EXPECT_EQ(levels(), 1);
}

TEST_F(LocalBackendRulesTest, TheSenseiMovesOnlyToHisNextStateInTheStoryOnceItsTimeAndEvidenceAreThere) {
    ASSERT_TRUE(CheckIn().ok());
    // Returns a function, so the edit happens when its step is reached and not while the table is
    // built. The mode is captured by value because passLesson has long returned by then.
    auto passLesson = [this](int mode) {
        return [this, mode] {
            EditGrowth([mode](lb::GrowthRow& g) {
                // Writes the lesson as passed without playing it; the sensei's rule reads these
                // two fields.
                g.record["trainingMode"] = mode;
                g.record["currentTrainingCompleted"] = true;
            });
        };
    };
    struct Step {
        const char* what;
        int to;
        // Seconds added before the step's own edit and call. Time spent before a refused step
        // still counts for the next one.
        double wait;
        std::function<void()> before;
        bool taken;
    };
    // The steps are one story and cannot be reordered: each starts from the state the one before
    // left, 0 to 1, 2, 3, 4, 5 and back to 4. Where a refusal for missing evidence waits 10 s, the
    // same move follows with no further wait once the evidence is there, so it was not time that
    // was lacking.
    const Step steps[] = {
        {"a state no step leads to", 6, 10, {}, false},
        {"a step skipped", 3, 10, {}, false},
        {"met", 1, 0, {}, true},
        {"the same state again", 1, 0, {}, true},
        {"the introduction is not over in a second", 2, 1, {}, false},
        {"introduced", 2, 5, {}, true},
        {"backwards", 0, 10, {}, false},
        {"not before the gi and belt are worn", 3, 10, {}, false},
        {"dressed, as the inventory tells the server",
         3, 0, [this] {
             // The pieces go on through the real sync and not by an edit, so the step also shows
             // that the sensei's rule reads what the sync stores.
             ASSERT_TRUE(Call("SynchroniseInventory", Json{{"equippedIds", {lb::STARTING_GI_ID, lb::STARTING_BELT_ID}},
                                                           {"soldIds", Json::array()}})
                             .ok());
         },
         true},
        {"in the gym", 4, 2, {}, true},
        {"not before the fifth lesson is passed", 5, 10, {}, false},
        {"the master's nap", 5, 0, passLesson(5), true},
        {"not back before the sixth lesson is passed", 4, 10, {}, false},
        {"back", 4, 0, passLesson(6), true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        clock.Advance(step.wait);
        if (step.before) step.before();
        const int before = Record().at("senseiState").get<int>();
        EXPECT_EQ(Call("UpdateSenseiState", Json{{"newState", step.to}}).ok(), step.taken);
        // A refused step must leave the state untouched. Asking for the present state counts as
        // taken and also changes nothing.
        EXPECT_EQ(Record().at("senseiState"), step.taken ? step.to : before);
    }
}

TEST_F(LocalBackendRulesTest, ABestiaryEntryIsOnlyForAnEnemyTheWorldHoldsAndEndsComplete) {
    ASSERT_TRUE(CheckIn().ok());
    // Level 1 stands for owning the device, without which the calls below would be refused for
    // that reason.
    EditMeta([](lb::MetaRow& m) { m.bestiaryLevel = 1; });
    SetGold(1e12);
    EXPECT_FALSE(Call("UpgradeBeastmasterEntry", Json{{"enemyType", 3}}).ok());
    EXPECT_DOUBLE_EQ(Gold(), 1e12) << "nothing charged for it";
    // An entry without any upgrade is at stage 1, so the first purchase leads to stage 2 and the
    // loop makes maxEntryStage - 1 of them.
    for (int stage = 2; stage <= lb::META_RULES.maxEntryStage; ++stage) {
        ASSERT_TRUE(Call("UpgradeBeastmasterEntry", Json{{"enemyType", 104}}).ok()) << stage;
    }
    EXPECT_FALSE(Call("UpgradeBeastmasterEntry", Json{{"enemyType", 104}}).ok()) << "a complete entry goes no further";
    const Json bestiary = Record().at("beastmaster");
    EXPECT_EQ(bestiary.at("enemies").at("104"), lb::META_RULES.maxEntryStage);
    // Type 104 is a boss, and its one complete entry is the whole bonus.
    EXPECT_EQ(bestiary.at("goldBonus"), 2 * lb::META_RULES.completeEntryBonus) << "a boss's entry counts twice";
}

TEST_F(LocalBackendRulesTest, TheBestiaryNeedsItsDeviceAndChargesWhatTheGameShows) {
    ASSERT_TRUE(CheckIn().ok());
    SetGold(1e12);
    // The gold is there, so the missing device is what refuses both purchases. The gold levels are
    // answered, but empty.
    EXPECT_FALSE(Call("UpgradeBeastmaster", Json{{"upgrades", 1}}).ok()) << "no device yet";
    EXPECT_FALSE(Call("UpgradeBeastmasterEntry", Json{{"enemyType", 101}}).ok());
    EXPECT_TRUE(Call("GetBeastmasterGoldLevels").reply.empty());
    EXPECT_DOUBLE_EQ(Gold(), 1e12);

    EditMeta([](lb::MetaRow& m) { m.bestiaryLevel = 1; });
    // A kind's gold level is that of the first stage holding it: the opening's muggers 5 (1/0/0),
    // Rick 7 (1/0/1, 5 x 1.35 rounded).
    const Json levels = Call("GetBeastmasterGoldLevels").reply;
    EXPECT_DOUBLE_EQ(levels.at("101").get<double>(), 5) << "every kind the world holds, met or not";
    EXPECT_DOUBLE_EQ(levels.at("104").get<double>(), 7);
    // Level 1 and 2 at 3,000,000 and 4,500,000.
    ASSERT_TRUE(Call("UpgradeBeastmaster", Json{{"upgrades", 2}}).ok());
    // Two levels in one call are priced one by one, 3,000,000 + 4,500,000, and take the device
    // from level 1 to 3.
    EXPECT_DOUBLE_EQ(Gold(), 1e12 - 7500000);
    EXPECT_EQ(Record().at("beastmaster").at("level"), 3);
    // An ordinary entry at stage 1: its gold level x 12; at stage 2: 5 x 12 x 15. The gold level
    // stays as it was, so the one the game keeps for the run prices every stage right.
    SetGold(1e6);
    ASSERT_TRUE(Call("UpgradeBeastmasterEntry", Json{{"enemyType", 101}}).ok());
    // Gold level 5 x 12 = 60 for the step from stage 1 to 2.
    EXPECT_DOUBLE_EQ(Gold(), 1e6 - 60);
    EXPECT_DOUBLE_EQ(Call("GetBeastmasterGoldLevels").reply.at("101").get<double>(), 5);
    ASSERT_TRUE(Call("UpgradeBeastmasterEntry", Json{{"enemyType", 101}}).ok());
    // The second step costs 5 x 12 x 15 = 900 on top of the first 60.
    EXPECT_DOUBLE_EQ(Gold(), 1e6 - 60 - 900);
    // A boss at stage 1: twice its gold level x 12.
    ASSERT_TRUE(Call("UpgradeBeastmasterEntry", Json{{"enemyType", 104}}).ok());
    // 2 x 7 x 12 = 168: the boss's own gold level, doubled.
    EXPECT_DOUBLE_EQ(Gold(), 1e6 - 60 - 900 - 168);
    SetGold(10);
    EXPECT_FALSE(Call("UpgradeBeastmasterEntry", Json{{"enemyType", 104}}).ok()) << "short of gold";
    EXPECT_DOUBLE_EQ(Gold(), 10);
    // The one paid step brought the entry to stage 2, and the refused one left it there.
    EXPECT_EQ(Record().at("beastmaster").at("enemies").at("104"), 2);
}

TEST_F(LocalBackendRulesTest, ABonusRewardIsOnlyAnOfferedOneAtItsAmountAndOncePerWindow) {
    ASSERT_TRUE(CheckIn().ok());
    // These names are refused outright, whereas a reward asked for too early is answered with
    // success false. They do not open the window either, since XP_UP follows at once.
    for (const char* never : {"NONE", "GENERAL", "AUTO_TAPPER_TIME", "SOMETHING"}) {
        EXPECT_FALSE(Call("ReceiveAdReward", Json{{"reward", never}}).ok()) << never;
    }
    const int tokens = Call("ReceiveAdReward", Json{{"reward", "XP_UP"}}).reply.at("morvaneTokens").get<int>();
    // The window is shared by all kinds: XP_UP was just taken, so tokens have to wait as well.
    Json again = Call("ReceiveAdReward", Json{{"reward", "MT"}}).reply;
    EXPECT_FALSE(again.at("success").get<bool>()) << "one reward per window";
    EXPECT_EQ(again.at("morvaneTokens"), tokens);
    // The rule is in minutes and the clock in seconds.
    clock.Advance(lb::META_RULES.minutesBetweenAdRewards * 60.0);
    const Json mt = Call("ReceiveAdReward", Json{{"reward", "MT"}}).reply;
    EXPECT_TRUE(mt.at("success").get<bool>());
    EXPECT_EQ(mt.at("morvaneTokens"), tokens + 20) << "the offered 20 tokens";
    // One less than the day's number: neither XP_UP nor the MT request that came too early used up
    // a token reward.
    EXPECT_EQ(mt.at("morvaneTokenAdRewardsRemaining"), lb::META_RULES.adRewardsPerDay - 1);
    clock.Advance(lb::META_RULES.minutesBetweenAdRewards * 60.0);
    const Json neuro = Call("ReceiveAdReward", Json{{"reward", "NEURO_PILL_TIME"}}).reply;
    EXPECT_DOUBLE_EQ(neuro.at("relevantBonusSecondsRemaining").get<double>(), 180) << "the offered 3 minutes";

    // With the day's token rewards gone, gold still comes.
    EditMeta([](lb::MetaRow& m) { m.adRewardsRemaining = 0; });
    clock.Advance(lb::META_RULES.minutesBetweenAdRewards * 60.0);
    EXPECT_FALSE(Call("ReceiveAdReward", Json{{"reward", "MT"}}).reply.at("success").get<bool>());
    // Follows the token request with no wait in between, so a request that gave nothing does not
    // start a new window.
    EXPECT_TRUE(Call("ReceiveAdReward", Json{{"reward", "GOLD"}}).reply.at("success").get<bool>());
}

// ----- the patrol, offline gold, the unlisted purchases -----

TEST_F(LocalBackendRulesTest, ThePatrolIsEndless) {
    ASSERT_TRUE(CheckIn().ok());
    OpenZone(6);
    // The patrol's bosses are the strongest of all.
    EditGrowth([](lb::GrowthRow& g) { g.record["basePowerLevel"] = 1e12; });
    ASSERT_TRUE(GoToStage(6, 0, 0).ok());
    // The loop does not call GoToStage: an advance itself enters the next stage, and the 10 s
    // before each report cover that stage's kills.
    for (int stage = 1; stage <= 3; ++stage) {
        clock.Advance(10);
        const Outcome advance = Report(0, lb::WORLD_RULES.enemiesPerStage, true, "", 1e12);
        ASSERT_TRUE(advance.ok()) << *advance.refusal;
        const Json& next = advance.reply.at("advanceStageResults").at("nextStage");
        ASSERT_TRUE(next.is_object()) << "there is always a next patrol stage";
        EXPECT_FALSE(next.at("isFinalStage").get<bool>());
        // Stage ids count from 0, so after the first boss the next stage is 1.
        EXPECT_EQ(advance.reply.at("advanceStageResults").at("idealNextStageId"), stage);
    }
    EXPECT_EQ(Record().at("planetPatrolRecord"), 3);
    const Outcome zone = Call("GetZoneDetails", Json{{"zoneId", 6}});
    ASSERT_TRUE(zone.ok());
    EXPECT_EQ(zone.reply.at("areas").at(0).at("allowUpTo"), 3);
    // Going back to a stage already passed is allowed. The player has reached stage 3, so 4 is the
    // first one closed to him.
    EXPECT_TRUE(GoToStage(6, 0, 2).ok());
    EXPECT_FALSE(GoToStage(6, 0, 4).ok()) << "not reached yet";
}

TEST_F(LocalBackendRulesTest, OfflineGoldIsOfferedToABuyerAndClaimedOnce) {
    ASSERT_TRUE(CheckIn().ok());
    // Past the dream, on the city's first stage.
    ASSERT_TRUE(GoToStage(1, 0, 0).ok());
    clock.Advance(60 * 60);
    EXPECT_FALSE(CheckIn().reply.contains("offlineGold")) << "not bought";
    // The argument is the player's choice: -1 just asks, 0 takes the gold, 1 takes the training.
    // Taking what was not bought is refused, not answered with nothing.
    EXPECT_FALSE(CheckIn(0).ok());

    BuyUpgradesUpTo(103);
    // The purchases above were calls too, so the time away starts again after them and this hour
    // is all that counts.
    clock.Advance(60 * 60);
    const Outcome offer = CheckIn();
    ASSERT_TRUE(offer.ok());
    ASSERT_TRUE(offer.reply.contains("offlineGold"));
    const Json& gold = offer.reply.at("offlineGold");
    const double goldLevel = lb::StageRecordJson(1, 0, 0).at("goldLevel").get<double>();
    // The rate is per minute, so an hour gives 60 times it, cut to a whole number. The gold below
    // is kills times the stage's gold level.
    EXPECT_EQ(gold.at("kills"), static_cast<int>(60 * lb::WORLD_RULES.offlineKillsPerMinute));
    EXPECT_DOUBLE_EQ(gold.at("goldGained").get<double>(), gold.at("kills").get<int>() * goldLevel);
    EXPECT_EQ(offer.reply.at("offlineMinutes"), 60);

    const double before = Gold();
    // Comes straight after the check-in that made the offer, with no time between: asking must not
    // use up the time away, or there would be nothing left to claim.
    ASSERT_TRUE(CheckIn(0).ok());
    EXPECT_DOUBLE_EQ(Gold(), before + gold.at("goldGained").get<double>());
    EXPECT_FALSE(CheckIn(0).ok()) << "claimed once";
    EXPECT_FALSE(CheckIn(1).ok()) << "offline training was not bought";
    // Idle gold counts eight hours at most.
    clock.Advance(10 * 60 * 60);
    const Outcome long_ = CheckIn();
    ASSERT_TRUE(long_.ok());
    EXPECT_EQ(long_.reply.at("offlineGold").at("kills"),
              static_cast<int>(lb::WORLD_RULES.offlineGoldMaxMinutes * lb::WORLD_RULES.offlineKillsPerMinute));
    // The answer still tells the full 600 minutes; the cap applies to the kills and not to the
    // time shown.
    EXPECT_EQ(long_.reply.at("offlineMinutes"), 10 * 60);
}

// Time away is the time since the game last called: three hours of play, a call every few
// minutes, are not paid as three hours away.
TEST_F(LocalBackendRulesTest, TimeSpentPlayingIsNotPaidAsTimeAway) {
    ASSERT_TRUE(CheckIn().ok());
    ASSERT_TRUE(GoToStage(1, 0, 0).ok());
    // Needed for the missing offer below to mean something: without the upgrade there would be
    // none after any time.
    BuyUpgradesUpTo(103);
    for (int minute = 0; minute < 180; minute += 3) {
        clock.Advance(3 * 60);
        // Sixty calls three minutes apart make the 180 minutes. No experience is claimed, since it
        // is the call itself that marks the player as present.
        ASSERT_TRUE(Call("AddPlayerExperience", Json{{"expGained", 0.0}, {"requestId", "play-" + std::to_string(minute)}}).ok());
    }
    clock.Advance(60);
    const Outcome back = CheckIn();
    ASSERT_TRUE(back.ok());
    // One minute since the last sync, and not 181 since the stage was entered.
    EXPECT_EQ(back.reply.at("offlineMinutes"), 1);
    EXPECT_FALSE(back.reply.contains("offlineGold"));
    // Away for real: the hour after the last call.
    clock.Advance(60 * 60);
    const Outcome away = CheckIn();
    // The check-in just before was a call as well, so this counts 60 minutes and not 61.
    EXPECT_EQ(away.reply.at("offlineMinutes"), 60);
    EXPECT_TRUE(away.reply.contains("offlineGold"));
}

TEST_F(LocalBackendRulesTest, AnUnlistedPurchaseDoesWhatItSellsOrChargesNothing) {
    ASSERT_TRUE(CheckIn().ok());
    EditMeta([](lb::MetaRow& m) {
        m.morvaneTokens = 1000;
        m.expPoints = 2;
        m.goldPoints = 3;
    });
    // The price comes from the catalog, so a refusal in this test is about the item or its tag and
    // not about a wrong price.
    auto buy = [&](const std::string& item, std::map<std::string, std::string> tags = {}) {
        std::int32_t price = 0;
        for (const lb::CatalogEntry& e : lb::META_RULES.catalog) {
            if (item == e.itemId) price = static_cast<std::int32_t>(e.mtPrice);
        }
        // Three states: empty while no answer has come, then true or false. The wait can thus end
        // on a failure as well as on a success.
        std::optional<bool> bought;
        local->PurchaseItem({item, price, "MT", std::move(tags), "Unlisted"}, [&](const auto&) { bought = true; },
                            [&](const platform::BackendError&) { bought = false; });
        host.RunUntil([&] { return bought.has_value(); }, 30);
        return bought.value_or(false);
    };
    auto tokens = [&] {
        std::int64_t t = 0;
        OnStore([&](platform::SqliteDatabase& store) { t = lb::LoadMeta(store, account).morvaneTokens; });
        return t;
    };

    const Outcome shop = Call("GetShop");
    ASSERT_TRUE(shop.ok());
    ASSERT_TRUE(buy("restock_shop"));
    const Outcome restocked = Call("GetShop");
    // The first new id is above the last old one, so no offer of the old stock can be mistaken for
    // one of the new.
    EXPECT_GT(restocked.reply.at("items").at(0).at("id").get<std::int64_t>(),
              shop.reply.at("items").back().at("id").get<std::int64_t>())
        << "a new stock, with new ids";

    const std::string outfit = std::to_string(Record().at("inventory").at(0).at("id").get<std::int64_t>());
    EXPECT_FALSE(buy("upgrade_military")) << "an upgrade names its item";
    // An item that does exist, but in the shop and not in the player's inventory.
    const std::string onSale = std::to_string(restocked.reply.at("items").at(0).at("id").get<std::int64_t>());
    EXPECT_FALSE(buy("upgrade_military", {{"UpgradeEquipmentId", onSale}})) << "an item the buyer does not own";
    // A number followed by a space is not read as the number; the tag has to be the id and nothing
    // else.
    EXPECT_FALSE(buy("upgrade_military", {{"UpgradeEquipmentId", outfit + " "}})) << "the id alone";
    EXPECT_FALSE(buy("upgrade_elite", {{"UpgradeEquipmentId", outfit}})) << "a basic item is not raised to royal";
    // Read after the refused tries, so the drop below belongs to the upgrade alone.
    const std::int64_t before = tokens();
    ASSERT_TRUE(buy("upgrade_military", {{"UpgradeEquipmentId", outfit}}));
    EXPECT_EQ(Record().at("inventory").at(0).at("quality"), "MILITARY");
    EXPECT_LT(tokens(), before);
    const std::int64_t afterUpgrade = tokens();
    // The item is military now, so the same upgrade has nothing to raise.
    EXPECT_FALSE(buy("upgrade_military", {{"UpgradeEquipmentId", outfit}}));
    EXPECT_EQ(tokens(), afterUpgrade) << "a refused purchase charges nothing";

    ASSERT_TRUE(buy("respec_ap"));
    const Json points = Record().at("achievements");
    // The 2 experience and 3 gold points set at the start come back as 5 to spend, and both
    // bonuses stand at 0.
    EXPECT_EQ(points.at("availablePoints"), 5);
    EXPECT_EQ(points.at("expPoints"), 0);
    EXPECT_EQ(points.at("goldPoints"), 0);
}

TEST_F(LocalBackendRulesTest, AStorePurchaseChargesTheCatalogPriceAndKeepsItsConsumableOnTheRecord) {
    ASSERT_TRUE(CheckIn().ok());
    EditMeta([](lb::MetaRow& m) { m.morvaneTokens = 40; });
    // Here the price is an argument, unlike in the test above, because what the client claims to
    // pay is part of what is tested.
    auto buy = [&](const std::string& item, std::int32_t price) {
        std::optional<bool> bought;
        local->PurchaseItem({item, price, "MT", {}, "4.2"}, [&](const auto&) { bought = true; },
                            [&](const platform::BackendError&) { bought = false; });
        host.RunUntil([&] { return bought.has_value(); }, 30);
        return bought.value_or(false);
    };
    auto tokens = [&] {
        std::int64_t t = 0;
        OnStore([&](platform::SqliteDatabase& store) { t = lb::LoadMeta(store, account).morvaneTokens; });
        return t;
    };
    // Answers 0 when there is no stack, so the test need not tell a missing stack from an empty
    // one.
    auto beans = [&] {
        const Json record = Record();
        for (const Json& stack : record.at("consumables")) {
            if (stack.at("type") == "BEAN") return stack.at("quantity").get<int>();
        }
        return 0;
    };
    // A price of 1 would be affordable with 40 tokens, so it is the mismatch that refuses it.
    EXPECT_FALSE(buy("magicbean", 1)) << "the client's price is not the catalog's";
    EXPECT_EQ(tokens(), 40);
    ASSERT_TRUE(buy("magicbean", 15));
    ASSERT_TRUE(buy("magicbean", 15));
    // 40 - 15 - 15 leaves 10, which is less than a third bean costs.
    EXPECT_EQ(tokens(), 10);
    EXPECT_EQ(beans(), 2) << "the player's record holds what the device added";
    EXPECT_FALSE(buy("magicbean", 15)) << "too few tokens";
    EXPECT_EQ(beans(), 2);
    EXPECT_EQ(tokens(), 10);
}

// ----- the account deletion, answered again -----

TEST_F(LocalBackendRulesTest, ADeletionMadeIsConfirmedAgainWithItsProofOnly) {
    ASSERT_TRUE(CheckIn().ok());
    // Deleting takes two calls: this one hands out the token, and DeletePlayer accepts it as proof
    // together with the account id.
    const Outcome flagged = Call("FlagForDeletion");
    ASSERT_TRUE(flagged.ok());
    const std::string token = flagged.reply.at("deletionToken").get<std::string>();
    auto remove = [&](const std::string& proof) {
        std::optional<platform::HttpResponse> response;
        local->DeletePlayer(platform::JsonText(Json{{"masterPlayerId", account}, {"deletionToken", proof}}),
                            [&](const platform::HttpResponse& r) { response = r; });
        host.RunUntil([&] { return response.has_value(); }, 30);
        return response.value_or(platform::HttpResponse{}).status;
    };
    EXPECT_EQ(remove(token), 200);
    EXPECT_EQ(remove(token), 200) << "the game asking again at its next start hears the same";
    // The account is already gone by now, but the proof is still compared: the token with its
    // first two characters replaced does not get the confirmation.
    EXPECT_EQ(remove("00" + token.substr(2)), 403);
}

// The privacy policy promises the account and its data deleted: once the deletion is made,
// nothing of the player is left in any row of any table, in one go, and another player keeps his.
TEST_F(LocalBackendRulesTest, ADeletionLeavesNothingOfTheAccountAndSparesTheOthers) {
    // The fixture's first player stays in the store as the one to be spared; account moves on to
    // the one who leaves.
    const std::string other = account;
    ASSERT_TRUE(CheckIn().ok());
    account = LogIn("guid-leaving");
    const std::string leaving = account;
    ASSERT_TRUE(CheckIn().ok());
    // He plays a little: a name, an e-mail, his save, gold and a kill, experience, an event, a
    // purchase, an achievement.
    auto wait = [&](auto start) {
        // The flag lives in wait's own frame, which lasts until RunUntil returns. Callers copy the
        // inner callback, since start has returned by the time the reply comes. Success and
        // failure both end the wait, so it shows that an answer came, not which.
        bool done = false;
        start([&] { done = true; });
        host.RunUntil([&] { return done; }, 30);
        EXPECT_TRUE(done);
    };
    ASSERT_TRUE(Call("CreateCharacter", Json{{"name", "Leaver"}, {"hairName", nullptr}, {"skinColour", "1-2-3-255"},
                                             {"hairColour", "4-5-6-255"}, {"underwearType", 0}})
                    .ok());
    wait([&](auto done) { local->UpdateDisplayName({"Leaver"}, [done](const auto&) { done(); }, [done](const auto&) { done(); }); });
    wait([&](auto done) {
        local->AddUsernamePassword({leaving, "leaver@example.org", "secret-password"}, [done](const auto&) { done(); },
                                   [done](const auto&) { done(); });
    });
    wait([&](auto done) {
        local->UpdateUserData({{{"ExtraSaveData", "{\"leaver\":1}"}}}, [done](const auto&) { done(); },
                              [done](const auto&) { done(); });
    });
    wait([&](auto done) {
        local->WritePlayerEvent({"Checked_IAPs", Json::object()}, [done](const auto&) { done(); }, [done](const auto&) { done(); });
    });
    wait([&](auto done) {
        local->PurchaseItem({"magicbean", 15, "MT", {}, "4.2"}, [done](const auto&) { done(); }, [done](const auto&) { done(); });
    });
    ASSERT_TRUE(GoToStage(1, 0, 0).ok());
    clock.Advance(10);
    ASSERT_TRUE(Report(1, 1).ok());
    ASSERT_TRUE(Call("AddPlayerExperience", Json{{"expGained", 1.0}, {"requestId", "leaving"}}).ok());
    ASSERT_TRUE(Call("AddAchievements", Json{{"achievementIds", {60}}}).ok());

    // The token is asked for last, when the rows that the deletion has to find are all written.
    const Outcome flagged = Call("FlagForDeletion");
    ASSERT_TRUE(flagged.ok());
    std::optional<int> status;
    local->DeletePlayer(platform::JsonText(Json{{"masterPlayerId", leaving},
                                                {"deletionToken", flagged.reply.at("deletionToken")}}),
                        [&](const platform::HttpResponse& r) { status = r.status; });
    host.RunUntil([&] { return status.has_value(); }, 30);
    ASSERT_EQ(status, 200);

    // Every cell of every table, read as text: none holds his id, his name or his e-mail.
    int holdingOther = 0;
    OnStore([&](platform::SqliteDatabase& store) {
        std::vector<std::string> tables;
        // The tables are read from the database's own list, so one added later is covered without
        // a change here.
        platform::SqliteStatement list = store.Prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
        while (list.Step()) tables.push_back(list.ColumnText(0));
        for (const std::string& table : tables) {
            int columns = 0;
            // Counts the columns, so that every cell of a row can be read by its position.
            platform::SqliteStatement info = store.Prepare(("PRAGMA table_info(" + table + ")").c_str());
            while (info.Step()) ++columns;
            platform::SqliteStatement rows = store.Prepare(("SELECT * FROM " + table).c_str());
            while (rows.Step()) {
                for (int i = 0; i < columns; ++i) {
                    if (rows.ColumnIsNull(i)) continue;
                    const std::string cell = rows.ColumnText(i);
                    // The search minds upper and lower case, so the name is looked for both ways:
                    // the display name has a capital, the e-mail and the save do not.
                    for (const std::string& his : {leaving, std::string("Leaver"), std::string("leaver")}) {
                        EXPECT_EQ(cell.find(his), std::string::npos) << table << " still holds " << his << ": " << cell;
                    }
                    if (cell.find(other) != std::string::npos) ++holdingOther;
                }
            }
        }
    });
    // Without this, a deletion that emptied the whole store would pass the search above.
    EXPECT_GT(holdingOther, 0) << "the other player keeps his rows";
    account = leaving;
    EXPECT_FALSE(CheckIn().ok()) << "and the deleted one is gone";
}

}  // namespace

// ----- the gym's lessons -----

TEST_F(LocalBackendRulesTest, ALessonIsFinishedOnlyAtItsLevelAndOnceHoweverOftenItIsAsked) {
    ASSERT_TRUE(CheckIn().ok());
    const Outcome early = Call("CompleteTraining");
    EXPECT_FALSE(early.ok()) << "lesson 1 asks for level 2";
    EXPECT_FALSE(Record().value("currentTrainingCompleted", false));

    // Written straight to the record, past the pace AddPlayerExperience is held to. It is enough
    // for the level the lesson asks for.
    EditGrowth([](lb::GrowthRow& g) { lb::GrantExp(g.record, 250); });
    const Outcome first = Call("CompleteTraining");
    ASSERT_TRUE(first.ok()) << *first.refusal;
    EXPECT_TRUE(Record().at("currentTrainingCompleted").get<bool>());
    // The game asks again when the first answer went missing: the same answer, nothing more given.
    const Outcome again = Call("CompleteTraining");
    ASSERT_TRUE(again.ok()) << *again.refusal;
    // The replies are compared whole, so a second grant would show in any of their figures.
    EXPECT_EQ(again.reply, first.reply);

    // The lesson is already finished at this point, so the price is what refuses.
    SetGold(lb::GymMetaJson(1).at("advanceCost").get<double>() - 1);
    EXPECT_FALSE(Call("UpgradeGym").ok()) << "one gold short";
    SetGold(1000);
    const Outcome bought = Call("UpgradeGym");
    ASSERT_TRUE(bought.ok()) << *bought.refusal;
    // The price is that of lesson 1, the one being left, and exactly that is taken.
    EXPECT_DOUBLE_EQ(Gold(), 1000 - lb::GymMetaJson(1).at("advanceCost").get<double>());
    EXPECT_EQ(Record().at("trainingMode"), 2);
}

TEST_F(LocalBackendRulesTest, SpendingAchievementPointsKeepsNoBonusAboveFiveTimesAnother) {
    ASSERT_TRUE(CheckIn().ok());
    struct Case {
        const char* what;
        // In the call below, wisdom goes to the unrealised part and nuggets to the realised one.
        int exp, gold, wisdom, nuggets;
        bool ok;
    };
    // With 10 against 2 the largest bonus is exactly five times the least, which is allowed; 11
    // against 2 is not. An empty bonus counts as 0, so 5 against it is too much, though single
    // points pass. The last case keeps the ratio, 20 to 4, but adds up to 32 of 30 points.
    const Case cases[] = {
        {"single points on empty bonuses", 1, 1, 1, 0, true},
        {"five times the least", 10, 2, 2, 2, true},
        {"more than five times the least", 11, 2, 2, 2, false},
        {"a bonus left empty", 5, 1, 1, 0, false},
        {"more than are available", 20, 4, 4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Points are set back before each case, since one that succeeds would change what the next
        // starts from.
        EditMeta([](lb::MetaRow& m) {
            m.availablePoints = 30;
            m.expPoints = m.goldPoints = m.unrealisedWisdomPoints = m.realisedWisdomPoints = 0;
        });
        EXPECT_EQ(Call("SpendAchievementPoints", Json{{"pointsOnExp", c.exp},
                                                      {"pointsOnGold", c.gold},
                                                      {"pointsOnUnrealisedWisdom", c.wisdom},
                                                      {"pointsOnRealisedWisdom", c.nuggets}})
                      .ok(),
                  c.ok);
    }
}

// A meditation starts the new run where and as the companion's upgrades say: in the alley, the
// sewers, the forest or on the world map; with the dash; with the bought equipment slots kept
// only by Fashion Sense (the pieces worn beyond the first ones come off); with the starting gold;
// and from its first on with the power nap, which a player without it is refused.
TEST_F(LocalBackendRulesTest, AMeditationStartsTheNewRunAsTheCompanionsUpgradesSay) {
    ASSERT_TRUE(CheckIn().ok());
    // Asked before the first meditation, while the player does not have the nap yet; the same call
    // is made again after the cases.
    EXPECT_FALSE(Call("PowerNap", Json{{"staminaPercent", 50.0}, {"kiPercent", 50.0}, {"secondsSinceLeavingGym", 100.0}}).ok());
    struct Case {
        const char* what;
        std::vector<int> flags;
        int zone, area;
        bool onTheMap, dash;
        int slots;
    };
    // Two slots beyond the first ones, so that losing them and keeping them give different counts.
    const int bought = lb::RULES.startingEquipmentSlots + 2;
    // Where several starting places are owned, the furthest wins: 107 and 111 start in area 2, and
    // with 116 the run starts in zone 2.
    const Case cases[] = {
        {"no upgrade", {}, 1, 0, false, false, lb::RULES.startingEquipmentSlots},
        {"the dash", {105}, 1, 0, false, true, lb::RULES.startingEquipmentSlots},
        {"the sewers", {107}, 1, 1, false, false, lb::RULES.startingEquipmentSlots},
        {"the forest over the sewers", {107, 111}, 1, 2, false, false, lb::RULES.startingEquipmentSlots},
        {"the world map over both", {107, 111, 116}, 2, 0, true, false, lb::RULES.startingEquipmentSlots},
        {"Fashion Sense", {112}, 1, 0, false, false, bought},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditMeta([&](lb::MetaRow& m) {
            // Replaces the whole set, so neither the case before nor the nap flag it was given
            // carries over.
            m.flags = std::set<int>(c.flags.begin(), c.flags.end());
            m.wisdom = 10;
        });
        OnStore([&](platform::SqliteDatabase& store) {
            lb::PlayerRow row = lb::LoadPlayer(store, account);
            row.maxEquipped = bought;
            lb::SavePlayer(store, account, row);
            // Every slot is filled before the meditation. A player with fewer pieces on would not
            // show whether those beyond the first slots come off.
            std::vector<std::int64_t> worn;
            for (int i = 0; i < bought; ++i) worn.push_back(lb::IssueItem(store, account, {{"et", 3 + i}, {"goldCost", 1.0}}));
            lb::SetWorn(store, account, worn);
        });
        const Outcome meditation = Call("Prestige");
        ASSERT_TRUE(meditation.ok()) << meditation.refusal.value_or("");
        const Json& record = meditation.reply.at("playerData");
        EXPECT_EQ(record.at("currentZone"), c.zone);
        EXPECT_EQ(record.at("currentArea"), c.area);
        EXPECT_EQ(record.at("currentStage"), 0);
        // On the map there is no stage to answer, so currentStage is null there, although zone,
        // area and stage are still set on the record.
        EXPECT_EQ(meditation.reply.at("currentStage").is_null(), c.onTheMap);
        EXPECT_TRUE(GoToStage(c.zone, c.area, 0).ok()) << "the start is open";
        const Json& skills = record.at("skills");
        EXPECT_EQ(std::find(skills.begin(), skills.end(), Json("DASH")) != skills.end(), c.dash);
        EXPECT_EQ(record.at("maxEquipped"), c.slots);
        // As many pieces as slots remain: the two extra ones come off, except with Fashion Sense.
        EXPECT_EQ(record.at("equipped").size(), static_cast<std::size_t>(c.slots));
        const Json& flags = record.at("flags");
        // Flag 3 was cleared before the call, so this meditation must have added it, whichever
        // upgrades the case has.
        EXPECT_NE(std::find(flags.begin(), flags.end(), Json(3)), flags.end()) << "the power nap comes with it";
    }
    EXPECT_TRUE(Call("PowerNap", Json{{"staminaPercent", 50.0}, {"kiPercent", 50.0}, {"secondsSinceLeavingGym", 100.0}}).ok());

    // Starting gold: the scrolls' gold factor, as the game counts it.
    EditMeta([](lb::MetaRow& m) {
        m.flags = {114};
        m.wisdom = 10;
        m.scrolls = {{200, 40}};
    });
    const Outcome rich = Call("Prestige");
    ASSERT_TRUE(rich.ok());
    // A row with the scrolls and nothing else, so the expected factor has no other source.
    lb::MetaRow scrolled;
    scrolled.scrolls = {{200, 40}};
    const double factor = lb::BonusDataJson(scrolled).at("goldPercent").get<double>();
    // Makes sure that the scrolls do something; with a factor of 1 the comparison below would say
    // little.
    EXPECT_GT(factor, 1);
    EXPECT_DOUBLE_EQ(rich.reply.at("playerData").at("gold").get<double>(), factor);
}

// Metafestation: as many aqua scrolls as its level leave the next reflection's price alone.
TEST_F(LocalBackendRulesTest, MetafestationKeepsItsAquaScrollsOutOfTheReflectionPrice) {
    // No player or store is needed, as the price is worked out from the row alone.
    lb::MetaRow meta;
    meta.scrolls = {{100, 1}, {700, 1}, {702, 1}};
    const double three = lb::NextReflectionCost(meta);
    meta.flags = {110};
    const double one = lb::NextReflectionCost(meta);
    // Each scroll that counts multiplies the price by reflectionCostGrowth, so leaving one out
    // divides it by that once. Here 110 takes the count from three to two.
    EXPECT_DOUBLE_EQ(one * lb::META_RULES.reflectionCostGrowth, three) << "one aqua scroll left out";
    meta.flags = {110, 205};
    EXPECT_DOUBLE_EQ(lb::NextReflectionCost(meta) * lb::META_RULES.reflectionCostGrowth, one) << "two left out";
    // A third flag changes nothing: 700 and 702 are already left out, and 100 keeps counting
    // because it is not aqua.
    meta.flags = {110, 205, 206};
    EXPECT_DOUBLE_EQ(lb::NextReflectionCost(meta) * lb::META_RULES.reflectionCostGrowth, one) << "only two are aqua";
}
