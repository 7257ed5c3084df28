// The achievement banner: the tier colours at their edges, announcements one after another each
// with its whole slide in, hold and slide out, two taps to end a hold, and a stopped clock that
// holds the banner where it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Time.h"
#include "engine/UIRect.h"
#include "progression/AchievementPopup.h"
#include "tests/support/SceneFixture.h"

namespace {

const engine::Color BRONZE{0.8f, 0.5f, 0.2f, 1};
const engine::Color SILVER{0.75f, 0.75f, 0.8f, 1};
const engine::Color GOLD{1, 0.8f, 0.2f, 1};
const engine::Color JADE{0, 0.66f, 0.42f, 1};
const engine::Color IRIDIUM{0.7f, 0.55f, 1, 1};

class PopupTest : public testsupport::SceneTest {
protected:
    // The banner starts out of sight at HIDING_Y and inactive, so the tests can see the first
    // announcement switch it on. The x of 12 differs from zero so that a slide that overwrites the
    // whole position, and not just the height, shows up.
    PopupTest() {
        popup = Make("Popup")->AddComponent<AchievementPopup>();
        popup->bronze = BRONZE;
        popup->silver = SILVER;
        popup->gold = GOLD;
        popup->jade = JADE;
        popup->iridium = IRIDIUM;
        banner = Make("Banner", &popup->transform());
        rect = banner->AddComponent<engine::UIRect>();
        rect->anchoredPosition = {12, AchievementPopup::HIDING_Y};
        popup->popup = banner;
        popup->nameText = Make("Name", &banner->transform())->AddComponent<engine::Text>();
        popup->descriptionText = Make("Description", &banner->transform())->AddComponent<engine::Text>();
        popup->pointsText = Make("Points", &banner->transform())->AddComponent<engine::Text>();
        popup->star = Make("Star", &banner->transform())->AddComponent<engine::Image>();
        banner->SetActive(false);
        RunFrames(1);
    }
    float Y() const { return rect->anchoredPosition.y; }
    // An empty text means nothing is showing, so a check of the name also tells whether an
    // announcement is up.
    std::string Showing() const { return popup->currentlyShowing ? popup->currentlyShowing->name : ""; }

