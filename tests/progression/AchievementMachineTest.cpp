// The achievement-points machine: plus and minus under the balance rule as a table, the save
// ignored while one is in flight and kept after a failure, and when the respec is offered.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Text.h"
#include "items/ItemList.h"
#include "progression/AchievementMachine.h"
#include "tests/server/ServerCallsFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using testsupport::ScriptedBackend;
using testsupport::Wire;
using Points = std::array<int, 4>;

class AchievementMachineTest : public testsupport::ServerCallsTest {
protected:
    // Builds the machine with the display objects it writes to. The canvas starts inactive, so a
    // test that finds it active knows SpendAchievementPoints opened it, and one that finds it
    // inactive after a save knows it was closed again.
    AchievementMachineTest() {
        player->flags.insert(Player::Flag::BOUGHT_ACHIEVEMENTS);
        engine::Object* o = Make("Machine");
        machine = o->AddComponent<AchievementMachine>();
        machine->canvas = Make("Screen");
        machine->canvas->SetActive(false);
        machine->loadingDisplay = Make("Loading", &machine->canvas->transform());
        machine->availablePoints = Make("Points", &machine->canvas->transform())->AddComponent<engine::Text>();
        for (std::size_t i = 0; i < 4; ++i) {
            machine->currentTexts[i] = Make("Current", &machine->canvas->transform())->AddComponent<engine::Text>();
            machine->changeTexts[i] = Make("Change", &machine->canvas->transform())->AddComponent<engine::Text>();
        }
        machine->respecButtonLabel = Make("Respec", &machine->canvas->transform())->AddComponent<engine::Text>();
        machine->respecCostText = Make("Respec cost", &machine->canvas->transform())->AddComponent<engine::Text>();
        RunFrames(1);
    }
    // Gives the player's record its points. The order of the four is the one UpdateStat's index
    // and workInProgressPointDeltas use: experience 0, gold 1, unrealised wisdom 2, realised
    // wisdom 3. A changed order here would silently test the wrong stat.
    void Record(Points spent, int available) {
        auto& a = player->achievements;
        a.expPoints = spent[0];
        a.goldPoints = spent[1];
        a.unrealisedWisdomPoints = spent[2];
        a.realisedWisdomPoints = spent[3];
        a.availablePoints = available;
    }
    int Calls(const std::string& name) const {
        int n = 0;
        // The comparison adds 0 or 1, so n counts the calls of that name among whatever else was
        // sent.
        for (const auto& call : backend->functionCalls()) n += call.request.functionName == name;
        return n;
    }

    AchievementMachine* machine = nullptr;
};

