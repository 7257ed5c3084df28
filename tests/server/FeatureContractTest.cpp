// The client's flows against the local backend for the features the backend sells, grants and
// records: the bestiary device found on its boss and kept from then on, the companion's upgrades
// with their order, meditations and price as the panel and the server both judge them (and what
// they unlock: loadouts, the power nap, the offline choices), the store's bundles delivering what
// they sell, the collectible a boss drops, and the gym through a meditation.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/CombatScreen.h"
#include "combat/StageCalls.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "fighters/AntiCheat.h"
#include "fighters/Player.h"
#include "fighters/TokenCalls.h"
#include "items/IAPStore.h"
#include "kit/AlertMessage.h"
#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalHttpClient.h"
#include "progression/BeastmasterScreen.h"
#include "progression/MetaCalls.h"
#include "progression/PrestigeCalls.h"
#include "progression/RiraUpgradePanel.h"
#include "server/CheckInRecords.h"
#include "server/CloudHelper.h"
#include "shell/Prefabs.h"
#include "startup/CheckInCalls.h"
#include "tests/server/LocalClientFixture.h"
#include "training/TrainingCalls.h"

namespace {

namespace lb = platform::local_backend;
using Done = std::function<void()>;
using Choice = CloudHelper::OfflineProgressChoice;
using F = Player::Flag;

class FeatureContractTest : public testsupport::LocalClientTest {
protected:
    FeatureContractTest() : LocalClientTest("guid-features") {
        account = CloudHelper::accountId;
        EXPECT_TRUE(CheckIn());
    }

    // Runs a client call until it has answered and the queue is empty; true when it succeeded.
    bool Run(const std::function<void(Done ok, Done failed)>& call) {
        // A call may answer again later (a stage request's retry): its flags outlive this run.
        const auto ok = std::make_shared<bool>(false), failed = std::make_shared<bool>(false);
        call([ok] { *ok = true; }, [failed] { *failed = true; });
        host.RunUntil([&] { return (*ok || *failed) && !CloudHelper::IsScriptRunning() && cloud->GetClouscriptQueueString().empty(); },
                      300);
        RunFrames(2);
        if (alert->IsOpen()) {
            shownAlerts.push_back(alert->message->text);
            alert->Close();
        }
        return *ok && !*failed;
    }
    bool CheckIn(Choice choice = Choice::NONE) {
        return Run([&](Done ok, Done failed) {
            CheckInCalls::CheckIn([this, ok](const CloudHelper::CheckInResponseData& r) {
                checkIn = r;
                ok();
            }, choice, 0, failed);
        });
    }
    template <typename Work>
    void OnStore(Work work) {
        ASSERT_TRUE(local->WithStore([&](platform::SqliteDatabase& store) { work(store); }));
    }
    void Edit(const std::function<void(lb::PlayerRow&, lb::MetaRow&, lb::GrowthRow&, lb::ProgressRow&)>& edit) {
        OnStore([&](platform::SqliteDatabase& store) {
            lb::PlayerRow p = lb::LoadPlayer(store, account);
            lb::MetaRow m = lb::LoadMeta(store, account);
            lb::GrowthRow g = lb::LoadGrowth(store, account);
            lb::ProgressRow r = lb::LoadProgress(store, account);
            edit(p, m, g, r);
            lb::SavePlayer(store, account, p);
            lb::SaveMeta(store, account, m);
            lb::SaveGrowth(store, account, g);
            lb::SaveProgress(store, account, r);
        });
    }
    // The bestiary's gold levels, as its screen asks for them.
    CloudHelper::GoldLevels GoldLevels() {
        CloudHelper::GoldLevels levels;
        EXPECT_TRUE(Run([&](Done ok, Done failed) {
            CloudHelper::GetBeastmasterGoldLevels([&levels, ok](const CloudHelper::GoldLevels& l) {
                levels = l;
                ok();
            }, failed, 0);
        }));
        return levels;
    }
    // A fighter who has trained and fought his way to the stage: stronger than its boss.
    void StandOn(int zone, int area, int stage, double basePower = 100) {
        Edit([&](lb::PlayerRow&, lb::MetaRow&, lb::GrowthRow& g, lb::ProgressRow& r) {
            g.record["basePowerLevel"] = basePower;
            g.record["highestBasePower"] = basePower;
            r.currentZone = zone;
            r.currentArea = area;
            r.currentStage = stage;
        });
        OnStore([&](platform::SqliteDatabase& store) { lb::OpenStage(store, account, zone, area, stage); });
        ASSERT_TRUE(CheckIn());
        // At full power, as a stage's set-up leaves him.
        player->powerLevel = player->basePowerLevel;
        ASSERT_TRUE(Run([&](Done ok, Done) { StageCalls::GoToStage(zone, area, stage, [ok](const CombatScreen::Stage&) { ok(); }); }));
    }
    // The stage's boss beaten: every fighter of it killed, reported with the advance.
    bool BeatTheBoss(int enemies = lb::WORLD_RULES.enemiesPerStage) {
        clock.Advance(60);
        return Run([&](Done ok, Done failed) {
            StageCalls::StageProgress(BigNumber(0), enemies, engine::Decimal(1), nullptr, true,
                                      [ok](const CloudHelper::ServerPlayerData&, const std::optional<CombatScreen::Stage>&) { ok(); },
                                      failed);
        });
    }
    bool AddFlag(F flag) {
        return Run([&](Done ok, Done failed) { MetaCalls::AddFlag(flag, [ok](double) { ok(); }, failed); });
    }
    bool Meditate() {
        Edit([](lb::PlayerRow&, lb::MetaRow& m, lb::GrowthRow&, lb::ProgressRow&) { m.wisdom = 10; });
        EXPECT_TRUE(CheckIn());
        return Run([](Done ok, Done failed) { PrestigeCalls::Prestige(ok, failed); });
    }
    void SetGold(double gold) {
        Edit([&](lb::PlayerRow& p, lb::MetaRow&, lb::GrowthRow&, lb::ProgressRow&) { p.gold = gold; });
        ASSERT_TRUE(CheckIn());
    }

