// The player's equipment against the server: the reconciliation of the live inventory with a
// player record, the inventory sync and its retries, the slot purchase, the item upgrade and the
// developer message that rides on the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "items/Equipment.h"
#include "combat/CombatScreen.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "items/InventoryCalls.h"
#include "progression/AchievementHelper.h"
#include "server/CloudHelper.h"
#include "server/PlayerRecords.h"
#include "kit/AlertMessage.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;
using testsupport::Wire;

// A player whose body counts its rebuilds, one per piece put on or taken off.
class CountingPlayer : public Player {
public:
    int bodyRebuilds = 0;
    // Does not call the base version, so a rebuild is counted and nothing else happens.
    void UpdateAnimators() override { ++bodyRebuilds; }
};

// Shared ground for the equipment tests: a live player set up by Own, a server record built from
// ids by ItemsJson, and InventoryIds and WornIds to read the outcome back as plain lists. Order
// matters in these lists, since comparing them also checks the order of the items.
class InventoryTest : public testsupport::CloudTest {
protected:
    InventoryTest() {
        player = Make("Player")->AddComponent<CountingPlayer>();
        achievements = Make("Achievements")->AddComponent<AchievementHelper>();
        alert = MakeAlert<AlertMessage>();
        RunFrames(1);
    }
    ~InventoryTest() override { engine::Time::SetTimeScale(1); }

    static Equipment::Data Item(std::int64_t id, int tier = 1) {
        Equipment::Data data;
        data.id = id;
        data.tier = tier;
        return data;
    }
    // The live copy: these items owned, those worn, in this order.
    void Own(const std::vector<std::int64_t>& ids, const std::vector<std::int64_t>& worn) {
        for (std::int64_t id : ids) player->inventory.emplace_back(Equipment::Create(Item(id)));
        // Each worn id must be among the owned ones, since the piece found is used without a
        // check. With a repeated id the first piece is the one put on.
        for (std::int64_t id : worn) {
            auto it = std::find_if(player->inventory.begin(), player->inventory.end(),
                                   [id](const engine::Ref<Equipment>& piece) { return piece->data.id == id; });
            player->EquipItem(it->get());
        }
        // Dressing the player here went through the same counter; from zero, it shows the
        // reconciliation's work alone.
        player->bodyRebuilds = 0;
    }
    std::vector<std::int64_t> InventoryIds() const {
        std::vector<std::int64_t> ids;
        // A reference whose piece has been destroyed reads as -1, so it shows up as a difference
        // in the comparison.
        for (const auto& piece : player->inventory) ids.push_back(piece ? piece->data.id : -1);
        return ids;
    }
    std::vector<std::int64_t> WornIds() const {
        std::vector<std::int64_t> ids;
        for (const auto& piece : player->equipped) ids.push_back(piece ? piece->data.id : -1);
        return ids;
    }
    static Json ItemsJson(const std::vector<std::int64_t>& ids) {
        Json items = Json::array();
        for (std::int64_t id : ids) items.push_back(testsupport::EquipmentJson(id));
        return items;
    }
    // A complete reply. The three bonuses have different values, so one stored in another's place
    // would be noticed.
    static Json SyncReply(const Json& playerRecord) {
        return Wire({{"player", playerRecord},
                     {"flatExpBonus", 2.5},
                     {"flatGoldBonus", 4.0},
                     {"adjustedGearGoldBonusForStage", 6.0}});
    }
    const Json& Params(std::size_t call) const { return *backend->functionCalls().at(call).request.functionParameter; }
    // Empty while the alert is closed, so text left over from an earlier alert is not taken for a
    // new one.
    std::string Shown() const { return alert->IsOpen() ? alert->message->text : ""; }

    CountingPlayer* player = nullptr;
    AchievementHelper* achievements = nullptr;
    AlertMessage* alert = nullptr;
};

// ----- the reconciliation -----

struct ReconcileCase {
    const char* name;
    // The live lists are the state before, the server lists what the record says; inventory and
    // worn below are the state expected after.
    std::vector<std::int64_t> liveIds, liveWorn, serverIds, serverWorn;
    int slots;
    std::vector<std::int64_t> inventory, worn;
    int bodyRebuilds;         // pieces put on and taken off
    const char* logFragment;  // an error line expected, or empty
};

