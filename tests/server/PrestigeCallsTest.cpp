// The meditation rug's calls: what a meditation replaces and what survives it, the experience
// buffer around it, the power nap's figures and shadowboxing's levels.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "fighters/Player.h"
#include "combat/CombatScreen.h"
#include "engine/Time.h"
#include "fighters/ShadowboxCalls.h"
#include "items/ShopList.h"
#include "items/Shopkeeper.h"
#include "platform/LocalBackend.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"
#include "progression/AchievementHelper.h"
#include "fighters/AntiCheat.h"
#include "progression/PrestigeCalls.h"
#include "server/CloudHelper.h"
#include "shell/MapZoneMenu.h"
#include "training/GymSensei.h"
#include "training/TrainingDoor.h"
#include "world/HallSensei.h"
#include "tests/server/ServerCallsFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;
using testsupport::Wire;

// Checks the rest calls from two sides. With scripted replies, the tests fill the scene with
// values that differ from the reply, make the call and see which values are replaced, reset or
// kept, and when the experience synchronisation stops and resumes. With the local backend, they
// write wisdom, points and naps straight into its store and check the rules by which it grants or
// refuses. PrestigeReply builds the full meditation reply for the scripted half; its stage is null
// unless one is passed. In both halves a call is answered in a later frame, so frames must run
// between a call and the checks on its result.
Json PrestigeReply(Json stage = nullptr) {
    return Wire({{"idealNextZoneId", 1},
                 {"idealNextAreaId", 0},
                 {"idealNextStageId", 2},
                 {"adjustedGearGoldBonusForStage", 3.5},
                 {"goldAdRewardAmount", 90.0},
                 {"playerData", testsupport::PlayerJson()},
                 {"relicBonusData", testsupport::RelicBonusJson()},
                 {"gymMeta", testsupport::GymMetaJson()},
                 {"currentStage", std::move(stage)},
                 {"storyState", 2}});
}

// Puts into the scene the components that a meditation reads or resets; the player and the
// scripted backend come from the base fixture.
class PrestigeCallsTest : public testsupport::ServerCallsTest {
protected:
    PrestigeCallsTest() {
        // Scripted before the shop is made, because the shop fetches its stock in the first
        // frames.
        backend->Answer("GetShop", ScriptedBackend::Reply(testsupport::ShopJson()));
        antiCheat = Make("AntiCheat")->AddComponent<AntiCheat>();
        combat = Make("Combat")->AddComponent<CombatScreen>();
        gym = Make("Gym")->AddComponent<GymSensei>();
        hall = Make("Hall")->AddComponent<HallSensei>();
        shopkeeper = Make("Shopkeeper")->AddComponent<Shopkeeper>();
        // A shop that was opened before and closed (its object stays active; the component is
        // the screen), showing a stock that has not expired.
        shop = Make("Shop")->AddComponent<ShopList>();
        achievements = Make("Achievements")->AddComponent<AchievementHelper>();
        map = Make("Map")->AddComponent<MapZoneMenu>();
        // The shop's opening fetch is over before the run starts.
        RunFrames(3);
        backend->ForgetAnswers("GetShop");
        // With the shop's fetch wiped from the records, call 0 in a test is the test's own first
        // call.
        backend->ClearRecords();
    }

    // A run in full swing, with values the meditation's record does not hold.
    void StartRun() {
        shop->SetEnabled(false);
        // Far in the future, so the 0 found after a meditation can only come from a reset.
        shop->nextRepopulate = 1e9;
        // One cached zone is enough to show that the cache is emptied.
        map->cachedZones[1] = server::Zone{};
        player->name = "Old";
        player->level = 30;
        player->morvaneTokens = 77;
        player->expBooksBought = 9;
        player->wisBooksBought = 8;
        player->relicSlotsBought = 6;
        player->daysActive = 40;
        player->warningPoints = 3;
        player->flags = {Player::Flag::MET_RIRA};
        player->achievements.availablePoints = 42;
        player->beastmaster.level = 9;
        player->muteEndTime = 11;
        player->lastPowerNapTime = 12;
        player->autoTapperEndTime = 13;
        player->collectionBoostEndTime = 14;
        player->SetRank(5);
        // These end times are all set to 50 so that one loop can check that a meditation clears
        // them, and a failed one can be seen to leave 50 in place.
        player->xpUpEndTime = player->staminaPillEndTime = player->neuroPillEndTime = 50;
        player->soulOrbEndTime = player->overchargeEndTime = 50;
        player->nextPowerNapTime = 99;
        player->shadowboxCombosPerformed = 7;
        player->shadowboxCombosRequired = 30;
        // Health, ki and stamina are put low so that the refill to their maxima shows.
        player->health = 10;
        player->ki = 5;
        player->stamina = 3;
        player->expFlatBonus = 4;
        gym->genericGreetingIndex = gym->specificFailureIndex = 3;
        hall->gossipIndex = hall->tipIndex = 2;
        shopkeeper->conversationIndex = 4;
        // Experience earned but not yet sent. It belongs to the run that is about to end, so a
        // meditation has to drop it.
        antiCheat->unsynchronisedExp = 25;
    }

