#pragma once
// A local backend in memory with one logged-in player, whose server clock stands still until a
// test moves it, and the calls and store edits the rules' tests make.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestServerClock.h"

namespace testsupport {

using platform::Json;
namespace lb = platform::local_backend;

class LocalBackendRulesFixture : public testsupport::SceneTest {
protected:
    LocalBackendRulesFixture() {
        clock.AttachTo(*local);
        CloseBuild();
        account = LogIn("guid-rules");
    }

    std::string LogIn(const std::string& customId) {
        std::optional<std::string> id;
        local->LoginWithCustomId({customId, true, {}}, [&](const platform::LoginResult& r) { id = r.accountId; }, {});
        host.RunUntil([&] { return id.has_value(); }, 30);
        EXPECT_TRUE(id.has_value());
        return id.value_or("");
    }

    // A server function's answer: its reply, or the message it was refused with.
    struct Outcome {
        Json reply;
        std::optional<std::string> refusal;
        bool ok() const { return !refusal; }
    };
    Outcome Call(const std::string& name, std::optional<Json> parameters = std::nullopt) {
        std::optional<Outcome> outcome;
        local->ExecuteFunction({name, std::move(parameters), platform::ExecuteFunctionRequest::Revision::LIVE},
                               [&](const platform::ExecuteFunctionResult& r) {
                                   outcome = r.error ? Outcome{Json(), r.error->message} : Outcome{r.functionResult, {}};
                               },
                               [&](const platform::BackendError& e) { outcome = Outcome{Json(), e.errorMessage}; });
        host.RunUntil([&] { return outcome.has_value(); }, 30);
        EXPECT_TRUE(outcome.has_value()) << name << " was never answered";
        return outcome.value_or(Outcome{Json(), "no answer"});
    }
    template <typename Work>
    void OnStore(Work work) {
        EXPECT_TRUE(local->WithStore([&](platform::SqliteDatabase& store) { work(store); }));
    }
    Json Record() {
        Json record;
        OnStore([&](platform::SqliteDatabase& store) { record = lb::PlayerRecordJson(store, account); });
        return record;
    }
    double Gold() { return Record().at("gold").get<double>(); }
    void SetGold(double gold) {
        OnStore([&](platform::SqliteDatabase& store) {
            lb::PlayerRow row = lb::LoadPlayer(store, account);
            row.gold = gold;
            lb::SavePlayer(store, account, row);
        });
    }
    void EditGrowth(const std::function<void(lb::GrowthRow&)>& edit) {
        OnStore([&](platform::SqliteDatabase& store) {
            lb::GrowthRow growth = lb::LoadGrowth(store, account);
            edit(growth);
            lb::SaveGrowth(store, account, growth);
        });
    }
    // Buys the companion's upgrades in their order up to the flag, as a rich player who has
    // meditated as often as each asks.
    void BuyUpgradesUpTo(int flag) {
        SetGold(1e12);
        for (const lb::CompanionUpgrade& upgrade : lb::META_RULES.companionUpgrades) {
            EditGrowth([&](lb::GrowthRow& g) {
                g.record["prestiges"] = std::max(g.record.value("prestiges", 0), upgrade.meditations);
            });
            ASSERT_TRUE(Call("AddFlag", Json{{"flag", upgrade.flag}}).ok()) << upgrade.flag;
            if (upgrade.flag == flag) return;
        }
        FAIL() << flag << " is no upgrade of the companion";
    }
    void EditMeta(const std::function<void(lb::MetaRow&)>& edit) {
        OnStore([&](platform::SqliteDatabase& store) {
            lb::MetaRow meta = lb::LoadMeta(store, account);
            edit(meta);
            lb::SaveMeta(store, account, meta);
        });
    }
    Outcome CheckIn(int choice = -1) { return Call("CheckIn", Json{{"offlineProgressType", choice}, {"appStarting", true}}); }
    Outcome GoToStage(int zone, int area, int stage) {
        return Call("GoToStage", Json{{"zoneId", zone}, {"areaId", area}, {"stageId", stage}});
    }
    Outcome Report(double gold, int kills, bool advance = false, const std::string& requestId = "",
                   double playerPower = 1) {
        const std::string id = requestId.empty() ? "report-" + std::to_string(++reports) : requestId;
        return Call("StageProgress", Json{{"requestId", id},
                                          {"goldGained", gold},
                                          {"enemiesKilledSoFar", kills},
                                          {"playerPower", playerPower},
                                          {"bossPower", 1.0},
                                          {"collectNextDrop", false},
                                          {"advanceToNextStage", advance}});
    }
    // Every row the store keeps, as text: what a refused claim must leave as it was. The request
    // bookkeeping (which ids were answered, and how) and the time of the player's last call are
    // left out: a refused claim is still a call.
    std::string StoreDigest() {
        std::string digest;
        OnStore([&](platform::SqliteDatabase& store) {
            std::vector<std::string> tables;
            platform::SqliteStatement list =
                store.Prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                              "AND name <> 'request_answers' ORDER BY name");
            while (list.Step()) tables.push_back(list.ColumnText(0));
            for (const std::string& table : tables) {
                std::vector<std::string> columns;
                platform::SqliteStatement info = store.Prepare(("PRAGMA table_info(" + table + ")").c_str());
                while (info.Step()) {
                    const std::string column = info.ColumnText(1);
                    if (!(table == "player_progress" && column == "last_active_ms")) columns.push_back(column);
                }
                std::string select = "SELECT ";
                for (std::size_t i = 0; i < columns.size(); ++i) select += (i ? ", " : "") + columns[i];
                select += " FROM " + table + " ORDER BY rowid";
                platform::SqliteStatement rows = store.Prepare(select.c_str());
                digest += "[" + table + "]";
                while (rows.Step()) {
                    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
                        digest += (rows.ColumnIsNull(i) ? std::string("null") : rows.ColumnText(i)) + "|";
                    }
                    digest += "\n";
                }
            }
        });
        return digest;
    }
    // Opens a stage of the first area as beating the stage before it does.
    void OpenStage(int zone, int area, int stage) {
        OnStore([&](platform::SqliteDatabase& store) {
            store.Prepare("INSERT OR REPLACE INTO zone_progress (account_id, zone_id, area_id, stage_id) VALUES (?1, ?2, ?3, ?4)")
                .Bind(1, account)
                .Bind(2, static_cast<std::int64_t>(zone))
                .Bind(3, static_cast<std::int64_t>(area))
                .Bind(4, static_cast<std::int64_t>(stage))
                .Step();
        });
    }
    // The fighters of the city's first stage, the story's opening (its last is the boss).
    static int FirstStageEnemies() { return lb::StageRecordJson(1, 0, 0).at("enemyCount").get<int>(); }
    // Opens a zone's first stage, as beating the zone before it does.
    void OpenZone(int zone) {
        OnStore([&](platform::SqliteDatabase& store) {
            store.Prepare("INSERT OR REPLACE INTO zone_progress (account_id, zone_id, area_id, stage_id) VALUES (?1, ?2, 0, 0)")
                .Bind(1, account)
                .Bind(2, static_cast<std::int64_t>(zone))
                .Step();
        });
    }
    // The gold the stage's enemy can drop with no bonus at all.
    static double PlainEnemyGold(double goldLevel) {
        const lb::WorldRules& w = lb::WORLD_RULES;
        return goldLevel * w.maxEnemyGoldFactor * w.alwaysOnGoldFactor * (1 + w.suckerPunchGoldShare);
    }

    std::shared_ptr<platform::LocalBackend> local =
        std::make_shared<platform::LocalBackend>(":memory:", platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    testsupport::TestServerClock clock;
    std::string account;
    int reports = 0;
};

}  // namespace testsupport