// Rebuilds count single pieces: going from worn 1, 2 to worn 2, 1 takes two off and puts two on,
// which makes 4, while an identical list makes 0. New items go behind the kept ones: live 1 with
// server 3, 1, 2 gives 1, 3, 2.
const ReconcileCase RECONCILE_CASES[] = {
    {"the same items and worn list re-dress nobody", {1, 2, 3}, {1, 2}, {1, 2, 3}, {1, 2}, 5, {1, 2, 3}, {1, 2}, 0, ""},
    {"the same worn ids in another order re-dress in the server's order", {1, 2}, {1, 2}, {1, 2}, {2, 1}, 5, {1, 2},
     {2, 1}, 4, ""},
    {"a worn item the server no longer has comes off and goes", {1, 2}, {1}, {2}, {}, 5, {2}, {}, 1, ""},
    {"a worn id missing from the server inventory leaves its slot empty", {1, 2}, {}, {1, 2}, {1, 7}, 5, {1, 2}, {1}, 1,
     "Inventory does not contain id 7"},
    {"worn ids beyond the slots are not put on", {1, 2, 3}, {}, {1, 2, 3}, {1, 2, 3}, 2, {1, 2, 3}, {1, 2}, 3, ""},
    {"new items are appended in the server's order", {1}, {}, {3, 1, 2}, {}, 5, {1, 3, 2}, {}, 0, ""},
    {"a repeated server id keeps its first record", {}, {}, {4, 4}, {}, 5, {4}, {}, 0,
     "duplicate item ID in server response for item ID 4"},
    {"a repeated live id stays and is left alone", {5, 5}, {}, {5}, {}, 5, {5, 5}, {}, 0,
     "duplicate item ID in player's existing inventory for item ID 5"},
    {"a worn id listed twice is put on once", {1}, {}, {1}, {1, 1}, 5, {1}, {1}, 1, "twice"},
};

TEST_F(InventoryTest, TheLiveCopyComesToMatchTheServersRecord) {
    for (const ReconcileCase& c : RECONCILE_CASES) {
        SCOPED_TRACE(c.name);
        // The cases share one scene. The pieces are destroyed while the inventory still refers to
        // them, then the lists are emptied, and a frame passes before the next case is built. The
        // log is cleared too, as cases without a fragment expect no error at all.
        for (auto& piece : player->inventory) scene.Destroy(&piece->object());
        player->inventory.clear();
        player->equipped.clear();
        RunFrames(1);
        log.Clear();
        player->maxEquipped = c.slots;
        Own(c.liveIds, c.liveWorn);
        // Copies of the references, not of the pieces: they still tell whether a piece lives after
        // the inventory has dropped it.
        const std::vector<engine::Ref<Equipment>> before = player->inventory;

        const server::ServerPlayerData spd = server::JsonToPlayerData(testsupport::PlayerJson(
            ItemsJson(c.serverIds), Json(c.serverWorn)));
        InventoryCalls::SynchroniseInventory(spd);
        // Lets a frame pass after the reconciliation before the references are tested.
        RunFrames(1);

        EXPECT_EQ(InventoryIds(), c.inventory);
        EXPECT_EQ(WornIds(), c.worn);
        EXPECT_EQ(player->bodyRebuilds, c.bodyRebuilds);
        if (*c.logFragment) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, c.logFragment));
        } else {
            EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
        }
        // Pieces the server kept are the same pieces; the others are gone from the scene.
        for (const engine::Ref<Equipment>& piece : before) {
            // A destroyed piece reads as -1, which is in no server list, and passes as gone. What
            // fails is a piece still alive although the server no longer lists its id.
            const bool kept = std::count(c.serverIds.begin(), c.serverIds.end(), piece ? piece->data.id : -1) > 0;
            if (!kept) {
                EXPECT_FALSE(piece) << "a vanished piece is destroyed";
            }
        }
        EXPECT_EQ(player->maxEquipped, c.slots) << "the slot count is not the reconciliation's";
        // What the player owns but does not wear is not drawn in the world.
        for (const engine::Ref<Equipment>& piece : player->inventory) {
            if (!player->IsEquipped(piece.get())) {
                EXPECT_FALSE(piece->object().activeInHierarchy()) << "unworn piece " << piece->data.id;
            }
        }
    }
}

