/*
 * Opens and closes the shell's alerts, yes/no questions and tips by direct calls, in a scene built
 * by ShellTest. The suites' constructors wire a popup to an inactive box; the tests then read back
 * the text shown, the order in which callbacks ran, the clock's time scale and the click sounds.
 * State is shared through the global engine::Time scale, the fixture's log, player and game, so a
 * popup left open would disturb later steps of its test. Most tests run one frame first, before
 * the popup is used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Time.h"
#include "kit/AlertMessage.h"
#include "shell/ConfirmationPopup.h"
#include "kit/Extensions.h"
#include "engine/Button.h"
#include "shell/TipCanvas.h"
#include "tests/shell/ShellFixture.h"

namespace {

using shelltest::ShellTest;

// Matched against the log to count refusals, so a changed wording in AlertMessage makes the counts
// below fail.
constexpr const char* REFUSED = "AlertMessage doesn't support more than 1 queued alert";

class AlertTest : public ShellTest {
protected:
    AlertTest() {
        auto* o = Make("Alerts");
        alert = o->AddComponent<AlertMessage>();
        auto* box = Make("Alert box", &o->transform());
        // The box starts inactive, so the alert begins closed and the first ShowMessage opens at
        // once instead of queueing.
        box->SetActive(false);
        alert->msgBox = box;
        alert->message = Make("Message", &box->transform())->AddComponent<engine::Text>();
        alert->buttonLabel = Make("Label", &box->transform())->AddComponent<engine::Text>();
    }
    // Joins text and button label with a bar, so one comparison checks both. A closed alert gives
    // an empty string, while an open one without text still gives its bar, as in "|RETRY".
    std::string Shown() const { return alert->IsOpen() ? alert->message->text + "|" + alert->buttonLabel->text : ""; }

    AlertMessage* alert = nullptr;
    // Callbacks append their names as they run, so comparing the whole vector checks the order and
    // also catches a callback that ran twice or too early.
    std::vector<std::string> calls;
};

// The second message is only stored while the first is open. Closing the first runs its callback,
// and the second opens after a delay, with its own label and callback.
TEST_F(AlertTest, TwoMessagesInARow) {
    RunFrames(1);
    alert->ShowMessage("first", "OK", [&] { calls.push_back("first"); });
    alert->ShowMessage("second", "RETRY", [&] { calls.push_back("second"); });
    EXPECT_EQ(Shown(), "first|OK");
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(alert->queueMsg, "second");
    RunSeconds(5);  // the clock stands still behind the box
    EXPECT_EQ(Shown(), "first|OK");

    alert->Close();
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_FALSE(alert->IsOpen());
    // Taken after Close has set the clock going again, since the delay is measured in game time,
    // which stands still while a box is open.
    const double closedAt = Now();
    // The limit of 600 frames, ten seconds at 60 frames a second, ends the wait if the box never
    // opens; the check on the shown text then fails.
    host.RunUntil([&] { return alert->IsOpen(); }, 600);
    // The delay is 2 seconds. The tolerance of 1.5 / 60, or 0.025 seconds, allows a frame and a
    // half, because the opening is only noticed on a frame.
    EXPECT_NEAR(Now() - closedAt, 2, 1.5 / 60);
    EXPECT_EQ(Shown(), "second|RETRY");
    EXPECT_TRUE(alert->queueMsg.empty());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    alert->Close();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

// The state table: what a further message does in each state.
TEST_F(AlertTest, FurtherMessagesAreRefusedWhileOneWaits) {
    RunFrames(1);
    alert->ShowMessage("a", "OK", [&] { calls.push_back("a"); });
    alert->ShowMessage("b", "OK", [&] { calls.push_back("b"); });
    // Open with one waiting: refused, its callback runs at once.
    alert->ShowMessage("c", "OK", [&] { calls.push_back("c"); });
    // "c" stands alone here: the callback of "a" waits for Close, and "b" is still in the queue.
    EXPECT_EQ(calls, std::vector<std::string>{"c"});
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR, REFUSED), 1);
    EXPECT_EQ(Shown(), "a|OK");
    // Waiting (closed, the queued one not yet open): refused too, also without a callback.
    alert->Close();
    RunSeconds(1);
    alert->ShowMessage("d", "OK", [&] { calls.push_back("d"); });
    alert->ShowMessage("e");
    // Close added "a", then the refused "d" ran at once. "b" is missing because its box has not
    // opened yet, and "e" had no callback to run.
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "a", "d"}));
    // One error each for "c", "d" and "e"; a refusal is logged whether or not it came with a
    // callback.
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR, REFUSED), 3);
    alert->Close();  // nothing open: nothing happens
    // With the second already run this makes 2.5 seconds since Close, past the 2 second delay. The
    // refused messages have not replaced "b" in the queue.
    RunSeconds(1.5);
    EXPECT_EQ(Shown(), "b|OK");
}

// A message with no text (a failure reported without one) still takes the queue slot: it opens
// in its turn, its callback runs when it closes, and a further one is refused meanwhile.
TEST_F(AlertTest, AWaitingMessageWithoutTextStillOpensAndCallsBack) {
    RunFrames(1);
    alert->ShowMessage("a", "OK", [&] { calls.push_back("a"); });
    alert->ShowMessage("", "RETRY", [&] { calls.push_back("empty"); });
    // Its refusal shows that an empty queued text does not count as a free slot; a check on the
    // text alone would let "c" overwrite the waiting message.
    alert->ShowMessage("c", "OK", [&] { calls.push_back("c"); });
    EXPECT_EQ(calls, std::vector<std::string>{"c"});
    alert->Close();
    RunSeconds(2.5);
    EXPECT_EQ(Shown(), "|RETRY");
    alert->Close();
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "a", "empty"}));
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

// The waiting message opens in its turn whatever becomes of the component's own object: it may
// sit on the box itself (closing makes it inactive) or under a screen that is hidden meanwhile.
TEST_F(AlertTest, TheQueueDoesNotDependOnTheComponentsObjectStayingActive) {
    RunFrames(1);
    // The fixture's alert under a screen that is hidden; then, in its place (a scene holds one), an
    // alert that sits on its own box.
    const auto makeSelfHosted = [this] {
        scene.Destroy(&alert->object());
        RunFrames(1);
        auto* onBox = Make("Box with its alert");
        onBox->SetActive(false);
        auto* selfHosted = onBox->AddComponent<AlertMessage>();
        selfHosted->msgBox = onBox;
        selfHosted->message = Make("Message", &onBox->transform())->AddComponent<engine::Text>();
        selfHosted->buttonLabel = Make("Label", &onBox->transform())->AddComponent<engine::Text>();
        RunFrames(1);
        return selfHosted;
    };
    // The order of the rows matters: the first uses the fixture's alert and the second destroys
    // it. That is why make is a function called inside the loop and not a pointer filled in
    // beforehand.
    const struct {
        const char* name;
        std::function<AlertMessage*()> make;
        std::function<void(AlertMessage*)> afterClosing;
    } cases[] = {
        {"under a hidden screen", [&] { return alert; }, [](AlertMessage* a) { a->object().SetActive(false); }},
        {"on the box", makeSelfHosted, [](AlertMessage*) {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        AlertMessage* shown = row.make();
        // Both rows share calls and the log, so leftovers of the first would spoil the exact
        // comparisons of the second.
        calls.clear();
        log.Clear();
        shown->ShowMessage("first", "OK", [&] { calls.push_back("first"); });
        shown->ShowMessage("second", "OK", [&] { calls.push_back("second"); });
        shown->Close();
        // Runs while "second" is still waiting, so the object goes inactive in the middle of the
        // delay.
        row.afterClosing(shown);
        // Uses the component's own constant plus a margin of 0.1 seconds, so the test follows a
        // change of the delay.
        RunSeconds(AlertMessage::QUEUED_MESSAGE_DELAY + 0.1);
        ASSERT_TRUE(shown->IsOpen()) << "the waiting message opened";
        EXPECT_EQ(shown->message->text, "second");
        shown->Close();
        EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
        shown->ShowMessage("third");
        EXPECT_TRUE(shown->IsOpen()) << "the queue slot is free again";
        shown->Close();
        EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
        EXPECT_EQ(engine::Time::timeScale(), 1);
    }
}

TEST_F(AlertTest, WithoutABoxAMessageIsLoggedAndItsCallbackRuns) {
    RunFrames(1);
    alert->msgBox = nullptr;
    alert->ShowMessage("lost", "OK", [&] { calls.push_back("lost"); });
    EXPECT_EQ(calls, std::vector<std::string>{"lost"}) << "nobody waits on it";
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "AlertMessage: no message box"));
    EXPECT_FALSE(alert->IsOpen());
    EXPECT_EQ(engine::Time::timeScale(), 1) << "the clock runs on";
    alert->Close();
    // A second message gets the same treatment as the first: its callback runs at once, which it
    // would not do if "lost" were still held as open or queued.
    alert->ShowMessage("again", "OK", [&] { calls.push_back("again"); });
    EXPECT_EQ(calls, (std::vector<std::string>{"lost", "again"})) << "nothing took the queue slot";
}

TEST_F(AlertTest, TheSavedTimeScaleComesBack) {
    RunFrames(1);
    // A Close that simply set the scale to 1 would fail on each of these values. With 0 the clock
    // was already stopped and has to stay so. The three values are exact in a float, so plain
    // equality works.
    for (float before : {0.5f, 0.0f, 2.0f}) {
        engine::Time::SetTimeScale(before);
        alert->ShowMessage("notice");
        EXPECT_EQ(engine::Time::timeScale(), 0);
        alert->Close();
        EXPECT_EQ(engine::Time::timeScale(), before) << before;
    }
}

// An alert and a screen's pause, opened and closed in either order: the clock runs again only
// once both are gone.
TEST_F(AlertTest, AnAlertAndAHeldPauseEachKeepTheClockStopped) {
    RunFrames(1);
    for (bool pauseFirst : {true, false}) {
        SCOPED_TRACE(pauseFirst ? "pause, alert, pause gone, alert gone" : "alert, pause, alert gone, pause gone");
        // Declared inside the loop, so each order starts with a new pause that holds nothing.
        engine::TimePause pause;
        if (pauseFirst) pause.Hold();
        alert->ShowMessage("notice");
        if (!pauseFirst) pause.Hold();
        if (pauseFirst) {
            pause.Release();
        } else {
            alert->Close();
        }
        // One of the two is gone by now: with the pause first the alert still holds the clock,
        // otherwise the pause does. Restoring the scale on the first release would show here as 1.
        EXPECT_EQ(engine::Time::timeScale(), 0);
        if (pauseFirst) {
            alert->Close();
        } else {
            pause.Release();
        }
        EXPECT_EQ(engine::Time::timeScale(), 1);
    }
}

TEST_F(AlertTest, CloseWithNothingOpenChangesNothing) {
    RunFrames(1);
    engine::Time::SetTimeScale(0.5f);
    // A marker value: if Close restored the scale with no box open, the clock would read 3 instead
    // of 0.5.
    alert->timeScale = 3;
    alert->Close();
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
}

TEST_F(AlertTest, ShortFormsUseTheDefaults) {
    RunFrames(1);
    alert->ShowMessage("hello");
    EXPECT_EQ(Shown(), "hello|CLOSE");
    alert->Close();
    alert->ShowMessage("again", "FINE");
    EXPECT_EQ(Shown(), "again|FINE");
    // The earlier messages gave no callback either, so the stored one must be empty while this box
    // is open.
    EXPECT_FALSE(alert->afterClose);
}

TEST_F(AlertTest, AMessageOpenedFromAnAfterCloseKeepsItsCallback) {
    RunFrames(1);
    // The callback opens a new message while Close is still at work. Close therefore has to be
    // done with the old callback and box before calling it; clearing them afterwards would wipe
    // out "nested".
    alert->ShowMessage("first", "OK", [&] {
        calls.push_back("first");
        alert->ShowMessage("nested", "OK", [&] { calls.push_back("nested"); });
    });
    alert->Close();
    // The nested message opens at once and is not queued, so the clock is stopped again by the
    // time Close returns.
    EXPECT_EQ(Shown(), "nested|OK");
    EXPECT_EQ(engine::Time::timeScale(), 0);
    alert->Close();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "nested"}));
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

// --- Confirmation

class ConfirmationTest : public ShellTest {
protected:
    ConfirmationTest() {
        auto* o = Make("Confirmation");
        popup = o->AddComponent<ConfirmationPopup>();
        auto* box = Make("Dialog", &o->transform());
        box->SetActive(false);
        popup->messageBox = box;
        popup->message = Make("Question", &box->transform())->AddComponent<engine::Text>();
        popup->mtCost = Make("Cost", &box->transform())->AddComponent<engine::Text>();
    }
    ConfirmationPopup* popup = nullptr;
    std::vector<std::string> answers;
    // Makes a callback that notes its answer under a name, such as "a:yes". The name is captured
    // by value because the callback outlives this call.
    std::function<void(bool)> Record(std::string name) {
        return [this, name](bool yes) { answers.push_back(name + (yes ? ":yes" : ":no")); };
    }
};

TEST_F(ConfirmationTest, CostLineTable) {
    RunFrames(1);
    struct Case {
        int cost;
        bool shown;
    };
    // The cost line appears only for a positive cost, so both 0 and a negative number hide it, and
    // 1 is the smallest that shows it.
    for (const Case& c : {Case{0, false}, Case{-5, false}, Case{1, true}, Case{1500, true}}) {
        ConfirmationPopup::Show("Buy it?", c.cost, Record("q"));
        EXPECT_TRUE(popup->IsOpen());
        EXPECT_EQ(popup->message->text, "Buy it?");
        EXPECT_EQ(popup->mtCost->object().activeSelf(), c.shown) << c.cost;
        if (c.shown) {
            EXPECT_EQ(popup->mtCost->text, Extensions::ToStringKzr(c.cost));
        }
        // Closes the dialog before the next row; otherwise the next Show would first have to
        // answer the open question.
        popup->NoClicked();
    }
    // Left over from the last row, 1500. The check in the loop compares with the same helper, so
    // only this literal pins down the thousands separator.
    EXPECT_EQ(popup->mtCost->text, "1,500");
}

TEST_F(ConfirmationTest, AnswersClickCloseAndCallOnce) {
    RunFrames(1);
    ConfirmationPopup::Show("Sure?", 0, Record("a"));
    popup->YesClicked();
    EXPECT_FALSE(popup->IsOpen());
    ConfirmationPopup::Show("Really?", 0, Record("b"));
    popup->NoClicked();
    popup->NoClicked();  // a second click on a closed dialog answers nobody
    EXPECT_EQ(answers, (std::vector<std::string>{"a:yes", "b:no"}));
    // Matches the three answer calls, including the one on the closed dialog.
    EXPECT_EQ(player->CountOf(click), 3);
    EXPECT_EQ(engine::Time::timeScale(), 1);  // the clock is left alone
}

TEST_F(ConfirmationTest, AQuestionOverAnOpenOneAnswersItNoFirst) {
    RunFrames(1);
    ConfirmationPopup::Show("First?", 10, Record("first"));
    // The inner check runs when the second question is answered, and proves that the first was
    // told no before that.
    ConfirmationPopup::Show("Second?", 0, [&](bool yes) {
        EXPECT_EQ(answers, std::vector<std::string>{"first:no"});
        answers.push_back(std::string("second") + (yes ? ":yes" : ":no"));
    });
    EXPECT_EQ(answers, std::vector<std::string>{"first:no"});
    EXPECT_EQ(popup->message->text, "Second?");
    // The first question cost 10, so its cost line was on and had to be switched off for a free
    // question.
    EXPECT_FALSE(popup->mtCost->object().activeSelf());
    popup->YesClicked();
    EXPECT_EQ(answers, (std::vector<std::string>{"first:no", "second:yes"}));
}

// Uses the plain ShellTest scene, which holds no ConfirmationPopup. The caller still gets its
// answer, so code waiting on it is not left hanging.
TEST_F(ShellTest, ConfirmationWithoutDialogAnswersNo) {
    // Both start at the opposite of what is expected, so a callback that never runs cannot pass.
    bool answered = false, answer = true;
    ConfirmationPopup::Show("Anyone?", 0, [&](bool yes) {
        answered = true;
        answer = yes;
    });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(answer);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR, "ConfirmationPopup"), 1);
}

// --- Tips

class TipTest : public ShellTest {
protected:
    TipTest() {
        auto* o = Make("Tips");
        tips = o->AddComponent<TipCanvas>();
        auto* backdrop = Make("Backdrop", &o->transform());
        backdrop->SetActive(false);
        tips->canvas = backdrop;
        // Two reading tips, each closed with its own button, and a lesson's tip, which stays until
        // its move is done.
        stamina = Make("Stamina tip", &backdrop->transform());
        moves = Make("Moves tip", &backdrop->transform());
        dash = Make("Dash tip", &backdrop->transform());
        for (engine::Object* reading : {stamina, moves}) {
            Make("Tip OK", &reading->transform())->AddComponent<engine::Button>();
        }
        // The tips get their own inactive flag besides the inactive backdrop, because the tests
        // read activeSelf, which ignores the parents.
        for (engine::Object* tip : {stamina, moves, dash}) tip->SetActive(false);
        tips->staminaTip = stamina;
        tips->movesTip = moves;
        tips->dashTip = dash;
    }
    TipCanvas* tips = nullptr;
    engine::Object* stamina = nullptr;
    engine::Object* moves = nullptr;
    engine::Object* dash = nullptr;
    std::vector<std::string> calls;
};

TEST_F(TipTest, ShowAndClose) {
    RunFrames(1);
    tips->ShowTip(stamina, [&] { calls.push_back("stamina"); });
    EXPECT_TRUE(tips->IsActive());
    EXPECT_TRUE(stamina->activeSelf());
    EXPECT_EQ(tips->GetCurrentTip(), stamina);
    EXPECT_FALSE(game->mainUICanvas->activeSelf());
    // Showing a tip is silent; the click belongs to closing it.
    EXPECT_EQ(player->CountOf(click), 0);
    tips->CloseTip();
    EXPECT_FALSE(tips->IsActive());
    EXPECT_FALSE(stamina->activeSelf());
    EXPECT_EQ(tips->GetCurrentTip(), nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"stamina"});
    EXPECT_EQ(player->CountOf(click), 1);
    EXPECT_TRUE(game->mainUICanvas->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(TipTest, ATipOverAnotherClosesItFirst) {
    RunFrames(1);
    tips->ShowTip(stamina, [&] { calls.push_back("stamina"); });
    tips->ShowTip(moves, [&] { calls.push_back("moves"); });
    EXPECT_EQ(calls, std::vector<std::string>{"stamina"});
    // The single click comes from closing the stamina tip to make room for the moves tip.
    EXPECT_EQ(player->CountOf(click), 1);
    EXPECT_FALSE(stamina->activeSelf());
    EXPECT_TRUE(moves->activeSelf());
    EXPECT_TRUE(tips->IsActive());
    EXPECT_FALSE(game->mainUICanvas->activeSelf());
    tips->CloseTip();
    EXPECT_EQ(calls, (std::vector<std::string>{"stamina", "moves"}));
}

TEST_F(TipTest, ATipOpenedFromTheClosingTipsCallbackKeepsTheUIHidden) {
    RunFrames(1);
    // The callback shows the next tip from inside CloseTip. Clearing the current tip or bringing
    // the UI back after the callback, without looking for a new tip, would undo what it just
    // opened.
    tips->ShowTip(stamina, [&] {
        calls.push_back("stamina");
        tips->ShowTip(moves, [&] { calls.push_back("moves"); });
    });
    tips->CloseTip();
    EXPECT_EQ(calls, std::vector<std::string>{"stamina"});
    EXPECT_TRUE(moves->activeSelf());
    EXPECT_TRUE(tips->IsActive());
    EXPECT_EQ(tips->GetCurrentTip(), moves);
    EXPECT_FALSE(game->mainUICanvas->activeSelf()) << "the next tip is up: the UI stays hidden";
    tips->CloseTip();
    EXPECT_EQ(calls, (std::vector<std::string>{"stamina", "moves"}));
    EXPECT_TRUE(game->mainUICanvas->activeSelf());
    EXPECT_FALSE(tips->IsActive());
}

TEST_F(TipTest, ALessonsTipLeavesTheControlsItsMoveIsDoneWith) {
    RunFrames(1);
    EXPECT_TRUE(TipCanvas::IsLessonTip(*dash));
    EXPECT_FALSE(TipCanvas::IsLessonTip(*stamina));
    tips->ShowTip(dash, [&] { calls.push_back("dash"); });
    EXPECT_TRUE(dash->activeSelf());
    EXPECT_TRUE(game->mainUICanvas->activeSelf()) << "a touch player taps the move on the on-screen controls";
    tips->CloseTip();
    EXPECT_EQ(calls, std::vector<std::string>{"dash"});
    EXPECT_TRUE(game->mainUICanvas->activeSelf());
}

TEST_F(TipTest, CloseWithNoTipDoesNothing) {
    RunFrames(1);
    // Hides the UI first, so that a CloseTip which restored it without a tip being open would be
    // noticed.
    game->HideUI();
    tips->CloseTip();
    EXPECT_EQ(player->CountOf(click), 0);
    EXPECT_FALSE(game->mainUICanvas->activeSelf());
    tips->ShowTip(stamina, {});  // an empty callback is fine
    tips->CloseTip();
    // Closing a real tip does bring the UI back, even though HideUI had hidden it before the tip
    // opened.
    EXPECT_TRUE(game->mainUICanvas->activeSelf());
}

}  // namespace
