// The title news: when a check runs, what it shows and to whom, and that every check that ends
// lets a later one run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RichText.h"
#include "engine/ScrollView.h"
#include "engine/UIRect.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/SaveFile.h"
#include "platform/BackendClient.h"
#include "server/CloudHelper.h"
#include "social/NewsDisplay.h"
#include "social/WarningScreen.h"
#include "tests/support/CloudFixture.h"

namespace {

using testsupport::ScriptedBackend;

// A player whose fight the test starts and ends.
struct FightingPlayer : Player {
    // IsEngagedWithEnemy returns this as it stands, so a test starts or ends the fight by plain
    // assignment, with no enemy in the scene.
    bool engaged = false;
    bool IsEngagedWithEnemy() const override { return engaged; }
};

class NewsDisplayTest : public testsupport::CloudTest {
protected:
    NewsDisplayTest() {
        host.SetFrameStep(0.25);
        CloudHelper::isLoggedIn = true;
        saveFile = Make("SaveFile")->AddComponent<SaveFile>();
        player = Make("Player")->AddComponent<FightingPlayer>();
        engine::Object* root = Make("News");
        news = root->AddComponent<NewsDisplay>();
        news->newsCanvas = Make("Popup", &root->transform());
        news->scroller = Make("Items", &news->newsCanvas->transform());
        news->newsCanvas->SetActive(false);
        // The check of the loaded record finds nothing; the tests start their own after it.
        backend->AnswerOperation("GetTitleNews", Items({}));
        // Seven seconds in quarter-second steps are 28 frames, past the six-second delay, so this
        // first check is over before a test body begins. Its request stays counted: the first
        // check a test starts itself makes Requests() 2.
        RunSeconds(7);
        EXPECT_EQ(Requests(), 1u);
        EXPECT_FALSE(news->alreadyShowingNews);
        // Without this reset the check just made would hold back the test's own CheckNews, since
        // checks keep a four-hour distance.
        news->lastNewsCheckTime = 0;
        // 61 minutes is just enough play to be shown news; the 59-minute case below gets none.
        saveFile->data.minutesPlayed = 61;
    }
    // The time scale is static and outlives the fixture, so it is put back to normal speed for
    // whichever test runs next, even after a failed assertion.
    ~NewsDisplayTest() override { engine::Time::SetTimeScale(1); }

    static ScriptedBackend::Outcome Items(std::vector<platform::TitleNewsItem> items) {
        return ScriptedBackend::Succeeds(platform::TitleNewsResult{std::move(items)});
    }
    // Title and body are built from the id, so a shown text tells which item it came from: "new"
    // gives "Title new". The bold tags in the body are there to see whether markup gets escaped.
    static platform::TitleNewsItem Item(const std::string& id, std::int64_t ms) {
        return {id, ms, "Title " + id, "Body <b>" + id + "</b>"};
    }
    std::size_t Requests() { return backend->operationRequests("GetTitleNews").size(); }
    // A missing list gives an empty result, and a null entry becomes "?" instead of being skipped,
    // so the later texts keep their index.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        if (news->renderedNewsItems)
            for (const auto& t : *news->renderedNewsItems) texts.push_back(t ? t->VisibleText() : "?");
        return texts;
    }

    SaveFile* saveFile = nullptr;
    FightingPlayer* player = nullptr;
    NewsDisplay* news = nullptr;
};

