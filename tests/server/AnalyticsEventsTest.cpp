// Analytics events: the two ways an event goes, the standard properties and the event operations.
#include <gtest/gtest.h>

#include "combat/Enemy.h"
#include "training/TrainingMethod.h"
#include "combat/CombatScreen.h"
#include "engine/Assert.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "tests/support/CloudFixture.h"
#include "training/GymSensei.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;

// Tests here look at an event in two places: the body posted to the scripted backend, read through
// BackendBody or EventsNamed, and the copy kept by the recorder, read through AnalyticsParameters.
// The backend body starts with the standard properties; the recorder's copy holds only the event's
// own ones and MemoryUsed.
class AnalyticsEventsTest : public testsupport::CloudTest {
protected:
    // The recorder member is initialised before this body runs, so it already exists when it
    // becomes the default service. The destructor clears that global, so the next test does not
    // find this test's recorder.
    AnalyticsEventsTest() { platform::Analytics::SetDefault(analytics); }
    ~AnalyticsEventsTest() override { platform::Analytics::SetDefault(nullptr); }

    // The values are picked to be recognised in the events: level 12 returns as LevelNow, base
    // power 1250 as BasePower, and the two flat bonuses as "Gold: 2.5, Exp: 0.75".
    Player* MakePlayer() {
        auto* player = Make("Player")->AddComponent<Player>();
        player->name = "Kenji";
        player->level = 12;
        player->trainingMode = TrainingMethod::Mode::BALANCING_1;
        player->basePowerLevel = engine::Decimal(1250);
        player->goldFlatBonus = BigNumber(2.5);
        player->expFlatBonus = 0.75;
        return player;
    }
    // Zone, area and stage all start at 1, which the Stage property words as ACT II. The enemy
    // count matters only to tests that read a "3/5" style text.
    CombatScreen* MakeStage(int enemyCount) {
        auto* combat = Make("Combat")->AddComponent<CombatScreen>();
        CombatScreen::Stage stage;
        stage.displayName = "Mash City";
        stage.enemyCount = enemyCount;
        combat->stage = stage;
        combat->zoneNumber = 1;
        combat->areaNumber = 1;
        combat->stageNumber = 1;
        combat->activeLevel = Make("Level");
        return combat;
    }
    // The one analytics-service event of that name: its parameters as name=value texts.
    std::vector<std::string> AnalyticsParameters(const std::string& name) const {
        // Exactly one event of the name may be on record, so a test that sends the same event
        // twice has to clear the recorder in between. The check is an EXPECT because gtest's
        // ASSERT macros need a function returning void; the empty case therefore returns by hand
        // before events[0] is read.
        const auto events = analytics->Named(name);
        EXPECT_EQ(events.size(), 1u) << name;
        std::vector<std::string> out;
        if (events.empty()) return out;
        for (const auto& p : events[0].parameters) {
            // Memory use differs from run to run, so only its presence and integer type are
            // checked. Any other parameter must hold a string, since std::get throws on a
            // different alternative.
            if (p.name == "MemoryUsed") {
                EXPECT_TRUE(std::holds_alternative<std::int64_t>(p.value));
                out.push_back("MemoryUsed");
            } else {
                out.push_back(p.name + "=" + std::get<std::string>(p.value));
            }
        }
        return out;
    }
    // The frame lets the posted event reach the backend's record before it is looked up. Since one
    // body is expected per name, tests that send an event twice read the last entry of EventsNamed
    // instead.
    Json BackendBody(const std::string& name) {
        RunFrames(1);
        const auto bodies = EventsNamed(name);
        EXPECT_EQ(bodies.size(), 1u) << name;
        return bodies.empty() ? Json::object() : bodies[0];
    }
    // Keys come back in iteration order, and the tests compare that order. They rely on Json
    // keeping insertion order: a key-sorting object would put BasePower ahead of Name.
    static std::vector<std::string> Keys(const Json& object) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : object.items()) keys.push_back(key);
        return keys;
    }

    std::shared_ptr<platform::AnalyticsRecorder> analytics = std::make_shared<platform::AnalyticsRecorder>();
};

