// Every server function the client calls, answered by the local backend and read and applied by
// the client's own operation without an error: one row per function, in an order in which a
// fresh account can make each call.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fighters/Player.h"
#include "fighters/Character.h"
#include "items/Equipment.h"
#include "combat/Enemy.h"
#include "progression/AdHolder.h"
#include "world/HallSensei.h"
#include "combat/CombatScreen.h"
#include "combat/StageCalls.h"
#include "fighters/ProfileCalls.h"
#include "fighters/ShadowboxCalls.h"
#include "fighters/ConsumableCalls.h"
#include "fighters/TokenCalls.h"
#include "items/InventoryCalls.h"
#include "items/ShopCalls.h"
#include "kit/AlertMessage.h"
#include "platform/LocalBackend.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalHttpClient.h"
#include "fighters/AntiCheat.h"
#include "fighters/ExperienceCalls.h"
#include "progression/MetaCalls.h"
#include "progression/PrestigeCalls.h"
#include "progression/ScrollCalls.h"
#include "server/CheckInRecords.h"
#include "server/CloudHelper.h"
#include "startup/CheckInCalls.h"
#include "server/ItemRecords.h"
#include "server/RelicRecords.h"
#include "shell/Prefabs.h"
#include "tests/server/LocalClientFixture.h"
#include "training/TrainingCalls.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestServerClock.h"

namespace {

namespace lb = platform::local_backend;
using Done = std::function<void()>;

// Signs in one account and keeps it for the whole run, so what one call leaves behind on the
// server is there for the next.
class ServerContractTest : public testsupport::LocalClientTest {
protected:
    ServerContractTest() : LocalClientTest("guid-contract") {}

    // Plenty of everything, so that no call is refused for want of it.
    void MakeRich() {
        // The id under which the client is signed in, so the rows changed below are the ones its
        // calls will use.
        const std::string account = CloudHelper::accountId;
        // Gold, the meta currencies and the growth record are kept in separate rows, and each is
        // loaded, changed and saved on its own. The client's copies are not touched and catch up
        // through replies.
        local->WithStore([&](platform::SqliteDatabase& store) {
            lb::PlayerRow row = lb::LoadPlayer(store, account);
            row.gold = 1e12;
            lb::SavePlayer(store, account, row);
            lb::MetaRow meta = lb::LoadMeta(store, account);
            meta.morvaneTokens = 100000;
            meta.nuggets = 1e9;
            meta.wisdom = 10;
            meta.bestiaryLevel = 1;
            // The power nap, as the first meditation unlocks it.
            meta.flags.insert(static_cast<int>(Player::Flag::UNLOCKED_POWER_NAP));
            lb::SaveMeta(store, account, meta);
            lb::GrowthRow growth = lb::LoadGrowth(store, account);
            // Lessons have level goals that a new account does not meet, so CompleteTraining would
            // be refused at level 1.
            growth.record["level"] = 20;
            lb::SaveGrowth(store, account, growth);
        });
    }

    // One call to check. The function name is compared with the client's own list at the end, so
    // it must match it exactly.
    struct Row {
        const char* function;
        // Makes the call; runs ok when the client has applied the reply, failed on any failure.
        // A call without callbacks runs ok at once and is checked by the log alone.
        std::function<void(Done ok, Done failed)> call;
    };

