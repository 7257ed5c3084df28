/*
 * Lays out a column of rows from one normalised position. Update turns the wheel into ScrollBy,
 * which goes through SetVerticalNormalizedPosition to Arrange; LateUpdate arranges again once the
 * frame's updates have changed the rows. Arrange measures the rows, picks the offset, places them
 * and then the handle, and remembers the top row for the next pass.
 */
#include "engine/ScrollView.h"

#include <vector>

#include "engine/Input.h"
#include "engine/Text.h"
#include "engine/TextMeasure.h"

namespace engine {
namespace {

constexpr float MIN_HANDLE_HEIGHT = 20;

// The content's rows, top first; one on its way out is none any more.
std::vector<Object*> RowsOf(const Object& content) {
    // Inactive rows are kept: Arrange switches off those outside the view, and they must still
    // count towards the height and be able to return.
    std::vector<Object*> rows;
    for (Transform* child : content.transform().children()) {
        Object& row = child->object();
        if (!row.IsBeingDestroyed() && row.GetComponent<UIRect>()) rows.push_back(&row);
    }
    return rows;
}

}  // namespace

void ScrollView::SetVerticalNormalizedPosition(float position) {
    vertical_ = Clamp01(position);
    // Makes Arrange take the offset from this position instead of holding the remembered top row
    // in place.
    scrolled_ = true;
    if (layout == Layout::ROWS) Arrange();
}

float ScrollView::ViewHeight() const {
    const auto* rect = GetComponent<UIRect>();
    return rect ? rect->size.y : 0;
}

float ScrollView::ContentHeight() const {
    if (!content) return 0;
    float height = 0;
    const std::vector<Object*> rows = RowsOf(*content);
    for (const Object* row : rows) height += row->GetComponent<UIRect>()->size.y;
    // Three rows of 40 with spacing 10 make 140. The empty check keeps the unsigned size() - 1
    // from wrapping.
    if (!rows.empty()) height += spacing * static_cast<float>(rows.size() - 1);
    return height;
}

bool ScrollView::IsScrollbarVisible() const { return ContentHeight() > ViewHeight() + 0.5f; }

void ScrollView::ScrollBy(float units) {
    const float overflow = ContentHeight() - ViewHeight();
    if (overflow <= 0) return;
    // With 300 of overflow at position 1, 60 units give offset 60 and position 0.8. Overshoot is
    // clamped by the setter.
    const float offset = (1 - vertical_) * overflow + units;
    SetVerticalNormalizedPosition(1 - offset / overflow);
}

void ScrollView::Page(int pages) { ScrollBy(static_cast<float>(pages) * ViewHeight()); }

// Needs content set, which Arrange checks. Rows only grow here, never shrink.
float ScrollView::MeasureRows() {
    for (Object* row : RowsOf(*content)) {
        auto* rect = row->GetComponent<UIRect>();
        const Text* text = row->GetComponent<Text>();
        if (!text || text->text.empty()) continue;
        const float needed = TextMeasure::Height(*text, rect->size.x) + textPadding;
        if (needed > rect->size.y) rect->size.y = needed;
    }
    return ContentHeight();
}

void ScrollView::Arrange() {
    if (layout != Layout::ROWS || !content) return;
    const float view = ViewHeight();
    const float total = MeasureRows();
    const float overflow = std::max(0.0f, total - view);
    const std::vector<Object*> rows = RowsOf(*content);

    // Where the view's top is, measured down from the content's top.
    float offset = (1 - vertical_) * overflow;
    if (!scrolled_ && topRow_) {
        float top = 0;
        for (const Object* row : rows) {
            if (row == topRow_.get()) {
                // If 100 units now lie above the row and it began 10 above the view's top, the
                // offset is 110. If the row is gone, the offset from the position stands.
                offset = std::clamp(top - topRowOffset_, 0.0f, overflow);
                break;
            }
            top += row->GetComponent<UIRect>()->size.y + spacing;
        }
    }
    if (overflow > 0) vertical_ = 1 - offset / overflow;
    scrolled_ = false;

    topRow_ = {};
    float top = -offset;
    for (Object* row : rows) {
        auto* rect = row->GetComponent<UIRect>();
        const float height = rect->size.y;
        // Measured up from the view's middle to the row's: in a view of 200, a row of 40 at the
        // top gets 80.
        rect->anchoredPosition.y = view / 2 - top - height / 2;
        // Half a unit of slack keeps rounding from hiding a row that just fits.
        const bool inView = top >= -0.5f && top + height <= view + 0.5f;
        if (row->activeSelf() != inView) row->SetActive(inView);
        if (!topRow_ && top + height > 0) {
            topRow_ = row;
            topRowOffset_ = top;
        }
        top += height + spacing;
    }
    PlaceHandle(total);
}

void ScrollView::PlaceHandle(float contentHeight) {
    if (!handle) return;
    Object& bar = handle->object();
    const float view = ViewHeight();
    const bool shown = contentHeight > view + 0.5f;
    if (bar.activeSelf() != shown) bar.SetActive(shown);
    const Transform* parent = handle->transform().parent();
    const UIRect* track = parent ? parent->object().GetComponent<UIRect>() : nullptr;
    if (!shown || !track) return;
    // Track and view of 200 with content of 800 give length 50 and room 150, so y runs from 75 at
    // the top to -75 at the bottom.
    const float length = std::max(MIN_HANDLE_HEIGHT, track->size.y * view / contentHeight);
    const float room = track->size.y - length;
    handle->size.y = length;
    handle->anchoredPosition.y = track->size.y / 2 - length / 2 - (1 - vertical_) * room;
}

void ScrollView::Update() {
    if (layout != Layout::ROWS) return;
    const float notches = Input::mouseScrollDelta();
    const auto* rect = GetComponent<UIRect>();
    if (notches != 0 && rect && rect->ContainsScreenPoint(Input::mousePosition())) ScrollBy(-notches * wheelStep);
}

void ScrollView::LateUpdate() { Arrange(); }

}  // namespace engine
