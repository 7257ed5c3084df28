#pragma once
// One button of a rhythm exercise: a key face inside a ring that closes over the shrink time. A
// press while the ring is still wide is early; one once it has closed, during the cling time, is
// perfect; a button nobody presses expires after shrink + cling as a miss and runs onDestroy.
// Judging depends on game time alone, so the order of the button's and the exercise's frames does
// not matter.
#include <functional>
#include <string>
#include <vector>

#include "engine/AssetCatalog.h"
#include "engine/Audio.h"
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"

class RhythmButton : public engine::Component {
public:
    enum class ButtonType { L = 0, R = 1, A = 2, B = 3, X = 4 };
    enum class Speed { SLOW = 0, NORMAL = 1, FAST = 2 };
    enum class Result { REALLY_EARLY = 0, EARLY = 1, ALMOST = 2, PERFECT = 3, MISS = 4 };

    struct Config {
        Config(ButtonType t, Speed s) : type(t), speed(s) {}
        ButtonType type;
        Speed speed;
    };
    // Buttons shown together; moves in order; movements in order.
    using Move = std::vector<Config>;
    using Movement = std::vector<Move>;
    using Table = std::vector<Movement>;

    static constexpr float POP_VOLUME = 1.2f;
    static constexpr float MIN_SHRINK_TIME = 0.1f;
    static constexpr float FAILURE_VOLUME = 3.5f;
    static constexpr float POP_PITCH = 0.75f;
    static constexpr double EFFECT_SECONDS = 1;
    static constexpr double RESULT_TEXT_SECONDS = 0.6;
    static constexpr int RESULT_TEXT_ORDER = 105;

    // The ring's closing time before the exercise's difficulty; 0 for a speed that is no member.
    static float BaseShrinkTime(Speed speed);
    static std::string ResultWord(Result result);

    // --- Set by the template.
    engine::Ref<engine::Object> unknownButton, lButton, rButton, aButton, bButton, xButton;
    engine::AudioClipPtr aButtonPopSound, bButtonPopSound, xButtonPopSound, failureSound;
    engine::Color32 longRingColor{255, 255, 255, 255}, shortRingColor{255, 200, 0, 255}, goneRingColor{255, 0, 0, 255};
    engine::Template puffPrefab, aButtonPopEffectPrefab, bButtonPopEffectPrefab, xButtonPopEffectPrefab;
    // A small canvas with a text child.
    engine::Template resultTextPrefab;
    engine::Ref<engine::SpriteRenderer> circleImage;
    // Widest first.
    std::vector<engine::SpritePtr> ringSprites;

    // --- Runtime.
    Config config{ButtonType::A, Speed::SLOW};
    double startTime = 0;
    float finishShrinkTime = 0;
    float finishClingTime = 0;
    std::function<void()> onDestroy;
    bool clinging = false;
    double nextShrinkSoundTime = 0;
    bool shouldHide = false;
    engine::Ref<engine::AudioSource> lastShrinkSound;
    bool popped = false;

    // A button from Prefabs::rhythmButton under the parent; none without the template.
    static RhythmButton* Create(engine::Scene& scene, engine::Transform* parent, Config config, float finishShrinkTime,
                                float clingTime, bool shouldHide, std::function<void()> onDestroy);

    // Judges (a miss unless pressed), shows the pop and destroys the button.
    Result Pop(bool manually);
    float GetRingProgressPc() const;
    Result GetResultIfPoppedNow() const;
    engine::AudioClipPtr GetPopSound() const;
    const engine::Template& GetPuffEffect() const;
    // The frame shown for the ring at progress p (ceiling(p x last) - 1, within the frames).
    int RingFrame(float progress) const;

    void Start() override;
    void Update() override;

private:
    double Now() const;
    void ShowRingFrame(int frame);
};
