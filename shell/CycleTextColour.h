#pragma once
// Steps a UI text through a list of colours, timeOnEachColour seconds of game time each, in order
// or (with random) to a random different one. It ends when the component is found disabled or
// inactive and does not start again by itself.
#include <vector>

#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"

class CycleTextColour : public engine::Component {
public:
    std::vector<engine::Color32> colours;
    float timeOnEachColour = 0.1f;
    bool random = false;
    // Its own text unless set.
    engine::Ref<engine::Text> text;
    int index = 0;

    void Start() override;

private:
    void ShowCurrent();
    static engine::Routine Cycle(engine::Ref<CycleTextColour> self);
};
