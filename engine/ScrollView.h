#pragma once
// A scrolling UI area: its content (the object whose children scroll) moves inside the view. The
// position is normalised: vertically 1 is the top of the content and 0 its bottom, horizontally 0
// is the left end and 1 the right end. Hosts draw the content shifted by it.
#include <algorithm>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"

namespace engine {

class ScrollView : public Component {
public:
    Ref<Object> content;

    float verticalNormalizedPosition() const { return vertical_; }
    float horizontalNormalizedPosition() const { return horizontal_; }
    // Positions outside 0..1 are clamped (a NaN counts as 0).
    void SetVerticalNormalizedPosition(float position) { vertical_ = Clamp01(position); }
    void SetHorizontalNormalizedPosition(float position) { horizontal_ = Clamp01(position); }

private:
    static float Clamp01(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }

    float vertical_ = 1;
    float horizontal_ = 0;
};

}  // namespace engine
