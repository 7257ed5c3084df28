#pragma once
// Moves its object up ever faster while enabled: `speed` units a second, and the speed itself
// grows by three times its value every second. A floating text carries one, disabled until the
// text is let go.
#include "engine/Component.h"

class Rise : public engine::Component {
public:
    static constexpr float GROWTH_PER_SECOND = 3;

    // Units a second now.
    float speed = 1;

    void Update() override;
};
