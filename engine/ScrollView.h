#pragma once
// A scrolling UI area: its content (the object whose children scroll) moves inside the view. The
// position is normalised: vertically 1 is the top of the content and 0 its bottom, horizontally 0
// is the left end and 1 the right end. Hosts draw the content shifted by it.
//
// Who places the content's children is the layout's choice. NONE leaves them to the owner (a grid
// of cells lays itself out by the position). ROWS puts them one under the other from the top of
// the view, each as tall as its rectangle and `spacing` apart; a row holding a text grows to be as
// tall as the text is drawn (TextMeasure) at the row's width, plus `textPadding`, so a long line
// takes the rows it needs. Rows not wholly inside the view are switched off, so only what the
// view shows is drawn and can be tapped. A ROWS view also:
//   - keeps the row at its top where it is while rows come and go below or above it, unless the
//     view was scrolled meanwhile (a reader scrolled up is not moved by new lines);
//   - scrolls by the mouse wheel over it, and by Page and ScrollBy (its buttons);
//   - shows its handle, when it has one, along the handle's parent as the scroll bar: as long as
//     the view's share of the content, where the view is, and hidden when everything fits.
// A ROWS view lays its rows out after every frame's updates, and at once after a scroll.
//
// Main thread only.
#include <algorithm>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/UIRect.h"

namespace engine {

class ScrollView : public Component {
public:
    enum class Layout { NONE, ROWS };

    Ref<Object> content;
    Layout layout = Layout::NONE;
    // ROWS: the gap between two rows, and what a row holding a text keeps around it.
    float spacing = 0;
    float textPadding = 8;
    // ROWS: UI units a notch of the mouse wheel scrolls.
    float wheelStep = 60;
    // ROWS: the scroll bar's handle; may be empty.
    Ref<UIRect> handle;

    float verticalNormalizedPosition() const { return vertical_; }
    float horizontalNormalizedPosition() const { return horizontal_; }
    // Positions outside 0..1 are clamped (a NaN counts as 0).
    void SetVerticalNormalizedPosition(float position);
    void SetHorizontalNormalizedPosition(float position) { horizontal_ = Clamp01(position); }

    // --- ROWS only.
    // The content is taller than the view: there is something to scroll to (the scroll bar shows).
    bool IsScrollbarVisible() const;
    // Scrolled to the bottom: nothing to scroll, or the position at most BOTTOM_POSITION.
    bool IsAtBottom() const { return !IsScrollbarVisible() || vertical_ <= BOTTOM_POSITION; }
    static constexpr float BOTTOM_POSITION = 0.01f;
    void ScrollToTop() { SetVerticalNormalizedPosition(1); }
    void ScrollToBottom() { SetVerticalNormalizedPosition(0); }
    // Towards the bottom by the units (negative: towards the top).
    void ScrollBy(float units);
    // A view's height towards the bottom (negative: towards the top).
    void Page(int pages);
    float ViewHeight() const;
    // The rows' heights and the gaps between them.
    float ContentHeight() const;
    // Places the rows now.
    void Arrange();

    void Update() override;
    void LateUpdate() override;

private:
    static float Clamp01(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }
    // The rows' height, each grown to its text first.
    float MeasureRows();
    void PlaceHandle(float contentHeight);

    float vertical_ = 1;
    float horizontal_ = 0;
    // The row at the view's top after the last layout and how far below the view's top it
    // began; cleared by a scroll, which the next layout keeps instead.
    Ref<Object> topRow_;
    float topRowOffset_ = 0;
    bool scrolled_ = false;
};

}  // namespace engine
