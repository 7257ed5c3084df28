#pragma once
// The glow around a fighter with an aura up (a power-up, the soul fist, a transformation). It
// follows its fighter; while the fighter super-dashes it switches to a stretched look with a
// screen shake, a splash where the dash starts and a trail mask that stays behind, and when the
// dash ends it switches back with a dust ring. While enabled its light tints the scene's ambient
// light (through the ambient-light changer of the scenery, which listens to the events below).
#include "engine/AssetCatalog.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Light2D.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"

class Character;

class Aura : public engine::Component {
public:
    static constexpr float DASH_SHAKE_DURATION = 0.25f;
    static constexpr float DASH_SHAKE_MAGNITUDE = 0.8f;
    static constexpr float LEFT_SPLASH_SPEED = 0.475f;
    static constexpr double SPLASH_LIFETIME = 1.5;
    static constexpr double DUST_RING_LIFETIME = 3;

    // The fighter the aura belongs to.
    engine::Ref<Character> source;
    engine::Ref<engine::Light2D> light;
    // The two looks; each has the backing sprite as its first child and the outline as its second.
    engine::Ref<engine::Object> standard;
    engine::Ref<engine::Object> superDash;
    // Made where a super dash starts and ends (under the aura, then left in the world), and under
    // the super-dash look for the dash's trail.
    engine::Template startSplash;
    engine::Template trailMask;
    engine::Template dustRing;
    // How far the super-dash look moves along x when it turns.
    float leftFacingOffset = 36;
    engine::Ref<engine::Object> currentTrailMask;
    engine::Vec3 trailMaskFixedPosition;

    // Every aura being enabled and disabled. Listeners belong to the scene.
    static inline engine::Event<Aura&> onAuraEnabled;
    static inline engine::Event<Aura&> onAuraDisabled;

    void OnEnable() override { onAuraEnabled(*this); }
    void OnDisable() override { onAuraDisabled(*this); }
    void Update() override;

    // Colour the backing (first child) or the outline (second child) of both looks.
    void SetBackingColour(engine::Color colour);
    void SetOutlineColour(engine::Color colour);

private:
    bool IsSuperDashing() const;
    bool IsSourceFacingRight() const;
    void BeginDash();
    void EndDash();
    // Makes the effect under the aura at the template's placement and leaves it in the world.
    engine::Object* SpawnDetached(const engine::Template& effect);
};