TEST_F(AnalyticsEventsTest, AnEventWithoutPropertiesStillCarriesTheStandardSet) {
    MakePlayer();
    MakeStage(5);
    // The sensei's presence is what lets the training mode be reported. With a player but no
    // sensei the property reads "Unknown", as a later test checks.
    Make("Gym")->AddComponent<GymSensei>();
    CloudHelper::OnTrainingCompleted();

    const Json body = BackendBody("Training_Completed");
    EXPECT_EQ(Keys(body), (std::vector<std::string>{"Name", "TrainingMode", "MinutesPlayed", "BasePower", "Stage",
                                                    "Equ Bonuses"}));
    EXPECT_EQ(body["Name"], "Kenji");
    EXPECT_EQ(body["TrainingMode"], "BALANCING_1");
    EXPECT_EQ(body["MinutesPlayed"], 0);
    EXPECT_EQ(body["BasePower"], 1250.0);
    EXPECT_EQ(body["Stage"], "MASH CITY ACT II");
    EXPECT_EQ(body["Equ Bonuses"], "Gold: 2.5, Exp: 0.75");
    EXPECT_EQ(AnalyticsParameters("Training_Completed"), (std::vector<std::string>{"MemoryUsed"}));
}

TEST_F(AnalyticsEventsTest, TheStagePropertyNamesTheActOfEachZone) {
    CombatScreen* combat = MakeStage(5);
    // In area 0 of zone 1 the act is the stage number itself, with 0 as the prologue; elsewhere it
    // is the stage number plus one, so stage 11 of zone 2 is ACT XII. Roman numerals end at
    // twelve: stage 12 gives ACT 13, and stage 1233 gives 1,234 with a separator.
    const struct {
        int zone, area, stage;
        const char* name;
    } cases[] = {
        {1, 0, 0, "MASH CITY PROLOGUE"}, {1, 0, 1, "MASH CITY ACT I"},     {1, 1, 0, "MASH CITY ACT I"},
        {2, 0, 11, "MASH CITY ACT XII"}, {2, 0, 12, "MASH CITY ACT 13"},   {6, 0, 1233, "MASH CITY ACT 1,234"},
    };
    for (const auto& c : cases) {
        combat->zoneNumber = c.zone;
        combat->areaNumber = c.area;
        combat->stageNumber = c.stage;
        EXPECT_EQ(CloudHelper::GetStandardAnalyticsData()["Stage"], c.name);
    }
    // Emptying the optional stage while the combat screen still exists must give the same "N/A" as
    // having no combat screen at all.
    combat->stage.reset();
    EXPECT_EQ(CloudHelper::GetStandardAnalyticsData()["Stage"], "N/A");
}

TEST_F(AnalyticsEventsTest, OutsideTheGymTheTrainingModeIsUnknown) {
    MakePlayer();
    CloudHelper::OnRevivance();
    const Json body = BackendBody("Revivance");
    EXPECT_EQ(body["TrainingMode"], "Unknown");
    EXPECT_EQ(body["Stage"], "N/A");
}

TEST_F(AnalyticsEventsTest, TheEventsOwnPropertiesFollowTheStandardOnesAndGoAloneToTheService) {
    MakePlayer();
    CloudHelper::OnLevelUp(3);
    const Json body = BackendBody("Level_Up");
    const auto keys = Keys(body);
    // An ASSERT, because the next lines index positions 6 and 7. The six standard properties fill
    // 0 to 5, so the event's own two follow directly.
    ASSERT_EQ(keys.size(), 8u);
    EXPECT_EQ(keys[6], "LevelsGained");
    EXPECT_EQ(keys[7], "LevelNow");
    EXPECT_EQ(body["LevelsGained"], 3);
    EXPECT_EQ(body["LevelNow"], 12);
    EXPECT_EQ(AnalyticsParameters("Level_Up"), (std::vector<std::string>{"LevelsGained=3", "LevelNow=12", "MemoryUsed"}));
}

TEST_F(AnalyticsEventsTest, ThePlayersDeathNamesWhichEnemyKilledHim) {
    MakePlayer();
    CombatScreen* combat = MakeStage(5);
    combat->currentEnemyIndex = 2;  // the third of five
    CloudHelper::OnPlayerDied();
    EXPECT_EQ(BackendBody("Player_Died")["KilledBy"], "3/5");

    // The enemy index is still 2 here, so "BOSS" shows that a boss as current enemy takes
    // precedence over the count.
    auto* boss = Make("Boss")->AddComponent<Enemy>();
    boss->isBoss = true;
    combat->enemy = boss;
    CloudHelper::OnPlayerDied();
    RunFrames(1);
    EXPECT_EQ(EventsNamed("Player_Died").back()["KilledBy"], "BOSS");
}

