/*
 * Turns pointer positions into a clamped value. Awake hooks pointer down and up to DragTo, which
 * maps the point to the range and hands it to SetValue, where listeners are told.
 */
#include "engine/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/UIRect.h"

namespace engine {

float Slider::Clamp(float value) const {
    if (std::isnan(value)) return minValue;
    // The limits may be given in reverse, but std::clamp needs low <= high.
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    return std::clamp(value, low, high);
}

void Slider::SetValue(float value) {
    if (!interactable || !isActiveAndEnabled()) return;
    const float clamped = Clamp(value);
    if (clamped == value_) return;
    // Stored before the event, so listeners calling value() read the new one.
    value_ = clamped;
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) { value_ = Clamp(value); }

void Slider::SetMinValue(float value) {
    minValue = value;
    value_ = Clamp(value_);
}

void Slider::SetMaxValue(float value) {
    maxValue = value;
    value_ = Clamp(value_);
}

void Slider::DragTo(Vec2 screenPoint) {
    const UIRect* rect = object().GetComponent<UIRect>();
    if (!rect) return;
    const Rect r = rect->ScreenRect();
    // A rectangle at x 100, 200 wide, touched at 150 gives 0.25, which is 2.5 in a range of 0 to
    // 10.
    const float t = r.width > 0 ? std::clamp((screenPoint.x - r.x) / r.width, 0.0f, 1.0f) : 0.0f;
    SetValue(minValue + t * (maxValue - minValue));
}

void Slider::Awake() {
    onPointerDown.Add([this](Vec2 position) {
        if (!interactable || !isActiveAndEnabled()) return;
        dragging_ = true;
        onBeginDrag.Invoke();
        DragTo(position);
    });
    onPointerUp.Add([this](Vec2 position) {
        // Ignores a release whose press was refused, so onEndDrag runs only after onBeginDrag.
        if (!dragging_) return;
        DragTo(position);
        dragging_ = false;
        onEndDrag.Invoke();
    });
}

}  // namespace engine