TEST_F(InventoryTest, KeptPiecesTakeTheServersRecordAndTheConsumablesAreReplaced) {
    Own({1}, {1});
    Json items = ItemsJson({1});
    items[0]["tier"] = 9;
    Json record = testsupport::PlayerJson(items, Json::array({1}));
    record["gold"] = 123.0;
    // Differs from the record's 123, so a reconciliation that touched the gold would be seen.
    player->gold = 5;
    // A piece shown elsewhere from the same record (a square, a preview) sees the new record too.
    Equipment* shown = Equipment::Create(player->inventory.at(0)->Record());
    InventoryCalls::SynchroniseInventory(server::JsonToPlayerData(Wire(record)));
    EXPECT_EQ(player->inventory.at(0)->data.tier, 9);
    // This piece was never in the inventory and changes all the same, so the new values have to be
    // written into the shared record. Giving the owned piece a fresh record would leave this one
    // at the old tier.
    EXPECT_EQ(shown->data.tier, 9);
    EXPECT_EQ(shown->data.quality, Equipment::Quality::ELITE);
    EXPECT_EQ(player->inventory.at(0)->data.quality, Equipment::Quality::ELITE);
    ASSERT_EQ(player->consumables.size(), 1u);
    EXPECT_EQ(player->consumables[0].type, Consumable::Type::SOUL_ORB);
    EXPECT_EQ(player->gold, BigNumber(5)) << "gold is the caller's to set";
}

// ----- the inventory sync -----