    // Carries results between rows: GetShop fills shop for the item and collectible purchases, and
    // ScribeRelic fills scroll for UpgradeRelic.
    CloudHelper::ShopData shop;
    CloudHelper::RelicType scroll{};
};

// Goes through the rows one at a time on the same account. A row passes when its success callback
// ran, its failure callback did not, no alert is open and no new error was logged.
TEST_F(ServerContractTest, EveryFunctionIsAnsweredReadAndApplied) {
    using Choice = CloudHelper::OfflineProgressChoice;
    // The order matters. GetShop comes before the purchases that use its stock, the pills are
    // bought before they are used, a reflection comes before writing and writing before upgrading,
    // and the account is flagged for deletion last. The inner lambdas copy ok, because they run
    // frames after the row's own function has returned.
    const std::vector<Row> rows = {
        {"CheckIn", [](Done ok, Done) { CheckInCalls::CheckIn([ok](const CloudHelper::CheckInResponseData&) { ok(); }, Choice::NONE); }},
        {"CreateCharacter", [this](Done ok, Done failed) {
             // CreateCharacter takes no name argument, so the name is put on the player first.
             player->name = "Contract";
             ProfileCalls::CreateCharacter(ok, failed);
         }},
        {"GetChatToken", [](Done ok, Done failed) { CloudHelper::GetChatToken([ok](const std::string&, int) { ok(); }, failed); }},
        {"AcceptDevMessage", [](Done ok, Done) {
             // With no callback to wait for, ok runs at once. The loop below still waits until the
             // queue is empty, so a failure can show up in the log or the alert.
             CloudHelper::AcceptDevMessage();
             ok();
         }},
        {"GetLeaderboardPlayerData", [](Done ok, Done failed) {
             // Asks for the signed-in account itself, which is sure to exist.
             CloudHelper::GetPlayerData(CloudHelper::accountId, [ok](const CloudHelper::SimplePlayerData&) { ok(); }, failed);
         }},
        {"CheckWarnings", [](Done ok, Done failed) { CloudHelper::CheckWarnings(0, ok, failed); }},
        {"GetZoneDetails", [](Done ok, Done failed) { CloudHelper::GetZoneDetails(1, [ok](const CloudHelper::Zone&) { ok(); }, failed); }},
        {"GoToStage", [](Done ok, Done) { StageCalls::GoToStage(1, 0, 0, [ok](const CombatScreen::Stage&) { ok(); }); }},
        {"StageProgress", [this](Done ok, Done failed) {
             clock.Advance(10);  // a kill takes its time
             StageCalls::StageProgress(BigNumber(0), 1, engine::Decimal(1), nullptr, false,
                                       [ok](const CloudHelper::ServerPlayerData&, const std::optional<CombatScreen::Stage>&) { ok(); },
                                       failed);
         }},
        {"AddPlayerExperience", [](Done ok, Done failed) {
             ExperienceCalls::AddPlayerExperience(1, [ok](const CloudHelper::ServerPlayerData&, bool) { ok(); }, failed);
         }},
        {"UpdateSenseiState", [](Done ok, Done) {
             CloudHelper::UpdateSenseiState(HallSensei::SenseiState::WAITING_IN_HALL);
             ok();
         }},
        {"CompleteTraining", [](Done ok, Done failed) {
             // Both of the other callbacks count as a failure here, whichever of them the client
             // runs.
             TrainingCalls::CompleteTraining([ok](std::optional<Character::Skill>, int) { ok(); }, failed, failed);
         }},
        {"UpgradeGym", [](Done ok, Done failed) { TrainingCalls::UpgradeGym(ok, failed); }},
        {"SynchroniseInventory", [](Done ok, Done) { InventoryCalls::SynchroniseInventory({}, ok); }},
        {"UpgradeEquipment", [this](Done ok, Done failed) {
             // Fails the row at once when there is no item, since front() on an empty inventory is
             // undefined.
             if (player->inventory.empty()) return failed();
             // No failure callback is passed, so a failed upgrade shows as ok still being false
             // when the wait runs out.
             InventoryCalls::UpgradeEquipment(*player->inventory.front(), [ok](const std::optional<Equipment::Data>&) { ok(); });
         }},
        {"BuyEquipmentSlotUpgrade", [](Done ok, Done failed) { InventoryCalls::BuyEquipmentSlotUpgrade([ok](bool) { ok(); }, failed); }},
        {"GetShop", [this](Done ok, Done failed) {
             // Keeps a copy of the stock, since the later purchase rows need an item and a
             // collectible from it.
             CloudHelper::GetShopData([this, ok](const CloudHelper::ShopData& s) {
                 shop = s;
                 ok();
             }, failed);
         }},
        {"BuyConsumableFromShop", [](Done ok, Done failed) {
             // The bool in the reply is ignored: the row asks whether the reply is read and
             // applied, not whether the purchase went through.
             ShopCalls::BuyConsumableFromShop(Consumable::Type::STAMINA_PILLS, [ok](bool, const CloudHelper::ShopData&) { ok(); }, failed);
         }},
        {"BuyItemFromShop", [this](Done ok, Done failed) {
             // Without an item there is no id to send, so the row fails instead of reading an
             // empty list.
             if (shop.items.empty()) return failed();
             ShopCalls::BuyItemFromShop(shop.items.front().id, [ok](bool) { ok(); }, failed);
         }},
        {"UseConsumable", [](Done ok, Done failed) {
             // Built by hand with just a type and a quantity; the pills bought two rows earlier
             // are what the server has to take from.
             Consumable pills;
             pills.type = Consumable::Type::STAMINA_PILLS;
             pills.quantity = 1;
             ConsumableCalls::UseConsumable(pills, [ok](bool) { ok(); }, failed);
         }},
        {"BuySkillBook", [](Done ok, Done failed) { ShopCalls::BuySkillBook(true, [ok](bool, const BigNumber&) { ok(); }, failed); }},
        {"BuyCollectible", [this](Done ok, Done failed) {
             // An empty collectible is sent if the shop had none, so the call is made either way.
             ShopCalls::BuyCollectibleFromShop(shop.collectible.value_or(CloudHelper::ShopData::Collectible{}), [ok](bool) { ok(); },
                                               failed);
         }},
        {"AddSecretCollectible", [](Done ok, Done) {
             CloudHelper::AddSecretCollectible(Player::CollectionType::SENSEI, 0);
             ok();
         }},
        {"GetRelics", [](Done ok, Done failed) {
             ScrollCalls::GetRelics([ok](double, double, double, double, int, const auto&, const auto&, const auto&) { ok(); }, failed);
         }},
        {"RelicReflection", [](Done ok, Done failed) { ScrollCalls::RelicReflection([ok](double, double, double, const auto&) { ok(); }, failed); }},
        {"ScribeRelic", [this](Done ok, Done failed) {
             // Index 0 is the first choice of the offer that the RelicReflection row has just
             // made.
             ScrollCalls::ScribeRelic(0, [this, ok](const CloudHelper::RelicMetadata& r, const auto&, double) {
                 // The id is known only from this reply, and the next row upgrades that scroll.
                 scroll = r.id;
                 ok();
             }, failed);
         }},
        {"UpgradeRelic", [this](Done ok, Done failed) {
             ScrollCalls::UpgradeRelic(scroll, 1, [ok](double, double, const auto&, const auto&) { ok(); }, failed);
         }},
        {"ApplyPurchase", [](Done ok, Done failed) { ScrollCalls::BuyRelicSlot([ok](int, const auto&) { ok(); }, failed); }},
        {"CollectMorvaneTokens", [](Done ok, Done) {
             TokenCalls::CollectMorvaneTokens();
             ok();
         }},
        {"ReceiveAdReward", [](Done ok, Done failed) { TokenCalls::ReceiveAdReward(AdHolder::Reward::GOLD, [ok](bool, int) { ok(); }, failed); }},
        {"AddFlag", [](Done ok, Done failed) { MetaCalls::AddFlag(Player::Flag::HIDE_FROM_LEADERBOARD, [ok](double) { ok(); }, failed); }},
        {"AddAchievements", [](Done ok, Done failed) {
             MetaCalls::AddAchievements({Player::Achievement::REDDIT}, [ok](const CloudHelper::AchievementPoints&) { ok(); }, failed);
         }},
        {"GetAchievementPoints", [](Done ok, Done failed) {
             CloudHelper::GetAchievementPoints([ok](const CloudHelper::AchievementPoints&) { ok(); }, failed);
         }},
        {"SpendAchievementPoints", [](Done ok, Done failed) { MetaCalls::SpendAchievementPoints(0, 0, 0, 0, ok, failed); }},
        {"UpgradeBeastmaster", [](Done ok, Done failed) { MetaCalls::UpgradeBeastmaster(1, ok, failed); }},
        {"UpgradeBeastmasterEntry", [](Done ok, Done failed) {
             MetaCalls::UpgradeBeastmasterEntry(static_cast<Enemy::Type>(101), ok, failed);
         }},
        {"GetBeastmasterGoldLevels", [](Done ok, Done failed) {
             CloudHelper::GetBeastmasterGoldLevels([ok](const CloudHelper::GoldLevels&) { ok(); }, failed, 0);
         }},
        {"PowerNap", [](Done ok, Done failed) { PrestigeCalls::PowerNap(ok, failed); }},
        {"Shadowbox", [](Done ok, Done failed) { ShadowboxCalls::Shadowbox([ok](int, int) { ok(); }, failed); }},
        {"Prestige", [](Done ok, Done failed) { PrestigeCalls::Prestige(ok, failed); }},
        {"FlagForDeletion", [](Done ok, Done failed) { CloudHelper::DeleteAccount(ok, failed); }},
    };

    std::set<std::string> covered;
    // The whole log is read again after each row. Remembering the texts reports an error once,
    // under the row where it first appeared.
    std::set<std::string> seen;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.function);
        // insert() gives false in second when the name is already in the set, which catches a
        // function listed twice.
        EXPECT_TRUE(covered.insert(row.function).second) << "listed twice";
        // Runs after CheckIn has finished and before the first call that could need funds. The
        // std::string makes this compare the text; two char pointers would compare addresses.
        if (std::string(row.function) == "CreateCharacter") MakeRich();
        bool ok = false, failed = false;
        row.call([&] { ok = true; }, [&] { failed = true; });
        // Until the call is answered and nothing is queued or in flight.
        host.RunUntil([&] { return (ok || failed) && !CloudHelper::IsScriptRunning() && cloud->GetClouscriptQueueString().empty(); }, 300);
        // A few more frames let the effects of the reply settle, such as an alert, before they are
        // checked.
        RunFrames(3);
        // Checked together with failed, so a call that runs both callbacks does not pass.
        EXPECT_TRUE(ok);
        EXPECT_FALSE(failed);
        // Comparing the text instead of the open state puts the alert's message into the test
        // output.
        EXPECT_EQ(alert->IsOpen() ? alert->message->text : "", "");
        for (const auto& line : log.Lines()) {
            if (line.level == engine::LogLevel::ERROR && seen.insert(line.text).second) ADD_FAILURE() << line.text;
        }
        // Closed so that one row's alert is not blamed on the next.
        if (alert->IsOpen()) alert->Close();
    }
    // The comparison works both ways: a server function without a row fails, and so does a row
    // whose name the client does not list. Adding a function to SERVER_FUNCTIONS therefore means
    // adding a row above.
    const std::set<std::string> client(CloudHelper::SERVER_FUNCTIONS.begin(), CloudHelper::SERVER_FUNCTIONS.end());
    EXPECT_EQ(covered, client);
}

}  // namespace