TEST_F(AnalyticsEventsTest, AConsumableUsedOutsideCombatHasNoEnemy) {
    MakePlayer();
    Consumable pills;
    pills.type = Consumable::Type::STAMINA_PILLS;
    CloudHelper::OnUsedConsumable(pills);
    // No frame is run first: the recorder has the event as soon as the call returns, unlike the
    // backend copy.
    EXPECT_EQ(AnalyticsParameters("Used_Consumable"),
              (std::vector<std::string>{"ConsumableType=STAMINA_PILLS", "CurrentEnemy=NONE", "MemoryUsed"}));
}

TEST_F(AnalyticsEventsTest, ABoughtItemIsDescribedOnlyWhenItIsInTheInventory) {
    Player* player = MakePlayer();
    Equipment::Data data;
    // This is 2^53 + 1, which a double would round to 9007199254740992. Both copies must therefore
    // carry the id as an integer all the way.
    data.id = 9007199254740993;  // beyond a double's exact integers
    data.quality = Equipment::Quality::ELITE;
    data.flatGold = BigNumber(12.5);
    data.flatExp = 3;
    data.goldCost = BigNumber(1000);
    Equipment* item = Equipment::Create(data);
    item->metadata.name = "Iron Gi";
    player->inventory.push_back(item);

    // No item in the inventory has id 42, so the event still goes out but without any item
    // properties.
    CloudHelper::OnBoughtItemFromShop(42);
    EXPECT_EQ(Keys(BackendBody("Bought_Item")).size(), 6u) << "standard properties only";
    EXPECT_EQ(AnalyticsParameters("Bought_Item"), (std::vector<std::string>{"MemoryUsed"}));

    // Only the recorder is cleared, to satisfy the one-event rule of AnalyticsParameters. The
    // backend keeps both Bought_Item bodies, hence the back() below.
    analytics->events.clear();
    CloudHelper::OnBoughtItemFromShop(data.id);
    RunFrames(1);
    const Json body = EventsNamed("Bought_Item").back();
    EXPECT_EQ(body["ItemId"].get<std::int64_t>(), data.id);
    EXPECT_EQ(body["ItemCost"], 1000.0);
    EXPECT_EQ(AnalyticsParameters("Bought_Item"),
              (std::vector<std::string>{"ItemId=9007199254740993", "ItemName=Iron Gi", "ItemQuality=ELITE",
                                        "ItemGoldBonus=12.5", "ItemExpBonus=3", "ItemCost=1000", "MemoryUsed"}));
}

TEST_F(AnalyticsEventsTest, AFailedBackendEventIsLoggedAndTheServiceCopyStillGoes) {
    backend->AnswerOperation("WritePlayerEvent", ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"));
    CloudHelper::OnSelectIAP("Bag of tokens");
    // The failure has to travel back from the backend before it can be logged, so the test gives
    // it two frames.
    RunFrames(2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "down"));
    EXPECT_EQ(AnalyticsParameters("Selected_IAP"), (std::vector<std::string>{"Selected_IAP=Bag of tokens", "MemoryUsed"}));
}

TEST_F(AnalyticsEventsTest, APropertyNamedLikeAStandardOneSendsNothing) {
    Json clash = Json::object();
    clash["Stage"] = "mine";
    // The clash must be caught before either copy is sent; the checks after the frame cover both
    // ways.
    EXPECT_THROW(CloudHelper::SubmitEvent("Clash", clash), engine::CheckFailure);
    RunFrames(1);
    EXPECT_TRUE(EventsNamed("Clash").empty());
    EXPECT_TRUE(analytics->Named("Clash").empty());
}

TEST_F(AnalyticsEventsTest, TheServiceCopyWritesEveryValueAsText) {
    // One property for each kind of JSON value. The less obvious texts are 0.0 as "0", true as
    // "True", null as an empty text, and an object as compact JSON.
    Json properties = Json::object();
    properties["Text"] = "a";
    properties["Int"] = -7;
    properties["Double"] = 0.1;
    properties["Float"] = 0.0;
    properties["Bool"] = true;
    properties["None"] = nullptr;
    properties["Object"] = Json{{"zoneId", 1}};
    CloudHelper::SubmitEventAnalyticsOnly("Mixed", properties);
    EXPECT_EQ(AnalyticsParameters("Mixed"), (std::vector<std::string>{"Text=a", "Int=-7", "Double=0.1", "Float=0",
                                                                     "Bool=True", "None=", "Object={\"zoneId\":1}",
                                                                     "MemoryUsed"}));
    // Without this frame the check below could pass merely because a backend event had not been
    // posted yet.
    RunFrames(1);
    EXPECT_TRUE(EventsNamed("Mixed").empty()) << "no backend player event";
}