    // The companion's real upgrade panel, with the few parts it needs to select and buy.
    RiraUpgradePanel* MakePanel() {
        engine::Object* root = Make("Rira panel");
        root->SetActive(false);
        auto* made = root->AddComponent<RiraUpgradePanel>();
        made->rootObject = root;
        made->itemSquarePrefab = [](engine::Scene& s, engine::Transform* parent) {
            engine::Object* square = s.CreateObject("Square", parent);
            square->AddComponent<engine::Image>();
            square->AddComponent<engine::Button>();
            s.CreateObject("Number", &square->transform())->AddComponent<engine::Text>();
            return square;
        };
        for (auto* part : {&made->squareContainer, &made->loadingPanel, &made->instructionsPanel, &made->selectionPanel,
                           &made->buyButton, &made->purchaseInOrderText}) {
            *part = Make("Panel part", &root->transform());
        }
        for (auto* text : {&made->selectionBigNumber, &made->selectionName, &made->selectionMeditationsRequired,
                           &made->selectionDescription, &made->selectionGoldCost, &made->buyButtonHiddenText}) {
            *text = Make("Panel text", &root->transform())->AddComponent<engine::Text>();
        }
        RunFrames(1);
        return made;
    }
    // Selects the upgrade selling the flag on the panel (a press on the selected one would drop it).
    static void Select(RiraUpgradePanel& panel, F flag) {
        if (panel.selected && panel.selected->flag == flag) return;
        panel.OnSelect(NumberOf(flag), false);
    }
    // The panel's number of the upgrade selling the flag (1 for the first).
    static int NumberOf(F flag) {
        for (std::size_t i = 0; i < RiraUpgradePanel::RIRA_UPGRADES.size(); ++i) {
            if (RiraUpgradePanel::RIRA_UPGRADES[i].flag == flag) return static_cast<int>(i) + 1;
        }
        return -1;
    }

