// The achievements list against a scripted server: all 241 rows in value order once the points
// have come, stars in the points' colours (grey until attained, 1 point when the server lists
// none), the selection panel, four failed point requests and then the alert, and one request at a
// time whichever opening it serves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "kit/LeaderboardRow.h"
#include "platform/Json.h"
#include "progression/AchievementHelper.h"
#include "progression/AchievementPopup.h"
#include "progression/AchievementsScreen.h"
#include "shell/Game.h"
#include "tests/server/ServerCallsFixture.h"

namespace {

using A = Player::Achievement;
using platform::Json;
using testsupport::ScriptedBackend;

// The popup is given these two colours and the star checks compare against them. In the first test
// a 40 point star must come out JADE and a 1 point star BRONZE.
const engine::Color BRONZE{0.8f, 0.5f, 0.2f, 1};
const engine::Color JADE{0, 0.66f, 0.42f, 1};

// Builds a complete achievements screen by hand, closed, beside a Game and a popup. Each test
// scripts the backend's answer first and only then opens the screen, because opening is what sends
// the request.
class AchievementsScreenTest : public testsupport::ServerCallsTest {
protected:
    AchievementsScreenTest() {
        Make("Game")->AddComponent<Game>();
        auto* popup = Make("Popup")->AddComponent<AchievementPopup>();
        popup->bronze = BRONZE;
        popup->jade = JADE;
        screenObject = Make("Achievements screen");
        // The object is switched off before the component goes on, so every field below is filled
        // while the screen is still closed. Keep new fields above the first SetActive(true).
        screenObject->SetActive(false);
        screen = screenObject->AddComponent<AchievementsScreen>();
        screen->loadingDisplay = Make("Loading", &screenObject->transform());
        screen->scrollRect = Make("Scroll", &screenObject->transform())->AddComponent<engine::ScrollView>();
        content = Make("Content", &screen->scrollRect->transform());
        screen->scrollContent = content;
        screen->defaultRightPanel = Make("Default", &screenObject->transform());
        screen->selectionRightPanel = Make("Selection", &screenObject->transform());
        screen->availableApText = Make("AP", &screenObject->transform())->AddComponent<engine::Text>();
        screen->selectionStar = Make("Star", &screenObject->transform())->AddComponent<engine::Image>();
        screen->selectionStar->sprite = engine::MakeSprite("star");
        screen->selectionName = Make("Name", &screenObject->transform())->AddComponent<engine::Text>();
        screen->selectionDesc = Make("Desc", &screenObject->transform())->AddComponent<engine::Text>();
        screen->selectionPoints = Make("Points", &screenObject->transform())->AddComponent<engine::Text>();
        // Child order matters here: Pos is the third child, and StarOf expects the star at that
        // same index 2 in a finished row. A child added before Pos would shift it.
        screen->rowPrefab = [](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* o = scene.CreateObject("Row", parent);
            auto* row = o->AddComponent<LeaderboardRow>();
            row->selectedBackground = scene.CreateObject("Selected", &o->transform());
            row->disabledBackground = scene.CreateObject("Disabled", &o->transform());
            row->pos = scene.CreateObject("Pos", &o->transform())->AddComponent<engine::Text>();
            row->name = scene.CreateObject("Name", &o->transform())->AddComponent<engine::Text>();
            row->power = scene.CreateObject("Power", &o->transform())->AddComponent<engine::Text>();
            return o;
        };
        RunFrames(1);
    }
    // Every achievement worth 10 but those given, and one left out.
    static ScriptedBackend::Outcome Points(const std::map<A, int>& special, A missing) {
        // Builds the server's reply with one entry per achievement, the id being the enum's
        // number. The missing one is skipped even if special names it, so the reply is always one
        // entry short of AllAchievements().
        Json list = Json::array();
        for (A a : AllAchievements()) {
            if (a == missing) continue;
            const auto found = special.find(a);
            list.push_back({{"id", static_cast<int>(a)}, {"points", found == special.end() ? 10 : found->second}});
        }
        return ScriptedBackend::Reply({{"achievements", list}});
    }
    int PointRequests() const {
        int n = 0;
        // The comparison adds 1 or 0. The count covers every call since the test began, so it
        // keeps growing across openings.
        for (const auto& call : backend->functionCalls()) n += call.request.functionName == "GetAchievementPoints";
        return n;
    }
    // Twenty frames are enough for an undelayed reply to arrive and the rows to be built, so tests
    // can check straight afterwards.
    void Open() {
        screenObject->SetActive(true);
        RunFrames(20);
    }
    void Close() { screenObject->SetActive(false); }
    // Works only once the list has been built, since at() throws for an achievement without a row.
    // Reopening brings new rows, so look a row up again instead of keeping the pointer.
    LeaderboardRow* Row(A a) const { return screen->rowByItem->at(a).get(); }
    engine::Image* StarOf(A a) const { return Row(a)->object().transform().GetChild(2)->object().GetComponent<engine::Image>(); }

