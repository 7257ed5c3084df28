#pragma once
// Hands over from one start-up screen to the next: when it starts (the first time it is enabled)
// it activates the objects it lists, once, and then switches itself off. The screens carry it
// switched off and enable it when they are done.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"

class EnableTheseOnStart : public engine::Component {
public:
    // Scene-set: the objects to activate.
    std::vector<engine::Ref<engine::Object>> transforms;

    void Start() override;
};
