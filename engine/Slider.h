#pragma once
// A UI slider: a value between minValue and maxValue. Dragging it (a pointer that goes down on it
// and moves) sets the value along its rectangle's width; code may set it too. onValueChanged runs
// when the value changes, onBeginDrag when a pointer goes down on it, onEndDrag when that pointer
// comes up. Changes are ignored while it is not interactable or not active and enabled.
#include "engine/Event.h"
#include "engine/Pointer.h"

namespace engine {

class Slider : public PointerEvents {
public:
    static constexpr ComponentKind KIND = ComponentKind::SLIDER;
    float minValue = 0;
    float maxValue = 1;
    bool interactable = true;
    Event<float> onValueChanged;
    Event<> onBeginDrag;
    Event<> onEndDrag;

    float value() const { return value_; }
    // Clamped into minValue..maxValue; onValueChanged runs when the value changed.
    void SetValue(float value);
    // The same without onValueChanged (a screen loading its current settings).
    void SetValueWithoutNotify(float value);
    // The range changes keep the value inside it (without notifying).
    void SetMinValue(float value);
    void SetMaxValue(float value);
    // Sets the value for a pointer at this screen point, as a drag does.
    void DragTo(Vec2 screenPoint);

    void Awake() override;

private:
    float Clamp(float value) const;
    float value_ = 0;
    bool dragging_ = false;
};

}  // namespace engine