    AntiCheat* antiCheat = nullptr;
    CombatScreen* combat = nullptr;
    GymSensei* gym = nullptr;
    HallSensei* hall = nullptr;
    Shopkeeper* shopkeeper = nullptr;
    ShopList* shop = nullptr;
    AchievementHelper* achievements = nullptr;
    MapZoneMenu* map = nullptr;
};

TEST_F(PrestigeCallsTest, AMeditationStartsTheRunOverAndKeepsWhatLasts) {
    StartRun();
    backend->Answer("Prestige", ScriptedBackend::Reply(PrestigeReply()));
    // The gym was built once when it started; the meditation builds it once more.
    const int gymBuilds = gym->stateUpdates;
    int thens = 0;
    // Starts as true, so the check for false passes only if the callback ran and saw the
    // synchronisation off.
    bool enabledInThen = true;
    PrestigeCalls::Prestige([&] {
        ++thens;
        enabledInThen = antiCheat->enabled();
    }, [] { FAIL(); });
    // No frame has run yet: the synchronisation is switched off by the call itself, not by its
    // reply. Otherwise the old run's experience could still be sent while the meditation is on its
    // way.
    EXPECT_FALSE(antiCheat->enabled()) << "no experience of the ending run goes out";
    EXPECT_EQ(antiCheat->unsynchronisedExp, 0);
    // The buffer was just emptied; these 5 go in before the reply is handled. It is 0 again
    // afterwards, so it is cleared a second time when the new record arrives, and the new run does
    // not inherit them.
    player->AddExp(5);  // gained while the meditation is under way
    RunFrames(3);
    ASSERT_EQ(thens, 1);
    // The synchronisation comes back on after the caller's callback has returned, so whatever the
    // callback does still happens with it off.
    EXPECT_FALSE(enabledInThen);
    EXPECT_TRUE(antiCheat->enabled());
    EXPECT_EQ(antiCheat->unsynchronisedExp, 0);
    // The meditation is sent without a parameter object.
    EXPECT_FALSE(backend->functionCalls().at(0).request.functionParameter);
    ASSERT_EQ(EventsNamed("Meditate").size(), 1u);
    // The event carries 0 while the player ends with 1 from the reply, so the count has to be read
    // before the record is replaced.
    EXPECT_EQ(EventsNamed("Meditate")[0].at("Prestiges"), 0) << "the count before";

    // Replaced from the reply.
    EXPECT_EQ(player->level, 7);
    EXPECT_EQ(player->gold, BigNumber(5000.0));
    EXPECT_EQ(player->prestiges, 1);
    EXPECT_EQ(player->powerNaps, 2);
    EXPECT_EQ(player->invigoration, 3);
    // A power-up's margin over the base does not outlast the run: after the meditation the two are
    // equal.
    EXPECT_EQ(player->powerLevel, player->basePowerLevel);
    EXPECT_EQ(player->expFlatBonus, 0);
    EXPECT_EQ(CloudHelper::idealNextStageId, 2);
    EXPECT_EQ(CloudHelper::goldAdRewardAmount, BigNumber(90.0));
    // The reply's ids count from 0 and the screen's numbers from 1: zone id 1 becomes zone 2, and
    // stage id 2 becomes stage 3.
    EXPECT_EQ(combat->zoneNumber, 2);
    EXPECT_EQ(combat->stageNumber, 3);
    // The key must be present but may hold null. The next test removes the key, and there the
    // whole meditation fails.
    EXPECT_FALSE(combat->stage) << "a null stage leaves none";
    EXPECT_EQ(CloudHelper::storyState, CloudHelper::StoryState::GUT_BLENDER);
    // Refilled and reset.
    EXPECT_FLOAT_EQ(player->health, player->maxHealth);
    EXPECT_FLOAT_EQ(player->ki, player->maxKi);
    EXPECT_FLOAT_EQ(player->stamina, player->maxStamina);
    for (float end : {player->xpUpEndTime, player->staminaPillEndTime, player->neuroPillEndTime, player->soulOrbEndTime,
                      player->overchargeEndTime, player->nextPowerNapTime}) {
        EXPECT_EQ(end, 0);
    }
    EXPECT_EQ(player->shadowboxCombosPerformed, 0);
    // Back to the client's starting requirement; StartRun had raised it to 30.
    EXPECT_EQ(player->shadowboxCombosRequired, Player::SHADOWBOX_COMBOS_REQUIRED);
    EXPECT_EQ(gym->genericGreetingIndex + gym->specificFailureIndex, 0);
    EXPECT_EQ(hall->gossipIndex + hall->tipIndex, 0);
    EXPECT_EQ(shopkeeper->conversationIndex, 0);
    // Exactly one more: a rebuild for each replaced value would also leave the gym right, but
    // would fail here.
    EXPECT_EQ(gym->stateUpdates, gymBuilds + 1);
    EXPECT_TRUE(map->cachedZones.empty()) << "the map fetches every zone again";
    EXPECT_EQ(shop->nextRepopulate, 0) << "the shop fetches its stock when next opened";
    // The count going from 0 to 1 is what earns this one; it waits here to be sent.
    EXPECT_TRUE(achievements->waitingToSend.contains(Player::Achievement::MEDITATIONS_1)) << "the first meditation";
    // What survives, although the record holds other values.
    EXPECT_EQ(player->name, "Old");
    EXPECT_EQ(player->morvaneTokens, 77);
    EXPECT_EQ(player->expBooksBought, 9);
    EXPECT_EQ(player->wisBooksBought, 8);
    EXPECT_EQ(player->relicSlotsBought, 6);
    EXPECT_EQ(player->daysActive, 40);
    EXPECT_EQ(player->warningPoints, 3);
    EXPECT_EQ(player->flags, std::set<Player::Flag>{Player::Flag::MET_RIRA});
    EXPECT_EQ(player->achievements.availablePoints, 42);
    EXPECT_EQ(player->beastmaster.level, 9);
    EXPECT_EQ(player->muteEndTime, 11);
    EXPECT_EQ(player->lastPowerNapTime, 12);
    EXPECT_EQ(player->autoTapperEndTime, 13);
    EXPECT_EQ(player->collectionBoostEndTime, 14);
    EXPECT_EQ(player->rank, 5);
}

