// The meditation rug against a scripted server: the gain preview and the covered button, the
// wake-up's black screen of at least 3 s (none after a failure), a server that never answers
// ending the wait as a failure with the screen given back, the nap refusals, the question before a
// meditation, and the invigoration shouts.
#include <gtest/gtest.h>

#include <string>

#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "progression/MeditationRug.h"
#include "shell/ConfirmationPopup.h"
#include "tests/server/ServerCallsFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;
using testsupport::Wire;

// Drives a real rug component with its menu objects wired by hand, while a scripted backend plays
// the server and the test steps the frames itself. Each scene test sets the player's wisdom, naps
// and flags, opens the menu, calls what a button would call, and reads the outcome from the rug's
// state, the player's parent object, the alert text and the backend's list of calls. A scripted
// answer has to be in place before the nap or meditation that asks for it. Game time is shared
// state: the open menu stops it, so waits are measured in real time.
class MeditationRugTest : public testsupport::ServerCallsTest {
protected:
    MeditationRugTest() {
        player->flags.insert(Player::Flag::BOUGHT_MEDITATION_RUG);
        engine::Object* o = Make("Rug");
        rug = o->AddComponent<MeditationRug>();
        rug->canvas = Make("Rug menu");
        rug->canvas->SetActive(false);
        rug->cantMeditateCover = Make("Cover", &rug->canvas->transform());
        rug->nuggetGainLabel = Make("Gain", &rug->canvas->transform())->AddComponent<engine::Text>();
        rug->meditateButton = Make("Meditate", &rug->canvas->transform());
        rug->meditateDisabledButton = Make("Meditate disabled", &rug->canvas->transform());
        rug->powerNapButton = Make("Nap", &rug->canvas->transform());
        anchor = Make("Anchor", &o->transform());
        rug->lyingDownAnchor = anchor;
        // The frame runs only after the wiring, so whatever the rug does in its first frame finds
        // its objects in place.
        RunFrames(1);
    }
    // The time scale is static and outlives the scene. A test may end with the rug still running,
    // as the question test does, and the next one has to start with game time moving.
    ~MeditationRugTest() override { engine::Time::SetTimeScale(1); }

    // Seconds from the start of the run until the player lies on the rug (-1: never within 40 s).
    double SecondsUntilLyingDown() {
        // Real time is read because game time stands still while the menu is open. The parent is
        // checked before each frame, so the result is exact to about one frame, and a player
        // already on the rug gives 0. The -1 after 2400 frames fails every caller's lower bound,
        // even one of 0.
        const double start = engine::Time::realtimeSinceStartup();
        for (int frame = 0; frame < 40 * 60; ++frame) {
            if (player->transform().parent() == &anchor->transform()) return engine::Time::realtimeSinceStartup() - start;
            RunFrames(1);
        }
        return -1;
    }
    int Calls(const std::string& name) const {
        int n = 0;
        // The comparison adds 1 for a call of that name and 0 for another, so the count covers the
        // whole test and not just the latest step.
        for (const auto& call : backend->functionCalls()) n += call.request.functionName == name;
        return n;
    }
    // A successful answer carries a wait of 600 s and one nap used. Tests that nap several times
    // therefore reset both values on the player before each round, or the next nap could be
    // refused.
    static ScriptedBackend::Outcome Nap(int invigoration = 1) {
        return ScriptedBackend::Reply(Wire({{"secondsUntilPowerNap", 600.0}, {"powerNaps", 1}, {"invigoration", invigoration}}));
    }

    MeditationRug* rug = nullptr;
    // The player's transform hangs under this object while lying down, which is how the tests tell
    // that the screen has moved on from black.
    engine::Object* anchor = nullptr;
};

