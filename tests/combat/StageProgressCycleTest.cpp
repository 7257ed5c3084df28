// The kill rewards and the cycle that reports a stage's progress: the gold invariant over calls in
// flight, failures and replies; when a report is due; the actions after a sync; the drop rules.
#include <gtest/gtest.h>

#include "combat/Collectable.h"
#include "combat/CombatPrefabs.h"
#include "combat/CombatScreen.h"
#include "combat/CombatTemplates.h"
#include "engine/AssetCatalog.h"
#include "engine/Time.h"
#include "items/Equipment.h"
#include "shell/Prefabs.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "server/CloudHelper.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/ServerRecordFixtures.h"
#include "tests/support/TestFighterWorld.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;

// Drives CombatScreen's reports against a scripted backend. Gold moves from unsynchronisedGold to
// synchronisingGold when a report leaves, and the player's balance has to be the server's total
// plus both. Tests script the answer first, then make kills, then run frames until the report goes
// out and its reply is handled.
class StageProgressCycleTest : public testsupport::CloudTest {
protected:
    StageProgressCycleTest() {
        CombatTemplates::Register();
        engine::Object* prefabs = Make("Prefabs");
        prefabs->AddComponent<CombatPrefabs>();
        auto* registry = prefabs->AddComponent<Prefabs>();
        // The drops are made from these templates, and they can only be loaded by path once
        // CombatTemplates::Register has run.
        registry->surpriseBox = engine::AssetCatalog::LoadTemplate(CombatTemplates::SURPRISE_BOX_PATH);
        registry->collectibleDrop = engine::AssetCatalog::LoadTemplate(CombatTemplates::COLLECTIBLE_BOX_PATH);
        registry->unrealisedWisdomDrop = engine::AssetCatalog::LoadTemplate(CombatTemplates::WISDOM_DROP_PATH);
        registry->morvaneTokenDrop = engine::AssetCatalog::LoadTemplate(CombatTemplates::TOKEN_DROP_PATH);
        player = Make("Player")->AddComponent<Player>();
        combat = Make("Combat")->AddComponent<CombatScreen>();
        alert = MakeAlert<AlertMessage>();
        RunFrames(1);
        combat->zoneNumber = 2;
        // The wait between reports is measured from this time, so setting it to now gives each
        // test the full five seconds before gold alone makes a report due.
        combat->lastStageProgressCallTime = engine::Time::realtimeSinceStartup();
        // Every expected balance below is counted from these 5000. Level 7 is above the level 2
        // that an equipment drop needs.
        player->gold = BigNumber(5000);
        player->level = 7;
    }

    // A dead enemy worth that much gold, current on the screen.
    Enemy* Kill(double goldLevel, bool isBoss = false) {
        Enemy* enemy = Make("Enemy")->AddComponent<Enemy>();
        enemy->gold = BigNumber(goldLevel);
        enemy->goldMultiplier = BigNumber(1);
        enemy->isBoss = isBoss;
        enemy->isDead = true;
        // SpawnLoot takes no argument and pays for the screen's current enemy, so he must be set,
        // with his gold and his death, before the call.
        combat->enemy = engine::Ref<Enemy>(enemy);
        combat->SpawnLoot();
        return enemy;
    }
    // What a kill of that gold level drops for this player (his gold bonuses included).
    static double Drop(double goldLevel, bool isBoss = false) {
        // Uses the same multiplier of 1 that Kill gives its enemies, so the amount asked for here
        // equals the amount that kill pays.
        return static_cast<double>(CombatScreen::CalculateGoldDropBasedOnGoldLevel(BigNumber(goldLevel), BigNumber(1), isBoss));
    }
    static Json ReplyWithGold(double gold) {
        Json player = testsupport::PlayerJson();
        // Starts from a full player record and changes only the gold, so the reply can be read
        // like any other.
        player["gold"] = gold;
        return {{"playerData", player}};
    }
    std::size_t Reports() const {
        std::size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise, which leaves calls to other server
        // functions out of the count.
        for (const auto& call : backend->functionCalls()) n += call.request.functionName == "StageProgress";
        return n;
    }
    const Json& LastReport() const {
        // Searches from the newest call back, so after a retry this is the retry's content and not
        // the first attempt's.
        for (auto it = backend->functionCalls().rbegin(); it != backend->functionCalls().rend(); ++it) {
            if (it->request.functionName == "StageProgress") return *it->request.functionParameter;
        }
        // With no report sent, the throw fails the test at the place that asked, where there would
        // be nothing to refer to.
        throw std::runtime_error("no report");
    }

