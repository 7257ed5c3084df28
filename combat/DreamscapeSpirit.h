#pragma once
// The dream's common enemy (and the rainbow boss once it has become one) shimmers through six
// colours while it lives and turns dark grey once it has died. The dream finds its spirits by this
// component when it pauses them for a tip.
#include "combat/Enemy.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SpriteRenderer.h"

class DreamscapeSpirit : public engine::Component {
public:
    static constexpr float BLEND_SECONDS = 0.35f;
    static constexpr float ALPHA = 190.0f / 255.0f;
    static constexpr engine::Color DEAD_COLOUR{30.0f / 255.0f, 30.0f / 255.0f, 30.0f / 255.0f, ALPHA};
    static constexpr engine::Color COLOURS[] = {{0, 1, 0, ALPHA}, {1, 1, 0, ALPHA}, {1, 0, 0, ALPHA},
                                                {1, 0, 1, ALPHA}, {0, 0, 1, ALPHA}, {0, 1, 1, ALPHA}};

    engine::Ref<Enemy> enemy;
    engine::Ref<engine::SpriteRenderer> body;

    void Start() override;
    engine::Routine CycleColour();
    engine::Routine CycleColour(engine::Color from, engine::Color to);

private:
    bool Alive() const;
};
