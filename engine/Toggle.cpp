#include "engine/Toggle.h"

#include "engine/UIRect.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    const Event<bool> listeners = onValueChanged;
    listeners.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

bool Toggle::Flip() {
    if (!interactable || !isActiveAndEnabled() || object().IsBeingDestroyed()) return false;
    SetIsOn(!isOn_);
    return true;
}

void Toggle::Awake() {
    // As for buttons, a press that slides off before it ends does not count.
    onPointerUp.Add([this](Vec2 position) {
        const UIRect* rect = object().GetComponent<UIRect>();
        if (rect && rect->ContainsScreenPoint(position)) Flip();
    });
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (graphic) graphic->SetActive(isOn_);
}

}  // namespace engine
