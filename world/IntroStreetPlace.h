#pragma once
// The opening cutscene's street, as place "intro-street": the hero, five brawlers and the boss on
// his throne, held switched off until a fighter has just been created. Then it plays once, and
// hands over to his first stage.
#include <functional>

#include "combat/NewFighterOpening.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "world/IntroCutscene.h"

class IntroStreet : public engine::Component, public NewFighterOpening {
public:
    engine::Ref<IntroCutscene> cutscene;
    bool played = false;

    void Awake() override;
    void OnDestroy() override;
    void Play(std::function<void()> then) override;

private:
    engine::Routine Run(engine::Callback<void()> then);
};

class IntroStreetPlace {
public:
    static void Register();
};