    testsupport::TestFighterWorld world;
    Player* player = nullptr;
    CombatScreen* combat = nullptr;
    AlertMessage* alert = nullptr;
};

TEST_F(StageProgressCycleTest, TheBalanceIsTheServersPlusWhatItHasNotConfirmed) {
    const double first = Drop(100), second = Drop(50);
    // The reply is held for one second, which leaves room for the second kill to land while the
    // first report is still in flight. It confirms 5000 and the first drop only.
    backend->Answer("StageProgress", ScriptedBackend::Reply(ReplyWithGold(5000 + first)).After(1));
    Kill(100);
    EXPECT_EQ(player->gold, BigNumber(5000 + first)) << "a kill shows at once";
    EXPECT_EQ(player->uncollectedGold, BigNumber(first));
    // Makes the report due now instead of after the five-second wait.
    combat->syncGoldImmediately = true;
    RunFrames(2);
    ASSERT_EQ(Reports(), 1u);
    EXPECT_EQ(LastReport()["goldGained"], first);
    EXPECT_EQ(combat->synchronisingGold, BigNumber(first));
    Kill(50);  // while the report is in flight
    EXPECT_EQ(player->gold, BigNumber(5000 + first + second));
    RunSeconds(1.5);
    EXPECT_FALSE(combat->isWaitingForStageProgressCall);
    EXPECT_EQ(player->gold, BigNumber(5000 + first + second)) << "the server's total and the kill not yet sent";
    // The second kill came after the report was put together, so the reply must leave it waiting.
    // If the server's total simply replaced the balance, that gold would vanish from the player's
    // view until the next report.
    EXPECT_EQ(combat->unsynchronisedGold, BigNumber(second));
    EXPECT_EQ(combat->synchronisingGold, BigNumber(0));
}

