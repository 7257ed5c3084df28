#include "engine/Button.h"

#include "engine/Object.h"
#include "engine/UIRect.h"

namespace engine {

void Button::Awake() {
    // A press that slides off the button before it ends is not a click.
    onPointerUp.Add([this](Vec2 position) {
        const UIRect* rect = object().GetComponent<UIRect>();
        if (rect && rect->ContainsScreenPoint(position)) Click();
    });
}

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled() || object().IsBeingDestroyed()) return false;
    // A copy, so a listener that replaces onClick does not pull the list out from under the call.
    const Event<> listeners = onClick;
    listeners.Invoke();
    return true;
}

}  // namespace engine