// Whatever goes wrong, the caller gets one error, the run stays as it was and the synchronisation
// resumes.
TEST_F(PrestigeCallsTest, AFailedMeditationChangesNothingAndStartsTheSynchronisationAgain) {
    // Complete but for one key, so its player record is valid. Level 30 must still stand
    // afterwards, which shows that the reply is checked in full before any of it is applied.
    Json noStage = PrestigeReply();
    noStage.erase("currentStage");
    struct Case {
        const char* name;
        ScriptedBackend::Outcome outcome;
        // How long to let the scene run before the error is expected.
        double seconds;
    };
    // The first three outcomes arrive within a tenth of a second. In the last no answer comes at
    // all, so the clock has to pass the client's own time limit before the error is reported.
    const Case cases[] = {
        {"a script error", ScriptedBackend::ScriptFailure("no"), 0.1},
        {"no currentStage key", ScriptedBackend::Reply(noStage), 0.1},
        {"a gameplay record that is not an object", ScriptedBackend::Reply(Wire({{"playerData", 3}})), 0.1},
        {"no answer", ScriptedBackend::NoAnswer(), CloudHelper::CALL_TIMEOUT_SECONDS + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins from the same run, so what one case leaves behind cannot decide the
        // next.
        StartRun();
        const int zoneBefore = combat->zoneNumber;
        backend->Answer("Prestige", c.outcome);
        int errors = 0;
        PrestigeCalls::Prestige([] { FAIL(); }, [&] { ++errors; });
        // Switched off here too: at this point the client cannot yet know that the call will fail.
        EXPECT_FALSE(antiCheat->enabled());
        RunSeconds(c.seconds);
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(antiCheat->enabled());
        EXPECT_EQ(player->level, 30);
        EXPECT_EQ(combat->zoneNumber, zoneBefore);
        // Timers are reset on success and not when the call is sent; otherwise a failed meditation
        // would cost the player the running boosts.
        EXPECT_EQ(player->xpUpEndTime, 50);
    }
}

TEST_F(PrestigeCallsTest, AMeditationWhoseCallerFailsStillStartsTheSynchronisationAgain) {
    StartRun();
    backend->Answer("Prestige", ScriptedBackend::Reply(PrestigeReply()));
    int errors = 0;
    // The record is already applied when the callback runs, so an exception from it must not be
    // reported as a failed meditation. The caller would take the run for unchanged while the level
    // is already 7. The synchronisation has to resume even so, or experience would stop being
    // sent.
    PrestigeCalls::Prestige([] { throw std::runtime_error("the rug broke"); }, [&] { ++errors; });
    RunFrames(3);
    EXPECT_EQ(errors, 0) << "the server kept the meditation";
    EXPECT_EQ(player->level, 7);
    EXPECT_TRUE(antiCheat->enabled());
}

TEST_F(PrestigeCallsTest, APowerNapSendsTheShareOfStaminaAndKiAndTakesTheServersFigures) {
    // The call sends percentages, not amounts: 30 of 120 stamina is 25. For ki, the expected 50
    // from an amount of 50 means a maximum of 100.
    player->maxStamina = 120;
    player->stamina = 30;
    player->ki = 50;
    // With the gym left at time 0, the seconds since leaving it equal the time since startup,
    // which the test can read for itself.
    TrainingDoor::lastLeaveGymTime = 0;
    backend->Answer("PowerNap", ScriptedBackend::Reply(Wire({{"invigoration", 4}, {"powerNaps", 6}, {"secondsUntilPowerNap", 600.0}})));
    int thens = 0;
    PrestigeCalls::PowerNap([&] { ++thens; }, [] { FAIL(); });
    // Read straight after the call, before a frame passes. The tight tolerance below holds because
    // the parameters are worked out when the call is made.
    const double sent = engine::Time::realtimeSinceStartup();
    RunFrames(3);
    const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
    EXPECT_EQ(thens, 1);
    EXPECT_DOUBLE_EQ(Params(0).at("staminaPercent").get<double>(), 25);
    EXPECT_DOUBLE_EQ(Params(0).at("kiPercent").get<double>(), 50);
    EXPECT_NEAR(Params(0).at("secondsSinceLeavingGym").get<double>(), sent, 1e-3);
    EXPECT_EQ(player->invigoration, 4);
    EXPECT_EQ(player->powerNaps, 6);
    // The reply gives a duration, 600 seconds, and the client turns it into a moment on its own
    // clock. The tolerance covers the frames between the reply and the reading of the time.
    EXPECT_NEAR(player->nextPowerNapTime, now + 600, 0.1);
    EXPECT_NEAR(player->lastPowerNapTime, now, 0.1);

    // The same reply without secondsUntilPowerNap. The next nap's time cannot be worked out from
    // it, so it counts as a failure.
    backend->Answer("PowerNap", ScriptedBackend::Reply(Wire({{"invigoration", 4}, {"powerNaps", 6}})));
    int errors = 0;
    PrestigeCalls::PowerNap([] { FAIL(); }, [&] { ++errors; });
    RunFrames(3);
    EXPECT_EQ(errors, 1);
}

TEST_F(PrestigeCallsTest, ShadowboxingLevelsKeepAPowerUpsMarginAndNoLevelsChangeNothing) {
    player->basePowerLevel = engine::Decimal(10);
    player->powerLevel = engine::Decimal(15);
    player->level = 3;
    const Json record = testsupport::PlayerJson();  // base power 33, level 7
    struct Case {
        int levelsAdded;
        int level;
        engine::Decimal base, power;
    };
    // Both cases run on the same player, so the one without levels has to come first: it expects
    // the starting values untouched, although its reply holds a level 7 record. With two levels
    // the margin of 15 - 10 = 5 is put on the new base: 33 + 5 = 38.
    for (const Case c : {Case{0, 3, engine::Decimal(10), engine::Decimal(15)}, Case{2, 7, engine::Decimal(33), engine::Decimal(38)}}) {
        SCOPED_TRACE(c.levelsAdded);
        backend->Answer("Shadowbox", ScriptedBackend::Reply(Wire({{"playerData", record}, {"levelsAdded", c.levelsAdded}, {"combosRequired", 16}})));
        std::optional<std::pair<int, int>> got;
        ShadowboxCalls::Shadowbox([&](int l, int r) { got = {l, r}; }, [] { FAIL(); });
        RunFrames(3);
        // Stops the test here if no reply came, because the next lines read the pair.
        ASSERT_TRUE(got);
        EXPECT_EQ(got->first, c.levelsAdded);
        EXPECT_EQ(got->second, 16);
        EXPECT_EQ(player->level, c.level);
        EXPECT_EQ(player->basePowerLevel, c.base);
        EXPECT_EQ(player->powerLevel, c.power);
    }
    // Levels were added but the record that should hold them is absent, so the reply is refused.
    backend->Answer("Shadowbox", ScriptedBackend::Reply(Wire({{"levelsAdded", 1}, {"combosRequired", 16}})));
    int errors = 0;
    ShadowboxCalls::Shadowbox([](int, int) { FAIL(); }, [&] { ++errors; });
    RunFrames(3);
    EXPECT_EQ(errors, 1);
}

// ----- with the local backend -----

class RestLocalTest : public testsupport::SceneTest {
protected:
    // Logs in directly at the backend and waits for the account id, which the tests need to find
    // the player's rows in the store.
    RestLocalTest() {
        CloudHelper::backend = local;
        Make("CloudHelper")->AddComponent<CloudHelper>();
        player = Make("Player")->AddComponent<Player>();
        antiCheat = Make("AntiCheat")->AddComponent<AntiCheat>();
        CloseBuild();
        local->LoginWithCustomId({"guid-rest", true, {}}, [&](const platform::LoginResult& r) { account = r.accountId; }, {});
        host.RunUntil([&] { return !account.empty(); }, 10);
    }
    // An in-memory SQLite database, so each test begins with an empty store and leaves no file
    // behind. Member initialisers run before the constructor's body, which is why the body can
    // already use it.
    std::shared_ptr<platform::LocalBackend> local =
        std::make_shared<platform::LocalBackend>(":memory:", platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    Player* player = nullptr;
    AntiCheat* antiCheat = nullptr;
    std::string account;
};

TEST_F(RestLocalTest, AMeditationNeedsItsWisdomAndTurnsTheRunsWisdomIntoNuggets) {
    namespace lb = platform::local_backend;
    bool done = false, failed = false;
    PrestigeCalls::Prestige([&] { done = true; }, [&] { failed = true; });
    host.RunUntil([&] { return done || failed; }, 30);
    EXPECT_TRUE(failed) << "a new player has no wisdom to meditate on";
    EXPECT_TRUE(antiCheat->enabled());

    // Gives the run something to meditate on by changing the stored rows directly. Each row is
    // loaded, changed and saved whole, so its other fields keep their values.
    local->WithStore([&](platform::SqliteDatabase& store) {
        lb::GrowthRow growth = lb::LoadGrowth(store, account);
        growth.record["expBooksBought"] = 2;
        lb::SaveGrowth(store, account, growth);
        lb::MetaRow meta = lb::LoadMeta(store, account);
        meta.wisdom = 40;
        lb::SaveMeta(store, account, meta);
    });
    // Still true from the refused attempt; without this the wait below would end at once.
    failed = false;
    PrestigeCalls::Prestige([&] { done = true; }, [&] { failed = true; });
    host.RunUntil([&] { return done || failed; }, 30);
    ASSERT_TRUE(done);
    EXPECT_EQ(player->prestiges, 1);
    EXPECT_EQ(player->level, platform::local_backend::RULES.startingLevel);
    // No naps and no realised-wisdom points here, so the gain is the plain rate on 40 wisdom.
    EXPECT_DOUBLE_EQ(player->nuggetsOfWisdom, 40 * lb::REST_RULES.nuggetsPerWisdom);
    EXPECT_DOUBLE_EQ(player->unrealisedWisdom, 0);
    lb::GrowthRow after;
    // Looked up in the store, because the client keeps its own count of books through a meditation
    // and so could not show what the server did.
    local->WithStore([&](platform::SqliteDatabase& store) { after = lb::LoadGrowth(store, account); });
    EXPECT_EQ(after.record.at("expBooksBought"), 2) << "bought books last";

    // Naps and shadowboxing wait between calls.
    std::vector<bool> naps;
    for (int i = 0; i < 2; ++i) {
        PrestigeCalls::PowerNap([&] { naps.push_back(true); }, [&] { naps.push_back(false); });
        // Waits for each answer before the next call, so the results stand in the order of the
        // calls.
        host.RunUntil([&] { return naps.size() == static_cast<std::size_t>(i + 1); }, 30);
    }
    // The second nap is asked for right after the first, well inside the wait between naps, and
    // goes to the error callback.
    EXPECT_EQ(naps, (std::vector<bool>{true, false}));
    EXPECT_EQ(player->invigoration, 1);
    EXPECT_NEAR(player->nextPowerNapTime - engine::Time::realtimeSinceStartup(), lb::REST_RULES.secondsBetweenNaps, 1);

    std::vector<std::pair<int, int>> boxes;
    for (int i = 0; i < 2; ++i) {
        // No error callback here: a failed call would add no entry, and the size check after the
        // loop would catch it.
        ShadowboxCalls::Shadowbox([&](int l, int r) { boxes.push_back({l, r}); }, {});
        host.RunUntil([&] { return boxes.size() == static_cast<std::size_t>(i + 1); }, 30);
    }
    ASSERT_EQ(boxes.size(), 2u);
    const int next = lb::REST_RULES.firstCombosRequired + lb::REST_RULES.combosPerShadowbox;
    EXPECT_EQ(boxes[0], std::make_pair(1, next));
    // Unlike an early nap, an early shadowboxing report is answered as a success, with 0 levels
    // and the requirement left where the first report put it.
    EXPECT_EQ(boxes[1], std::make_pair(0, next)) << "within the wait";
    EXPECT_EQ(player->revivance.bonus, 1);
}

// The server's own gain: the whole part of the wisdom x the realised-wisdom points' factor x 6.25 %
// more per nap of the run; below 3 wisdom nothing; a fifth nap in a run is refused.
TEST_F(RestLocalTest, TheMeditationsGainCountsPointsAndNapsAndAFifthNapIsRefused) {
    namespace lb = platform::local_backend;
    struct Case {
        double wisdom;
        int points, naps;
        bool meditates;
        double nuggets;
    };
    // Traced: 2.9 is under the minimum and refused; 3 gives 3. Two naps make 100 x (1 + 2 x
    // 0.0625) = 112.5, of which the whole part is 112. Ten points make 100 x 1.1 = 110.
    const Case cases[] = {{2.9, 0, 0, false, 0}, {3, 0, 0, true, 3}, {100, 0, 2, true, 112}, {100, 10, 0, true, 110}};
    double before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wisdom);
        local->WithStore([&](platform::SqliteDatabase& store) {
            lb::MetaRow meta = lb::LoadMeta(store, account);
            meta.wisdom = c.wisdom;
            meta.realisedWisdomPoints = c.points;
            // Nuggets add up from case to case, so the gain is measured against what the store
            // held just before.
            before = meta.nuggets;
            lb::SaveMeta(store, account, meta);
            lb::GrowthRow growth = lb::LoadGrowth(store, account);
            // Written for every case, also as 0, so that a count from an earlier case cannot raise
            // the gain.
            growth.record["powerNaps"] = c.naps;
            lb::SaveGrowth(store, account, growth);
        });
        bool done = false, failed = false;
        PrestigeCalls::Prestige([&] { done = true; }, [&] { failed = true; });
        host.RunUntil([&] { return done || failed; }, 30);
        EXPECT_EQ(done, c.meditates);
        // After a refusal the player's nuggets are subtracted from themselves, which gives the
        // expected 0; otherwise the stored amount from before is subtracted.
        EXPECT_DOUBLE_EQ(player->nuggetsOfWisdom - (c.meditates ? before : player->nuggetsOfWisdom), c.nuggets);
    }

    local->WithStore([&](platform::SqliteDatabase& store) {
        lb::GrowthRow growth = lb::LoadGrowth(store, account);
        // The count is put at its limit directly. No nap was asked for earlier in this test, so
        // the wait between naps is not what is being tried.
        growth.record["powerNaps"] = lb::REST_RULES.maxNapsPerRun;
        lb::SaveGrowth(store, account, growth);
    });
    bool napped = false, refused = false;
    PrestigeCalls::PowerNap([&] { napped = true; }, [&] { refused = true; });
    host.RunUntil([&] { return napped || refused; }, 30);
    EXPECT_TRUE(refused);
}

}  // namespace
