// What a modified client could send, against the local backend: each claim the server cannot back
// by what it has counted and timed is refused, and leaves the store as it was. Beside them, the
// honest claims the same bounds must still take.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocalBackendRules.h"
#include "platform/StageReport.h"
#include "records/Achievements.h"
#include "tests/platform/LocalBackendRulesFixture.h"

namespace {

using platform::Json;
namespace lb = platform::local_backend;

class LocalBackendCheatsTest : public testsupport::LocalBackendRulesFixture {
protected:
    bool Sync(double exp, const std::string& requestId) {
        const Outcome o = Call("AddPlayerExperience", Json{{"expGained", exp}, {"requestId", requestId}});
        return o.ok() && o.reply.at("success").get<bool>();
    }
    bool Claim(const std::vector<int>& ids) {
        const Outcome o = Call("AddAchievements", Json{{"achievementIds", ids}});
        return o.ok() && !o.reply.at("newAchievements").empty();
    }
    bool SaveData(const std::map<std::string, std::string>& data) {
        std::optional<bool> saved;
        local->UpdateUserData({data}, [&](const platform::NoResult&) { saved = true; },
                              [&](const platform::BackendError&) { saved = false; });
        host.RunUntil([&] { return saved.has_value(); }, 30);
        return saved.value_or(false);
    }
    // The achievements whose evidence only the client sees, in the catalogue's order.
    static std::vector<int> UnevidencedFeats() {
        std::vector<int> ids;
        for (const auto& [first, last] : lb::ACHIEVEMENT_RULES.featIds) {
            for (int id = first; id <= last; ++id) {
                bool evidenced = false;
                for (const lb::FeatRule& feat : lb::ACHIEVEMENT_RULES.evidencedFeats) evidenced |= feat.id == id;
                if (!evidenced) ids.push_back(id);
            }
        }
        return ids;
    }
    double GoldLevel(int zone, int area, int stage) {
        return lb::StageRecordJson(zone, area, stage).at("goldLevel").get<double>();
    }
    lb::GoldDropLimits Limits(std::int64_t since) {
        lb::GoldDropLimits limits;
        OnStore([&](platform::SqliteDatabase& store) {
            limits = lb::GoldDropLimitsFor(store, account, clock.NowMs(), since);
        });
        return limits;
    }
};

TEST_F(LocalBackendCheatsTest, EachClaimTheServerCannotBackIsRefusedAndChangesNothing) {
    struct Cheat {
        const char* what;
        std::function<void()> honestly;  // what the player did before, as the game does it
        std::function<bool()> claim;     // the modified client's claim: true when the server took it
    };
    const Cheat cheats[] = {
        {"an hour idle on a stage banked as a second boss at once",
         [this] {
             OpenStage(1, 0, 1);
             ASSERT_TRUE(GoToStage(1, 0, 1).ok());
             clock.Advance(60 * 60);
             ASSERT_TRUE(Report(0, lb::WORLD_RULES.enemiesPerStage).ok()) << "one attempt, its boss beaten";
         },
         // A lower count: the stage started over, and its fighters fell again in no time.
         [this] { return Report(0, lb::WORLD_RULES.enemiesPerStage - 1).ok(); }},
        {"experience at a tenth of a level a second at a high level",
         [this] {
             EditGrowth([](lb::GrowthRow& g) { lb::GrantExp(g.record, 1e7); });
             ASSERT_TRUE(Sync(1, "first"));
             clock.Advance(10);
         },
         [this] { return Sync(Record().at("expRequired").get<double>(), "a level in ten seconds"); }},
        {"every achievement without evidence in one call",
         [this] {
             const std::vector<int> feats = UnevidencedFeats();
             const auto burst = std::min<std::size_t>(lb::CLAIM_RULES.unevidencedFeatBurst, feats.size() / 2);
             ASSERT_TRUE(Claim({feats.begin(), feats.begin() + static_cast<std::ptrdiff_t>(burst)}));
         },
         [this] { return Claim(UnevidencedFeats()); }},
        {"a trash-can piece the can did not hold yet",
         [this] { ASSERT_TRUE(Call("AddSecretCollectible", Json{{"type", 121}, {"index", 0}}).ok()); },
         [this] { return Call("AddSecretCollectible", Json{{"type", 121}, {"index", 1}}).ok(); }},
        {"the hall sensei's introduction skipped in no time",
         [this] { ASSERT_TRUE(Call("UpdateSenseiState", Json{{"newState", 1}}).ok()); },
         [this] { return Call("UpdateSenseiState", Json{{"newState", 2}}).ok(); }},
        {"a fighter too weak for the boss reporting six times his base power to advance",
         [this] {
             OpenStage(1, 0, 1);
             ASSERT_TRUE(GoToStage(1, 0, 1).ok());
             // A fifth of the power the boss asks for, with no power-up open.
             const double needed =
                 lb::StageRecordJson(1, 0, 1).at("bossPower").get<double>() * lb::WORLD_RULES.minPowerShareOfBoss;
             EditGrowth([&](lb::GrowthRow& g) { g.record["basePowerLevel"] = needed / 5; });
             clock.Advance(60);
         },
         [this] {
             const double base = Record().at("basePowerLevel").get<double>();
             return Report(0, lb::WORLD_RULES.enemiesPerStage, true, "", base * 6).ok();
         }},
        {"gold of the bestiary's overcharge after it ended",
         [this] {
             EditMeta([](lb::MetaRow& m) {
                 m.bestiaryLevel = 1;
                 m.bestiaryEntries[104] = lb::META_RULES.maxEntryStage;
             });
             ASSERT_TRUE(GoToStage(1, 0, 0).ok());
             ASSERT_TRUE(Call("ApplyPurchase", Json{{"purchaseKey", "overcharge"},
                                                    {"expectedCost", lb::META_RULES.overchargeCost},
                                                    {"metadata", Json::object()}})
                             .ok());
             // Ten minutes, as the game shows it; a report after it ended, then another kill.
             clock.Advance(10 * 60 + 100);
             ASSERT_TRUE(Report(0, 1).ok());
             clock.Advance(300);
         },
         [this] {
             // The most an overcharged kill drops: more than any kill drops now.
             const double overcharged = Limits(0).MostForEnemy(GoldLevel(1, 0, 0));
             EXPECT_GT(overcharged, Limits(clock.NowMs()).MostForEnemy(GoldLevel(1, 0, 0)) * 1.2);
             return Report(overcharged, 2).ok();
         }},
        {"a request id sent again, with a new body, once its answer is no longer kept",
         [this] {
             for (int i = 0; i <= lb::CLAIM_RULES.requestAnswersKept; ++i) {
                 clock.Advance(1);
                 ASSERT_TRUE(Sync(0, "sync-" + std::to_string(i)));
             }
             clock.Advance(60);
         },
         [this] { return Sync(1, "sync-0"); }},
        {"two hundred keys of a player's data",
         [] {},
         [this] {
             std::map<std::string, std::string> data;
             for (int i = 0; i < 200; ++i) data["key" + std::to_string(i)] = "x";
             return SaveData(data);
         }},
        {"a player's data beyond its bytes",
         [this] { ASSERT_TRUE(SaveData({{"ExtraSaveData", std::string(platform::LocalBackend::MAX_VALUE_LENGTH, 'a')}})); },
         [this] {
             return SaveData({{"more", std::string(platform::LocalBackend::MAX_VALUE_LENGTH, 'b')},
                              {"andMore", std::string(platform::LocalBackend::MAX_VALUE_LENGTH, 'c')}});
         }},
    };
    int player = 0;
    for (const Cheat& cheat : cheats) {
        SCOPED_TRACE(cheat.what);
        account = LogIn("guid-cheat-" + std::to_string(++player));
        ASSERT_TRUE(CheckIn().ok());
        cheat.honestly();
        if (HasFatalFailure()) return;
        const std::string before = StoreDigest();
        EXPECT_FALSE(cheat.claim()) << "taken";
        EXPECT_EQ(StoreDigest(), before) << "the store changed";
    }
}

// The same bounds take what an honest player did: gold made under a bonus he has taken off since,
// a second attempt at a stage that took its time, the pieces and steps that took theirs.
TEST_F(LocalBackendCheatsTest, TheBoundsTakeWhatAnHonestPlayerDid) {
    ASSERT_TRUE(CheckIn().ok());
    ASSERT_TRUE(GoToStage(1, 0, 0).ok());
    const double goldLevel = GoldLevel(1, 0, 0);
    const lb::GoldDropLimits plain = Limits(clock.NowMs());

    // A +7 gold piece worn for the kill, taken off before the report.
    std::int64_t piece = 0;
    OnStore([&](platform::SqliteDatabase& store) {
        piece = lb::IssueItem(store, account, {{"et", 3}, {"goldCost", 1.0}, {"flatGold", 7.0}});
    });
    const Json outfit = Record().at("equipped");
    Json wearing = outfit;
    wearing.push_back(piece);
    ASSERT_TRUE(Call("SynchroniseInventory", Json{{"equippedIds", wearing}, {"soldIds", Json::array()}}).ok());
    const double withPiece = Limits(clock.NowMs()).MostForEnemy(goldLevel);
    ASSERT_GT(withPiece, plain.MostForEnemy(goldLevel) * 1.01);
    clock.Advance(10);
    ASSERT_TRUE(Call("SynchroniseInventory", Json{{"equippedIds", outfit}, {"soldIds", Json::array()}}).ok());
    const Outcome kill = Report(withPiece, 1);
    EXPECT_TRUE(kill.ok()) << kill.refusal.value_or("");
    // The next kill is made without it.
    clock.Advance(10);
    EXPECT_FALSE(Report(withPiece, 2).ok());
    EXPECT_TRUE(Report(plain.MostForEnemy(goldLevel), 2).ok());

    // He falls and fights the stage again: the new attempt's kills take their time from the last
    // report, and are all counted.
    clock.Advance(2 * lb::WORLD_RULES.minSecondsPerKill);
    const double kills = Record().at("bossKills").get<int>();
    EXPECT_TRUE(Report(0, 1).ok()) << "a new attempt";
    EXPECT_TRUE(Report(0, 1).ok());
    EXPECT_EQ(Record().at("bossKills").get<int>(), kills);

    // The pieces of the trash can and the sensei's introduction, each in its time.
    ASSERT_TRUE(Call("AddSecretCollectible", Json{{"type", 120}, {"index", 0}}).ok());
    clock.Advance(lb::CLAIM_RULES.secondsBetweenSecretCollectibles);
    EXPECT_TRUE(Call("AddSecretCollectible", Json{{"type", 120}, {"index", 1}}).ok());
    ASSERT_TRUE(Call("UpdateSenseiState", Json{{"newState", 1}}).ok());
    clock.Advance(10);
    EXPECT_TRUE(Call("UpdateSenseiState", Json{{"newState", 2}}).ok());

    // Feats past the pace come later.
    const std::vector<int> feats = UnevidencedFeats();
    const auto burst = static_cast<std::size_t>(lb::CLAIM_RULES.unevidencedFeatBurst);
    const Outcome many = Call("AddAchievements", Json{{"achievementIds", std::vector<int>(feats.begin(), feats.begin() + 5)}});
    ASSERT_TRUE(many.ok());
    EXPECT_EQ(many.reply.at("newAchievements").size(), burst);
    clock.Advance(lb::CLAIM_RULES.secondsPerUnevidencedFeat);
    EXPECT_EQ(Call("AddAchievements", Json{{"achievementIds", std::vector<int>(feats.begin(), feats.begin() + 5)}})
                  .reply.at("newAchievements")
                  .size(),
              1u);
}

// After the fifth lesson the master moves the player on for nothing, as he leaves for his nap.
TEST_F(LocalBackendCheatsTest, TheAdvanceAfterTheFifthLessonIsFreeAndNoOtherIs) {
    ASSERT_TRUE(CheckIn().ok());
    SetGold(1000);
    struct Case {
        int lesson;
        double goldAfter;
    };
    for (const Case& c : {Case{5, 1000}, Case{4, 1000 - lb::GymMetaJson(4).at("advanceCost").get<double>()}}) {
        SCOPED_TRACE(c.lesson);
        SetGold(1000);
        EditGrowth([&](lb::GrowthRow& g) {
            g.record["trainingMode"] = c.lesson;
            g.record["currentTrainingCompleted"] = true;
        });
        const Outcome advance = Call("UpgradeGym");
        ASSERT_TRUE(advance.ok()) << *advance.refusal;
        EXPECT_DOUBLE_EQ(Gold(), c.goldAfter);
        EXPECT_EQ(Record().at("trainingMode"), c.lesson + 1);
    }
    EXPECT_EQ(lb::GymMetaJson(5).at("advanceCost").get<double>(), 0) << "and the lesson says so";
    SetGold(0);
    EditGrowth([](lb::GrowthRow& g) {
        g.record["trainingMode"] = 5;
        g.record["currentTrainingCompleted"] = true;
    });
    EXPECT_TRUE(Call("UpgradeGym").ok()) << "1000 gold is not needed for it";
    EXPECT_DOUBLE_EQ(Gold(), 0);
}

// A meditation starts the lessons over but keeps the highest lesson ever started, which the
// early finish and the easier exercises read.
TEST_F(LocalBackendCheatsTest, AMeditationKeepsTheHighestLessonStarted) {
    ASSERT_TRUE(CheckIn().ok());
    EditGrowth([](lb::GrowthRow& g) {
        g.record["trainingMode"] = 7;
        g.record["highestTrainingModeStarted"] = 7;
    });
    EditMeta([](lb::MetaRow& m) { m.wisdom = lb::REST_RULES.minWisdomToMeditate; });
    const Outcome meditation = Call("Prestige");
    ASSERT_TRUE(meditation.ok()) << *meditation.refusal;
    EXPECT_EQ(meditation.reply.at("playerData").at("trainingMode"), lb::RULES.startingTrainingMode);
    EXPECT_EQ(meditation.reply.at("playerData").at("highestTrainingModeStarted"), 7);
    EXPECT_EQ(Record().at("highestTrainingModeStarted"), 7);
}

}  // namespace