TEST_F(InventoryTest, ASyncSendsTheWornAndSoldIdsAndAppliesTheReply) {
    auto* combat = Make("Combat")->AddComponent<CombatScreen>();
    RunFrames(1);
    // A stage report carrying 10 gold is in flight.
    combat->isWaitingForStageProgressCall = true;
    // Gold that the server's figure does not include yet. The record says 5000, so the player must
    // end at 5010; taking 5000 as it stands would lose the 10.
    combat->synchronisingGold = 10;
    // Worn in the order 2, 1, the reverse of the inventory, to show that the request lists ids in
    // the order they are worn.
    Own({1, 2}, {2, 1});
    backend->Answer("SynchroniseInventory",
                    ScriptedBackend::Reply(SyncReply(testsupport::PlayerJson(ItemsJson({1, 3}), Json::array({3})))));
    int thens = 0;
    // Item 9 is not owned. The list is sent as given, and both ids count as sold afterwards.
    InventoryCalls::SynchroniseInventory({2, 9}, [&] { ++thens; });
    RunFrames(3);

    ASSERT_EQ(backend->functionCalls().size(), 1u);
    EXPECT_EQ(platform::JsonText(Params(0)), R"({"equippedIds":[2,1],"soldIds":[2,9]})");
    EXPECT_EQ(thens, 1);
    EXPECT_EQ(player->gold, BigNumber(5010.0)) << "the server's gold plus what combat has not sent";
    EXPECT_EQ(player->expFlatBonus, 2.5);
    EXPECT_EQ(player->goldFlatBonus, BigNumber(4.0));
    EXPECT_EQ(CloudHelper::adjustedGearGoldBonusForStage, BigNumber(6.0));
    EXPECT_EQ(InventoryIds(), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(WornIds(), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(achievements->itemsSold, 2) << "sales count once the server confirmed them";

    // The worn ids now come from the reply just applied, hence 3. With nothing sold the request
    // still carries an empty list, and the sales count stays at 2.
    InventoryCalls::SynchroniseInventory({}, {});
    RunFrames(3);
    EXPECT_EQ(platform::JsonText(Params(1)), R"({"equippedIds":[3],"soldIds":[]})");
    EXPECT_EQ(achievements->itemsSold, 2);
}

TEST_F(InventoryTest, AReplyMissingAKeyChangesNothingOnThePlayer) {
    Own({1, 2}, {1});
    player->gold = 77;
    // Three ways to be incomplete: a bonus missing beside the record, a key missing inside the
    // record, and no record at all. Each of the first two would bring item 5 if its readable part
    // were applied.
    Json noBonus = SyncReply(testsupport::PlayerJson(ItemsJson({5}), Json::array({5})));
    noBonus.erase("flatGoldBonus");
    Json badRecord = SyncReply(testsupport::PlayerJson(ItemsJson({5}), Json::array({5})));
    badRecord["player"].erase("warnings");
    for (const Json& reply : {noBonus, badRecord, Json(Wire({{"flatExpBonus", 1.0}}))}) {
        backend->Answer("SynchroniseInventory", ScriptedBackend::Reply(reply));
        bool ran = false;
        InventoryCalls::SynchroniseInventory({}, [&] { ran = true; }, 0);
        RunFrames(3);
        EXPECT_FALSE(ran);
        EXPECT_EQ(player->gold, BigNumber(77));
        EXPECT_EQ(player->expFlatBonus, 0);
        EXPECT_EQ(InventoryIds(), (std::vector<std::int64_t>{1, 2}));
        EXPECT_EQ(WornIds(), (std::vector<std::int64_t>{1}));
        // Closed so that an alert from one reply is not still standing when the next is tried.
        alert->Close();
    }
}

TEST_F(InventoryTest, AFailingSyncIsTriedFourTimesHalfASecondApartThenAlertsOnce) {
    Own({1, 2}, {1});
    backend->Answer("SynchroniseInventory", ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"));
    int thens = 0;
    InventoryCalls::SynchroniseInventory({2}, [&] { ++thens; });
    // By now the first attempt has gone out with item 1 alone. Item 2 is put on before the second
    // attempt, which therefore lists both.
    RunFrames(2);
    // Worn ids are taken afresh for each attempt.
    player->EquipItem(player->inventory[1].get());
    // Three gaps of half a second take 1.5 seconds; the rest would show a fifth attempt.
    RunSeconds(3);

    // A reference to the backend's own list, so the size checked after the alert is closed
    // includes calls made since.
    const auto& calls = backend->functionCalls();
    ASSERT_EQ(calls.size(), 4u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(Params(i).at("soldIds"), Json::array({2})) << "attempt " << i;
        if (i > 0) {
            // The tiny allowance absorbs rounding in the times, and the upper limit leaves room
            // for the frame on which a retry falls.
            EXPECT_GE(calls[i].realTime - calls[i - 1].realTime, 0.5 - 1e-6);
            EXPECT_LT(calls[i].realTime - calls[i - 1].realTime, 0.6);
        }
    }
    EXPECT_EQ(Params(0).at("equippedIds"), Json::array({1}));
    EXPECT_EQ(Params(1).at("equippedIds"), Json::array({1, 2}));
    EXPECT_EQ(Shown(), "Unable to synchronise inventory. Please check your Internet connectivity.");
    // The ordinary label, because closing this alert does not start another series: the count of
    // calls stays at 4 below.
    EXPECT_EQ(alert->buttonLabel->text, AlertMessage::DEFAULT_BUTTON_LABEL);
    alert->Close();
    RunSeconds(3);
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_FALSE(alert->IsOpen()) << "one alert";
    EXPECT_EQ(thens, 0);
    EXPECT_EQ(achievements->itemsSold, 0);
}

// The failed attempt must leave no trace: one sale is counted and not two, the callback runs once,
// and no alert appears, as that comes after the last attempt fails.
TEST_F(InventoryTest, ASyncThatSucceedsOnARetryRunsThenOnce) {
    backend->Answer("SynchroniseInventory", ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"));
    backend->Answer("SynchroniseInventory", ScriptedBackend::Reply(SyncReply(testsupport::PlayerJson())));
    int thens = 0;
    InventoryCalls::SynchroniseInventory({4}, [&] { ++thens; });
    RunSeconds(2);
    EXPECT_EQ(backend->functionCalls().size(), 2u);
    EXPECT_EQ(thens, 1);
    EXPECT_EQ(achievements->itemsSold, 1);
    EXPECT_FALSE(alert->IsOpen());
}

// ----- slots and upgrades -----

TEST_F(InventoryTest, ARefusedSlotPurchaseStillTakesGoldAndSlotsFromTheRecord) {
    // Gold and slots start away from the record's 300 and 3, so both have to be taken from it
    // although the purchase was refused.
    player->gold = 1;
    player->maxEquipped = 2;
    Json record = testsupport::PlayerJson();
    record["gold"] = 300.0;
    record["maxEquipped"] = 3;
    backend->Answer("BuyEquipmentSlotUpgrade",
                    ScriptedBackend::Reply(Wire({{"success", false}, {"playerData", record}})));
    std::optional<bool> success;
    bool failed = false;
    InventoryCalls::BuyEquipmentSlotUpgrade([&](bool s) { success = s; }, [&] { failed = true; });
    RunFrames(3);
    ASSERT_TRUE(success.has_value());
    EXPECT_FALSE(*success);
    EXPECT_FALSE(failed);
    EXPECT_EQ(player->gold, BigNumber(300.0));
    EXPECT_EQ(player->maxEquipped, 3);
    EXPECT_FALSE(backend->functionCalls().at(0).request.functionParameter.has_value()) << "sent without parameters";

    // Says success but has no playerData, so it does not read: the failure handler runs, the
    // success callback does not, and the gold keeps its 300.
    backend->Answer("BuyEquipmentSlotUpgrade", ScriptedBackend::Reply(Wire({{"success", true}})));
    // Emptied, since the value left by the first purchase would look like a second callback.
    success.reset();
    InventoryCalls::BuyEquipmentSlotUpgrade([&](bool s) { success = s; }, [&] { failed = true; });
    RunFrames(3);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(success.has_value());
    EXPECT_EQ(player->gold, BigNumber(300.0));
}

TEST_F(InventoryTest, AnUpgradeHandsBackTheItemsNewRecordAndChangesNothingElse) {
    Own({11}, {});
    // The upgraded item stands second in the reply, so it has to be found by its id and not by its
    // place.
    Json items = ItemsJson({12, 11});
    items[1]["quality"] = "ROYAL";
    // Here the reply is the player record itself, not an object holding it under a key as in the
    // sync.
    backend->Answer("UpgradeEquipment", ScriptedBackend::Reply(testsupport::PlayerJson(items)));
    std::optional<Equipment::Data> upgraded;
    int calls = 0;
    InventoryCalls::UpgradeEquipment(*player->inventory[0], [&](const std::optional<Equipment::Data>& data) {
        upgraded = data;
        ++calls;
    });
    RunFrames(3);
    EXPECT_EQ(platform::JsonText(Params(0)), R"({"equipmentId":11})");
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(upgraded.has_value());
    EXPECT_EQ(upgraded->quality, Equipment::Quality::ROYAL);
    // The live piece stays BASIC while the callback received ROYAL: putting the new record on the
    // piece is left to the caller.
    EXPECT_EQ(player->inventory[0]->data.quality, Equipment::Quality::BASIC);
    EXPECT_EQ(EventsNamed("Upgraded_Item").size(), 1u);
}

// ----- the developer message -----

TEST_F(InventoryTest, TheDeveloperMessageShowsAsPlainTextAndClosingItAcknowledgesIt) {
    Json record = testsupport::PlayerJson();
    // The tags show that markup from the server is not taken as such: no angle bracket may reach
    // the raw text, yet the word between them must still be readable.
    record["devMessage"] = "Try <b>this</b>";
    backend->Answer("SynchroniseInventory", ScriptedBackend::Reply(SyncReply(record)));
    backend->Answer("AcceptDevMessage", ScriptedBackend::Reply(nullptr));
    InventoryCalls::SynchroniseInventory({}, {});
    RunFrames(3);

    ASSERT_TRUE(alert->IsOpen());
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a test for a prefix.
    EXPECT_EQ(alert->message->text.rfind("MESSAGE FROM VENNICK:\r\n\r\nTry ", 0), 0u);
    EXPECT_EQ(alert->message->text.find('<'), std::string::npos) << "the server's text opens no tag";
    EXPECT_NE(alert->message->VisibleText().find("this"), std::string::npos);
    EXPECT_EQ(alert->buttonLabel->text, "Ok");
    // Closing is what sends the acknowledgement; the second recorded call must be
    // AcceptDevMessage, with an empty object as its parameter, where the slot purchase sends none.
    alert->Close();
    RunFrames(3);

    ASSERT_EQ(backend->functionCalls().size(), 2u);
    EXPECT_EQ(backend->functionCalls()[1].request.functionName, "AcceptDevMessage");
    EXPECT_EQ(platform::JsonText(Params(1)), "{}");
    EXPECT_TRUE(EventsNamed("KZR_CloudScriptError").empty()) << "an empty answer is what the function gives";
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
}

TEST_F(InventoryTest, AReplyWithoutAResultFailsOnlyACallThatNeedsOne) {
    backend->Answer("Quiet", ScriptedBackend::Reply(nullptr));
    bool applied = false;
    bool failed = false;
    // NO_RESULT declares that the function returns nothing, so a null answer is a success. The
    // second call meets the same answer with a reader that needs a value, and fails.
    CloudHelper::DoCheckedCloudscriptCall("Quiet", std::nullopt, CloudHelper::NO_RESULT, [&] { applied = true; },
                                          [&] { failed = true; });
    RunFrames(3);
    EXPECT_TRUE(applied);
    EXPECT_FALSE(failed);

    // Cleared so that the success of the first call is not credited to the second.
    applied = false;
    CloudHelper::DoCheckedCloudscriptCall(
        "Quiet", std::nullopt, [](const Json& reply) { return CloudHelper::ParseJsonInt(reply, "value"); },
        [&](int&) { applied = true; }, [&] { failed = true; });
    RunFrames(3);
    EXPECT_FALSE(applied);
    EXPECT_TRUE(failed);
    // Counts over the whole test, so one event also shows that the call without a result reported
    // none.
    EXPECT_EQ(EventsNamed("KZR_CloudScriptError").size(), 1u);
}

}  // namespace
