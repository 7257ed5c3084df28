// The player's consumables and shadowboxing go through the server client: a use is sent as
// "UseConsumable" and a refused one comes back; a shadowboxing report is sent as "Shadowbox" and
// its reply sets the next requirement.
#include <gtest/gtest.h>

#include <string>

#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "server/CloudHelper.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;
using testsupport::Wire;

// Drives a real Player against a scripted backend: a test scripts the answer first, makes the
// player act, lets frames run, and then checks both what was sent and what the player holds
// afterwards.
class PlayerRecordCallsTest : public testsupport::CloudTest {
protected:
    PlayerRecordCallsTest() {
        player = Make("Player")->AddComponent<Player>();
        MakeAlert<AlertMessage>();
        RunFrames(1);
    }
    // Replies arrive in later frames, so checks that depend on one belong after this call.
    void Settle() { RunFrames(4); }
    // Precondition: the call carried a parameter object, since the parameter is dereferenced as it
    // stands. An index past the recorded calls throws.
    const Json& Params(std::size_t call) const { return *backend->functionCalls().at(call).request.functionParameter; }

    Player* player = nullptr;
};

TEST_F(PlayerRecordCallsTest, AUseIsSentAndARefusedOneIsGivenBack) {
    player->consumables = {Consumable{Consumable::Type::EXP_PILLS, 2, 5}};
    backend->Answer("UseConsumable", ScriptedBackend::ScriptFailure("no"));
    int errors = 0, thens = 0;
    player->UseConsumable(Consumable::Type::EXP_PILLS, [&](bool) { ++thens; }, [&] { ++errors; });
    // Read before any frame has run: the pill is taken at once, 2 to 1, without waiting for the
    // server. The refusal then brings it back to 2.
    EXPECT_EQ(player->GetConsumableQuantity(Consumable::Type::EXP_PILLS), 1);
    Settle();
    ASSERT_EQ(backend->functionCalls().size(), 1u);
    EXPECT_EQ(backend->functionCalls()[0].request.functionName, "UseConsumable");
    EXPECT_EQ(Params(0)["itemType"].get<std::string>(), "EXP_PILLS");
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(thens, 0);
    EXPECT_EQ(player->GetConsumableQuantity(Consumable::Type::EXP_PILLS), 2);
}

TEST_F(PlayerRecordCallsTest, AShadowboxingReportIsSentAndItsReplySetsTheNextRequirement) {
    player->prestiges = 1;
    Json record = testsupport::PlayerJson();
    backend->Answer("Shadowbox",
                    ScriptedBackend::Reply(Wire({{"levelsAdded", 0}, {"combosRequired", 16}, {"playerData", record}})));
    // Twelve combos in a row lead to one report, as the count of calls below shows.
    for (int i = 0; i < 12; ++i) player->OnShadowbox();
    Settle();
    ASSERT_EQ(backend->functionCalls().size(), 1u);
    EXPECT_EQ(backend->functionCalls()[0].request.functionName, "Shadowbox");
    // The reply's 16 is taken over even though it added no levels.
    EXPECT_EQ(player->shadowboxCombosRequired, 16);
    EXPECT_EQ(player->shadowboxCombosPerformed, 0);
    EXPECT_GT(player->nextShadowboxAllowed, 0);
}

TEST_F(PlayerRecordCallsTest, AFailedShadowboxingReportAsksForFourMoreCombos) {
    player->prestiges = 1;
    backend->Answer("Shadowbox", ScriptedBackend::ScriptFailure("no"));
    for (int i = 0; i < 12; ++i) player->OnShadowbox();
    Settle();
    // A failure brings no figure with it, so the new requirement is the client's own constant.
    EXPECT_EQ(player->shadowboxCombosRequired, Player::SHADOWBOX_RETRY_COMBOS);
}

}  // namespace
