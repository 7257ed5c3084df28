#pragma once
// A UI button. A pointer that goes down on it and comes up over it clicks it; code may click it
// too. Clicks are ignored while it is not interactable or not active and enabled. onClick may be
// replaced as a whole (assign a fresh Event) to rebind the button.
#include "engine/Event.h"
#include "engine/Pointer.h"

namespace engine {

class Button : public PointerEvents {
public:
    static constexpr ComponentKind KIND = ComponentKind::BUTTON;
    Event<> onClick;
    bool interactable = true;

    void Awake() override;
    // Runs onClick when the button can be clicked; returns whether it ran.
    bool Click();
};

}  // namespace engine
