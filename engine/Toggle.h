#pragma once
// A UI check box. A tap that goes down and comes up over it flips it; code may set it too.
// Flips are ignored while it is not interactable or not active and enabled. Its graphic (the
// tick) is shown exactly while it is on.
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Pointer.h"
#include "engine/Ref.h"

namespace engine {

class Toggle : public PointerEvents {
public:
    // Shown while on; scene-set, may be empty.
    Ref<Object> graphic;
    bool interactable = true;
    // Runs with the new state whenever it changes.
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    // The same without onValueChanged (a screen resetting its boxes).
    void SetIsOnWithoutNotify(bool on);
    // The tap's flip; returns whether it flipped.
    bool Flip();

    void Awake() override;

private:
    void ShowGraphic();
    bool isOn_ = false;
};

}  // namespace engine
