#pragma once
// One tomato of the tomato field. The player taps it (or the auto-tapper does) until its health is
// gone; every tap on it heals the other tomatoes, so one must be finished off in a row. A tomato
// whose health runs out pops, flies off under heavy gravity and comes back to its place 5 s later.
// Its health shows on its own bar, only while it is damaged.
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SpriteRenderer.h"
#include "shell/Bar.h"

class Shake;
class TomatoPickingManager;
namespace engine {
class AudioSource;
class Collider2D;
}  // namespace engine

class Tomato : public Bar {
public:
    static constexpr float MAX_HEALTH = 100;
    // Damage and stamina factor of an automatic tap.
    static constexpr float INDIRECT_TAP_MULTI = 0.333334f;
    // Taps a tomato takes at no lesson progress, at the lesson's completion and at mastery.
    static constexpr float TAPS_TO_KILL = 4;
    static constexpr float TAPS_TO_KILL_AT_COMPLETION = 1;
    static constexpr float TAPS_TO_KILL_AT_MASTERY = 0.323334f;
    static constexpr float PROGRESS_MASTERY = 3;
    // The power progress counts this much more here than elsewhere in the gym.
    static constexpr float PROGRESS_HACK = 1.5f;
    static constexpr float FIRST_TAP_STAMINA = 10;
    static constexpr float TAP_STAMINA = 3.32f;
    static constexpr float NO_REGEN_TIME = 3;
    static constexpr float HIT_VOLUME = 0.2f;
    static constexpr float SHAKE_TIME = 0.2f;
    static constexpr float POP_GRAVITY_SCALE = 20;
    static constexpr float POP_SOUND_TIME = 0.048f;
    static constexpr float AWAY_AFTER_POP = 5;
    static constexpr float MIN_AWAY_ON_ENTRY = 1.5f;
    static constexpr float MAX_AWAY_ON_ENTRY = 2.7f;

    // Scene values.
    engine::Ref<engine::Object> healthBar;
    std::vector<engine::Ref<engine::SpriteRenderer>> barSprites;
    engine::Ref<engine::AudioSource> hitSound, popSound;

    engine::Ref<Shake> shake;
    engine::Ref<engine::Collider2D> rigidbody;
    engine::Vec3 startPos;
    float startRotation = 0;
    float health = MAX_HEALTH;
    // Taps since the tomato was last reset (healing leaves it).
    int timesTapped = 0;
    // A direct tap made while a finger was held; no more direct taps until it is lifted.
    bool holdingFingerDown = false;
    bool isFirstGymEntry = true;

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    float GetBarPercentage() override { return health / MAX_HEALTH; }

    // A tap on this tomato: direct from the player's touch, indirect from the auto-tapper.
    void OnTap(bool isDirectTap);
    float DetermineStaminaCost(bool isDirectTap) const;
    static float CalculateDamage(bool isDirectTap);
    // The taps one tomato takes at that power progress (already multiplied by PROGRESS_HACK).
    static float TapsToKill(float d);
    // Whole again at its place, at rest.
    void ResetTomate();
    void UpdateHealthBar();
    void SetManager(TomatoPickingManager* owner);
    TomatoPickingManager* manager() const { return manager_.get(); }
    bool IsPopped() const { return health <= 0; }

private:
    engine::Routine Death();
    engine::Routine DoOnEntry();
    engine::Ref<TomatoPickingManager> manager_;
    engine::RoutineHandle routine_;
    bool started_ = false;
};
