#pragma once
// The small explosion that marks the end of every energy blast: it flashes for flashTime seconds
// of game time, then leaves its debris behind in its colour and goes.
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/SpriteRenderer.h"
#include "engine/TemplateOf.h"

class Explosion : public engine::Component {
public:
    // The debris left behind.
    engine::TemplateOf<engine::SpriteRenderer> particlePrefab;
    engine::Color32 particleColor;
    float flashTime = 0.1f;

    // A small explosion at the location, with debris of that colour; null without the template.
    static Explosion* SpawnSmall(engine::Vec3 location, engine::Color32 particleColor);

    void Start() override;

private:
    engine::Routine FlashThenLeaveDebris();
};