TEST_F(NewsDisplayTest, TheNewestFirstAfterSixSecondsWithTimeStoppedAndTheOldScaleBackAfter) {
    // The items come in neither ascending nor descending order of time, so only real sorting gives
    // new, mid, old.
    backend->AnswerOperation("GetTitleNews", Items({Item("old", 1000), Item("new", 90000000), Item("mid", 5000)}));
    engine::Time::SetTimeScale(0.5f);
    news->CheckNews();
    RunSeconds(11.5);  // under 6 s of game time at half speed
    EXPECT_FALSE(news->IsShowing());
    RunSeconds(1);
    ASSERT_TRUE(news->IsShowing());
    EXPECT_TRUE(news->newsCanvas->activeSelf());
    const auto shown = Shown();
    // Three texts belong to each of the three items: titles stand at 0, 3 and 6, and the bodies at
    // 1, 4 and 7.
    ASSERT_EQ(shown.size(), 9u);
    EXPECT_EQ(shown[0], "Title new");
    EXPECT_EQ(shown[1], engine::RichText::Escape("Body <b>new</b>")) << "escaped: the markup is not read";
    EXPECT_EQ(shown[3], "Title mid");
    EXPECT_EQ(shown[6], "Title old");
    EXPECT_EQ(news->lastReadNewsId, "new");
    EXPECT_EQ(engine::Time::timeScale(), 0);
    news->CloseNews();
    EXPECT_FALSE(news->newsCanvas->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.5f) << "the scale before, not 1";
    EXPECT_FALSE(news->alreadyShowingNews);
}