TEST_F(AnalyticsEventsTest, FloatPropertiesKeepTheirShortText) {
    // Widened to a double, 0.1f would print as 0.10000000149011612. The expected "0.1" shows the
    // text is made from the float's own precision.
    CloudHelper::OnExpDenied(12.5, 0.1f);
    EXPECT_EQ(AnalyticsParameters("Exp_Denied"),
              (std::vector<std::string>{"TimeSinceExpFlush=0.1", "UnflushedExp=12.5", "MemoryUsed"}));
}

TEST_F(AnalyticsEventsTest, TheEventOperationsSendTheirNamesAndProperties) {
    MakePlayer();
    auto* boss = Make("Boss")->AddComponent<Enemy>();
    boss->powerLevel = engine::Decimal(5000);
    // Each row holds a call, the event name it must produce and the event's own parameters in
    // order. Names must not repeat in the table, since both lookups expect a single event per name
    // and nothing is cleared between rows.
    const struct {
        std::function<void()> send;
        const char* name;
        std::vector<std::string> parameters;
    } cases[] = {
        {CloudHelper::OnSenseiChitChat, "Sensei_ChitChat", {}},
        {CloudHelper::OnShopKeeperChitChat, "Shopkeeper_ChitChat", {}},
        {[boss] { CloudHelper::OnBossDefeated(boss->powerLevel); }, "Boss_Defeated", {"BossPower=5000"}},
        {CloudHelper::OnUpgradeGym, "Upgrade_Gym", {"Yes=TrainingMode is the new gym ;)"}},
        {CloudHelper::OnCheckedIAPs, "Checked_IAPs", {}},
        {CloudHelper::OnCheckLeaderboard, "Checked_Leaderboard", {}},
        {[] { CloudHelper::OnBoughtConsumableFromShop(Consumable::Type::SOUL_ORB); }, "Bought_Consumable",
         {"ConsumableType=SOUL_ORB"}},
        {CloudHelper::OnCollectedMorvaneTokens, "Collected_Morvane_Tokens", {}},
        {CloudHelper::OnManuallyDockedInHealingChamber, "Manually_Healing", {}},
        {[] { CloudHelper::OnSendChatMsg(5); }, "SendChatMsg", {"ChatMessageLength=5"}},
        {CloudHelper::OnPromptingForReview, "Review_Prompt", {}},
        {CloudHelper::OnRatingGame, "Rating_Game", {}},
        {[] { CloudHelper::OnExpOutOfSync(1, 2); }, "Out_Of_Sync_Exp", {"Expected=1", "Actual=2"}},
        {[] { CloudHelper::OnExpRequiredOutOfSync(3, 4); }, "Out_Of_Sync_ExpRequired", {"Expected=3", "Actual=4"}},
        {[] { CloudHelper::OnGoldOutOfSync(BigNumber(5.5), BigNumber(6)); }, "Out_Of_Sync_Gold",
         {"Expected=5.5", "Actual=6"}},
        {[] { CloudHelper::OnPowerOutOfSync(engine::Decimal(7), engine::Decimal(8)); }, "Out_Of_Sync_Power",
         {"Expected=7", "Actual=8"}},
        {[] { CloudHelper::OnLeaveFeedback("fun"); }, "LeaveFeedback", {"Feedback=fun"}},
    };
    for (const auto& c : cases) {
        c.send();
        auto expected = c.parameters;
        expected.push_back("MemoryUsed");
        EXPECT_EQ(AnalyticsParameters(c.name), expected) << c.name;
        // The backend body has the six standard properties plus the row's own; OnExpOutOfSync,
        // with Expected and Actual, makes eight.
        EXPECT_EQ(Keys(BackendBody(c.name)).size(), 6 + c.parameters.size()) << c.name;
    }
    // Comparing the count before and after catches an event under any name, which a lookup by name
    // would miss.
    const std::size_t sent = analytics->events.size();
    CloudHelper::OnGainExp(10);
    CloudHelper::OnGainGold(BigNumber(10));
    EXPECT_EQ(analytics->events.size(), sent) << "the gain reports send nothing";
}

}  // namespace
