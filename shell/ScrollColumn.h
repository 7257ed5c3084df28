#pragma once
// Lays out a scroll view's content: its children in rows of `columns` cells from the top of the
// view down, shifted by the view's vertical position, with the children outside the view switched
// off so that only what the view shows is drawn and can be tapped. Paging moves the view by a
// whole view's height. Sits on the scroll view's object, whose rectangle is the view.
//
// Main thread only.
#include <optional>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ScrollView.h"

class ScrollColumn : public engine::Component {
public:
    // --- Scene-set.
    engine::Ref<engine::ScrollView> view;
    engine::Vec2 cellSize{100, 50};
    int columns = 1;

    // Moves the view a page down (positive) or up (negative).
    void Page(int pages);
    // The content's height in UI units, at least the view's.
    float ContentHeight() const;
    // Places the children now (done every frame after the updates).
    void Arrange();

    void LateUpdate() override { Arrange(); }
    // Also arranges at the end of the frame it is switched on in: it has no LateUpdate before it
    // has started, and the screen it sits on usually fills its content in that same frame, so
    // the first frame drawn and the first tap find the cells in their places.
    void OnEnable() override;
    void OnDisable() override;

private:
    float ViewHeight() const;
    void StopWaitingForTheEndOfFrame();

    std::optional<engine::Event<>::Id> endOfFrameListener_;
};