TEST_F(AchievementMachineTest, PlusAndMinusKeepNoBonusAboveFiveTimesAnother) {
    struct Press {
        int stat;
        bool plus;
    };
    struct Case {
        const char* what;
        Points spent;
        int available;
        Points pendingBefore;
        int step;
        std::vector<Press> presses;
        Points pending;
        int left;
    };
    // A plus on experience needs the others to follow: 12 points end as 6 + 2 + 2 + 2, since 6 is
    // above 5 x 1, and a seventh would cost 13. With 3 points the full set of four does not fit,
    // so single points go in until none is left. In the last row gold would fall from 3 to 2,
    // which allows experience 5 x 2 = 10, less than the 12 already spent, so the press is refused.
    const Case cases[] = {
        {"one point of experience pulls one into each", {0, 0, 0, 0}, 10, {}, 1, {{0, true}}, {1, 1, 1, 1}, 6},
        {"the step falls to what fits", {0, 0, 0, 0}, 12, {}, 10, {{0, true}}, {6, 2, 2, 2}, 0},
        {"a small budget puts single points", {0, 0, 0, 0}, 3, {}, 1, {{0, true}, {1, true}, {2, true}, {3, true}},
         {1, 1, 1, 0}, 0},
        {"minus gives back what the balance frees", {0, 0, 0, 0}, 3, {10, 2, 2, 2}, 10, {{0, false}}, {0, 1, 1, 1}, 16},
        {"nothing pending: minus does nothing", {5, 1, 1, 1}, 4, {}, 10, {{0, false}}, {0, 0, 0, 0}, 4},
        {"minus that would take back spent points does nothing", {12, 2, 2, 2}, 0, {5, 1, 1, 1}, 1, {{1, false}},
         {5, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record(c.spent, c.available);
        machine->SpendAchievementPoints();
        // Set after the opening, so that the presses start from the row's values. availableAp is
        // not touched, so a row's available points are those left beside the pending ones: in the
        // fourth row 10 + 1 + 1 + 1 come back and 3 + 13 = 16.
        machine->workInProgressPointDeltas = c.pendingBefore;
        machine->currentDelta = c.step;
        for (const Press& p : c.presses) machine->UpdateStat(p.stat, p.plus);
        EXPECT_EQ(machine->workInProgressPointDeltas, c.pending);
        EXPECT_EQ(machine->availableAp, c.left);
        machine->Close();
    }
    // The texts are checked apart from the table: one plus puts a point into each of the four,
    // which leaves 6 of 10, and the third stat shows its single pending point as +1%.
    Record({0, 0, 0, 0}, 10);
    machine->SpendAchievementPoints();
    machine->UpdateStat(0, true);
    EXPECT_EQ(machine->availablePoints->text, "6 / 10");
    EXPECT_EQ(machine->changeTexts[2]->text, "+1%");
}

TEST_F(AchievementMachineTest, ASaveInFlightIgnoresSavePlusAndMinusAndAFailedOneKeepsThePoints) {
    Record({0, 0, 0, 0}, 10);
    // The answer takes a second, so the presses that follow the first Save, made without a frame
    // between them, fall while it is in flight.
    backend->Answer("SpendAchievementPoints", ScriptedBackend::ScriptFailure("down").After(1));
    machine->SpendAchievementPoints();
    machine->UpdateStat(0, true);
    machine->Save();
    machine->Save();
    machine->UpdateStat(1, true);
    machine->UpdateStat(0, false);
    EXPECT_EQ(machine->workInProgressPointDeltas, (Points{1, 1, 1, 1}));
    // Past the one second of the scripted answer, so the failure has been handled before the
    // checks below.
    RunSeconds(1.5);
    EXPECT_EQ(Calls("SpendAchievementPoints"), 1);
    EXPECT_FALSE(machine->loadingDisplay->activeSelf());
    EXPECT_EQ(machine->workInProgressPointDeltas, (Points{1, 1, 1, 1})) << "kept for another try";
    EXPECT_TRUE(machine->canvas->activeSelf());
    // The parameters of the one call made carry the pending points by name; the first and the last
    // stat stand for the order of the four.
    const auto& params = Params(0);
    EXPECT_EQ(params.at("pointsOnExp").get<int>(), 1);
    EXPECT_EQ(params.at("pointsOnRealisedWisdom").get<int>(), 1);
}

TEST_F(AchievementMachineTest, ASaveWhoseAnswerNeverCameGoesAgainUnderItsIdAndTheNextSaveGetsANewOne) {
    Record({0, 0, 0, 0}, 10);
    // The scripted answers are taken in order: the first save gets silence, the second the
    // player's record.
    backend->Answer("SpendAchievementPoints", ScriptedBackend::NoAnswer());
    backend->Answer("SpendAchievementPoints", ScriptedBackend::Reply(Wire({{"data", testsupport::PlayerJson()}})));
    machine->SpendAchievementPoints();
    machine->UpdateStat(0, true);
    machine->Save();
    // One second beyond the call's time-out, when the machine must give up the wait by itself,
    // hide the loading display and keep the pending points for the second Save.
    RunSeconds(CloudHelper::CALL_TIMEOUT_SECONDS + 1);
    ASSERT_FALSE(machine->loadingDisplay->activeSelf()) << "the wait is over";
    ASSERT_EQ(machine->workInProgressPointDeltas, (Points{1, 1, 1, 1}));
    machine->Save();
    RunFrames(3);
    ASSERT_EQ(Calls("SpendAchievementPoints"), 2);
    EXPECT_FALSE(machine->canvas->activeSelf()) << "answered: saved and closed";
    // A save that was not answered may still have been carried out, so the retry has to carry the
    // same id; a new one would look like a second purchase. The id is checked for being non-empty
    // first, because two empty ids would compare equal too.
    const std::string first = Params(0).at("requestId").get<std::string>();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(Params(1).at("requestId").get<std::string>(), first) << "the server spends it once";

    // The reply above brought a player record of its own, so the free points are set again before
    // the next spend.
    Record({0, 0, 0, 0}, 10);
    machine->SpendAchievementPoints();
    machine->UpdateStat(1, true);
    machine->Save();
    RunFrames(3);
    ASSERT_EQ(Calls("SpendAchievementPoints"), 3);
    EXPECT_NE(Params(2).at("requestId").get<std::string>(), first) << "an answered save's id is not used again";
}

TEST_F(AchievementMachineTest, TheRespecIsOfferedOnlyWithItsPriceTokensAndSpentPoints) {
    struct Case {
        const char* what;
        bool priceKnown;
        int tokens;
        Points spent;
        bool loading;
        bool enabled;
    };
    // The price is 50, so 49 and 50 tokens stand on either side of the edge. The row without a
    // price comes first because respecItem stays on the shared machine and this loop does not
    // clear it.
    const Case cases[] = {
        {"price unknown", false, 100, {2, 1, 1, 1}, false, false},
        {"all points free", true, 100, {0, 0, 0, 0}, false, false},
        {"too few tokens", true, 49, {2, 1, 1, 1}, false, false},
        {"busy", true, 100, {2, 1, 1, 1}, true, false},
        {"all met", true, 50, {2, 1, 1, 1}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record(c.spent, 5);
        player->morvaneTokens = c.tokens;
        machine->SpendAchievementPoints();
        if (c.priceKnown) {
            server::IAPItem item;
            item.item.itemId = AchievementMachine::RESPEC_ITEM;
            item.mtCost = 50;
            machine->respecItem = item;
        }
        // Set after the opening, just before the button is asked, so the row decides whether the
        // machine looks busy.
        machine->loadingDisplay->SetActive(c.loading);
        EXPECT_EQ(machine->ShouldRespecButtonBeEnabled(), c.enabled);
        machine->UpdateRespecButton();
        // The label's colour must agree with the answer above, so the look and the rule cannot
        // drift apart.
        EXPECT_EQ(machine->respecButtonLabel->color,
                  (c.enabled ? ItemList::ENABLED_TEXT_COLOR : ItemList::DISABLED_TEXT_COLOR).ToColor());
        // Cleared before Close so that the busy row does not carry over into the next one.
        machine->loadingDisplay->SetActive(false);
        machine->Close();
    }
}

}  // namespace