TEST_F(StageProgressCycleTest, AFailedReportPutsItsGoldBackKeepsTheAdvanceAndSendsAgainAfterTryAgain) {
    const double gold = Drop(100);
    // A 503 says nothing about the report itself, so the same content may be sent again. That is
    // why the gold is kept here, unlike after a refusal.
    backend->Answer("StageProgress", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    Kill(100);
    combat->AdvanceStage();
    RunFrames(3);
    ASSERT_EQ(Reports(), 1u);
    ASSERT_TRUE(alert->IsOpen());
    EXPECT_EQ(alert->message->text, CombatScreen::SYNC_ERROR_MESSAGE);
    EXPECT_EQ(alert->buttonLabel->text, CombatScreen::SYNC_ERROR_BUTTON);
    RunFrames(5);
    EXPECT_EQ(Reports(), 1u) << "nothing goes while the alert is open";
    // The call still counts as pending while the alert is open. That holds back further reports
    // until the player closes it.
    EXPECT_TRUE(combat->isWaitingForStageProgressCall);
    EXPECT_EQ(player->gold, BigNumber(5000 + gold));

    Json reply = ReplyWithGold(5000 + gold);
    // A report that asks for the advance is answered with the next stage and where it lies; the
    // stage number 3 expected below comes from idealNextStageId.
    reply["advanceStageResults"] = {{"nextStage", testsupport::StageJson()}, {"storyState", 2},
                                    {"idealNextZoneId", 2}, {"idealNextAreaId", 1}, {"idealNextStageId", 3},
                                    {"adjustedGearGoldBonusForStage", 0.0}, {"goldAdRewardAmount", 1.0},
                                    {"bonusData", testsupport::RelicBonusJson()}};
    // The new answer is scripted before the alert closes, because closing it is what lets the
    // report go again.
    backend->Answer("StageProgress", ScriptedBackend::Reply(reply));
    alert->Close();
    // Closing puts the gold of the failed call back among the unsent gold, so the second report
    // carries the full amount once more.
    EXPECT_EQ(combat->unsynchronisedGold, BigNumber(gold));
    EXPECT_TRUE(combat->waitingToAdvance);
    RunFrames(3);
    ASSERT_EQ(Reports(), 2u);
    EXPECT_EQ(LastReport()["goldGained"], gold);
    EXPECT_EQ(LastReport()["advanceToNextStage"], true);
    RunFrames(3);
    EXPECT_FALSE(combat->waitingToAdvance);
    EXPECT_EQ(combat->stageNumber, 3);
    EXPECT_TRUE(combat->stage.has_value());
    EXPECT_EQ(player->gold, BigNumber(5000 + gold)) << "counted once";
}

// A report the server refused would be refused again: its gold is dropped, the player's gold
// follows the server's, and what else it carried goes again without it.
TEST_F(StageProgressCycleTest, ARefusedReportIsDroppedAndTheGoldFollowsTheServers) {
    const double gold = Drop(100);
    // The server's function ran and said no, which is handled differently from a failed
    // connection: no alert, the gold given up, the advance kept.
    backend->Answer("StageProgress", ScriptedBackend::ScriptFailure("goldGained is more than the kills reported can give"));
    Kill(100);
    combat->AdvanceStage();
    RunFrames(3);
    ASSERT_EQ(Reports(), 1u);
    EXPECT_FALSE(alert->IsOpen()) << "trying the same again would not help";
    // The kill had raised the balance at once, so dropping the gold has to take it back off again.
    EXPECT_EQ(player->gold, BigNumber(5000)) << "the server's gold";
    EXPECT_EQ(combat->unsynchronisedGold, BigNumber(0));
    EXPECT_EQ(combat->synchronisingGold, BigNumber(0));
    EXPECT_TRUE(combat->waitingToAdvance);

    // The advance goes again at once, without the refused gold, and a later kill's gold with it.
    Json reply = ReplyWithGold(5000);
    reply["advanceStageResults"] = {{"nextStage", testsupport::StageJson()}, {"storyState", 2},
                                    {"idealNextZoneId", 2}, {"idealNextAreaId", 1}, {"idealNextStageId", 3},
                                    {"adjustedGearGoldBonusForStage", 0.0}, {"goldAdRewardAmount", 1.0},
                                    {"bonusData", testsupport::RelicBonusJson()}};
    backend->Answer("StageProgress", ScriptedBackend::Reply(reply));
    RunFrames(3);
    ASSERT_EQ(Reports(), 2u);
    // The repeated report carries the advance with no gold at all, so whatever caused the refusal
    // is not sent twice.
    EXPECT_EQ(LastReport()["goldGained"], 0.0);
    EXPECT_EQ(LastReport()["advanceToNextStage"], true);
    RunFrames(3);
    EXPECT_FALSE(combat->waitingToAdvance);
    EXPECT_EQ(player->gold, BigNumber(5000));
    // Guards the test itself: with a drop of 0 the checks that the gold was given up would pass
    // without proving anything.
    EXPECT_NE(gold, 0);

    // Refused for itself (nothing to drop), the advance waits for the player's "Try again".
    backend->Answer("StageProgress", ScriptedBackend::ScriptFailure("the stage's boss is not beaten yet"));
    combat->AdvanceStage();
    RunFrames(3);
    ASSERT_EQ(Reports(), 3u);
    EXPECT_TRUE(alert->IsOpen());
    RunFrames(5);
    EXPECT_EQ(Reports(), 3u);
    EXPECT_TRUE(combat->waitingToAdvance);
}

// A sucker punch's coins fall at once, but the server hears of them with the kill they belong to
// (platform/StageReport.h); an enemy never beaten leaves them unclaimed.
TEST_F(StageProgressCycleTest, ASuckerPunchsBonusGoesWithTheKillOfItsEnemy) {
    // Like Kill, but the enemy is left alive and no loot falls, so a punch can land on him first.
    auto fight = [&](double goldLevel) {
        Enemy* enemy = Make("Enemy")->AddComponent<Enemy>();
        enemy->gold = BigNumber(goldLevel);
        enemy->goldMultiplier = BigNumber(1);
        combat->enemy = engine::Ref<Enemy>(enemy);
        return enemy;
    };
    const double drop = Drop(100);
    Enemy* enemy = fight(100);
    combat->EnemySuckerPunched();
    // The bonus is read off as the rise over the starting 5000, since the kill has not paid
    // anything yet.
    const double bonus = static_cast<double>(player->gold) - 5000;
    EXPECT_GT(bonus, drop) << "the coins show at once";
    backend->Answer("StageProgress", ScriptedBackend::Reply(ReplyWithGold(5000 + drop + bonus)));
    // The punch's coins are in the balance but not in the unsent gold. Six seconds, longer than
    // the usual wait, therefore bring no report.
    EXPECT_EQ(combat->unsynchronisedGold, BigNumber(0));
    RunSeconds(6);
    EXPECT_EQ(Reports(), 0u) << "nothing goes before the kill";
    enemy->isDead = true;
    combat->SpawnLoot();
    combat->syncGoldImmediately = true;
    RunFrames(3);
    ASSERT_EQ(Reports(), 1u);
    // The kill's drop and the held bonus arrive as one sum in a single report.
    EXPECT_DOUBLE_EQ(LastReport()["goldGained"].get<double>(), drop + bonus);
    RunFrames(3);
    EXPECT_EQ(player->gold, BigNumber(5000 + drop + bonus));

    // Punched, then the stage is left before he falls: his bonus goes with him.
    const BigNumber before = player->gold;
    fight(100);
    combat->EnemySuckerPunched();
    EXPECT_GT(player->gold, before);
    // Leaving the level with the enemy still standing takes his bonus off the balance again, and
    // nothing is left waiting for the server.
    combat->CleanUpLevel();
    EXPECT_EQ(player->gold, before);
    EXPECT_EQ(combat->GoldAwaitingServer(), BigNumber(0));
}

TEST_F(StageProgressCycleTest, GoldWaitsForFiveSecondsUnlessSomethingIsDueAtOnce) {
    backend->Answer("StageProgress", ScriptedBackend::Reply(ReplyWithGold(5100)));
    Kill(100);
    // After 4.5 seconds the wait is not yet over; one more second makes 5.5, past the limit of
    // five, and the report goes.
    RunSeconds(4.5);
    EXPECT_EQ(Reports(), 0u);
    RunSeconds(1);
    EXPECT_EQ(Reports(), 1u);
    RunFrames(3);
    // An equipment drop goes at the next frame, however soon after the last report.
    Kill(20);
    // Equipment waiting for the server makes a report due without syncGoldImmediately. The reply
    // then clears it, so the same piece is not claimed again.
    combat->unsynchronisedEquipment = engine::Ref<Equipment>(Equipment::Create(Equipment::Type::PYJAMA_SHIRT));
    RunFrames(2);
    EXPECT_EQ(Reports(), 2u);
    EXPECT_EQ(LastReport()["collectNextDrop"], true);
    RunFrames(3);
    EXPECT_FALSE(combat->unsynchronisedEquipment);
}

TEST_F(StageProgressCycleTest, ActionsAfterTheSyncWaitForASuccessWithNothingLeftDue) {
    backend->Answer("StageProgress", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    int ran = 0;
    // With no gold waiting there is nothing to sync, so the action runs inside this call. After
    // the kill the same request is put in the queue instead.
    combat->DoAfterGoldSync(true, [&] { ++ran; });
    EXPECT_EQ(ran, 1) << "no gold waits: at once";
    Kill(10);
    combat->DoAfterGoldSync(true, [&] { ++ran; });
    EXPECT_EQ(ran, 1);
    // The report leaves within three frames, well short of five seconds, although the test never
    // set the immediate flag: the request made with true brought it forward.
    RunFrames(3);
    ASSERT_TRUE(alert->IsOpen());
    EXPECT_EQ(ran, 1) << "kept across the failure";
    backend->Answer("StageProgress", ScriptedBackend::Reply(ReplyWithGold(5010)));
    alert->Close();
    combat->syncGoldImmediately = true;
    RunFrames(4);
    // The queued action ran exactly once, after the successful report, and left the queue empty.
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(combat->doAfterNextSync.empty());
}

TEST_F(StageProgressCycleTest, AnAnnouncedDropWaitsForNoBoxAndLevelTwoAndNeverDropsTwice) {
    EquipmentData drop;
    drop.id = 77;
    drop.type = Equipment::Type::PYJAMA_SHIRT;
    // The announced drop is shared static state. A kill takes it only when the player's level
    // allows and no box is lying, and otherwise leaves it for a later kill.
    CloudHelper::nextDrop = drop;
    player->level = 1;
    Kill(10);
    EXPECT_FALSE(SurpriseBox::boxExists) << "below level 2";
    EXPECT_TRUE(CloudHelper::nextDrop.has_value());
    player->level = 2;
    Kill(10);
    EXPECT_TRUE(SurpriseBox::boxExists);
    EXPECT_FALSE(CloudHelper::nextDrop.has_value());
    EXPECT_TRUE(combat->unsynchronisedEquipment);
    // The player and the screen must hold the very same piece, one to collect it and the other to
    // report it, so the pointers are compared.
    EXPECT_EQ(player->uncollectedEquipment.get(), combat->unsynchronisedEquipment.get());
    CloudHelper::nextDrop = drop;
    Kill(10);
    EXPECT_TRUE(CloudHelper::nextDrop.has_value()) << "a box lies: the drop waits";
    for (SurpriseBox* box : scene.FindComponents<SurpriseBox>()) scene.Destroy(&box->object());
    // The box is gone only after a frame has run, and boxExists is cleared with it.
    RunFrames(1);
    EXPECT_FALSE(SurpriseBox::boxExists);
    // The way is free again, but the drop still has the id 77 that fell before. It is used up
    // without a box, so a repeated announcement cannot give the piece twice.
    Kill(10);
    EXPECT_FALSE(CloudHelper::nextDrop.has_value()) << "the id dropped last is discarded";
    EXPECT_FALSE(SurpriseBox::boxExists);
}

TEST_F(StageProgressCycleTest, OnThePatrolKillsDropNoGoldButABossStillDropsItsWisdomAndCollectible) {
    combat->zoneNumber = 6;
    CombatScreen::Stage stage;
    stage.unrealisedWisdomDrop = 4;
    combat->stage = stage;
    player->collections->nextDropId = 103;
    player->collections->nextDropIndex = 2;
    // The kill is worth gold level 100, so the unchanged balance below comes from the patrol's
    // rule and not from an enemy without gold.
    Kill(100, true);
    RunFrames(1);
    EXPECT_EQ(player->gold, BigNumber(5000));
    EXPECT_EQ(combat->unsynchronisedGold, BigNumber(0));
    EXPECT_TRUE(scene.FindComponents<Coin>().empty());
    EXPECT_DOUBLE_EQ(player->uncollectedUnrealisedWisdom, 4);
    EXPECT_FALSE(scene.FindComponents<UnrealisedWisdomDrop>().empty());
    ASSERT_EQ(scene.FindComponents<CollectibleItemDrop>().size(), 1u);
    EXPECT_EQ(scene.FindComponents<CollectibleItemDrop>()[0]->collectibleIndex, 2);
    // Once dropped, the next id goes to -1, so a following kill does not drop the same collectible
    // again.
    EXPECT_EQ(player->collections->nextDropId, -1);
}

}  // namespace