    std::string account;
    CloudHelper::CheckInResponseData checkIn;
    std::vector<std::string> shownAlerts;
};

TEST_F(FeatureContractTest, TheBestiaryDeviceIsFoundOnItsBossAndKeptByTheServer) {
    // Another boss of the first area carries no device.
    StandOn(1, 0, 4);
    ASSERT_TRUE(BeatTheBoss());
    ASSERT_TRUE(CheckIn());
    EXPECT_EQ(player->beastmaster.level, 0);
    // The area's last boss does: the report that beats him records it.
    StandOn(1, 0, 5);
    ASSERT_EQ(static_cast<int>(CombatScreen::instance->stage ? CombatScreen::instance->stage->bossType : Enemy::Type{}),
              lb::META_RULES.bestiaryDeviceBoss);
    ASSERT_TRUE(BeatTheBoss());
    // The game finds it on his body by itself; the server's record holds it from now on, so the
    // next check-in (the next start) brings it, and every one after.
    for (int start = 0; start < 2; ++start) {
        ASSERT_TRUE(CheckIn());
        EXPECT_EQ(player->beastmaster.level, 1);
    }

    // The screen's gold levels now come, and an enhancement costs what the screen shows.
    const CloudHelper::GoldLevels levels = GoldLevels();
    ASSERT_TRUE(levels.count(Enemy::Type::NASTY_MUGGER_1));
    ASSERT_TRUE(levels.count(Enemy::Type::VOZADUZA));
    SetGold(1e9);
    for (int stage = 1; stage <= 2; ++stage) {
        SCOPED_TRACE(stage);
        const BigNumber shown =
            BeastmasterScreen::EnhanceCost(Enemy::Type::VOZADUZA, stage, levels.at(Enemy::Type::VOZADUZA));
        const BigNumber before = player->gold;
        ASSERT_TRUE(Run([](Done ok, Done failed) { MetaCalls::UpgradeBeastmasterEntry(Enemy::Type::VOZADUZA, ok, failed); }));
        EXPECT_NEAR(double(before - player->gold), double(shown), double(shown) * 1e-6);
        EXPECT_EQ(player->beastmaster.enemies.at(static_cast<int>(Enemy::Type::VOZADUZA)), stage + 1);
    }
    // The gold levels do not change with an entry's stage: a map kept for the run stays true.
    const CloudHelper::GoldLevels again = GoldLevels();
    EXPECT_EQ(double(again.at(Enemy::Type::VOZADUZA)), double(levels.at(Enemy::Type::VOZADUZA)));
    EXPECT_TRUE(Run([](Done ok, Done failed) { MetaCalls::UpgradeBeastmaster(1, ok, failed); }));
    EXPECT_EQ(player->beastmaster.level, 2);
}

TEST_F(FeatureContractTest, TheCompanionSellsItsUpgradesInOrderOnceTheMeditationsAreMadeAsBothSidesJudge) {
    const auto& rules = lb::META_RULES.companionUpgrades;
    ASSERT_EQ(RiraUpgradePanel::RIRA_UPGRADES.size(), rules.size()) << "the check-in lists every upgrade";
    for (std::size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(static_cast<int>(RiraUpgradePanel::RIRA_UPGRADES[i].flag), rules[i].flag);
        EXPECT_EQ(RiraUpgradePanel::RIRA_UPGRADES[i].meditations, rules[i].meditations);
    }
    SetGold(1e12);
    RiraUpgradePanel* panel = MakePanel();
    panel->rootObject->SetActive(true);
    RunFrames(1);
    // For each upgrade, the panel's buy test and the server's answer agree; buying goes on in the
    // panel's order, and a meditation opens the upgrades that ask for one.
    int meditations = 0;
    for (std::size_t i = 0; i < rules.size() && rules[i].meditations <= 2; ++i) {
        const F flag = RiraUpgradePanel::RIRA_UPGRADES[i].flag;
        SCOPED_TRACE(static_cast<int>(flag));
        // The next one, out of order, is refused by both.
        if (i + 1 < rules.size()) {
            const F next = RiraUpgradePanel::RIRA_UPGRADES[i + 1].flag;
            Select(*panel, next);
            EXPECT_FALSE(panel->CanBuySelection());
            EXPECT_FALSE(AddFlag(next));
            EXPECT_FALSE(player->HasFlag(next));
        }
        Select(*panel, flag);
        if (meditations < rules[i].meditations) {
            EXPECT_FALSE(panel->CanBuySelection()) << "too few meditations";
            EXPECT_FALSE(AddFlag(flag));
            while (meditations < rules[i].meditations) {
                ASSERT_TRUE(Meditate());
                ++meditations;
                SetGold(1e12);
            }
        }
        ASSERT_TRUE(panel->CanBuySelection());
        const BigNumber before = player->gold;
        panel->BuySelection();
        host.RunUntil([&] { return !panel->loading; }, 60);
        RunFrames(2);
        EXPECT_TRUE(player->HasFlag(flag));
        EXPECT_DOUBLE_EQ(double(before - player->gold), rules[i].goldCost) << "the price the panel showed";
        if (!panel->rootObject->activeSelf()) {
            panel->rootObject->SetActive(true);
            RunFrames(1);
        }
    }
    // What they unlock: the loadouts (104), and the power nap that came with the first meditation.
    EXPECT_TRUE(player->HasFlag(F::BOUGHT_LOADOUT_BUTTON));
    EXPECT_TRUE(player->HasFlag(F::UNLOCKED_POWER_NAP));
    EXPECT_TRUE(Run([](Done ok, Done failed) { PrestigeCalls::PowerNap(ok, failed); }));
    EXPECT_EQ(player->powerNaps, 1);
}

TEST_F(FeatureContractTest, APlayerWithoutTheNapCannotTakeOneAndTheFirstMeditationBringsIt) {
    EXPECT_FALSE(player->HasFlag(F::UNLOCKED_POWER_NAP));
    EXPECT_FALSE(Run([](Done ok, Done failed) { PrestigeCalls::PowerNap(ok, failed); }));
    EXPECT_FALSE(AddFlag(F::UNLOCKED_POWER_NAP)) << "the server's to grant";
    ASSERT_TRUE(Meditate());
    ASSERT_TRUE(CheckIn());
    EXPECT_TRUE(player->HasFlag(F::UNLOCKED_POWER_NAP));
    EXPECT_TRUE(Run([](Done ok, Done failed) { PrestigeCalls::PowerNap(ok, failed); }));
}

TEST_F(FeatureContractTest, TheOfflineTrainingAndPatrolAreOfferedToTheirBuyersAndClaimedAsOffered) {
    // A meditated fighter on lesson 3, strong once, now weaker: training brings him back up.
    Edit([](lb::PlayerRow& p, lb::MetaRow& m, lb::GrowthRow& g, lb::ProgressRow&) {
        m.flags.insert(static_cast<int>(F::BOUGHT_OFFLINE_TRAINING));
        g.record["prestiges"] = 3;
        g.record["trainingMode"] = 3;
        g.record["highestBasePower"] = 5.0;
        p.gold = 1e6;
    });
    ASSERT_TRUE(CheckIn());
    clock.Advance(2 * 60 * 60);
    ASSERT_TRUE(CheckIn());
    ASSERT_TRUE(checkIn.offlineTrainingProgress.has_value());
    EXPECT_FALSE(checkIn.offlinePlanetPatrolProgress.has_value()) << "not bought";
    const double exp = checkIn.offlineTrainingProgress->expGained;
    EXPECT_GT(exp, 0);
    const int levelBefore = player->level;
    ASSERT_TRUE(Run([](Done ok, Done failed) { CheckInCalls::ApplyOfflineProgress(ok, Choice::TRAINING, failed); }));
    EXPECT_GT(player->level, levelBefore) << "the experience arrived";
    EXPECT_FALSE(Run([](Done ok, Done failed) { CheckInCalls::ApplyOfflineProgress(ok, Choice::TRAINING, failed); }))
        << "claimed once";

    // On the patrol, past stages he has beaten before.
    Edit([](lb::PlayerRow&, lb::MetaRow& m, lb::GrowthRow&, lb::ProgressRow&) {
        m.flags.insert(static_cast<int>(F::BOUGHT_OFFLINE_PP));
    });
    StandOn(6, 0, 30, 1e15);
    ASSERT_TRUE(Run([&](Done ok, Done) { StageCalls::GoToStage(6, 0, 10, [ok](const CombatScreen::Stage&) { ok(); }); }));
    clock.Advance(60 * 60);
    ASSERT_TRUE(CheckIn());
    ASSERT_TRUE(checkIn.offlinePlanetPatrolProgress.has_value());
    const CloudHelper::OfflinePlanetPatrolProgress patrol = *checkIn.offlinePlanetPatrolProgress;
    EXPECT_EQ(patrol.kills, static_cast<int>(60 * lb::WORLD_RULES.offlinePatrolKillsPerMinute));
    EXPECT_EQ(patrol.stageAdvances, 20) << "up to the highest stage reached, no further";
    const int bossKills = player->bossKills;
    ASSERT_TRUE(Run([](Done ok, Done failed) { CheckInCalls::ApplyOfflineProgress(ok, Choice::PLANET_PATROL, failed); }));
    EXPECT_EQ(player->bossKills, bossKills + patrol.stageAdvances);
    EXPECT_EQ(CombatScreen::instance->stageNumber, 30);
}

TEST_F(FeatureContractTest, TheStoresBundlesDeliverWhatTheySell) {
    Edit([](lb::PlayerRow& p, lb::MetaRow& m, lb::GrowthRow&, lb::ProgressRow&) {
        m.morvaneTokens = 1000;
        p.gold = 0;
    });
    ASSERT_TRUE(CheckIn());
    const auto buy = [&](const std::string& itemId, int price) {
        return Run([&](Done ok, Done failed) {
            TokenCalls::PurchaseItemWithMT(itemId, price, {}, [itemId, ok](const platform::PurchaseItemResult&) {
                IAPStore::ApplyPurchaseEffect(itemId);
                ok();
            }, failed);
        });
    };
    ASSERT_TRUE(buy(IAPStore::PID_STARTER_PACK, 30));
    EXPECT_EQ(player->morvaneTokens, 970);
    EXPECT_DOUBLE_EQ(double(player->gold), 1000);
    for (Consumable::Type type : {Consumable::Type::BEAN, Consumable::Type::STAMINA_PILLS, Consumable::Type::EXP_PILLS}) {
        const Consumable* held = player->GetConsumable(type);
        ASSERT_NE(held, nullptr) << static_cast<int>(type);
        EXPECT_EQ(held->quantity, 1);
    }
    ASSERT_TRUE(buy(IAPStore::PID_GOLD_CHEST, 60));
    EXPECT_DOUBLE_EQ(double(player->gold), 1000 + 3000) << "at the first stage the least a chest holds";
    // The boost doubles the next boss's share of the collectible charge: one boss now announces one.
    ASSERT_TRUE(buy(IAPStore::PID_COLLECTION_BOOST, 40));
    StandOn(1, 0, 1);
    ASSERT_TRUE(BeatTheBoss());
    ASSERT_TRUE(player->collections.has_value());
    EXPECT_GT(player->collections->nextDropId, 0) << "the next boss drops a collectible box";
}

TEST_F(FeatureContractTest, ABossDropsTheCollectibleTheServerAnnouncedAndTheServerCountsIt) {
    StandOn(1, 0, 1);
    ASSERT_TRUE(BeatTheBoss());
    EXPECT_LE(player->collections->nextDropId, 0) << "half a charge";
    StandOn(1, 0, 2);
    ASSERT_TRUE(BeatTheBoss());
    const int set = player->collections->nextDropId;
    const int index = player->collections->nextDropIndex;
    ASSERT_GT(set, 0) << "a full charge announces the next drop";
    const auto count = [&] {
        const auto found = player->collections->collectibles.find(static_cast<Player::CollectionType>(set));
        return found == player->collections->collectibles.end() ? 0 : found->second[static_cast<std::size_t>(index)];
    };
    EXPECT_EQ(count(), 0);
    StandOn(1, 0, 3);
    ASSERT_TRUE(BeatTheBoss());
    EXPECT_EQ(count(), 1) << "the next boss's kill grants it";
}

TEST_F(FeatureContractTest, TheGymRunsThroughAMeditation) {
    Edit([](lb::PlayerRow& p, lb::MetaRow&, lb::GrowthRow& g, lb::ProgressRow&) {
        g.record["level"] = 2;
        p.gold = 1e6;
    });
    ASSERT_TRUE(CheckIn());
    ASSERT_EQ(player->trainingMode, TrainingMode::BOXING_BAG_1);
    const auto complete = [&] {
        return Run([](Done ok, Done failed) {
            TrainingCalls::CompleteTraining([ok](std::optional<Character::Skill>, int) { ok(); }, failed, failed);
        });
    };
    ASSERT_TRUE(complete());
    ASSERT_TRUE(Run([](Done ok, Done failed) { TrainingCalls::UpgradeGym(ok, failed); }));
    EXPECT_EQ(player->trainingMode, TrainingMode::RUBBER_BALL);
    ASSERT_TRUE(Meditate());
    // The new run's gym starts at the first lesson, as the meditation's reply and the next
    // check-in both say.
    EXPECT_EQ(player->trainingMode, TrainingMode::BOXING_BAG_1);
    EXPECT_FALSE(player->trainingModePassed);
    EXPECT_EQ(player->prestiges, 1);
    ASSERT_TRUE(CheckIn());
    EXPECT_EQ(player->trainingMode, TrainingMode::BOXING_BAG_1);
    EXPECT_FALSE(complete()) << "lesson 1 asks for its level again";
    Edit([](lb::PlayerRow& p, lb::MetaRow&, lb::GrowthRow& g, lb::ProgressRow&) {
        g.record["level"] = 2;
        p.gold = 1e6;
    });
    ASSERT_TRUE(CheckIn());
    ASSERT_TRUE(complete());
    EXPECT_TRUE(Run([](Done ok, Done failed) { TrainingCalls::UpgradeGym(ok, failed); }));
    EXPECT_EQ(player->trainingMode, TrainingMode::RUBBER_BALL);
}

}  // namespace
