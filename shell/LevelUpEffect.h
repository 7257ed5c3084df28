#pragma once
// The level-up banner: a beam of light drops onto a character, with a short text above him (a
// newly learned technique, a raised power-up limit, a boss's transformation). Only one plays at a
// time; texts announced meanwhile wait, oldest first, and play one after another over the player.
// The text stays 5 s where it first showed (it does not follow the character) and outlives the
// light.
//
// The effect comes from the asset registry's levelUpEffect template. The playing flag and the
// queue are shared by all effects and belong to the scene: a new scene starts idle with an empty
// queue. When the player is gone (or the scene is closing) a waiting text has nobody to show
// over and is dropped. Main thread only.
#include <deque>
#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"

class Speaker;

class LevelUpEffect : public engine::Component {
public:
    // Local y of the light's top and bottom; seconds the text outlives the spawn.
    static constexpr float LIGHT_START_Y = 85;
    static constexpr float LIGHT_END_Y = -13;
    static constexpr float TEXT_LIFETIME = 5;

    // Fractions of the drop per second (8: the drop takes 1/8 s).
    float appearSpeed = 8;
    // Seconds the light stays after dropping (game time).
    float stayTime = 1.2f;
    // --- Template parts.
    engine::Ref<engine::Object> heavenlyLight;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Text> levelUpText;
    engine::Ref<engine::SpriteRenderer> bottomSprite;
    std::vector<engine::Ref<engine::SpriteRenderer>> backSprites;
    std::vector<engine::Ref<engine::SpriteRenderer>> frontSprites;

    // Shows the effect with the text over source (the player when empty) and returns it; while an
    // effect plays the text is queued instead and nothing is returned.
    static LevelUpEffect* Spawn(std::string text, Speaker* source = nullptr);
    // "NEW TECHNIQUE!!", a line break, and the name in upper case with " UNLOCKED".
    static void SkillLearned(const std::string& techniqueName);
    static void PowerUpIncreased();
    // Tints the effect: the glow gets the colour with alpha 210/255, the back layers alpha 162/255,
    // the front layers alpha 53/255 (the colour's own alpha is not used).
    void SetColor(engine::Color32 color);

    // Whether an effect is playing, and the texts waiting, oldest first.
    static bool IsAlreadyActive();
    static const std::deque<std::string>& QueuedMessages();

    void Start() override;
    void OnDestroy() override;

private:
    // Spawn over the character's own component.
    static LevelUpEffect* SpawnOver(std::string text, engine::Component* source);
    static engine::Routine Play(engine::Ref<LevelUpEffect> self);
};
