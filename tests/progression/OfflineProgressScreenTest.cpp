// The offline-progress screen: its texts and locked panels, a claim that succeeds, fails or is
// never answered (each closes the screen and lets game time run), and the typing of the joke.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/RichText.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "progression/OfflineProgressScreen.h"
#include "tests/server/ServerCallsFixture.h"

namespace {

using Choice = OfflineProgressChoice;

// Answers claims as the test says: success, failure or (none) never.
class FakeClaim : public OfflineClaim {
public:
    // Calls back before returning, so a claim that is answered has ended by the time the click
    // returns. An empty answer equals neither true nor false and calls nothing. Testing the
    // optional by itself would be wrong: it holds a value for a refusal too.
    void ClaimOfflineProgress(Choice choice, std::function<void()> then, std::function<void()> onFailure) override {
        claims.push_back(choice);
        if (answer == std::optional<bool>(true)) then();
        if (answer == std::optional<bool>(false)) onFailure();
    }
    // Keeps each request in order, even one that gets no answer, so a test can tell a blocked
    // click from a pending claim.
    std::vector<Choice> claims;
    std::optional<bool> answer = true;
};

// Runs the screen's Show routine on a hand-built UI with a fake claim in place of the server. A
// test chooses the claim's answer, opens the screen with the records it wants, clicks a panel, and
// then checks that the routine has ended and game time moves again.
class OfflineProgressScreenTest : public testsupport::ServerCallsTest {
protected:
    OfflineProgressScreenTest() {
        player->name = "Kai";
        engine::Object* o = Make("Offline");
        screen = o->AddComponent<OfflineProgressScreen>();
        screen->ui = Make("Offline UI");
        screen->ui->SetActive(false);
        const auto text = [&](const char* name) { return Make(name, &screen->ui->transform())->AddComponent<engine::Text>(); };
        screen->youWereIdleFor = text("Idle for");
        screen->whatWereYouDoingTop = text("Top");
        screen->whatWereYouDoingBottom = text("Bottom");
        screen->loadingCover = Make("Loading", &screen->ui->transform());
        screen->goldStage = text("Gold stage");
        screen->goldKills = text("Gold kills");
        screen->goldGained = text("Gold gained");
        screen->goldLock = Make("Gold lock", &screen->ui->transform());
        screen->expLessons = text("Lessons");
        screen->expGold = text("Exp gold");
        screen->expPower = text("Power");
        screen->expLock = Make("Exp lock", &screen->ui->transform());
        screen->ppStages = text("Stages");
        screen->ppKills = text("PP kills");
        screen->ppWisdom = text("Wisdom");
        screen->ppLock = Make("PP lock", &screen->ui->transform());
        screen->helpPanel = Make("Help", &screen->ui->transform());
        screen->helpTitle = text("Help title");
        screen->helpBody = text("Help body");
        RunFrames(1);
        // The screen reaches the claim through this static pointer, and the fake lives inside the
        // fixture.
        OfflineClaim::current = &claim;
    }
    // Cleared before the fake is destroyed along with the fixture's members, so the static pointer
    // never outlives what it points to.
    ~OfflineProgressScreenTest() override { OfflineClaim::current = nullptr; }

    // Each flag decides whether a record is handed over; an empty one is what locks its panel. The
    // frame after the start lets the routine fill in the texts before the caller reads them.
    void Open(bool withGold, bool withTraining, bool withPatrol, int minutes = 60) {
        std::optional<OfflineGoldProgress> g;
        if (withGold) g = OfflineGoldProgress{"Back Alleys", 4, BigNumber(80)};
        std::optional<OfflineTrainingProgress> t;
        if (withTraining) t = OfflineTrainingProgress{2, BigNumber(500), 10, engine::Decimal(7)};
        std::optional<OfflinePlanetPatrolProgress> p;
        if (withPatrol) p = OfflinePlanetPatrolProgress{30, 3, 12};
        show = screen->StartRoutine(OfflineProgressScreen::Show(minutes, g, t, p));
        RunFrames(1);
    }

