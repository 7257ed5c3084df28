#pragma once
// The player's experience towards the next level: exp / expRequired, never wider than full (the
// experience can pass the requirement before the level-up is processed). Never flashes.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"

class Player;

class ExperienceBar : public engine::Component {
public:
    engine::Ref<Player> source;
    engine::Ref<engine::SpriteRenderer> sprite;
    float baseWidth = 0;

    void Start() override;
    void Update() override;

private:
    void Redraw();
};