TEST_F(NewsDisplayTest, NothingShowsToANewPlayerOrForTheNewestAlreadyReadAndTheNextCheckStillRuns) {
    const struct {
        const char* name;
        int minutes;
        const char* lastRead;
        // The new player starts with no id and ends with "b" although nothing was shown. That news
        // therefore counts as read, and the second case shows that a read id brings no popup.
        const char* readAfter;
    } cases[] = {
        {"59 minutes", 59, "", "b"},
        {"already read", 600, "b", "b"},
        {"an older one read", 600, "a", "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        saveFile->data.minutesPlayed = c.minutes;
        news->lastReadNewsId = c.lastRead;
        // The rounds are only seconds apart, so without this the four-hour interval would stop the
        // second one.
        news->lastNewsCheckTime = 0;
        backend->AnswerOperation("GetTitleNews", Items({Item("a", 1), Item("b", 2)}));
        news->CheckNews();
        RunSeconds(6.5);
        EXPECT_EQ(news->IsShowing(), std::string(c.name) == "an older one read");
        EXPECT_EQ(news->lastReadNewsId, c.readAfter);
        // Called for the rounds that showed nothing too, so that the next round starts with the
        // popup closed and game time running.
        news->CloseNews();
        EXPECT_FALSE(news->alreadyShowingNews) << "the check ended";
    }
}

TEST_F(NewsDisplayTest, ChecksComeAtMostOnceInFourHours) {
    backend->AnswerOperation("GetTitleNews", Items({}));
    news->CheckNews();
    // The check has to end here, so that the refusal that follows comes from the interval and not
    // from a check still under way.
    RunSeconds(7);
    EXPECT_EQ(Requests(), 2u);
    news->CheckNews();
    EXPECT_EQ(Requests(), 2u) << "within 4 h";
    // Exactly the interval ago, which already counts as long enough. The count rises with no frame
    // run, so the request goes out inside CheckNews and the six seconds delay only the popup.
    news->lastNewsCheckTime = engine::Time::realtimeSinceStartup() - NewsDisplay::CHECK_INTERVAL_SECONDS;
    news->CheckNews();
    EXPECT_EQ(Requests(), 3u);
}

TEST_F(NewsDisplayTest, TheNewsWaitsForTheFightToEnd) {
    backend->AnswerOperation("GetTitleNews", Items({Item("a", 1)}));
    player->engaged = true;
    news->CheckNews();
    // Far longer than the six-second delay, so only the fight can be holding the popup back. Two
    // frames after it ends are enough, which means the delay does not start over.
    RunSeconds(20);
    EXPECT_FALSE(news->IsShowing());
    player->engaged = false;
    RunFrames(2);
    EXPECT_TRUE(news->IsShowing());
}

TEST_F(NewsDisplayTest, ACheckWithoutAReplyEndsAndALateReplyIsIgnored) {
    backend->AnswerOperation("GetTitleNews", ScriptedBackend::NoAnswer());
    news->CheckNews();
    RunSeconds(NewsDisplay::SHOW_DELAY_SECONDS + NewsDisplay::REPLY_TIMEOUT_SECONDS + 1);
    EXPECT_FALSE(news->alreadyShowingNews) << "a later check may run";
    EXPECT_FALSE(news->IsShowing());
}

// The news and the warnings over each other: game time stands still while either is open, and
// runs again once both are closed, in whichever order.
TEST_F(NewsDisplayTest, GameTimeRunsAgainOnlyOnceTheNewsAndTheWarningsAreBothClosed) {
    engine::Object* root = Make("Warnings");
    auto* warnings = root->AddComponent<WarningScreen>();
    warnings->mainUi = Make("Warnings screen", &root->transform());
    warnings->scrollContent = Make("Rows", &warnings->mainUi->transform());
    warnings->mainUi->SetActive(false);
    for (const bool newsFirst : {true, false}) {
        SCOPED_TRACE(newsFirst ? "the news closes first" : "the warnings close first");
        // The second round needs another id: "a" was read in the first, and news already read
        // would not open the popup.
        backend->AnswerOperation("GetTitleNews", Items({Item(newsFirst ? "a" : "b", 1000)}));
        news->lastNewsCheckTime = 0;
        news->CheckNews();
        RunSeconds(6.5);
        ASSERT_TRUE(news->IsShowing());
        WarningScreen::Show();
        ASSERT_TRUE(WarningScreen::IsShowing());
        if (newsFirst) {
            news->CloseNews();
        } else {
            warnings->Continue();
        }
        EXPECT_EQ(engine::Time::timeScale(), 0) << "the other one still holds it";
        if (newsFirst) {
            warnings->Continue();
        } else {
            news->CloseNews();
        }
        EXPECT_FALSE(news->IsShowing());
        EXPECT_FALSE(WarningScreen::IsShowing());
        EXPECT_EQ(engine::Time::timeScale(), 1);
    }
}

// Items that do not fit the popup scroll into view: each body as tall as its text, one under the
// other, and the last one reached further down.
TEST_F(NewsDisplayTest, TheItemsScrollAndEachBodyTakesTheRoomOfItsText) {
    engine::Object* view = Make("News view", &news->newsCanvas->transform());
    view->AddComponent<engine::UIRect>()->size = {880, 460};
    news->scrollView = view->AddComponent<engine::ScrollView>();
    news->scrollView->layout = engine::ScrollView::Layout::ROWS;
    // Replaces the plain container of the fixture, so the items are now built inside the content
    // that the scroll view moves.
    news->scroller = Make("News content", &view->transform());
    news->scroller->AddComponent<engine::UIRect>()->size = {880, 460};
    news->scrollView->content = news->scroller;
    std::string longBody;
    for (int i = 0; i < 80; ++i) longBody += "news ";
    std::vector<platform::TitleNewsItem> items;
    // The times fall from 3000 to 1000, so newest first keeps the order n0, n1, n2, and the body
    // of the third item is text 2 * 3 + 1 = 7.
    for (int i = 0; i < 3; ++i) items.push_back({"n" + std::to_string(i), 1000 * (3 - i), "Title", longBody});
    backend->AnswerOperation("GetTitleNews", Items(items));
    news->CheckNews();
    RunSeconds(6.5);
    ASSERT_TRUE(news->IsShowing());
    // A reference into the display's own list, so everything read through it comes before
    // CloseNews. The assertion above leaves the test first if there is no popup to look at.
    const auto& shown = *news->renderedNewsItems;
    ASSERT_EQ(shown.size(), 9u);
    const engine::Text& firstBody = *shown[1];
    const engine::Text& lastBody = *shown[7];
    EXPECT_GT(firstBody.GetComponent<engine::UIRect>()->size.y, 60) << "a body of several rows";
    EXPECT_TRUE(firstBody.object().activeSelf());
    EXPECT_FALSE(lastBody.object().activeSelf()) << "the third body is below the popup's view";
    news->scrollView->Page(1);
    news->scrollView->Page(1);
    EXPECT_TRUE(lastBody.object().activeSelf());
    EXPECT_FALSE(firstBody.object().activeSelf());
    news->CloseNews();
}

}  // namespace