    OfflineProgressScreen* screen = nullptr;
    FakeClaim claim;
    // Kept to see whether Show has ended. Whoever waits for that routine can go on only then.
    engine::RoutineHandle show;
};

// The player's name and the stage's are texts from outside: shown as written, never as markup.
TEST_F(OfflineProgressScreenTest, TheNamesAreShownAsWritten) {
    Player::instance->name = "<b>Kai</b>";
    // Both names hold a full pair of tags, so text taken as markup would change what is visible.
    // The other two records are left out, as only the gold panel shows a stage name.
    show = screen->StartRoutine(OfflineProgressScreen::Show(
        60, OfflineGoldProgress{"<size=90>Back</size> Alleys", 4, BigNumber(80)}, std::nullopt, std::nullopt));
    RunFrames(1);
    EXPECT_EQ(screen->whatWereYouDoingTop->VisibleText(),
              "What was " + engine::RichText::Escape("<b>Kai</b>") + " doing while you were...");
    EXPECT_EQ(screen->goldStage->VisibleText(), engine::RichText::Escape("<size=90>Back</size> Alleys"));
}

TEST_F(OfflineProgressScreenTest, ThePanelsWithoutARecordAreLockedAndTheirButtonsDoNothing) {
    struct Case {
        bool gold, training, patrol;
    };
    // Each panel is open alone once, so a lock tied to the wrong record is noticed, and then all
    // three are open together.
    for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, true},
                         Case{true, true, true}}) {
        SCOPED_TRACE(std::to_string(c.gold) + std::to_string(c.training) + std::to_string(c.patrol));
        claim.claims.clear();
        Open(c.gold, c.training, c.patrol);
        EXPECT_EQ(engine::Time::timeScale(), 0);
        EXPECT_TRUE(screen->ui->activeSelf());
        EXPECT_EQ(screen->youWereIdleFor->text, "IDLE FOR 60 MINUTES");
        EXPECT_EQ(screen->whatWereYouDoingTop->text, "What was Kai doing while you were...");
        EXPECT_EQ(screen->goldLock->activeSelf(), !c.gold);
        EXPECT_EQ(screen->expLock->activeSelf(), !c.training);
        EXPECT_EQ(screen->ppLock->activeSelf(), !c.patrol);
        if (c.gold) {
            EXPECT_EQ(screen->goldStage->text, "Back Alleys");
        }
        if (c.training) {
            EXPECT_EQ(screen->expLessons->text, "2");
        }
        if (c.patrol) {
            EXPECT_EQ(screen->ppStages->text, "3");
        }
        // Stays empty on purpose: only locked panels are clicked below, and those clicks must
        // neither claim anything nor close the screen.
        std::vector<Choice> expected;
        if (!c.gold) screen->OnClickOfflineGold();
        if (!c.training) screen->OnClickOfflineTraining();
        if (!c.patrol) screen->OnClickOfflinePlanetPatrol();
        EXPECT_EQ(claim.claims, expected) << "locked panels claim nothing";
        EXPECT_TRUE(screen->isOpen);
        screen->Close();
        // Closing only asks the routine to end; it needs a frame to do so. The next round would
        // otherwise open over a routine still at work.
        RunFrames(1);
        EXPECT_FALSE(show.IsRunning());
        EXPECT_EQ(engine::Time::timeScale(), 1);
    }
}