TEST_F(MeditationRugTest, TheMenuPreviewsTheGainAndCoversMeditatingBelowThreeWisdom) {
    struct Case {
        double wisdom;
        int naps;
        const char* gain;
        bool covered;
    };
    // The gain is cut down to a whole number, not rounded: 2.9 wisdom shows 2. Exactly 3 is enough
    // to meditate, so the limit is inclusive. With two naps taken, 100 wisdom previews 112, more
    // than the wisdom itself.
    for (const Case c : {Case{2.9, 0, "2", true}, Case{3, 0, "3", false}, Case{100, 2, "112", false}}) {
        SCOPED_TRACE(c.wisdom);
        player->unrealisedWisdom = c.wisdom;
        player->powerNaps = c.naps;
        rug->OpenMenu();
        EXPECT_TRUE(rug->canvas->activeSelf());
        EXPECT_EQ(rug->nuggetGainLabel->text, c.gain);
        EXPECT_EQ(rug->cantMeditateCover->activeSelf(), c.covered);
        EXPECT_EQ(engine::Time::timeScale(), 0);
        EXPECT_FALSE(rug->powerNapButton->activeSelf()) << "naps are not unlocked";
        rug->Close();
        EXPECT_EQ(engine::Time::timeScale(), 1);
    }
    // Meditate is called directly, past the cover, so the minimum must be enforced by the method
    // as well as by the menu.
    player->unrealisedWisdom = 2.9;
    rug->Meditate();
    EXPECT_FALSE(rug->running) << "covered: nothing happens below the minimum";

    // The same rug hid the nap button a moment ago, so the flag has to be read at each opening.
    // The meditate button moves by the shift when the nap button joins it.
    player->flags.insert(Player::Flag::UNLOCKED_POWER_NAP);
    rug->OpenMenu();
    EXPECT_TRUE(rug->powerNapButton->activeSelf());
    EXPECT_FLOAT_EQ(rug->meditateButton->transform().localPosition().x, MeditationRug::MEDITATE_BUTTONS_SHIFT);
    rug->Close();
}

