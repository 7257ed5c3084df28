/*
 * Takes a list screen of plain integers through opening, loading, selecting and closing, and
 * checks which rows it builds, keeps and drops. The list answers its load at once or holds the
 * callback for the test to call later, and it counts the hooks the base class runs. The screen is
 * assembled on an inactive object, so activating that object opens it and deactivating closes it.
 * Building begins within the opening and goes on over later frames, so tests run frames before
 * they expect more than the first row.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "kit/LeaderboardRow.h"
#include "shell/GenericListScreen.h"
#include "tests/shell/ShellFixture.h"

namespace {

using shelltest::ShellTest;

class NumberList : public GenericListScreen<int> {
public:
    std::vector<int> items;
    bool answerAtOnce = true;
    // Holds the callback of the latest opening when answerAtOnce is false. The next load
    // overwrites it, so a test that needs an older one must copy it first.
    PopulateCallback pending;
    std::set<int> disabled;
    bool keepContents = false;
    int opens = 0, closes = 0, rowsAdded = 0, rowFills = 0;
    // Stays -1 until a row is first selected. Neither deselecting nor closing resets it, so it
    // tells what was last shown, not what is selected now.
    int shownInPanel = -1;

    void LoadList(PopulateCallback populateList) override {
        if (answerAtOnce) {
            populateList(items);
        } else {
            pending = std::move(populateList);
        }
    }
    void OnOpen() override { ++opens; }
    void OnClose() override { ++closes; }
    // Tells an appended row from a refreshed one: refilling a kept row does not raise this count.
    void OnRowAdded(LeaderboardRow&, const int&) override { ++rowsAdded; }
    void PopulateRow(LeaderboardRow& row, const int& t) override {
        ++rowFills;
        row.name->text = "#" + std::to_string(t);
    }
    void PopulateSelectionPanel(const int& t) override { shownInPanel = t; }
    bool IsRowEnabled(LeaderboardRow&, const int& t) override { return !disabled.contains(t); }
    bool ShouldClearContentsOnClose() override { return !keepContents; }
};

class ListScreenTest : public ShellTest {
protected:
    ListScreenTest() {
        screenObject = Make("Achievements");
        // The object goes inactive before the component is added, which holds back the opening
        // until all the fields below are wired.
        screenObject->SetActive(false);
        list = screenObject->AddComponent<NumberList>();
        list->loadingDisplay = Make("Loading", &screenObject->transform());
        list->scrollRect = Make("Scroll", &screenObject->transform())->AddComponent<engine::ScrollView>();
        content = Make("Content", &list->scrollRect->transform());
        list->scrollContent = content;
        list->defaultRightPanel = Make("Default panel", &screenObject->transform());
        list->selectionRightPanel = Make("Selection panel", &screenObject->transform());
        // Builds a row by hand with both backgrounds hidden, so it starts neither selected nor
        // disabled. ClickRow also needs a Button on the row, which this builder does not add
        // itself.
        list->rowPrefab = [](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* o = scene.CreateObject("Row", parent);
            auto* row = o->AddComponent<LeaderboardRow>();
            row->selectedBackground = scene.CreateObject("Selected", &o->transform());
            row->selectedBackground->SetActive(false);
            row->disabledBackground = scene.CreateObject("Disabled", &o->transform());
            row->disabledBackground->SetActive(false);
            row->pos = scene.CreateObject("Pos", &o->transform())->AddComponent<engine::Text>();
            row->name = scene.CreateObject("Name", &o->transform())->AddComponent<engine::Text>();
            row->power = scene.CreateObject("Power", &o->transform())->AddComponent<engine::Text>();
            return o;
        };
    }

    // Items start at 1, so item n belongs at child index n - 1: #60 is child 59.
    void Numbers(int count) {
        list->items.clear();
        for (int i = 1; i <= count; ++i) list->items.push_back(i);
    }
    int Rows() const { return content->transform().childCount(); }
    // Valid only while the screen holds contents: rowByItem is an empty optional once they are
    // cleared, and at() throws for an item that has no row.
    LeaderboardRow* Row(int item) const { return list->rowByItem->at(item).get(); }
    void ClickRow(int item) { Row(item)->GetComponent<engine::Button>()->Click(); }
    bool Selected(int item) const { return Row(item)->selectedBackground->activeSelf(); }
    // Asks for both halves, since the two right-hand panels must swap and never show together.
    bool SelectionShown() const {
        return list->selectionRightPanel->activeSelf() && !list->defaultRightPanel->activeSelf();
    }
    void Open() { screenObject->SetActive(true); }
    void Close() {
        screenObject->SetActive(false);
        RunFrames(1);  // the rows' destroys
    }

    engine::Object* screenObject = nullptr;
    NumberList* list = nullptr;
    engine::Object* content = nullptr;
};

TEST_F(ListScreenTest, RowsAreBuiltOneThenTwentyFiveAFrame) {
    Numbers(60);
    Open();
    // Taken before any frame has run, so the first entry counts the rows built within the opening
    // itself.
    std::vector<int> perFrame{Rows()};
    EXPECT_FALSE(list->loadingDisplay->activeSelf());
    for (int frame = 0; frame < 4; ++frame) {
        const int before = Rows();
        RunFrames(1);
        perFrame.push_back(Rows() - before);
    }
    // 1 + 25 + 25 + 9 = 60, and the closing 0 shows that building stops when the items run out.
    EXPECT_EQ(perFrame, (std::vector<int>{1, 25, 25, 9, 0}));
    EXPECT_EQ(list->rowsAdded, 60);
    // Rows come in the order of the items.
    EXPECT_EQ(content->transform().GetChild(59)->object().GetComponent<LeaderboardRow>()->name->text, "#60");
}

TEST_F(ListScreenTest, OneItemIsBuiltAtOnce) {
    Numbers(1);
    Open();
    EXPECT_EQ(Rows(), 1);
    EXPECT_FALSE(list->loadingDisplay->activeSelf());
    EXPECT_EQ(list->opens, 1);
}

TEST_F(ListScreenTest, ALoadThatNeverAnswersLeavesTheLoadingDisplayUp) {
    list->answerAtOnce = false;
    Open();
    RunFrames(3);
    EXPECT_TRUE(list->loadingDisplay->activeSelf());
    EXPECT_EQ(Rows(), 0);
    Close();
    EXPECT_EQ(list->closes, 1);
}

// Closing stops the building: no row is added to a closed screen.
TEST_F(ListScreenTest, ClosingDuringThePopulationStopsIt) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keeps its contents" : "clears its contents");
        list->keepContents = keep;
        Numbers(60);
        Open();
        RunFrames(1);
        // One row from the opening plus 25 from the first frame, which leaves 34 still to build
        // when the screen closes.
        ASSERT_EQ(Rows(), 26);
        Close();
        // The remaining 34 rows would need only two frames (25 + 9), so five are enough to expose
        // a population that went on.
        RunFrames(5);
        EXPECT_EQ(Rows(), keep ? 26 : 0);
        // The lookup shares the fate of the rows: dropped when they are cleared, kept when they
        // are kept.
        EXPECT_EQ(list->rowByItem.has_value(), keep);
        // Tidy up for the second pass.
        list->keepContents = false;
        // After the pass that keeps its contents, this drops the 26 rows, so the part below the
        // loop starts from an empty list too.
        Open();
        Close();
    }
    // Switching the screen component off closes it too, while its object stays active.
    list->keepContents = true;
    Open();
    RunFrames(1);
    ASSERT_EQ(Rows(), 26);
    list->SetEnabled(false);
    RunFrames(5);
    EXPECT_EQ(Rows(), 26);
}

TEST_F(ListScreenTest, AListHandedOverAfterClosingIsIgnored) {
    list->answerAtOnce = false;
    Numbers(3);
    Open();
    // Copied now because the reopening further down stores a new callback in pending.
    auto late = list->pending;
    Close();
    late(list->items);
    RunFrames(2);
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(list->rowByItem.has_value());
    // Nor does an earlier opening's list fill a reopened screen.
    Open();
    // The screen is open again here, so checking for an open screen is not enough: a callback has
    // to be tied to the opening that handed it out.
    late(list->items);
    RunFrames(2);
    EXPECT_EQ(Rows(), 0);
    // The current opening's callback still works after the stale one was ignored, and builds its
    // first row without waiting for a frame.
    list->pending(list->items);
    EXPECT_EQ(Rows(), 1);
}

TEST_F(ListScreenTest, SelectionTogglesAndMoves) {
    Numbers(3);
    list->disabled = {2};
    Open();
    RunFrames(2);
    ASSERT_EQ(Rows(), 3);
    EXPECT_FALSE(Row(2)->IsEnabled());

    ClickRow(2);  // disabled: nothing, no sound
    EXPECT_EQ(player->CountOf(click), 0);
    EXPECT_FALSE(SelectionShown());
    EXPECT_FALSE(list->selectedRow);

    ClickRow(1);
    EXPECT_EQ(player->CountOf(click), 1);
    EXPECT_TRUE(SelectionShown());
    EXPECT_EQ(list->shownInPanel, 1);
    EXPECT_TRUE(Selected(1));

    ClickRow(3);
    EXPECT_FALSE(Selected(1));
    EXPECT_TRUE(Selected(3));
    EXPECT_EQ(list->shownInPanel, 3);
    EXPECT_TRUE(SelectionShown());

    ClickRow(3);  // again: back to the default panel
    EXPECT_FALSE(Selected(3));
    EXPECT_FALSE(SelectionShown());
    EXPECT_TRUE(list->defaultRightPanel->activeSelf());
    EXPECT_FALSE(list->selectedRow);
    // One sound for each click on an enabled row, the deselecting click included; the click on row
    // 2 added none.
    EXPECT_EQ(player->CountOf(click), 3);
}

TEST_F(ListScreenTest, ReopeningRebuildsWithNothingSelected) {
    Numbers(2);
    Open();
    RunFrames(2);
    ClickRow(1);
    list->scrollRect->SetVerticalNormalizedPosition(0.3f);
    // Kept only to compare addresses. Close destroys this row, so the pointer must not be
    // dereferenced afterwards.
    const LeaderboardRow* before = Row(1);
    Close();
    Open();
    RunFrames(2);
    EXPECT_EQ(Rows(), 2);
    EXPECT_NE(Row(1), before);
    EXPECT_FALSE(Selected(1));
    EXPECT_FALSE(SelectionShown());
    // The view was moved to 0.3 before closing, so a value of 1 shows that reopening resets the
    // scroll position.
    EXPECT_EQ(list->scrollRect->verticalNormalizedPosition(), 1);
    // Two rows for each of the two openings, as nothing was kept between them.
    EXPECT_EQ(list->rowsAdded, 4);
}

TEST_F(ListScreenTest, KeptContentsAreRefreshedInPlaceWithoutDuplicates) {
    list->keepContents = true;
    Numbers(2);
    Open();
    RunFrames(2);
    const LeaderboardRow* first = Row(1);
    ClickRow(1);
    Close();

    // The next opening lists 1 and 3: 1 is refreshed, 3 appended, 2 stays as it was.
    list->items = {1, 3};
    // Row 1 was enabled and selected in the first opening, so refreshing it has to work out its
    // enabled state again and drop the old selection.
    list->disabled = {1};
    Open();
    RunFrames(2);
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(Row(1), first);
    EXPECT_FALSE(Row(1)->IsEnabled());
    EXPECT_FALSE(Selected(1));
    // Two rows from the first opening plus one for item 3; the refreshed row 1 is not counted
    // again.
    EXPECT_EQ(list->rowsAdded, 3);

    // A second population of the same opening adds no rows either.
    list->PopulateList({1, 2, 3});
    RunFrames(2);
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(list->rowsAdded, 3);
}

TEST_F(ListScreenTest, DisableThenEnableRestoresTheNameColour) {
    Numbers(1);
    Open();
    LeaderboardRow* row = Row(1);
    // Only the name gets this colour, yet after Enable all three texts are expected to have it:
    // the name's colour stands for the whole row.
    row->name->color = engine::Color{0.2f, 0.4f, 0.6f, 1};
    row->disabledTextColor = engine::Color{0.5f, 0.5f, 0.5f, 1};
    // Selected first, so that Disable has a selected background to hide.
    row->Select();
    row->Disable();
    // The second call must not save the grey as the colour to restore, or Enable would leave the
    // texts grey.
    row->Disable();
    EXPECT_FALSE(row->selectedBackground->activeSelf());
    EXPECT_TRUE(row->disabledBackground->activeSelf());
    for (const engine::Text* t : {row->pos.get(), row->name.get(), row->power.get()}) {
        EXPECT_EQ(t->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    }
    row->Enable();
    EXPECT_TRUE(row->IsEnabled());
    EXPECT_FALSE(row->disabledBackground->activeSelf());
    for (const engine::Text* t : {row->pos.get(), row->name.get(), row->power.get()}) {
        EXPECT_EQ(t->color, (engine::Color{0.2f, 0.4f, 0.6f, 1}));
    }
}

}  // namespace
