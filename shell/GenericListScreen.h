#pragma once
// The base of the two-pane list screens: a scrolling list of rows on the left, one per item of
// type T, and on the right a default panel or, while a row is selected, a selection panel about
// that row's item. The base opens and closes the screen, builds the rows a few at a time so that
// a long list never stalls a frame, keeps one row per item so that a refresh updates rows in
// place, and handles selection; the derived screen supplies the items, fills the rows and the
// selection panel.
//
// Rows are built by a routine on the screen: the first row at once, then 25 a frame. Closing the
// screen stops the building, and an item list that arrives for an earlier opening (a late server
// reply) is ignored, so no row is ever added to a closed screen. Items are keys of an ordered map
// (T needs <; enumerations and integers have it). Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/AssetCatalog.h"
#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "kit/LeaderboardRow.h"
#include "shell/Game.h"

template <typename T>
class GenericListScreen : public engine::Component {
public:
    // Rows built per frame after the first one.
    static constexpr int ROWS_PER_FRAME = 25;
    using PopulateCallback = std::function<void(std::vector<T>)>;

    // --- Scene-set.
    // Makes one row: an object with a LeaderboardRow.
    engine::Template rowPrefab;
    // Shown from opening until the first row is built.
    engine::Ref<engine::Object> loadingDisplay;
    engine::Ref<engine::ScrollView> scrollRect;
    // Parent of the rows, in the order they are built.
    engine::Ref<engine::Object> scrollContent;
    engine::Ref<engine::Object> defaultRightPanel;
    engine::Ref<engine::Object> selectionRightPanel;

    // The row of each item; made at the first population, dropped when the contents are cleared.
    std::optional<std::map<T, engine::Ref<LeaderboardRow>>> rowByItem;
    engine::Ref<LeaderboardRow> selectedRow;

    // --- What the derived screen supplies.
    // Fetches or computes the items and hands them to populateList, at once or later.
    virtual void LoadList(PopulateCallback populateList) = 0;
    virtual void OnOpen() = 0;
    virtual void OnClose() = 0;
    // Once per row, right after it is made.
    virtual void OnRowAdded(LeaderboardRow& row, const T& t) = 0;
    // Fills the row's texts; on creation and on every refresh.
    virtual void PopulateRow(LeaderboardRow& row, const T& t) = 0;
    virtual void PopulateSelectionPanel(const T& t) = 0;
    virtual bool IsRowEnabled(LeaderboardRow& /*row*/, const T& /*t*/) { return true; }
    virtual bool ShouldClearContentsOnClose() { return true; }

    // Builds or refreshes the rows of the items. Ignored while the screen is closed.
    void PopulateList(std::vector<T> items) {
        if (!isActiveAndEnabled()) {
            engine::Log::Info("GenericListScreen: items for a closed list screen ignored");
            return;
        }
        if (!rowByItem) rowByItem.emplace();
        population_ = StartRoutine(StaggerListPopoulation(std::move(items)));
    }

    // The routine that builds the rows: one, a frame's wait, then ROWS_PER_FRAME a frame.
    engine::Routine StaggerListPopoulation(std::vector<T> items) {
        SetActive(loadingDisplay, false);
        int i = 0;
        for (const T& t : items) {
            CreateOrUpdateRow(t);
            if (i % ROWS_PER_FRAME == 0) co_await engine::NextFrame();
            ++i;
        }
    }

    // The item's row, made (under scrollContent, with its click bound) when there is none yet,
    // then enabled or disabled and filled. Empty when the row template makes no row.
    LeaderboardRow* CreateOrUpdateRow(const T& t) {
        if (!rowByItem) rowByItem.emplace();
        LeaderboardRow* row = nullptr;
        if (auto found = rowByItem->find(t); found != rowByItem->end()) row = found->second.get();
        if (!row) {
            row = MakeRow();
            if (!row) return nullptr;
            (*rowByItem)[t] = row;
            auto* button = row->object().template AddComponent<engine::Button>();
            button->onClick = engine::Event<>{};
            const engine::Ref<GenericListScreen> self(this);
            const engine::Ref<LeaderboardRow> rowRef(row);
            button->onClick.Add([self, rowRef, t] {
                if (self && rowRef) self->RowClicked(*rowRef, t);
            });
            OnRowAdded(*row, t);
        }
        if (IsRowEnabled(*row, t)) {
            row->Enable();
        } else {
            row->Disable();
        }
        PopulateRow(*row, t);
        return row;
    }

    void OnEnable() override { Open(); }
    void OnDisable() override { Close(); }

protected:
    // A click on a row: ignored on a disabled row; else the click sound, then the row becomes the
    // selection, or stops being it when it already was.
    void RowClicked(LeaderboardRow& row, const T& t) {
        if (!IsRowEnabled(row, t)) return;
        Game::PlayButtonClickSound();
        if (selectedRow != &row) {
            if (selectedRow) selectedRow->Unselect();
            selectedRow = &row;
            row.Select();
            SetActive(defaultRightPanel, false);
            SetActive(selectionRightPanel, true);
            PopulateSelectionPanel(t);
        } else {
            row.Unselect();
            SetActive(selectionRightPanel, false);
            SetActive(defaultRightPanel, true);
            selectedRow.Reset();
        }
    }

private:
    void Open() {
        ++opening_;
        SetActive(defaultRightPanel, true);
        SetActive(selectionRightPanel, false);
        SetActive(loadingDisplay, true);
        if (selectedRow) selectedRow->Unselect();
        selectedRow.Reset();
        if (scrollRect) scrollRect->SetVerticalNormalizedPosition(1);
        OnOpen();
        const engine::Ref<GenericListScreen> self(this);
        const int opening = opening_;
        LoadList([self, opening](std::vector<T> items) {
            // A list that comes after the screen closed (or reopened) belongs to nobody.
            if (self && self->opening_ == opening) self->PopulateList(std::move(items));
        });
    }

    void Close() {
        ++opening_;
        population_.Stop();
        if (ShouldClearContentsOnClose() && rowByItem) {
            for (auto& [item, row] : *rowByItem) {
                if (row) scene().Destroy(&row->object());
            }
            rowByItem.reset();
        }
        OnClose();
    }

    LeaderboardRow* MakeRow() {
        if (!rowPrefab || !scrollContent) {
            engine::Log::Error("GenericListScreen: the list screen has no row template or no row parent");
            return nullptr;
        }
        engine::Object* o = rowPrefab(scene(), &scrollContent->transform());
        LeaderboardRow* row = o ? o->GetComponent<LeaderboardRow>() : nullptr;
        if (!row) {
            engine::Log::Error("GenericListScreen: the row template made no LeaderboardRow");
            if (o) scene().Destroy(o);
        }
        return row;
    }

    static void SetActive(const engine::Ref<engine::Object>& o, bool active) {
        if (o) o->SetActive(active);
    }

    engine::RoutineHandle population_;
    // Counts openings and closings, so a list handed over late can tell it is stale.
    int opening_ = 0;
};
