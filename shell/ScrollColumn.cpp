/*
 * Turns the scroll position into cell places and visibility. Arrange derives row and column from a
 * child's index and measures its top from the scrolled view; Page changes only the scroll
 * position, then has Arrange lay the cells out again. Both take the overflow from ContentHeight
 * and ViewHeight, so paging and layout agree on it.
 */
#include "shell/ScrollColumn.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/UIRect.h"

float ScrollColumn::ViewHeight() const {
    const auto* rect = GetComponent<engine::UIRect>();
    return rect ? rect->size.y : 0;
}

float ScrollColumn::ContentHeight() const {
    if (!view || !view->content) return ViewHeight();
    const int cells = view->content->transform().childCount();
    const int perRow = std::max(columns, 1);
    // Rounds up so a part-filled row counts: 7 cells at 3 a row give (7 + 2) / 3 = 3.
    const int rows = (cells + perRow - 1) / perRow;
    return std::max(static_cast<float>(rows) * cellSize.y, ViewHeight());
}

void ScrollColumn::Page(int pages) {
    if (!view) return;
    const float overflow = ContentHeight() - ViewHeight();
    if (overflow <= 0) return;
    // The normalized position spans the overflow, not the content: a 200 view on 600 of content
    // has 400 to scroll, so a page is 0.5. Down is subtracted because 1 is the top.
    const float shift = static_cast<float>(pages) * ViewHeight() / overflow;
    view->SetVerticalNormalizedPosition(view->verticalNormalizedPosition() - shift);
    Arrange();
}

void ScrollColumn::Arrange() {
    if (!view || !view->content) return;
    const float viewHeight = ViewHeight();
    // How far the content has scrolled up: nothing at the top (1), all of the overflow at the
    // bottom (0).
    const float scrolled = (1 - view->verticalNormalizedPosition()) * (ContentHeight() - viewHeight);
    const int perRow = std::max(columns, 1);
    const float left = -static_cast<float>(perRow) * cellSize.x / 2;
    int index = 0;
    for (engine::Transform* child : view->content->transform().children()) {
        const int row = index / perRow;
        const int column = index % perRow;
        ++index;
        // The cell's top and bottom, measured down from the view's top.
        const float top = static_cast<float>(row) * cellSize.y - scrolled;
        const float bottom = top + cellSize.y;
        // Half a unit of slack keeps rounding from hiding a cell flush with an edge; a cell cut
        // off by more than that is switched off.
        const bool inView = top >= -0.5f && bottom <= viewHeight + 0.5f;
        engine::Object& o = child->object();
        if (auto* rect = o.GetComponent<engine::UIRect>()) {
            // Offsets run to the cell's centre: two columns of 100 start at -100 and land at -50
            // and 50.
            rect->anchoredPosition = {left + (static_cast<float>(column) + 0.5f) * cellSize.x,
                                      viewHeight / 2 - top - cellSize.y / 2};
        }
        if (o.activeSelf() != inView) o.SetActive(inView);
    }
}

void ScrollColumn::OnEnable() {
    if (endOfFrameListener_) return;
    const engine::Ref<ScrollColumn> self(this);
    endOfFrameListener_ = scene().endOfFrame().Add([self] {
        if (!self) return;
        // Removed before arranging, so it runs once for each time the component is enabled.
        self->StopWaitingForTheEndOfFrame();
        self->Arrange();
    });
}

void ScrollColumn::OnDisable() { StopWaitingForTheEndOfFrame(); }

void ScrollColumn::StopWaitingForTheEndOfFrame() {
    if (!endOfFrameListener_) return;
    scene().endOfFrame().Remove(*endOfFrameListener_);
    endOfFrameListener_.reset();
}