    AchievementPopup* popup = nullptr;
    engine::Object* banner = nullptr;
    engine::UIRect* rect = nullptr;
};

TEST_F(PopupTest, TheTierColoursChangeJustAfterEachEdge) {
    // The upper edge belongs to the lower tier: 5 is still bronze and 6 silver, 15 and 16, 30 and
    // 31, 60 and 61 likewise.
    const struct {
        int points;
        engine::Color colour;
    } cases[] = {{0, BRONZE}, {5, BRONZE}, {6, SILVER}, {15, SILVER}, {16, GOLD},
                 {30, GOLD},  {31, JADE},  {60, JADE},  {61, IRIDIUM}, {500, IRIDIUM}};
    for (const auto& c : cases) EXPECT_EQ(AchievementPopup::GetColorForAchievement(c.points), c.colour) << c.points;
}

TEST_F(PopupTest, ThreeAnnouncementsEachSlideInHoldAndSlideOutInTurn) {
    // 40, 3 and 100 points fall into jade, bronze and iridium, so a colour left over from the
    // previous announcement would be noticed. The calls just queue; nothing shows until a frame
    // has run.
    AchievementPopup::ShowAchievement(40, "First", "one", 3);
    AchievementPopup::ShowAchievement(3, "Second", "two", 3);
    AchievementPopup::ShowAchievement(100, "Third", "three", 3);
    EXPECT_FALSE(AchievementPopup::IsShowingAchievement());
    RunFrames(1);
    ASSERT_EQ(Showing(), "First");
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(popup->nameText->text, "First");
    EXPECT_EQ(popup->descriptionText->text, "one");
    EXPECT_EQ(popup->pointsText->text, "40");
    EXPECT_EQ(popup->pointsText->color, JADE);
    EXPECT_EQ(popup->nameText->color, JADE);
    EXPECT_EQ(popup->star->color, JADE);
    EXPECT_EQ(popup->descriptionText->color, engine::Color::White()) << "the description keeps its colour";

    // An announcement takes about 5 s: 1 s in, 3 s held, 1 s out. Half a second in, the banner is
    // between the two heights, and the showing height is the smaller number.
    RunSeconds(0.5);
    EXPECT_GT(Y(), AchievementPopup::SHOWING_Y);
    EXPECT_LT(Y(), AchievementPopup::HIDING_Y);
    EXPECT_EQ(rect->anchoredPosition.x, 12) << "only the height moves";
    RunSeconds(0.6);
    EXPECT_EQ(Y(), AchievementPopup::SHOWING_Y);
    // About 3.9 s in, just before the hold ends at 4 s; the next 0.4 s carry the banner into its
    // slide out.
    RunSeconds(2.8);
    EXPECT_EQ(Y(), AchievementPopup::SHOWING_Y) << "held for its 3 s";
    RunSeconds(0.4);
    EXPECT_GT(Y(), AchievementPopup::SHOWING_Y) << "sliding out";
    EXPECT_EQ(Showing(), "First");
    RunSeconds(0.8);
    EXPECT_EQ(Showing(), "Second") << "the next one once the first is out";
    EXPECT_EQ(popup->pointsText->color, BRONZE);
    // From about 5.1 s to 10.1 s, one whole turn of the second announcement.
    RunSeconds(5);
    EXPECT_EQ(Showing(), "Third");
    RunSeconds(5.1);
    EXPECT_FALSE(AchievementPopup::IsShowingAchievement());
    EXPECT_EQ(Y(), AchievementPopup::HIDING_Y);
    EXPECT_TRUE(banner->activeSelf()) << "it stays out of sight";
}

TEST_F(PopupTest, TwoTapsEndTheHoldAndOneDoesNot) {
    struct Case {
        const char* what;
        double tapAt;
        int taps;
        double hiddenBy;  // seconds after the announcement began
    };
    // Each hiddenBy is the expected end plus 0.1 s. Two taps at 1.5 s start the slide out at once,
    // which ends at 2.5; one tap leaves the full 5 s; two taps at 0.3 s let the slide in finish at
    // 1 s, then skip the hold and end at 2.
    const Case cases[] = {
        {"two taps in the hold", 1.5, 2, 2.6},
        {"one tap in the hold", 1.5, 1, 5.1},
        {"two taps while it slides in count too", 0.3, 2, 2.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AchievementPopup::ShowAchievement(5, c.what, "", 3);
        RunFrames(1);
        RunSeconds(c.tapAt);
        for (int i = 0; i < c.taps; ++i) popup->OnPress();
        // Looks 0.2 s before hiddenBy, when the banner must still be up, and then 0.1 s after it,
        // when it must be gone, so an end that comes too early fails as well.
        RunSeconds(c.hiddenBy - c.tapAt - 0.2);
        EXPECT_TRUE(AchievementPopup::IsShowingAchievement());
        RunSeconds(0.3);
        EXPECT_FALSE(AchievementPopup::IsShowingAchievement());
        RunFrames(2);
    }
}

TEST_F(PopupTest, WhileGameTimeStandsStillTheBannerNeitherMovesNorCountsDown) {
    AchievementPopup::ShowAchievement(5, "Frozen", "", 3);
    RunSeconds(0.5);
    // Taken in the middle of the slide in, where any movement during the pause would change it.
    const float y = Y();
    engine::TimePause pause;
    pause.Hold();
    RunSeconds(10);
    EXPECT_EQ(Y(), y);
    pause.Release();
    // The slide had 0.5 s to go when the clock stopped, so 0.6 s finish it and use up 0.1 s of the
    // hold.
    RunSeconds(0.6);
    EXPECT_EQ(Y(), AchievementPopup::SHOWING_Y);
    pause.Hold();
    RunSeconds(30);
    EXPECT_EQ(Showing(), "Frozen") << "the hold does not run down";
    pause.Release();
    // 2.9 s of the hold and 1 s of slide remain, 3.9 s together, which shows that neither pause
    // was counted.
    RunSeconds(4.1);
    EXPECT_FALSE(AchievementPopup::IsShowingAchievement());
}

}  // namespace
