#pragma once
// A fighter's sustained ki attack: a charge ball grows at the hands, then a ray shoots forward,
// holds and pushes back the first fighter it meets while it deals damage in ticks, and ends in an
// explosion. The wave is the heavier kind of the same object; the stats record makes the
// difference, and a beam is a wave exactly when its stats are WAVE (compared by address).
//
// The beam decides everything itself every frame (charge, fire, growth, hits, clashes, range).
// The owner's pause freezes all of it. The beam object is the root of five pieces (charge,
// start, middle, end, explosion); each of the first four has its outline as first child, start
// and end carry trigger zones, and the end is the head other beams find by its tag.
#include <optional>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"
#include "engine/TemplateOf.h"
#include "fighters/Player.h"
#include "kit/Voice.h"

class Character;
class TriggerZone;

class EnergyBeam : public engine::Component {
public:
    struct Stats {
        // Width of the middle piece's sprite at scale 1; the middle is stretched from it.
        int spriteWidth = 0;
        // Units a second the end advances while nothing holds it.
        float speed = 0;
        // Units a second the beam pushes the fighter it holds.
        float speedWhileHitting = 0;
        // Paid by the firing state.
        int staminaCost = 0;
        int kiCost = 0;
        // Ordinary damage ticks before the explosion tick.
        int hitsBeforeExplosion = 0;
        int hitDamage = 0;
        float explosionKnockbackTime = 0;
        int explosionDamage = 0;
        // Rank in a clash with another beam: the higher one goes on.
        int priority = 0;
        // Seconds before the fighter may fire this kind again.
        float cooldown = 0;
    };
    static constexpr Stats BEAM{6, 115, 80, 12, 30, 1, 5, 0.03f, 30, 1, 10};
    static constexpr Stats WAVE{18, 70, 45, 20, 50, 4, 8, 0.2f, 35, 2, 30};

    static constexpr float SECONDS_BETWEEN_HITS = 0.1f;
    static constexpr float FIRE_TEXT_LETTER_DELAY = 0.05f;
    static constexpr float FIRE_TEXT_SHAKE_MAGNITUDE = 0.3f;
    // The head tags other beams recognise a beam, a wave and a blast by.
    static inline const std::string BEAM_HEAD_TAG = "BeamHead";
    static inline const std::string WAVE_HEAD_TAG = "WaveHead";
    static inline const std::string BLAST_HEAD_TAG = "BlastHead";
    // How long the detached explosion piece stays in the world.
    static constexpr float EXPLOSION_LIFETIME = 0.5f;

    // A new beam of the owner's, charging at its beam anchor, or null without the template.
    static EnergyBeam* SpawnBeam(Character& owner);
    // A new wave of the owner's, charging at its wave-charge anchor.
    static EnergyBeam* SpawnWave(Character& owner);

    const Stats* stats = &BEAM;
    bool IsWave() const { return stats == &WAVE; }
    // Ordinary damage ticks dealt so far, and the game time of the last tick.
    int hits = 0;
    float lastHitTime = 0;
    std::string chargeAnimName = "Charge_Beam";
    std::string fireAnimName = "Fire_Beam";
    std::string ChargeHaText;
    std::string FireHaText;
    // The owner's aura colours: the core and the outline.
    engine::Color32 innerColor, outerColor;
    engine::Ref<engine::SpriteRenderer> charge, start, middle, end, explosion;
    engine::Ref<TriggerZone> startTrigger, endTrigger;
    // Where the object sits while charging and after firing.
    engine::Ref<engine::Object> chargeAnchor, fireAnchor;
    engine::Ref<Character> owner;
    engine::AudioClipPtr fireSound, explodeSound;
    // The owner's voice at the charge (none for a beam) and at the fire.
    std::optional<Voice::Sound> chargeSound;
    Voice::Sound haSound;
    // Seconds between the end of the charge animation and firing.
    float preFireDelay = 0;
    // Game time the charge animation completed; 0 while it has not.
    float finishedChargeTime = 0;
    // Distance from the owner at which the beam explodes.
    float maxRange = 0;
    // Game time of firing; 0 before.
    float firedTime = 0;
    // "#" and the outer colour's six hex digits.
    std::string haTextColor;
    bool clearingFiredText = false;
    bool hasExploded = false;
    std::vector<engine::Ref<engine::Animator>> beamChargeAnimators;

    // Ends the beam: the explosion piece stays in the world, the beam object goes. Once only.
    void Explode();
    bool HasExploded() const { return hasExploded; }
    bool HasFired() const { return firedTime > 0; }

    void Start() override;
    void Update() override;

private:
    void Charge();
    void Fire();
    // Whether a fighter is being held this frame; handles clashes and other objects.
    bool CheckHit(Character& self);
    // The first collider in the zone that is no part of the owner or of this beam.
    engine::Collider2D* FirstOther(const TriggerZone* zone) const;
    void Stretch(float facing);
    void CheckAchievements(Character& target) const;
    static void AddAchievement(Player::Achievement achievement) {
        Player::AwardAchievement(achievement);
    }
    static EnergyBeam* Spawn(Character& owner, const engine::TemplateOf<EnergyBeam>& from, engine::Object* anchor);
};
