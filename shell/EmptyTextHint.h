#pragma once
// Shows a hint in place of a text while that text is empty (a panel that says what to do before
// anything is chosen). It sits on an object that stays active with the panel, and hides the hint
// as soon as the text has words.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Text.h"

class EmptyTextHint : public engine::Component {
public:
    engine::Ref<engine::Text> watched;
    engine::Ref<engine::Object> hint;

    void LateUpdate() override;
};