    engine::Object* screenObject = nullptr;
    engine::Object* content = nullptr;
    AchievementsScreen* screen = nullptr;
};

TEST_F(AchievementsScreenTest, EveryAchievementIsARowInValueOrderWithItsStarAndItsPoints) {
    player->achievements.attained = {A::MUTE, A::CHECK_MOVES, A::KILLS_1};
    // The text's second number is available plus gold, 3 + 7 = 10. It is not the worth of the
    // three attained achievements, which would be 40 + 1 + 10 = 51.
    player->achievements.availablePoints = 3;
    player->achievements.goldPoints = 7;
    backend->Answer("GetAchievementPoints", Points({{A::MUTE, 40}}, A::CHECK_MOVES));
    Open();
    EXPECT_EQ(screen->availableApText->text, "3 / 10");
    // ASSERT rather than EXPECT, so that a short list ends the test before child 240 is fetched.
    ASSERT_EQ(content->transform().childCount(), 241);
    const auto* first = content->transform().GetChild(0)->object().GetComponent<LeaderboardRow>();
    const auto* last = content->transform().GetChild(240)->object().GetComponent<LeaderboardRow>();
    EXPECT_EQ(first, Row(A::VOZADUZA_REVEAL));
    EXPECT_EQ(last, Row(A::BESTIARIES_8));
    EXPECT_FALSE(screen->loadingDisplay->activeSelf());

    const auto [name, description] = AchievementHelper::GetAchievementText(A::MUTE);
    std::string upper = name;
    // The cast to unsigned char is needed because toupper is undefined for negative values. Only
    // the row shows capitals; the selection panel further down is checked against the unchanged
    // name.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(Row(A::MUTE)->name->text, upper);
    EXPECT_FALSE(Row(A::MUTE)->pos->object().activeSelf()) << "the star stands in its place";
    EXPECT_EQ(StarOf(A::MUTE)->sprite, screen->selectionStar->sprite);
    EXPECT_EQ(StarOf(A::MUTE)->color, JADE);
    EXPECT_EQ(StarOf(A::CHECK_MOVES)->color, BRONZE) << "not in the server's table: 1 point";
    // REDDIT is worth 10 in the reply, so its grey comes from not being attained and not from
    // missing points.
    EXPECT_EQ(StarOf(A::REDDIT)->color, AchievementsScreen::UNATTAINED_STAR_COLOR);
    EXPECT_FALSE(Row(A::REDDIT)->IsEnabled());
    EXPECT_EQ(screen->displayDataByAchievement.at(A::CHECK_MOVES).points, 1);

    Row(A::REDDIT)->GetComponent<engine::Button>()->Click();
    EXPECT_FALSE(screen->selectionRightPanel->activeSelf()) << "only what was attained can be read";
    Row(A::MUTE)->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(screen->selectionRightPanel->activeSelf());
    EXPECT_EQ(screen->selectionName->text, name);
    EXPECT_EQ(screen->selectionDesc->text, description);
    EXPECT_EQ(screen->selectionPoints->text, "40 AP");
    EXPECT_EQ(screen->selectionPoints->color, JADE);
    EXPECT_EQ(screen->selectionStar->color, JADE);

    // The points are fetched once per screen; the rows come again with the attained state of now.
    Close();
    // Changed while the screen is closed, so the new colour can only come from rows built at the
    // next opening, using the 10 points already fetched.
    player->achievements.attained.insert(A::REDDIT);
    Open();
    EXPECT_EQ(PointRequests(), 1);
    // Still 241 and not 482, so the earlier rows are gone before the new ones are added.
    EXPECT_EQ(content->transform().childCount(), 241);
    EXPECT_EQ(StarOf(A::REDDIT)->color, AchievementPopup::GetColorForAchievement(10));
}

TEST_F(AchievementsScreenTest, FourFailedRequestsEndInTheAlertAndTheNextOpeningAsksAgain) {
    backend->Answer("GetAchievementPoints", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    Open();
    // Tries about a second apart fit these checks: the first on opening, the third within this
    // wait and the fourth in the second after it.
    RunSeconds(2.5);
    EXPECT_EQ(PointRequests(), 3);
    EXPECT_EQ(Shown(), "") << "not after three";
    RunSeconds(1);
    EXPECT_EQ(PointRequests(), 4);
    EXPECT_EQ(Shown(), AchievementsScreen::LOAD_FAILED_MESSAGE);
    EXPECT_EQ(alert->buttonLabel->text, "CLOSE");
    // With the flag down and no points stored, the next opening is free to ask again.
    EXPECT_FALSE(screen->loadingAchievements);
    EXPECT_FALSE(screen->pointsByAchievement);
    EXPECT_EQ(content->transform().childCount(), 0);
    alert->Close();
    // Far longer than the gap between tries, so a fifth request would show up here.
    RunSeconds(5);
    EXPECT_EQ(PointRequests(), 4) << "no more tries for this opening";

    Close();
    backend->Answer("GetAchievementPoints", Points({}, A::MUTE));
    Open();
    // Four failures plus this one request make 5. MUTE is absent from the reply yet still gets its
    // row.
    EXPECT_EQ(PointRequests(), 5);
    EXPECT_EQ(content->transform().childCount(), 241);
}

TEST_F(AchievementsScreenTest, AnOpeningWhileTheRequestRunsStartsNoOtherAndGetsTheList) {
    // The reply is held for 2 seconds. The screen is closed and reopened at 0.5, is still loading
    // at 1, and has its list by 3.
    backend->Answer("GetAchievementPoints", Points({}, A::MUTE).After(2));
    // SetActive is used directly instead of Open() so that its twenty extra frames don't blur the
    // timing.
    screenObject->SetActive(true);
    RunSeconds(0.5);
    Close();
    screenObject->SetActive(true);
    RunSeconds(0.5);
    EXPECT_TRUE(screen->loadingAchievements);
    EXPECT_EQ(PointRequests(), 1);
    RunSeconds(2);
    EXPECT_EQ(PointRequests(), 1);
    EXPECT_EQ(content->transform().childCount(), 241) << "the list is the opening's that is open now";
}

}  // namespace