TEST_F(MeditationRugTest, TheScreenStaysBlackAtLeastThreeSecondsAndANeverAnsweredCallEndsAsAFailure) {
    struct Case {
        const char* name;
        ScriptedBackend::Outcome outcome;
        // The window in real seconds in which the player must lie down: at or after the first
        // value, before the second. The usual 0.2 s of slack is about 12 frames.
        double liesDownAt, upTo;
        bool error;
    };
    // The black screen lasts as long as the longer of the answer and the 3 s minimum, not their
    // sum: an answer after 1 s gives 3 and not 4, one after 5 s gives 5 and not 8. A failure skips
    // the minimum and ends the wait at once.
    const Case cases[] = {
        {"an answer after 1 s", Nap().After(1), 3, 3.2, false},
        {"an answer after 5 s", Nap().After(5), 5, 5.2, false},
        {"a failure after 1 s", ScriptedBackend::HttpFailure(500, "Internal Server Error", "down").After(1), 1, 1.2, true},
        {"no answer", ScriptedBackend::NoAnswer(), CloudHelper::CALL_TIMEOUT_SECONDS, CloudHelper::CALL_TIMEOUT_SECONDS + 0.2,
         true},
        // Whether or not the queue calls back, the rug's own limit ends the wait.
        {"a call that cannot start", ScriptedBackend::StartFailure("no route"), 0, MeditationRug::WAKE_UP_TIME_LIMIT + 0.2,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rounds share one player and one alert. Without these resets a used nap could refuse
        // the next one, and an old error text could pass for this round's.
        player->powerNaps = 0;
        player->nextPowerNapTime = 0;
        alert->Close();
        backend->Answer("PowerNap", c.outcome);
        rug->OpenMenu();
        rug->PowerNap();
        // A nap that never started would make the wait below step through its full 40 s, so the
        // test stops here instead.
        ASSERT_TRUE(rug->running);
        const double at = SecondsUntilLyingDown();
        EXPECT_GE(at, c.liesDownAt);
        EXPECT_LT(at, c.upTo);
        EXPECT_EQ(rug->isError, c.error);
        // Lying down is not the end: the rug still counts as running until the player is up again,
        // and these seconds let that finish.
        RunSeconds(6);
        EXPECT_FALSE(rug->running) << "the screen and the player are given back";
        EXPECT_NE(player->transform().parent(), &anchor->transform());
        EXPECT_EQ(Shown(), c.error ? "Error napping. Please check your Internet connection and try again. Also try "
                                     "restarting game. If the problem lasts, please let us know through the game's "
                                     "support channels."
                                   : "");
        // Let the queue give up on a call that was never answered before the next case.
        RunSeconds(20);
    }
}

TEST_F(MeditationRugTest, NapsAreRefusedWithoutACallAfterFourAndBeforeTheirTime) {
    player->flags.insert(Player::Flag::UNLOCKED_POWER_NAP);
    struct Case {
        int naps;
        float nextNap;
    };
    // Each row breaks one rule alone: four naps with no waiting time, then no naps with a next nap
    // far in the future.
    for (const Case c : {Case{4, 0}, Case{0, 1e6f}}) {
        player->powerNaps = c.naps;
        player->nextPowerNapTime = c.nextNap;
        rug->OpenMenu();
        rug->PowerNap();
        EXPECT_FALSE(rug->running);
        EXPECT_FALSE(rug->canvas->activeSelf()) << "the answer closes the menu";
        EXPECT_EQ(engine::Time::timeScale(), 1);
    }
    // Counted after both rows, so neither refusal may have reached the server.
    EXPECT_EQ(Calls("PowerNap"), 0);
}

TEST_F(MeditationRugTest, WithNapsUnlockedAMeditationAsksFirst) {
    auto* popupObject = Make("Confirmation");
    auto* popup = popupObject->AddComponent<ConfirmationPopup>();
    popup->messageBox = Make("Box", &popupObject->transform());
    popup->message = Make("Message", &popupObject->transform())->AddComponent<engine::Text>();
    popup->mtCost = Make("Cost", &popupObject->transform())->AddComponent<engine::Text>();
    RunFrames(1);
    player->unrealisedWisdom = 10;
    player->flags.insert(Player::Flag::UNLOCKED_POWER_NAP);
    rug->OpenMenu();
    rug->Meditate();
    EXPECT_EQ(popup->message->text, "Ready to meditate?");
    EXPECT_FALSE(rug->running);
    popup->NoClicked();
    EXPECT_FALSE(rug->running);
    // With no answer the meditation stays in progress, so its running state can still be seen
    // after the yes.
    backend->Answer("Prestige", ScriptedBackend::NoAnswer());
    rug->Meditate();
    popup->YesClicked();
    EXPECT_TRUE(rug->running);
    // The call needs a few frames to go out. A total of one also shows that asking the question
    // and answering no sent nothing.
    RunFrames(3);
    EXPECT_EQ(Calls("Prestige"), 1);
}

// The shout is worked out from the number alone, so this test needs no scene.
TEST(MeditationRugShout, TheShoutFollowsTheInvigoration) {
    struct Case {
        int i;
        const char* shout;
        const char* color;
        int size;
        float shake;
        bool super;
    };
    // The rows sit on both sides of the steps: 3 and 4 differ in colour and size, 9 and 10 in
    // everything. A value of 1 shows no multiplier, and of these rows only 10 is super.
    const Case cases[] = {
        {0, "YOU FEEL RESTED!", "#fff834", 36, 0, false},       {1, "INVIGORATED!", "#80ff68", 36, 0, false},
        {3, "INVIGORATED x3!", "#80ff68", 36, 0, false},        {4, "INVIGORATED x4!!", "#67e3ff", 43, 0, false},
        {9, "INVIGORATED x9!!!", "#d3a4ff", 51, 0.2f, false},   {10, "SUPER INVIGORATED!!!!", "#ff76f4", 61, 0.8f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        const auto s = MeditationRug::InvigorationShout(c.i);
        EXPECT_EQ(s.shout, c.shout);
        EXPECT_EQ(s.color, c.color);
        EXPECT_EQ(s.size, c.size);
        EXPECT_FLOAT_EQ(s.shake, c.shake);
        EXPECT_EQ(s.super, c.super);
    }
    EXPECT_EQ(MeditationRug::InvigorationShout(2).message, "Gosh yeah!");
}

}  // namespace