TEST_F(OfflineProgressScreenTest, ClaimingClosesTheScreenAndLetsTimeRunWhetherItWorksFailsOrIsNeverAnswered) {
    struct Case {
        const char* what;
        std::optional<bool> answer;
        // How long to wait after the click. The answered cases need no waiting, while the
        // unanswered one runs half a second past the screen's own limit, which then counts as a
        // failure.
        double after;
        const char* alert;
    };
    const Case cases[] = {
        {"claimed", true, 0, ""},
        {"refused", false, 0, OfflineProgressScreen::CLAIM_FAILED},
        {"never answered", std::nullopt, OfflineProgressScreen::CLAIM_TIME_LIMIT + 0.5, OfflineProgressScreen::CLAIM_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alert->Close();
        claim.claims.clear();
        claim.answer = c.answer;
        Open(true, true, true);
        screen->OnClickOfflineTraining();
        EXPECT_EQ(claim.claims, std::vector<Choice>{Choice::TRAINING});
        // A second click must do nothing in either state: after an answer the first claim has
        // already ended, and without one it is still pending.
        screen->OnClickOfflineGold();
        EXPECT_EQ(claim.claims.size(), 1u) << "one claim at a time";
        // The loading cover is checked only while a claim is pending, because an answered one is
        // over before the test could see it.
        if (c.after > 0) {
            EXPECT_TRUE(screen->loadingCover->activeSelf());
            RunSeconds(c.after);
        }
        RunFrames(1);
        EXPECT_FALSE(screen->isOpen);
        EXPECT_FALSE(screen->ui->activeSelf());
        EXPECT_FALSE(show.IsRunning()) << "the check-in goes on";
        EXPECT_EQ(Shown(), c.alert);
        // The alert is closed first so that the time scale read next speaks for the offline screen
        // alone.
        alert->Close();
        EXPECT_EQ(engine::Time::timeScale(), 1) << "the screen holds game time no more";
    }
}

TEST_F(OfflineProgressScreenTest, TheJokeIsTypedTwoCharactersAStepAndItsQuestionMarkComesLast) {
    // With no answer, the claim made later in this test does not close the screen through a
    // callback, so the joke stays there to be compared.
    claim.answer = std::nullopt;
    Open(true, false, false);
    const std::string first = screen->whatWereYouDoingBottom->text;
    EXPECT_EQ(first, "") << "step 0 shows nothing yet";
    std::vector<std::string> seen{first};
    // 1200 frames are 20 s, enough to type a whole joke. Only changes are stored, so the list
    // holds one entry per typing step however many frames a step lasts.
    for (int frame = 0; frame < 60 * 20; ++frame) {
        RunFrames(1);
        if (screen->whatWereYouDoingBottom->text != seen.back()) seen.push_back(screen->whatWereYouDoingBottom->text);
    }
    const std::string full = seen.back();
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(full.back(), '?');
    // The joke is picked by the screen, so the test accepts whichever it is, provided the text
    // without its last character is in the list.
    EXPECT_NE(std::find(OfflineProgressScreen::AWAY_MESSAGES.begin(), OfflineProgressScreen::AWAY_MESSAGES.end(),
                        full.substr(0, full.size() - 1)),
              OfflineProgressScreen::AWAY_MESSAGES.end());
    // Leaves out the empty start and the final text. For "petting kittens", 15 characters, the
    // steps have 2, 4 and so on to 14, then 15, where the minimum caps what would be 16. The
    // question mark comes as a step of its own.
    for (std::size_t i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].size(), std::min(2 * i, full.size() - 1)) << seen[i];
        EXPECT_EQ(seen[i].find('?'), std::string::npos);
    }
    screen->Close();

    Open(true, false, false);
    // Long enough for some typing to happen, too short for a long joke to be complete. The text is
    // then compared a second after the claim, in which several more steps would have been typed.
    RunSeconds(0.3);
    const std::string partial = screen->whatWereYouDoingBottom->text;
    screen->OnClickOfflineGold();
    RunSeconds(1);
    EXPECT_EQ(screen->whatWereYouDoingBottom->text, partial) << "a claim stops the typing where it was";
    EXPECT_EQ(OfflineProgressScreen::AWAY_MESSAGES.size(), 94u);
}

TEST_F(OfflineProgressScreenTest, TheJokesAreNinetyFourDistinctTextsInTheirOrder) {
    const std::vector<std::string>& jokes = OfflineProgressScreen::AWAY_MESSAGES;
    // Stops the test if the count is off, since the rows below read up to index 93, the last of
    // 94.
    ASSERT_EQ(jokes.size(), 94u);
    const struct {
        std::size_t at;
        const char* text;
    } rows[] = {
        {0, "petting kittens"},
        {1, "baking biscuits"},
        {25, "inventing revolutionary appliances like the Toast Untoaster, or Breader"},
        {46, "waiting for that overdue sequel to release"},
        {62, "watering your garden (too late, by the way, it's dead)"},
        {92, "calibrating the dog's antenna or tail or whatever it is"},
        {93, "off eating gravy in Hawaii with your best mate Larry and his tame galah"},
    };
    for (const auto& r : rows) EXPECT_EQ(jokes[r.at], r.text) << r.at;
    // A set drops repeats, so equal sizes mean that each joke is different.
    const std::set<std::string> distinct(jokes.begin(), jokes.end());
    EXPECT_EQ(distinct.size(), jokes.size()) << "no joke twice";
    for (const std::string& joke : jokes) {
        EXPECT_FALSE(joke.empty());
        // A question mark inside a joke would also break the typing test, which expects none
        // before the last step.
        EXPECT_EQ(joke.find('?'), std::string::npos) << joke << ": the question mark is added";
    }
}

}  // namespace
